/*
 * Takes one mesh at a time through transform, material list, texture coordinates, lighting and a
 * walk over its triangle groups. DrawMesh runs these in order, and the flags word gathers the bits
 * the passes return, from which WalkGroups picks a walker. Overrides set beforehand last for one
 * draw, while material copies and deferred entries pile up until ClearFrameLists. Deferred entries
 * take a separate path: FlushDeferred sorts pointers to them and counts key changes.
 */
#include "views3d/MeshBatcher.h"

#include "engine3d/Camera.h"
#include "engine3d/Mesh.h"
#include "engine3d/TimedScope.h"

namespace {

constexpr uint32_t kCallerBits = 0xFFF00000;
constexpr uint32_t kCameraModeBits = 6;
constexpr uint32_t kDeformedPass = 0x1080000;
constexpr uint32_t kLightingBits = 0xC00000;
constexpr uint32_t kOutcodeBits = 0x3F;

constexpr uint32_t kStage0 = 0x1;
constexpr uint32_t kStage1 = 0x2;
constexpr uint32_t kDiffuse = 0x20000;
constexpr uint32_t kSpecular = 0x40000;

// What a format walks: the render-vertex indices with colours, and its texture stages.
constexpr bool HasColours(uint32_t format) { return (format & (kDiffuse | kSpecular)) != 0; }
constexpr int StageCount(uint32_t format) { return (format & kStage1) ? 2 : (format & kStage0) ? 1 : 0; }

constexpr uint32_t kFormats[] = {
    0x00001, 0x00003, 0x20000, 0x20001, 0x20003, 0x40000, 0x40001, 0x40003, 0x60000, 0x60001, 0x60003,
};

}  // namespace

uint32_t CMeshBatcher::WalkerFormat(uint32_t flags)
{
    // Bits outside the mask are ignored, but an unlisted combination inside it falls back to
    // plain: 0x1020001 is walked as 0x20001, 0x20201 as 0.
    const uint32_t format = flags & kFormatMask;
    for (const uint32_t known : kFormats)
        if (format == known)
            return known;
    return kPlainFormat;
}

CMaterial& CMeshBatcher::CopyMaterial(const CMaterial& material)
{
    CMaterial& copy = m_copies.emplace_back();
    CMaterial::CopyWithTexture(copy, material);
    return copy;
}

void CMeshBatcher::ClearFrameLists()
{
    // The deferred order points into m_deferred, so both are emptied together. Material list
    // entries that point at copies are stale from here until the next BuildMaterialList.
    m_copies.clear();
    m_deferred.clear();
    m_deferredOrder.clear();
}

const CMaterial* CMeshBatcher::ListEntry(const CMaterial* material, const CMaterial* shared)
{
    if (shared)
        return shared;
    // Copies are made per group, so a flagged material used by three groups is copied three times.
    if (material && (material->flags & CMaterial::kPerDrawCopy))
        return &CopyMaterial(*material);
    return material;
}

void CMeshBatcher::BuildMaterialList(const CMesh& mesh, std::span<const CMaterial* const> groupMaterials,
                                     uint32_t)
{
    m_materialList.clear();
    const size_t groups = mesh.groupFaceCounts.size();
    // A flagged override is copied once and shared by every group.
    const CMaterial* shared = nullptr;
    if (m_overrideMaterial)
        shared = (m_overrideMaterial->flags & CMaterial::kPerDrawCopy) ? &CopyMaterial(*m_overrideMaterial)
                                                                        : m_overrideMaterial;
    for (size_t g = 0; g < groups; ++g) {
        if (shared) {
            m_materialList.push_back(shared);
            continue;
        }
        const std::span<const CMaterial* const> source = m_overrideMaterials.empty() ? groupMaterials
                                                                                     : m_overrideMaterials;
        // A list shorter than the group count gives null for the rest; a short override list does
        // not fall back to groupMaterials.
        m_materialList.push_back(ListEntry(g < source.size() ? source[g] : nullptr, nullptr));
    }
    m_materialList.push_back(nullptr);
}

template <uint32_t kFormat>
void CMeshBatcher::WalkGroupsOf(const CMesh& mesh)
{
    // The format is a template argument, so the tests for colours and stages are settled at
    // compile time and not repeated for each group.
    constexpr bool kColours = HasColours(kFormat);
    constexpr int kStages = StageCount(kFormat);
    m_cursors = Cursors();
    const bool perTriangle = !m_perTriangle.empty();
    for (const uint16_t count : mesh.groupFaceCounts) {
        const size_t n = count;
        if (perTriangle) {
            // An empty group must not count as a batch; without per-triangle values it merely adds
            // zero to the cursors.
            if (n == 0)
                continue;
            ++m_batchCount;
            m_cursors.perTriangle += n;
        }
        m_cursors.flags += n;
        m_cursors.indices += 3 * n;
        // Groups of 2 and 3 triangles in format 0x20001 leave flags at 5, and indices,
        // renderIndices and stage[0] at 15, with stage[1] at 0.
        if constexpr (kColours)
            m_cursors.renderIndices += 3 * n;
        if constexpr (kStages >= 1)
            m_cursors.stage[0] += 3 * n;
        if constexpr (kStages >= 2)
            m_cursors.stage[1] += 3 * n;
    }
    m_lastFormat = kFormat;
}

void CMeshBatcher::WalkGroups(const CCamera&, const CMesh& mesh, uint32_t flags)
{
    {
        CTimedScope timed(MutableTimer(kGroupTimer));
        // Turns the runtime format into a template argument. The cases must match kFormats: a
        // format added only there would be walked plainly.
        switch (WalkerFormat(flags)) {
        case 0x00001: WalkGroupsOf<0x00001>(mesh); break;
        case 0x00003: WalkGroupsOf<0x00003>(mesh); break;
        case 0x20000: WalkGroupsOf<0x20000>(mesh); break;
        case 0x20001: WalkGroupsOf<0x20001>(mesh); break;
        case 0x20003: WalkGroupsOf<0x20003>(mesh); break;
        case 0x40000: WalkGroupsOf<0x40000>(mesh); break;
        case 0x40001: WalkGroupsOf<0x40001>(mesh); break;
        case 0x40003: WalkGroupsOf<0x40003>(mesh); break;
        case 0x60000: WalkGroupsOf<0x60000>(mesh); break;
        case 0x60001: WalkGroupsOf<0x60001>(mesh); break;
        case 0x60003: WalkGroupsOf<0x60003>(mesh); break;
        default: WalkGroupsOf<kPlainFormat>(mesh); break;
        }
    }
    m_drawWord = 0;
}

void CMeshBatcher::DrawMesh(const CCamera& camera, const CFrame& node, const CMesh& mesh,
                            std::span<const CMaterial* const> groupMaterials, uint32_t callerFlags, uint32_t drawWord)
{
    m_drawWord = drawWord;
    const uint32_t meshFlags = uint32_t(mesh.flags);
    // The two camera mode bits land on 0x200 and 0x400, both inside kFormatMask, so either one
    // makes WalkGroups use the plain walker.
    uint32_t flags = (callerFlags & kCallerBits) | ((camera.Mode() & kCameraModeBits) << 8) |
                     ((meshFlags & CPipelineMesh::kDeformed) ? kDeformedPass : 0u);
    // Has to come before the passes, which all receive this word.
    if (Lights().empty())
        flags &= ~kLightingBits;
    const CPipelineMesh view = mesh.PipelineView(groupMaterials);
    TransformVertices(camera, node, view, flags);
    // A bit left in the AND is one that every vertex's outcode has, so the mesh lies wholly beyond
    // one plane and the remaining work is skipped.
    if ((OutcodeAnd() & kOutcodeBits) == 0) {
        BuildMaterialList(mesh, groupMaterials, flags);
        // The colour passes read the list just built.
        const CPipelineMesh listed = mesh.PipelineView(m_materialList);
        // Returned bits are merged at once, so that lighting and the walker see them.
        flags |= GenerateTexCoords(camera, node, listed, flags);
        // Read again, so that a bit present after the coordinate pass still skips lighting and the
        // walk.
        if ((OutcodeAnd() & kOutcodeBits) == 0) {
            if (meshFlags & CPipelineMesh::kRenderNormals)
                flags |= LightMesh(camera, node, listed, flags);
            WalkGroups(camera, mesh, flags);
        }
    }
    m_drawWord = 0;
    EndMesh();
    // Cleared on the culled path too, or the overrides would leak into the next mesh drawn.
    m_overrideMaterial = nullptr;
    m_overrideMaterials = {};
    m_perTriangle = {};
}

void CMeshBatcher::OrderDeferred()
{
    m_deferredOrder.clear();
    m_deferredOrder.reserve(m_deferred.size());
    // Pointers are sorted instead of entries. Growing m_deferred afterwards can invalidate them,
    // so the order must then be rebuilt.
    for (const DeferredEntry& entry : m_deferred)
        m_deferredOrder.push_back(&entry);
    // Smallest depth comes first. Depths must not be NaN, which would break the ordering
    // std::stable_sort requires.
    SortDeferred(m_deferredOrder.begin(), m_deferredOrder.end(),
                 [](const DeferredEntry* a, const DeferredEntry* b) { return a->depth < b->depth; });
}

void CMeshBatcher::FlushDeferred()
{
    if (m_deferred.empty())
        return;
    OrderDeferred();
    CTimedScope timed(MutableTimer(kGroupTimer));
    const void* keyA = nullptr;
    const void* keyB = nullptr;
    m_stateChanges = 0;
    for (const DeferredEntry* entry : m_deferredOrder) {
        // A change in either key counts once: entries with pairs A, A, B, A give 3. The first
        // entry counts unless both its keys are null.
        if (entry->keyA != keyA || entry->keyB != keyB) {
            keyA = entry->keyA;
            keyB = entry->keyB;
            ++m_stateChanges;
        }
    }
}
