#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine3d/AnimationTrack.h"
#include "engine3d/Camera.h"
#include "engine3d/CollisionTree.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/SceneDatabase.h"
#include "engine3d/SceneTexture.h"
#include "framework/Frame.h"
#include "framework/PixelFormat.h"
#include "views3d/Material.h"

class CLoader;

// A material of a scene and the texture it names (null without one).
struct C3DSceneMaterial {
    CMaterial material;
    const Scene3D::C3DTexture* texture = nullptr;
};

// A drawable mesh and the material of each of its groups (null for a
// material the scene lacks).
struct C3DSceneMesh {
    CMesh mesh;
    std::vector<const CMaterial*> groupMaterials;
};

// An object of a scene: its node, the hierarchy node's name and type, and
// its mesh (null without one); collision objects also point at their tree.
struct C3DObject {
    C3DObject(CFrame& parent, const std::string& objectName, int32_t objectType, CMesh* objectMesh,
              const CQuaternion& rotation, const C3DVector& position, float scale)
        : frame(parent, position, rotation, scale), name(objectName), type(objectType), mesh(objectMesh)
    {
    }

    CFrame frame;
    std::string name;
    int32_t type = 0;
    CMesh* mesh = nullptr;
    CCollisionMesh* collision = nullptr;
};

// A root node and its objects, at addresses that never move.
struct C3DObjectGroup {
    CFrame root;
    std::deque<C3DObject> objects;
};

// Where a pick hit: the point in world space, the object and its mesh
// ((0, 0, 0), null and null for no hit).
struct C3DPick {
    C3DVector point;
    const C3DObject* object = nullptr;
    const CMesh* mesh = nullptr;
};

// A .db file made live: its cameras, lights, textures, materials, meshes,
// tracks and the objects of its hierarchy. Everything it holds points into
// its own containers, whose elements never move; a second load adds to
// them. A scene is not copied.
class C3DScene {
public:
    C3DScene() = default;
    C3DScene(const C3DScene&) = delete;
    C3DScene& operator=(const C3DScene&) = delete;

    // Reads name (through loader, or as a file without one) and builds the
    // scene. The database reader's exception leaves it, with nothing of the
    // file built.
    void Load(const std::string& name, CLoader* loader);
    void LoadFile(const std::string& name);

    // The skin group when it has objects, else the main group.
    C3DObjectGroup& GetObjectList() { return skinGroup.objects.empty() ? mainGroup : skinGroup; }
    C3DObject* FindObject(const std::string& name);

    // Collision meshes and trees of the named meshes (all for an empty set),
    // and an object for every hierarchy node.
    void BuildCollisionMeshes(std::set<std::string> names);
    // The nearest front-facing collision triangle the segment hits;
    // distances compare in each object's own units.
    C3DPick Pick(const C3DVector& start, const C3DVector& end, float tolerance) const;

    // Reads one TGA texture; false (a checkerboard in its place, and
    // "Missing : name" on the trace) when it cannot.
    bool LoadTexture(const std::string& fileName, Scene3D::C3DTexture& texture);

    static bool IsSkeletonNode(const DbNodeRecord& node) { return node.IsSkeletonNode(); }
    static bool IsNotSkeletonNode(const DbNodeRecord& node) { return !node.IsSkeletonNode(); }
    static bool AcceptAnyNode(const DbNodeRecord&) { return true; }

    using TrackMap = std::map<std::string, CAnimationTrack>;
    using TrackList = std::vector<const CAnimationTrack*>;
    // The tracks of tracks named like the nodes of database's hierarchy, in
    // the order a model builds its main and skin groups from that hierarchy
    // (null for a node without a track): entry k goes with object k.
    static void CollectTrackLists(const CSceneDatabase& database, const TrackMap& tracks, TrackList& mainList,
                                  TrackList& skinList);

    CSceneDatabase database;
    std::deque<CCamera> cameras;
    CCamera* currentCamera = nullptr;
    int32_t currentCameraIndex = 0;
    std::deque<CLight> lights;
    CLight* lastLight = nullptr;
    std::map<std::string, Scene3D::C3DTexture> textures;
    std::map<std::string, C3DSceneMaterial> materials;
    std::map<std::string, C3DSceneMesh> meshes;
    std::map<std::string, CAnimationTrack> tracks;
    C3DObjectGroup mainGroup;
    std::vector<const CAnimationTrack*> mainTracks;
    C3DObjectGroup skinGroup;
    std::vector<const CAnimationTrack*> skinTracks;
    CPixelFormat textureFormat = CPixelFormat::kX8R8G8B8;
    CPixelFormat textureAlphaFormat = CPixelFormat::kA8R8G8B8;
    CPixelFormat textureKeyedFormat = CPixelFormat::kA8R8G8B8;
    float animationLength = 0.0f;
    std::map<std::string, CCollisionMesh> collisionMeshes;
    C3DObjectGroup collisionGroup;
    CLoader* loader = nullptr;
    COrientedBox bounds;

private:
    using NodePredicate = bool (*)(const DbNodeRecord&);
    template <class MeshOf>
    void BuildObjects(const std::string& parent, C3DObjectGroup& group, NodePredicate accept, MeshOf meshOf);
    static void CollectTrackLists(const CSceneDatabase& database, const TrackMap& tracks, TrackList& mainList,
                                  TrackList& skinList, bool& cycleLogged);
    static void CollectNodes(const CSceneDatabase& database, const TrackMap& tracks, const std::string& parent,
                             TrackList& list, NodePredicate accept, bool& cycleLogged);
    // The nodes under parent, depth first in name order, each once: a node
    // already on the path (a cycle of names) is left out, logged once.
    static std::vector<const DbNodeRecord*> Walk(const CSceneDatabase& database, const std::string& parent,
                                                 bool& cycleLogged);
    void BuildMainObjects();
    void BindSkins();
    void ComputeBounds();

    std::string m_folder;  // of a file read without a loader
    bool m_cycleLogged = false;
    // The collision group's objects with a collision mesh, in the group's
    // order, as BuildCollisionMeshes left them, so that picks skip the rest
    // without reading them. Trusted only while the group still has the size
    // and first object it had then; otherwise picks walk the whole group.
    std::vector<const C3DObject*> m_colliders;
    size_t m_collidersGroupSize = 0;
    const C3DObject* m_collidersGroupFront = nullptr;
};
