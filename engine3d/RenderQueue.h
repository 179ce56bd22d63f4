#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine3d/Matrix4.h"
#include "framework/RefPtr.h"
#include "framework/VertexBuffer.h"

class CCamera;
class CLight;
class CMaterial;
class CMesh;
class C3DScene;
struct C3DObject;
struct C3DObjectGroup;
struct C3DSceneMesh;

// One material group held back to be drawn by Flush.
struct CRenderQueueEntry {
    float depth = 0.0f;  // of the mesh box centre, in the camera's space
    int32_t group = 0;
    int32_t triangleCount = 0;
    int32_t firstTriangle = 0;
    const CMesh* mesh = nullptr;
    const C3DObjectGroup* bones = nullptr;
    const CMaterial* material = nullptr;
    CMatrix4 world;
};

// Draws the objects of a 3D scene through the renderer: the camera's view
// and projection, up to eight lights, each object's world transform, each
// material group's material and states, bone matrices for skinned meshes,
// and the groups from the mesh's buffers or in immediate mode. Every drawing
// call leaves the renderer's state stacks as it found them.
class CRenderQueue {
public:
    static constexpr size_t kReserved = 128;
    static constexpr int32_t kMaxLights = 8;
    static constexpr uint32_t kImmediateVertices = 1024;
    static constexpr int32_t kBoneSlot = 19;
    static constexpr int32_t kBoneSlots = 256;

    CRenderQueue();

    // The dynamic buffer that skinned meshes without partitions are drawn
    // through in immediate mode.
    void CreateVertexBuffer();
    void ReleaseVertexBuffer();
    void Clear() { entries.clear(); }

    void AddLight(const CLight& light) { lightList.push_back(&light); }
    void RemoveLight(const CLight& light);
    void ClearLights() { lightList.clear(); }

    // The view and projection of camera (kept, not owned).
    void SetCamera(const CCamera& camera);
    // Where the objects' meshes find their group materials (kept, not
    // owned); without one, groups are drawn without materials.
    void SetScene(const C3DScene* scene) { m_scene = scene; }

    // Up to eight lights of the list into the renderer; lighting off for none.
    void EnableLights();
    // The group's objects with a mesh that the camera may see; with filter,
    // not those whose name starts with anything but a letter or digit.
    void QueueVisibleObjects(const C3DObjectGroup& group, bool filter);
    // Every object with a mesh whose name is empty or starts with a letter or
    // digit, skinned meshes with the bone group's matrices.
    void QueueObjects(const C3DObjectGroup* bones, const C3DObjectGroup& group);
    void QueueSkinnedMesh(const C3DObject& object, const C3DObjectGroup* bones, const C3DSceneMesh& mesh);
    void QueueMesh(const C3DObject& object, const C3DSceneMesh& mesh, const C3DObjectGroup* bones);
    // The same for a mesh and its group materials given apart.
    void QueueMesh(const C3DObject& object, const CMesh& mesh, std::span<const CMaterial* const> materials,
                   const C3DObjectGroup* bones);
    // No material is held back.
    static bool IsDeferred(const CMaterial*) { return false; }
    // The held-back groups, deepest first.
    void Flush();
    void SetMaterial(const CMaterial* material);
    void DrawEntry(const CMesh& mesh, int32_t group, int32_t triangleCount, int32_t firstTriangle,
                   const C3DObjectGroup* bones);
    static bool FartherFirst(const CRenderQueueEntry& a, const CRenderQueueEntry& b) { return a.depth > b.depth; }

    const CCamera* camera = nullptr;
    std::vector<CRenderQueueEntry> entries;
    std::vector<CRenderQueueEntry*> sortedEntries;
    CRefPtr<CVertexBuffer> vertexBuffer;
    std::vector<const CLight*> lightList;
    uint8_t materialsEnabled = 1;

private:
    std::span<const CMaterial* const> MaterialsOf(const CMesh& mesh) const;
    // The bone matrices of a skinned mesh without partitions.
    static void LoadSkin(const CMesh& mesh, const C3DObjectGroup* bones);
    // bind[k] x world of the bone group's object k into slot 19 + k.
    static void LoadBone(const C3DObjectGroup& bones, size_t object, const CMatrix4& bind, size_t slot);

    const C3DScene* m_scene = nullptr;
};
