#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <vector>

#include "engine3d/VertexPipeline.h"
#include "views3d/Material.h"

class CCamera;
class CFrame;
class CMesh;

// The software vertex pipeline with what one draw of a mesh needs: the list
// of its groups' materials (with overrides and per-draw copies), cursors
// that walk its triangles group by group in the vertex format the passes
// produced, and depth-ordered deferred entries. The walkers consume data as
// a renderer would and count groups; they emit nothing.
class CMeshBatcher : public CVertexPipeline {
public:
    // A deferred draw: its depth and the two state keys it needs.
    struct DeferredEntry {
        float depth = 0.0f;
        const void* keyA = nullptr;
        const void* keyB = nullptr;
    };
    // The vertex formats of the walkers (pass flags & kFormatMask); any
    // other value is walked plainly.
    static constexpr uint32_t kFormatMask = 0x60eff;
    static constexpr uint32_t kPlainFormat = 0;

    CMeshBatcher(uint32_t vertexCapacity, uint32_t triangleCapacity, uint32_t lightCapacity)
        : CVertexPipeline(vertexCapacity, triangleCapacity, lightCapacity)
    {
    }

    // One draw of mesh at node seen by camera, its groups lit with
    // groupMaterials (the mesh's own material of each group, null for none).
    void DrawMesh(const CCamera& camera, const CFrame& node, const CMesh& mesh,
                  std::span<const CMaterial* const> groupMaterials, uint32_t callerFlags, uint32_t drawWord);
    // The material list of a draw: one entry per group, then null.
    void BuildMaterialList(const CMesh& mesh, std::span<const CMaterial* const> groupMaterials, uint32_t flags);
    // Runs the walker of the flags' format (timed), then clears the draw word.
    void WalkGroups(const CCamera& camera, const CMesh& mesh, uint32_t flags);
    // The format a flags word is walked in: one of the eleven formats, else kPlainFormat.
    static uint32_t WalkerFormat(uint32_t flags);

    // Orders the deferred entries by depth (equal depths keep their storage
    // order) and walks them.
    void FlushDeferred();
    // Only the ordering: the deferred order becomes the entries by depth.
    void OrderDeferred();
    template <typename Compare>
    static void SortDeferred(std::vector<const DeferredEntry*>::iterator first,
                             std::vector<const DeferredEntry*>::iterator last, Compare compare)
    {
        std::stable_sort(first, last, compare);
    }
    // Appends a copy of material, texture included, to the per-draw copies.
    CMaterial& CopyMaterial(const CMaterial& material);
    // Forgets the per-draw copies and the deferred entries of a frame.
    void ClearFrameLists();

    // For the next draw only (cleared by DrawMesh): one material for every
    // group, one material per group, one value per triangle.
    void SetOverrideMaterial(const CMaterial* material) { m_overrideMaterial = material; }
    void SetOverrideMaterials(std::span<const CMaterial* const> materials) { m_overrideMaterials = materials; }
    void SetPerTriangleValues(std::span<const uint32_t> values) { m_perTriangle = values; }

    std::vector<DeferredEntry>& DeferredEntries() { return m_deferred; }
    const std::vector<const DeferredEntry*>& DeferredOrder() const { return m_deferredOrder; }
    // How often the state keys changed along the last flush.
    uint32_t DeferredStateChanges() const { return m_stateChanges; }
    const std::vector<const CMaterial*>& MaterialList() const { return m_materialList; }
    const std::list<CMaterial>& MaterialCopies() const { return m_copies; }
    uint32_t BatchCount() const { return m_batchCount; }
    uint32_t DrawWord() const { return m_drawWord; }
    // What the last walk consumed: position and render-vertex indices,
    // triangle flags, coordinate pairs of each stage, per-triangle values.
    struct Cursors {
        size_t indices = 0;
        size_t renderIndices = 0;
        size_t flags = 0;
        size_t stage[2] = {0, 0};
        size_t perTriangle = 0;
    };
    const Cursors& GetCursors() const { return m_cursors; }
    uint32_t LastWalkerFormat() const { return m_lastFormat; }

private:
    template <uint32_t kFormat>
    void WalkGroupsOf(const CMesh& mesh);
    const CMaterial* ListEntry(const CMaterial* material, const CMaterial* shared);

    uint32_t m_batchCount = 0;
    std::vector<DeferredEntry> m_deferred;
    std::vector<const DeferredEntry*> m_deferredOrder;
    Cursors m_cursors;
    const CMaterial* m_overrideMaterial = nullptr;
    std::span<const CMaterial* const> m_overrideMaterials;
    std::span<const uint32_t> m_perTriangle;
    std::list<CMaterial> m_copies;  // list nodes: references stay valid as it grows
    std::vector<const CMaterial*> m_materialList;
    uint32_t m_drawWord = 0;
    uint32_t m_stateChanges = 0;
    uint32_t m_lastFormat = kPlainFormat;
};
