/*
 * Turns a scene database into live objects. Load reads the records, then builds cameras, lights,
 * textures, materials and meshes in that order, because materials look up loaded textures and
 * meshes look up built materials. The hierarchy then becomes a main and a skin group of parented
 * frames, and the track lists repeat the same walk so that entry k belongs to object k. Skin
 * objects serve as bones for the main objects' meshes, and the bounds come last. Collision is a
 * separate step: BuildCollisionMeshes fills its own group from the kept database, and Pick tests
 * segments against that group.
 */
#include "engine3d/3DScene.h"

#include "engine3d/Geometry.h"
#include "files/FileManager.h"
#include "files/Loader.h"
#include "files/LoaderStream.h"
#include "framework/Log.h"
#include "framework/Matrix3.h"
#include "framework/MipSurface.h"
#include "framework/Tga.h"
#include "platform/PathResolver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

constexpr uint32_t kSceneMeshBuild = 0x13;
constexpr uint32_t kCollisionMeshBuild = 0x3;
constexpr int32_t kMissingSize = 32;
constexpr int32_t kCheckerCell = 2;
// The largest finite float starts a search for a minimum, and its negative one for a maximum, so
// the first real value replaces it.
constexpr float kFloatMax = 3.4028235e38f;

bool IsTgaName(const std::string& name)
{
    // Only the last extension counts, in any case: "WALL.TGA" passes and "wall.tga.bak" does not.
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".tga";
}

// The nodes without a parent, in name order.
std::vector<const DbNodeRecord*> RootNodes(const CSceneDatabase& database)
{
    // The list points into the database's hierarchy, so it must not outlive those records.
    std::vector<const DbNodeRecord*> roots;
    for (const auto& [key, node] : database.hierarchy)
        if (node.parentName.empty())
            roots.push_back(&node);
    return roots;
}

// The round trip may flip the sign of all four components, since q and -q give the same matrix.
// Roots and children both go through it, so their rotations reach the frames in the same form.
CQuaternion ThroughMatrix(const CQuaternion& q) { return CQuaternion::FromMatrix(CMatrix3::FromQuaternion(q)); }

}  // namespace

void C3DScene::LoadFile(const std::string& name)
{
    // Clearing comes before the name test, so a refused name leaves an empty database rather than
    // the previous file's records.
    database.Clear();
    if (name.find(".db") == std::string::npos && name.find(".DB") == std::string::npos)
        return;
    // LoadTexture later resolves texture names under this folder: "scenes/town.db" gives "scenes".
    // With a loader it stays empty, as the loader finds the files.
    m_folder = loader ? std::string() : std::filesystem::path(name).parent_path().string();
    CLoaderStream stream(loader, name, name);
    if (stream.Get())
        CSceneDatabase::Load(*stream.Get(), database);
}

void C3DScene::Load(const std::string& name, CLoader* sceneLoader)
{
    // Set before LoadFile, which already reads it. LoadTexture uses it too, so it must stay alive
    // while textures may still be loaded.
    loader = sceneLoader;
    LoadFile(name);
    for (const auto& [key, record] : database.cameras) {
        CCamera camera;
        CCamera::FromDbCamera(record, camera);
        cameras.push_back(camera);
    }
    // The sign is tested before the cast, as a negative index would become a huge size_t. The
    // default index 0 with no cameras also ends up null.
    currentCamera = currentCameraIndex >= 0 && size_t(currentCameraIndex) < cameras.size()
                        ? &cameras[size_t(currentCameraIndex)]
                        : nullptr;
    for (const auto& [key, record] : database.lights) {
        CLight& light = lights.emplace_back();
        CLight::FromDbLight(record, light);
    }
    lastLight = lights.empty() ? nullptr : &lights.back();
    for (const auto& [key, record] : database.materials) {
        if (record.textureName.empty())
            continue;
        // Materials may share a texture name; the first one loads it and the others find the
        // entry. The result of LoadTexture is not needed, because a failed load leaves a
        // checkerboard that materials can still point to.
        const auto [entry, added] = textures.try_emplace(record.textureName);
        if (added) {
            entry->second.name = record.textureName;
            LoadTexture(record.textureName, entry->second);
        }
    }
    // Runs once every texture is in the map, since FromDbMaterial is handed that map. A key that
    // already exists is left alone, so pointers taken to it by mesh groups keep their meaning.
    for (const auto& [key, record] : database.materials) {
        const auto [entry, added] = materials.try_emplace(key);
        if (!added)
            continue;
        CMaterial::FromDbMaterial(record, entry->second.material, textures);
        entry->second.texture = entry->second.material.texture;
    }
    for (const auto& [key, record] : database.meshes) {
        const auto [entry, added] = meshes.try_emplace(key);
        if (!added)
            continue;
        // Built in place inside the map, because objects will keep the mesh's address.
        if (!entry->second.mesh.Build(record, kSceneMeshBuild)) {
            meshes.erase(entry);  // refused and logged: its objects get no mesh
            continue;
        }
        // A material that is not found still takes a null entry. Skipping it would shift the later
        // ones, and index i would no longer belong to group i.
        for (const std::string& material : record.materialNames) {
            const auto found = materials.find(material);
            entry->second.groupMaterials.push_back(found == materials.end() ? nullptr : &found->second.material);
        }
    }
    for (const auto& [key, record] : database.animations) {
        const auto [entry, added] = tracks.try_emplace(key);
        if (added)
            CAnimationTrack::FromDb(record, entry->second, false);
    }
    if (!database.hierarchy.empty()) {
        BuildMainObjects();
        if (!tracks.empty()) {
            // The first track in name order sets the length for the whole scene; the others are
            // not compared with it.
            const int32_t frames = tracks.begin()->second.frameCount;
            if (frames < 0)
                LogMessage("Erreur( C3DScene \\ Load ) : %s : longueur d'animation negative !\n", name.c_str());
            animationLength = frames < 0 ? 0.0f : float(frames);
        } else {
            animationLength = 0.0f;
        }
    } else {
        // Without a hierarchy there are no nodes to place the meshes, so each gets one object with
        // no rotation or offset and scale 1, named by its key.
        for (auto& [key, sceneMesh] : meshes)
            mainGroup.objects.emplace_back(CFrame::Root(), key, 0, &sceneMesh.mesh, CQuaternion(), C3DVector(), 1.0f);
    }
    ComputeBounds();
}

void C3DScene::BuildMainObjects()
{
    const auto sceneMesh = [this](const DbNodeRecord& node) -> CMesh* {
        // A node whose mesh is unknown or was refused gets a null mesh but still an object, so its
        // children have a frame to hang from.
        const auto found = meshes.find(node.meshName);
        return found == meshes.end() ? nullptr : &found->second.mesh;
    };
    // The roots first, then the subtree of every root.
    const std::vector<const DbNodeRecord*> roots = RootNodes(database);
    // All accepted roots come before any subtree: with roots A and B the order is A, B, nodes
    // under A, nodes under B. CollectTrackLists makes the same passes, so a change of order here
    // must be made there too.
    for (const DbNodeRecord* root : roots)
        if (IsNotSkeletonNode(*root))
            mainGroup.objects.emplace_back(mainGroup.root, root->name, int32_t(root->type), sceneMesh(*root),
                                           ThroughMatrix(root->rotation), root->position, root->scale);
    // The subtree of a skeleton root is walked as well, so ordinary nodes below it still reach the
    // main group.
    for (const DbNodeRecord* root : roots)
        BuildObjects(root->name, mainGroup, IsNotSkeletonNode, sceneMesh);
    // The lookup adds an empty entry when there is none.
    const NodePredicate skin = database.environment["skin"] == "1" ? AcceptAnyNode : IsSkeletonNode;
    // An empty parent name starts the walk above the roots, so here the roots themselves are
    // offered to the filter along with everything below them.
    BuildObjects("", skinGroup, skin, sceneMesh);
    CollectTrackLists(database, tracks, mainTracks, skinTracks, m_cycleLogged);
    // Needs both groups complete: the bones come from the skin group and the meshes from the main
    // group.
    BindSkins();
}

void C3DScene::CollectTrackLists(const CSceneDatabase& database, const TrackMap& tracks, TrackList& mainList,
                                 TrackList& skinList)
{
    // A fresh flag for each call, so this overload logs a cycle at most once per call, whereas
    // Load shares the scene's own flag.
    bool cycleLogged = false;
    CollectTrackLists(database, tracks, mainList, skinList, cycleLogged);
}

void C3DScene::CollectTrackLists(const CSceneDatabase& database, const TrackMap& tracks, TrackList& mainList,
                                 TrackList& skinList, bool& cycleLogged)
{
    const auto trackOf = [&tracks](const std::string& name) -> const CAnimationTrack* {
        const auto found = tracks.find(name);
        return found == tracks.end() ? nullptr : &found->second;
    };
    // Repeats the passes of BuildMainObjects with the same filters. A node without a track adds a
    // null, which keeps the list level with the group.
    const std::vector<const DbNodeRecord*> roots = RootNodes(database);
    for (const DbNodeRecord* root : roots)
        if (IsNotSkeletonNode(*root))
            mainList.push_back(trackOf(root->name));
    for (const DbNodeRecord* root : roots)
        CollectNodes(database, tracks, root->name, mainList, IsNotSkeletonNode, cycleLogged);
    // The database is const here, so the setting is looked up without adding it. A missing entry
    // counts the same as any value other than "1".
    const auto skinValue = database.environment.find("skin");
    const bool skinIsAll = skinValue != database.environment.end() && skinValue->second == "1";
    CollectNodes(database, tracks, "", skinList, skinIsAll ? AcceptAnyNode : IsSkeletonNode, cycleLogged);
}

// Goes depth first with its own stack instead of recursion, so a deep hierarchy does not use up
// the call stack. With roots A and C and B under A, a walk from "" gives A, B, C and a walk from
// "A" gives only B; the starting parent is not in the result.
std::vector<const DbNodeRecord*> C3DScene::Walk(const CSceneDatabase& database, const std::string& parent,
                                                bool& cycleLogged)
{
    // Equal keys keep their insertion order in a multimap, so filling it from the name-ordered
    // hierarchy leaves siblings in name order.
    std::multimap<std::string, const DbNodeRecord*> children;  // by parent name, in name order
    for (const auto& [key, node] : database.hierarchy)
        children.emplace(node.parentName, &node);
    struct Level {
        std::string name;
        std::multimap<std::string, const DbNodeRecord*>::const_iterator next;
    };
    std::vector<const DbNodeRecord*> order;
    // For a parent without children lower_bound lands on another parent's entry or the end; the
    // name test in the loop catches both.
    std::vector<Level> stack{{parent, children.lower_bound(parent)}};
    std::set<std::string> path{parent};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == children.end() || level.next->first != level.name) {
            // Only the current line of ancestors stays in the path, so a name met again in another
            // branch is not taken for a cycle.
            path.erase(level.name);
            stack.pop_back();
            continue;
        }
        // The iterator moves on before the child's level is pushed, so this level resumes at the
        // next sibling. The push may move the stack's storage, after which the level reference
        // must not be used.
        const DbNodeRecord* node = (level.next++)->second;
        // If B is under A and A under B, a walk from A takes B, then meets A on the path and skips
        // it, which ends the loop.
        if (!path.insert(node->name).second) {
            if (!cycleLogged)
                LogMessage("Erreur( C3DScene \\ Load ) : noeud %s dans sa propre ascendance !\n", node->name.c_str());
            cycleLogged = true;
            continue;
        }
        order.push_back(node);
        stack.push_back({node->name, children.lower_bound(node->name)});
    }
    return order;
}

template <class MeshOf>
void C3DScene::BuildObjects(const std::string& parent, C3DObjectGroup& group, NodePredicate accept, MeshOf meshOf)
{
    // Seeded with the objects already in the group, so children find the roots that
    // BuildMainObjects added beforehand.
    std::map<std::string, C3DObject*> firstByName;
    for (C3DObject& object : group.objects)
        firstByName.emplace(object.name, &object);
    // Walk gives a parent before its children, so an accepted parent already has its object when
    // they look for it.
    for (const DbNodeRecord* node : Walk(database, parent, m_cycleLogged)) {
        if (!accept(*node))
            continue;
        // When the parent was filtered out, the node hangs from the group's root, not from the
        // nearest accepted ancestor.
        CFrame* parentFrame = &group.root;
        if (!node->parentName.empty()) {
            const auto found = firstByName.find(node->parentName);
            if (found != firstByName.end())
                parentFrame = &found->second->frame;
        }
        C3DObject& object = group.objects.emplace_back(*parentFrame, node->name, int32_t(node->type),
                                                       meshOf(*node), ThroughMatrix(node->rotation), node->position,
                                                       node->scale);
        // The first object of a name stays the parent for that name. The stored pointers survive
        // later additions because a deque does not move its elements when it grows at the end.
        firstByName.emplace(object.name, &object);
    }
}

void C3DScene::CollectNodes(const CSceneDatabase& database, const TrackMap& tracks, const std::string& parent,
                            TrackList& list, NodePredicate accept, bool& cycleLogged)
{
    // Uses the same walk and filter as BuildObjects and adds one entry per accepted node, null
    // when it has no track.
    for (const DbNodeRecord* node : Walk(database, parent, cycleLogged))
        if (accept(*node)) {
            const auto found = tracks.find(node->name);
            list.push_back(found == tracks.end() ? nullptr : &found->second);
        }
}

void C3DScene::BindSkins()
{
    // Each bone pairs a name with the address of a skin object's frame, in group order. Every mesh
    // gets the full list.
    std::vector<CMeshBone> bones;
    for (const C3DObject& object : skinGroup.objects)
        bones.push_back({object.name, &object.frame});
    // A mesh named by several objects is bound once.
    for (C3DObject& object : mainGroup.objects)
        if (object.mesh)
            object.mesh->BindSkinBones(bones);
}

void C3DScene::ComputeBounds()
{
    const C3DObjectGroup& group = GetObjectList();
    // The box is expressed in the main root's space even when the objects measured come from the
    // skin group.
    const CFrame& reference = mainGroup.root;
    C3DVector low(kFloatMax, kFloatMax, kFloatMax), high(-kFloatMax, -kFloatMax, -kFloatMax);
    bool any = false;
    // A zero scale would divide by zero below, so it counts as 1.
    const float referenceScale = reference.WorldScale() == 0.0f ? 1.0f : reference.WorldScale();
    for (const C3DObject& object : group.objects) {
        if (!object.mesh)
            continue;
        any = true;
        const COrientedBox& box = object.mesh->bounds;
        const CQuaternion& rotation = object.frame.WorldRotation();
        // The box centre goes from mesh space to world by scale, rotation and offset, then back
        // through the inverse of the reference in the opposite order.
        const C3DVector world = rotation.Rotate(box.centre * object.frame.WorldScale()) + object.frame.WorldPosition();
        const C3DVector centre =
            reference.WorldRotation().InverseRotate(world - reference.WorldPosition()) * (1.0f / referenceScale);
        const float ratio = object.frame.WorldScale() / referenceScale;
        // Adds up how far each half axis extends along the reference axes, which gives an upright
        // box around the turned one. Half extents 2 and 1 turned 45 degrees reach 1.41 + 0.71 =
        // 2.12 along x.
        C3DVector reach;
        for (int i = 0; i < 3; ++i) {
            const C3DVector half = reference.WorldRotation().InverseRotate(
                rotation.Rotate(box.axis[i] * (box.halfExtent[i] * ratio)));
            reach = reach + C3DVector(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
        }
        const C3DVector a = centre - reach, b = centre + reach;
        low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
        high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
    }
    // With no mesh at all, low and high still hold their inverted start values, so an empty box at
    // the origin is set instead.
    if (!any) {
        bounds = COrientedBox();
        bounds.Set({}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 0, 0);
        return;
    }
    const C3DVector half = (high - low) * 0.5f;
    bounds.Set((low + high) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x, half.y, half.z);
}

C3DObject* C3DScene::FindObject(const std::string& name)
{
    // Searches only the group that GetObjectList returns, so main objects are not found while the
    // skin group has any. The first of equal names wins.
    for (C3DObject& object : GetObjectList().objects)
        if (object.name == name)
            return &object;
    return nullptr;
}

void C3DScene::BuildCollisionMeshes(std::set<std::string> names)
{
    for (const auto& [key, record] : database.meshes) {
        if (!names.empty() && !names.count(key))
            continue;
        // Meshes from an earlier call are kept, so calls with different names add to one another.
        const auto [entry, added] = collisionMeshes.try_emplace(key);
        if (!added)
            continue;
        // A mesh and its tree are kept only as a pair; if either fails, the entry goes and its
        // nodes get objects with a null mesh.
        if (!entry->second.mesh.Build(record, kCollisionMeshBuild) ||
            !CCollisionTree::Build(record, entry->second.collisionRoot, 1))
            collisionMeshes.erase(entry);
    }
    BuildObjects("", collisionGroup, AcceptAnyNode, [this](const DbNodeRecord& node) -> CMesh* {
        const auto found = collisionMeshes.find(node.meshName);
        return found == collisionMeshes.end() ? nullptr : &found->second.mesh;
    });
    // BuildObjects deals only in mesh pointers, so this map leads from a mesh back to the entry
    // holding its tree. It counts on each mesh in the group living in collisionMeshes.
    std::map<const CMesh*, CCollisionMesh*> owners;
    for (auto& [key, collision] : collisionMeshes)
        owners[&collision.mesh] = &collision;
    m_colliders.clear();
    for (C3DObject& object : collisionGroup.objects) {
        if (object.mesh)
            object.collision = owners.at(object.mesh);
        if (object.collision)
            m_colliders.push_back(&object);
    }
    // Taken after the group is complete; Pick compares both values before using the short list.
    m_collidersGroupSize = collisionGroup.objects.size();
    m_collidersGroupFront = collisionGroup.objects.empty() ? nullptr : &collisionGroup.objects.front();
}

C3DPick C3DScene::Pick(const C3DVector& start, const C3DVector& end, float tolerance) const
{
    C3DPick pick;
    float best = kFloatMax;
    // Picks run every frame: the query's lists keep their room between them.
    thread_local CCollisionQuery query;
    const auto test = [&](const C3DObject& object) {
        if (!object.collision)
            return;
        // The segment is moved into the object's space once, which spares moving each triangle to
        // world space.
        const C3DVector localStart = object.frame.FromWorld(start);
        const C3DVector localEnd = object.frame.FromWorld(end);
        query.QueryFatSegment(&object.collision->collisionRoot, localStart, localEnd, tolerance, nullptr);
        const CMeshTriangleData triangles = object.mesh->TriangleData();
        // The tree query only proposes triangles near the segment; the exact test below decides.
        for (uint16_t f : query.results) {
            if (f >= triangles.TriangleCount())
                continue;
            const CHitPoint hit = CGeometry::SegmentTriangle(localStart, localEnd, triangles.Vertex(f, 0),
                                                             triangles.Vertex(f, 1), triangles.Vertex(f, 2),
                                                             kContactFront);
            if (!(hit.flags & kContactFront))
                continue;
            // Squared lengths order hits just as lengths do. The strict comparison keeps the
            // earlier hit on a tie.
            const float distance = (hit.point - localStart).LengthSquared();
            if (distance < best) {
                best = distance;
                pick = {hit.point, &object, object.mesh};
            }
        }
    };
    const auto& objects = collisionGroup.objects;
    if (!objects.empty() && objects.size() == m_collidersGroupSize && &objects.front() == m_collidersGroupFront) {
        for (const C3DObject* object : m_colliders)
            test(*object);
    } else {
        for (const C3DObject& object : objects)
            test(object);
    }
    // The point was kept in the hit object's space while hits were compared, so only the winner is
    // converted.
    if (pick.object)
        pick.point = pick.object->frame.ToWorld(pick.point);
    return pick;
}

bool C3DScene::LoadTexture(const std::string& fileName, Scene3D::C3DTexture& texture)
{
    CMipSurface image, palette;
    bool read = false;
    if (!fileName.empty() && IsTgaName(fileName)) {
        // A name from the data stays under the data: the loader's root, or the
        // folder of the file read without one.
        std::string path;
        if (!loader)
            path = Platform::ResolvePath(m_folder.empty() ? "." : m_folder, fileName).value_or("");
        CLoaderStream stream(loader, fileName, path);
        read = stream.Get() && TgaLoad(*stream.Get(), image, palette);
    }
    // Both outcomes create a new surface, so whatever the texture held goes first.
    texture.surface.ReleaseResources();
    if (!read) {
        DebugTrace << "Missing : " << fileName << std::endl;
        texture.surface.Create(kMissingSize, kMissingSize, textureFormat, Ondrel::CDirectDrawSurface::kTexture);
        Ondrel::CSurface::CScopedLock lock(texture.surface, Ondrel::kSurfaceLockTarget);
        Ondrel::CSurface::FillCheckerboard(texture.surface, kCheckerCell);
        return false;
    }
    // A palette decides first, then the name, then alpha: "_leaf.tga" without a palette is keyed
    // even if it has alpha, and with one it is converted through the palette. Only the first
    // character of the whole name counts, so "trees/_leaf.tga" is not keyed. An empty name cannot
    // get here, as it is never read.
    const bool mapped = image.format.Flags() & kPixelPalette;
    const bool keyed = !mapped && (fileName[0] == '_' || fileName[0] == '&');
    const bool alpha = image.format.Flags() & kPixelAlpha;
    const CPixelFormat format = mapped ? textureFormat : keyed ? textureKeyedFormat : alpha ? textureAlphaFormat
                                                                                           : textureFormat;
    texture.surface.Create(image.width, image.height, format, Ondrel::CDirectDrawSurface::kTexture);
    // Both locks last until the function returns, so they cover whichever conversion runs; the
    // palette's lock covers only its own branch.
    Ondrel::CSurface::CScopedLock target(texture.surface, Ondrel::kSurfaceLockTarget);
    Ondrel::CSurface::CScopedLock source(image, Ondrel::kSurfaceLockSource);
    if (mapped) {
        Ondrel::CSurface::CScopedLock colours(palette, Ondrel::kSurfaceLockSource);
        Ondrel::CSurface::ConvertWithPalette(texture.surface, image, palette);
    } else if (keyed) {
        Ondrel::CSurface::ConvertKeyed(texture.surface, image, 0);
    } else {
        Ondrel::CSurface::Convert(texture.surface, image);
    }
    return true;
}
