#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/CollisionTree.h"
#include "engine3d/Light.h"
#include "engine3d/SceneTexture.h"
#include "framework/MipSurface.h"
#include "views3d/DecorObject.h"
#include "views3d/Material.h"
#include "views3d/MeshBatcher.h"

class CSceneDatabase;
class C3DSceneManager;

// A scene built from a .db file into the manager's caches: the objects that
// place the drawable meshes, those that place the collision meshes, the
// current camera, the cameras ("Default" first) and the lights.
struct CDecorScene {
    explicit CDecorScene(C3DSceneManager& owner) : manager(&owner) {}
    CDecorScene(const CDecorScene&) = delete;
    CDecorScene& operator=(const CDecorScene&) = delete;

    C3DSceneManager* manager;
    CDecorObjectGroup objects;
    CDecorObjectGroup collisionObjects;
    CCamera currentCamera;
    std::string fileName;
    std::vector<CCamera> cameras;
    std::vector<CLight> lights;
};

// The engine's one 3D scene manager: decor databases, textures, materials,
// mesh batching. Made by the core at start-up, deleted at shutdown.
class C3DSceneManager {
public:
    using Hierarchy = std::map<std::string, DbNodeRecord>;
    using TextureMap = std::map<std::string, Scene3D::C3DTexture>;
    using MaterialMap = std::map<std::string, CMaterial>;
    using MeshMap = std::map<std::string, C3DSceneMesh>;
    using CollisionMeshMap = std::map<std::string, CCollisionMesh>;

    static constexpr uint32_t kBatcherCapacity = 2048;
    static constexpr uint32_t kBatcherLights = 16;

    C3DSceneManager();
    ~C3DSceneManager();
    C3DSceneManager(const C3DSceneManager&) = delete;
    C3DSceneManager& operator=(const C3DSceneManager&) = delete;

    // Makes the work surface and the frame copy at the size of the core's
    // frame surface.
    void Init();
    bool IsInitialised() const { return m_initialised; }
    // The display's gamma ramp, the same for red, green and blue: entry i is
    // i * factor * 255 limited to 0..65535 (NaN gives 0).
    void SetGamma(float factor);
    float GetGamma() const { return m_gamma; }
    // Around a display reset: the textures' device resources and the frame
    // copy's pixels go, and come back (the frame copy at the frame surface's
    // size of the time).
    void ReleaseTextures();
    void RestoreTextures();
    // Reads "db\" + name + ".db", else the bare name, through the core's
    // file manager into database (cleared first). False when neither opens,
    // and when the file is not a readable scene database (logged).
    bool LoadDatabase(const std::string& name, CSceneDatabase& database) const;

    // The software frame's surfaces: the work surface keeps the size Init
    // gave it; the frame copy follows the frame surface across resets.
    const CMipSurface& GetWorkSurface() const { return m_workSurface; }
    const CMipSurface& GetFrameCopySurface() const { return m_frameCopySurface; }

    // The ramp entry for index i at a gamma factor.
    static uint16_t GammaEntry(int32_t index, float factor);

    // ---- Decor scenes ------------------------------------------------------
    // Builds a decor scene from a .db file read through the file manager and
    // files it under key (replacing a scene of that key); null, with nothing
    // of the scene kept, when the file does not open or does not read.
    CDecorScene* CreateDecorScene(const std::string& key, const std::string& fileName);
    CDecorScene* FindDecorScene(const std::string& key) const;
    bool DestroyDecorScene(const std::string& key);
    // The first material, in map order, named name.
    const CMaterial* FindMaterialByName(const std::string& name) const;
    // Reads "tga\" + fileName into texture, or makes it a 32 x 32
    // checkerboard when the name is empty or the file does not read.
    void LoadTexture(const std::string& fileName, Scene3D::C3DTexture& texture);
    // The texture of that file name, loaded when new.
    Scene3D::C3DTexture& AddTexture(const std::string& fileName);
    // Builds a collision mesh and tree for every mesh record new to meshes.
    static void BuildCollisionMeshes(const CSceneDatabase& database, CollisionMeshMap& meshes);
    // Builds mesh from its record, then binds each group to the material of
    // that name (null when there is none). False when the record is refused.
    static bool BuildMeshWithMaterials(const DbMeshRecord& record, C3DSceneMesh& mesh, const MaterialMap& materials,
                                       uint32_t buildFlags);
    // Makes, depth first from the nodes whose parent is parentName, an
    // object per node in group, placing the mesh of its mesh name. A name
    // already on the way down is not entered again (logged once).
    static void InstantiateHierarchy(const Hierarchy& hierarchy, const std::string& parentName, const MeshMap& meshes,
                                     CDecorObjectGroup& group);
    static void InstantiateHierarchy(const Hierarchy& hierarchy, const std::string& parentName,
                                     const CollisionMeshMap& meshes, CDecorObjectGroup& group);

    // Drawing, through the batcher of the render mode.
    void AddSceneLights(const CDecorScene& scene);
    void ClearLights();
    void DrawDecorScene(const CDecorScene& scene, bool flag);
    void DrawCollisionNamed(const CDecorScene& scene, bool flag);
    void DrawDecorObject(const CDecorScene& scene, const CDecorObject& object, bool flag);
    static const CDecorObject* FindObjectWithMesh(const CDecorScene& scene, const std::string& name);
    static const CDecorObject* FindObjectWithoutMesh(const CDecorScene& scene, const std::string& name);
    // The surface a software frame draws on: the core's frame surface in the
    // hardware mode, else the work surface.
    Ondrel::CSurface* GetRenderTarget();
    void BeginSoftwareFrame();
    void EndSoftwareFrame();

    // The core's "bUseHardware" unless a tool or test chose a mode.
    bool UsesHardware() const;
    void OverrideRenderMode(std::optional<bool> hardware) { m_modeOverride = hardware; }

    CMeshBatcher& HardwareBatcher() { return m_batcherA; }
    CMeshBatcher& SoftwareBatcher() { return m_batcherB; }
    const MeshMap& MeshBatches() const { return m_meshBatches; }
    const CollisionMeshMap& CollisionMeshes() const { return m_collisionMeshes; }
    const TextureMap& Textures() const { return m_textures; }
    const MaterialMap& Materials() const { return m_materials; }
    // Texture pictures read from files so far.
    uint32_t TextureFilesRead() const { return m_textureFilesRead; }
    // Seconds spent ordering deferred entries in the hardware mode.
    double DeferredSortSeconds() const { return m_sortSeconds; }

private:
    void CreateFrameCopySurface();
    CMeshBatcher& ModeBatcher() { return UsesHardware() ? m_batcherA : m_batcherB; }
    bool BuildDecorScene(CDecorScene& scene, const CSceneDatabase& database);
    void CopyFrame(bool intoCopy);

    CMeshBatcher m_batcherA{kBatcherCapacity, kBatcherCapacity, kBatcherLights};
    CMeshBatcher m_batcherB{kBatcherCapacity, kBatcherCapacity, kBatcherLights};
    MeshMap m_meshBatches;
    CollisionMeshMap m_collisionMeshes;
    TextureMap m_textures;
    MaterialMap m_materials;
    std::map<std::string, std::unique_ptr<CDecorScene>> m_decorScenes;
    CMipSurface m_workSurface;
    CMipSurface m_frameCopySurface;
    bool m_initialised = false;
    float m_gamma = 1.0f;
    std::optional<bool> m_modeOverride;
    uint32_t m_textureFilesRead = 0;
    double m_sortSeconds = 0.0;
};
