/*
 * Turns one mesh record into the arrays and buffers used for collision, software vertex work and
 * drawing. Build first runs Validate, so the later steps index the arrays without repeating its
 * range checks, then fills positions, planes and groups, and takes one of two render paths: stored
 * partitions become buffers directly, otherwise the corners are merged into unique vertices. The
 * order matters, since edge planes read the face planes and the run counts read the finished
 * groups and bones. When the record names bones per vertex, the second path leaves buffer creation
 * to BindSkinBones, which first turns bone numbers into node indices.
 */
#include "engine3d/Mesh.h"

#include "engine3d/NodeMatrix.h"
#include "engine3d/RenderVertexGrouping.h"
#include "framework/Display.h"
#include "framework/Frame.h"
#include "framework/Log.h"
#include "framework/Matrix3.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ostream>

namespace {

// Compared with the squared length of a cross product, so the cut-off length is about 0.000345, a
// triangle area of about 0.00017.
constexpr float kDegenerateNormal = 1.1920929e-7f;
constexpr uint32_t kMarkedCorner = 0x00FF0000;
// Checked only when a collision build is requested; other builds take more faces.
constexpr size_t kMaxTreeFaces = 65535;
// Component flags a stored partition may name: no more blend weights than
// the engine's vertex holds.
constexpr uint32_t kKnownVertexBits = 0x77F3;
constexpr int kMaxBlendCount = 5;
// Both ends of the primitive range are accepted.
constexpr uint32_t kFirstPrimitive = 1;
constexpr uint32_t kLastPrimitive = 7;

// An empty list means the record leaves that data out and is valid. A list longer than the corner
// count is valid too, as readers stop at the corner count.
template <class List>
bool PerCorner(const List& list, size_t corners)
{
    return list.empty() || list.size() >= corners;
}

// Returns the reason for a rejection, or an empty string. One vertex format serves all partitions
// of the record, so it is checked once before the loops.
std::string ValidatePartitions(const DbMeshRecord& record)
{
    const CVertexFormat format(record.vertexFormat0, record.vertexFormat1);
    if ((record.vertexFormat0 & ~kKnownVertexBits) || format.BlendCount() > kMaxBlendCount)
        return "format de sommets inconnu";
    for (const auto& list : record.partitions)
        for (const DbMeshPartition& partition : list) {
            // A format with no components is tolerated as long as no partition has vertices to
            // store in it.
            if (!partition.vertices.empty() && format.VertexSize() == 0)
                return "format de sommets vide";
            for (const DbIndexGroup& group : partition.indexGroups) {
                if (group.identifier < kFirstPrimitive || group.identifier > kLastPrimitive)
                    return "type de primitive inconnu";
                // In a partition without vertices even index 0 fails, so such a partition can pass
                // only with empty index groups. LoadRenderBatches relies on this when it skips it.
                for (uint16_t index : group.indices)
                    if (index >= partition.vertices.size())
                        return "indice de partition hors limites";
            }
        }
    return "";
}

std::string ValidateSkin(const DbMeshRecord& record, size_t positions)
{
    // The whole list is checked against the names, even past the last position, because
    // BindSkinBones later sends every entry through a table with one slot per bone name. Without
    // names there is no such table and any value passes.
    if (!record.vertexBones.empty()) {
        if (record.vertexBones.size() < positions)
            return "os par sommet incomplets";
        if (!record.boneNames.empty())
            for (uint8_t bone : record.vertexBones)
                if (bone >= record.boneNames.size())
                    return "os hors limites";
    }
    if (!record.skinInfluences.empty()) {
        if (record.skinInfluences.size() < positions)
            return "influences incompletes";
        // An influence ends at its first -1. Slots after it are not checked, so readers must stop
        // there as well, as DominantBone and CreateRenderBuffers do.
        for (const DbSkinInfluence& influence : record.skinInfluences)
            for (int32_t bone : influence.bones) {
                if (bone == -1)
                    break;
                if (bone < 0 || size_t(bone) >= record.skinBoneNames.size())
                    return "influence hors limites";
            }
    }
    return "";
}

std::string ValidateRenderTables(const DbMeshRecord& record, size_t corners, size_t positions)
{
    // The same condition decides in BuildRenderData whether the stored tables are used; the two
    // must stay in step, or unchecked tables would be read.
    if (record.cornerVertices.empty() || record.normals.empty())
        return "";
    if (record.cornerVertices.size() < corners)
        return "sommets de rendu incomplets";
    // Both lists describe the same render vertices, one entry each. The values in vertexNormals
    // are not checked here: BuildRenderData replaces those out of range instead of rejecting the
    // mesh.
    if (record.vertexNormals.size() != record.vertexPositions.size())
        return "tables de rendu incoherentes";
    for (size_t c = 0; c < corners; ++c)
        if (record.cornerVertices[c] >= record.vertexPositions.size())
            return "sommet de rendu hors limites";
    for (uint16_t position : record.vertexPositions)
        if (position >= positions)
            return "position de rendu hors limites";
    return "";
}

// Of the largest weight, the first on ties; -1 for an empty influence.
int32_t DominantBone(const DbSkinInfluence& influence)
{
    int32_t bone = -1;
    float weight = 0.0f;
    // Testing for -1 lets the first bone in even with weight 0; after that only a strictly larger
    // weight replaces it. Weights 0.4, 0.4, 0.2 give the first bone.
    for (int j = 0; j < 4 && influence.bones[j] != -1; ++j)
        if (bone == -1 || influence.weights[j] > weight) {
            bone = influence.bones[j];
            weight = influence.weights[j];
        }
    return bone;
}

// Counts of each value 0 .. count - 1 when values never go down, else empty.
std::vector<uint16_t> RunLengths(const std::vector<int32_t>& values, size_t count)
{
    // Values 0, 0, 1, 3 with count 4 give 2, 1, 0, 1: a skipped value keeps a zero. Values 0, 2, 1
    // give an empty list.
    std::vector<uint16_t> runs(count, 0);
    int32_t last = 0;
    for (int32_t value : values) {
        // last starts at 0, so a -1 from DominantBone fails here too, and one position without a
        // bone empties the whole result.
        if (value < last || size_t(value) >= count)
            return {};
        last = value;
        ++runs[size_t(value)];
    }
    return runs;
}

// A unique render vertex: position, render vertex, texture coordinates.
struct VertexKey {
    int32_t position;
    // -1 when the mesh has no render vertices; the vertex is then built without a normal.
    int32_t renderVertex;
    float u, v;
};

// Floats by value; where a NaN leaves them unordered, by their bits.
bool FloatLess(float a, float b)
{
    if (a < b)
        return true;
    // Equality is by value, so 0.0 and -0.0 count as the same coordinate and their corners can
    // share a vertex.
    if (a > b || a == b)
        return false;
    return std::bit_cast<uint32_t>(a) < std::bit_cast<uint32_t>(b);
}

// Sorting, merging and the index lookup in CreateRenderBuffers all use this order. Changing it for
// one of them alone would make the binary search miss its keys.
bool KeyLess(const VertexKey& a, const VertexKey& b)
{
    if (a.position != b.position)
        return a.position < b.position;
    if (a.renderVertex != b.renderVertex)
        return a.renderVertex < b.renderVertex;
    if (FloatLess(a.u, b.u) || FloatLess(b.u, a.u))
        return FloatLess(a.u, b.u);
    return FloatLess(a.v, b.v);
}

}  // namespace

// Checks run from the counts to the contents, since the later ones use the counts as loop limits.
// The first failure is returned as the text that Build logs.
std::string CMesh::Validate(const DbMeshRecord& record, uint32_t buildFlags)
{
    // Must come before the conversions to size_t, which would turn -1 into a huge count.
    if (record.faceCount < 0 || record.indexCount < 0 || record.vertexCount < 0)
        return "compte negatif";
    const size_t faces = size_t(record.faceCount);
    const size_t corners = size_t(record.indexCount);
    const size_t positions = size_t(record.vertexCount);
    // Corners may exceed three per face; the surplus is kept in the per-corner arrays but belongs
    // to no triangle.
    if (positions != record.positions.size() || corners != record.indices.size() || corners < 3 * faces)
        return "comptes incoherents";
    if ((buildFlags & kBuildCollision) && faces > kMaxTreeFaces)
        return "trop de faces";
    // Surplus corners are checked as well, because the mark and render vertex loops run over the
    // whole corner count.
    for (uint16_t index : record.indices)
        if (index >= positions)
            return "indice hors limites";
    if (!record.facePlanes.empty() && record.facePlanes.size() < faces)
        return "plans de faces incomplets";
    if (!record.edgePlanes.empty() && record.edgePlanes.size() < 3 * faces)
        return "plans d'aretes incomplets";
    if (!PerCorner(record.cornerColours, corners) || !PerCorner(record.cornerNormals, corners) ||
        !PerCorner(record.uvSet0, corners))
        return "listes par coin incompletes";
    // The group count comes from the face counts when they exist, else from the material names.
    // BuildRenderData sizes its groups the same way, so the limit on faceMaterials below also
    // protects its tally.
    const size_t groups =
        record.materialFaceCounts.empty() ? record.materialNames.size() : record.materialFaceCounts.size();
    if (!record.faceMaterials.empty()) {
        if (record.faceMaterials.size() < faces)
            return "materiaux par face incomplets";
        for (size_t f = 0; f < faces; ++f)
            if (record.faceMaterials[f] >= groups)
                return "materiau hors limites";
    }
    // Summed in size_t, as the 16-bit counts can add up to more than 65535. A total below the face
    // count is accepted and leaves the last faces without a group.
    size_t groupedFaces = 0;
    for (uint16_t count : record.materialFaceCounts)
        groupedFaces += count;
    if (groupedFaces > faces)
        return "faces par materiau trop nombreuses";
    // All three checks run before the loop looks at any result, so none may depend on another
    // having passed. The first reason in this order wins.
    for (const std::string& why : {ValidateRenderTables(record, corners, positions), ValidateSkin(record, positions),
                                   ValidatePartitions(record)})
        if (!why.empty())
            return why;
    return "";
}

// Needs an empty mesh: computed planes and expanded groups are appended to their lists, not
// written over old ones. After a failed validation no member has been touched.
bool CMesh::Build(const DbMeshRecord& record, uint32_t buildFlags)
{
    const std::string why = Validate(record, buildFlags);
    if (!why.empty()) {
        LogMessage("Erreur( CMesh \\ Build ) : maillage %s rejete : %s !\n", record.name.c_str(), why.c_str());
        return false;
    }
    name = record.name;
    bounds = record.box;
    vertexCount = record.vertexCount;
    faceCount = record.faceCount;
    cornerCount = record.indexCount;
    flags = 0;
    renderVertexCount = normalCount = groupCount = 0;
    if (record.flags & kDbMeshTransformValid) {
        transform = record.transform;
        flags |= kMatrixFromFile;
    }
    skinBoneNames = record.skinBoneNames;
    skinInfluences = record.skinInfluences;
    vertices = record.positions;
    indices = record.indices;
    valuesB = record.valuesB;
    // Reads vertices and indices, so it follows their copies, and BuildEdgePlanes below needs its
    // normals.
    BuildFacePlanes(record);
    // One corner with exactly the marked colour is enough to mark its position. The comparison
    // covers all 32 bits, so 0xFFFF0000 does not count.
    if ((buildFlags & kBuildVertexMarks) && !record.cornerColours.empty()) {
        vertexMarks.assign(size_t(vertexCount), 0);
        for (size_t c = 0; c < size_t(cornerCount); ++c)
            if (record.cornerColours[c] == kMarkedCorner)
                vertexMarks[indices[c]] = 1;
    }
    if (!record.faceMaterials.empty()) {
        faceGroups.assign(record.faceMaterials.begin(), record.faceMaterials.end());
    } else {
        // Expands counts into one group number per face: counts 2, 0, 3 give 0, 0, 2, 2, 2.
        for (size_t g = 0; g < record.materialFaceCounts.size(); ++g)
            faceGroups.insert(faceGroups.end(), record.materialFaceCounts[g], uint16_t(g));
    }
    if (buildFlags & kBuildCollision) {
        flags |= kHasCollisionData;
        BuildEdgePlanes(record);
    }
    // Stored partitions replace the derived render data entirely: on that path no render vertices,
    // texture coordinates or per-group face counts are filled in.
    if (buildFlags & kBuildRender) {
        if (!record.partitions.empty())
            LoadRenderBatches(record);
        else
            BuildRenderData(record);
    }
    DeriveRuns();
    return true;
}

// Stored planes are taken as they are. Otherwise the normal is the cross product of the two edges
// leaving the first corner, and the distance is its dot product with that corner: corners (0,0,2),
// (1,0,2), (0,1,2) give normal (0,0,1) and distance 2.
void CMesh::BuildFacePlanes(const DbMeshRecord& record)
{
    if (!record.facePlanes.empty()) {
        facePlanes = record.facePlanes;
        return;
    }
    facePlanes.reserve(size_t(faceCount));
    for (size_t f = 0; f < size_t(faceCount); ++f) {
        const C3DVector& p = vertices[indices[3 * f]];
        C3DVector n = C3DVector::Cross(vertices[indices[3 * f + 1]] - p, vertices[indices[3 * f + 2]] - p);
        // A triangle with almost no area has no usable direction, and normalising its tiny cross
        // product would be unstable. It gets a fixed normal, so the list keeps one plane per face.
        if (n.LengthSquared() <= kDegenerateNormal)
            n = C3DVector(0, 0, 1);
        n = n.Normalized();
        facePlanes.push_back({n, C3DVector::Dot(n, p)});
    }
}

// Gives three planes per face, at 3f, 3f + 1 and 3f + 2, each holding one edge and standing
// upright on the face. With a face normal that follows the winding they point inwards: for normal
// (0,0,1) and an edge along (1,0,0) the result is (0,1,0). A point over the triangle then has a
// dot product of at least the plane's distance with all three.
void CMesh::BuildEdgePlanes(const DbMeshRecord& record)
{
    if (!record.edgePlanes.empty()) {
        edgePlanes = record.edgePlanes;
        return;
    }
    edgePlanes.reserve(3 * size_t(faceCount));
    for (size_t f = 0; f < size_t(faceCount); ++f) {
        const C3DVector& n = facePlanes[f].normal;
        const C3DVector& p = vertices[indices[3 * f]];
        const C3DVector& q = vertices[indices[3 * f + 1]];
        const C3DVector& s = vertices[indices[3 * f + 2]];
        const C3DVector t0 = C3DVector::Cross(n, q - p).Normalized();
        const C3DVector t1 = C3DVector::Cross(n, s - q).Normalized();
        const C3DVector t2 = C3DVector::Cross(n, p - s).Normalized();
        edgePlanes.push_back({t0, C3DVector::Dot(t0, p)});
        edgePlanes.push_back({t1, C3DVector::Dot(t1, q)});
        // The third edge runs from s back to p, so p lies on it and serves for the distance.
        edgePlanes.push_back({t2, C3DVector::Dot(t2, p)});
    }
}

void CMesh::BuildRenderData(const DbMeshRecord& record)
{
    flags |= kHasRenderData;
    texCoords = record.uvSet0;
    if (!texCoords.empty())
        flags |= kHasTexCoords;
    boneNames = record.boneNames;
    vertexBones = record.vertexBones;
    if (!record.materialFaceCounts.empty()) {
        groupFaceCounts = record.materialFaceCounts;
    } else {
        groupFaceCounts.assign(record.materialNames.size(), 0);
        // The tally has one slot per material name; Validate has made sure that each group number
        // counted here fits.
        for (size_t f = 0; f < std::min(faceGroups.size(), size_t(faceCount)); ++f)
            ++groupFaceCounts[faceGroups[f]];
    }
    if (!record.cornerVertices.empty() && !record.normals.empty()) {
        cornerRenderVertices = record.cornerVertices;
        groupRenderVertexCounts = record.materialVertexCounts;
        renderVertexPositions = record.vertexPositions;
        renderVertexNormals = record.vertexNormals;
        normals = record.normals;
        renderVertexCount = int32_t(renderVertexPositions.size());
        // Reported, and replaced by the first normal so that nothing is read
        // outside the normals.
        for (uint16_t& normal : renderVertexNormals)
            if (normal >= normals.size()) {
                DebugTrace << "Error" << std::endl;
                normal = 0;
            }
    } else if (!record.cornerNormals.empty()) {
        // Without stored tables, render vertices are worked out from the corner normals and the
        // face groups. If grouping fails, renderVertexCount stays 0 and the mesh is still built,
        // only without normals.
        CRenderVertexTables tables;
        const std::span<const uint16_t> corners(indices.data(), size_t(cornerCount));
        if (CRenderVertexGrouping::Group(size_t(vertexCount), corners, record.cornerNormals, faceGroups,
                                         groupFaceCounts.size(), tables)) {
            cornerRenderVertices = std::move(tables.cornerVertices);
            groupRenderVertexCounts = std::move(tables.groupVertexCounts);
            renderVertexPositions = std::move(tables.vertexPositions);
            renderVertexNormals = std::move(tables.vertexNormals);
            normals = std::move(tables.normals);
            renderVertexCount = int32_t(renderVertexPositions.size());
        } else {
            LogMessage("Erreur( CMesh \\ Build ) : trop de sommets de rendu pour %s !\n", name.c_str());
        }
    }
    // From here on normals holds one entry per render vertex, while renderVertexNormals and
    // cornerNormalIndices keep the old normal numbers. With renderVertexNormals 4, 4, 7 the new
    // list is old normals 4, 4 and 7. It is built in a separate array because the old entries are
    // still being read, and CreateRenderBuffers depends on the new layout.
    if (renderVertexCount > 0) {
        flags |= kHasCornerNormals;
        std::vector<C3DVector> perVertex(static_cast<size_t>(renderVertexCount));
        for (size_t r = 0; r < perVertex.size(); ++r)
            perVertex[r] = normals[renderVertexNormals[r]];
        cornerNormalIndices.resize(size_t(cornerCount));
        cornerNormals.resize(size_t(cornerCount));
        for (size_t c = 0; c < size_t(cornerCount); ++c) {
            const uint16_t r = cornerRenderVertices[c];
            cornerNormalIndices[c] = renderVertexNormals[r];
            cornerNormals[c] = perVertex[r];
        }
        normals = std::move(perVertex);
        normalCount = int32_t(normals.size());
    }
    groupCount = int32_t(groupFaceCounts.size());
    // With bone names the buffers must wait: vertexBones still holds bone numbers, and
    // BindSkinBones has to change them to node indices before they are copied into vertices.
    if (boneNames.empty())
        CreateRenderBuffers();
}

void CMesh::DeriveRuns()
{
    // Each position belongs to the group of the first face that uses it;
    // positions no face uses stay in the run before them.
    std::vector<int32_t> positionGroups(vertices.size(), -1);
    // Stops at the last face that has a group, which can come before the last face of the mesh.
    for (size_t c = 0; c < size_t(3 * faceCount) && c / 3 < faceGroups.size(); ++c)
        if (positionGroups[indices[c]] < 0)
            positionGroups[indices[c]] = faceGroups[c / 3];
    int32_t run = 0;
    // An unused position takes over the current run, so it cannot break the order by itself: 0,
    // -1, 1, -1 becomes 0, 0, 1, 1. Unused positions at the start fall into group 0.
    for (int32_t& group : positionGroups)
        group = group < 0 ? run : (run = group);
    // Starting from the known group count keeps a zero entry for trailing groups without faces.
    // When no such counts were built, the highest group number in use sets the size.
    size_t groups = groupFaceCounts.size();
    for (uint16_t group : faceGroups)
        groups = std::max(groups, size_t(group) + 1);
    groupVertexCounts = faceGroups.empty() ? std::vector<uint16_t>() : RunLengths(positionGroups, groups);

    std::vector<int32_t> positionBones;
    size_t bones = 0;
    // Influences take precedence over single bones, and each position counts for its dominant bone
    // only.
    if (!skinInfluences.empty()) {
        for (size_t v = 0; v < vertices.size(); ++v)
            positionBones.push_back(DominantBone(skinInfluences[v]));
        bones = skinBoneNames.size();
    } else if (!vertexBones.empty()) {
        // The bone list may be longer than the positions, so only the matching part is taken.
        // Without bone names the limit is 0 and the result stays empty.
        positionBones.assign(vertexBones.begin(), vertexBones.begin() + vertices.size());
        bones = boneNames.size();
    }
    boneVertexCounts = positionBones.empty() ? std::vector<uint16_t>() : RunLengths(positionBones, bones);
}

// Copies no arrays: the view points into the mesh and into the caller's groupMaterials, so both
// must outlive it.
CPipelineMesh CMesh::PipelineView(std::span<const CMaterial* const> groupMaterials) const
{
    CPipelineMesh view;
    view.box = bounds;
    view.flags = uint32_t(flags);
    view.positions = vertices;
    view.marks = vertexMarks;
    // Surplus corners are cut off so that only whole triangles are seen.
    view.indices = std::span<const uint16_t>(indices.data(), std::min(indices.size(), 3 * size_t(faceCount)));
    view.planes = facePlanes;
    view.boneVertexCounts = boneVertexCounts;
    view.renderVertexCount = uint32_t(renderVertexCount);
    view.renderPositions = renderVertexPositions;
    view.renderNormals = normals;
    view.renderNormalIndices = renderVertexNormals;
    view.cornerTexCoords = texCoords;
    view.cornerNormals = cornerNormalIndices;
    view.cornerRenderVertices = cornerRenderVertices;
    // The corners share the render vertices' normal indices: the rebuilt
    // normals need one slot per index.
    uint32_t normalSlots = 0;
    // Indices 4, 4, 7 need 8 slots, although normals itself has just three entries.
    for (uint16_t normal : renderVertexNormals)
        normalSlots = std::max<uint32_t>(normalSlots, normal + 1u);
    view.normalCount = normalSlots;
    view.groupRenderVertexCounts = groupRenderVertexCounts;
    view.groupMaterials = groupMaterials;
    return view;
}

// Rebuilds the stored two-level layout, one outer entry per group, without merging or reordering
// vertices.
void CMesh::LoadRenderBatches(const DbMeshRecord& record)
{
    partitions.clear();
    partitions.reserve(record.partitions.size());
    groupCount = int32_t(record.partitions.size());
    const CVertexFormat format(record.vertexFormat0, record.vertexFormat1);
    for (const auto& list : record.partitions) {
        std::vector<CMeshPartition>& built = partitions.emplace_back();
        built.reserve(list.size());
        for (const DbMeshPartition& stored : list) {
            CMeshPartition& partition = built.emplace_back();
            partition.boneNames = stored.boneNames;
            // An empty partition keeps its place and its bone names, so positions in the list
            // still match the record.
            if (stored.vertices.empty())
                continue;
            const auto count = uint32_t(stored.vertices.size());
            partition.vertexBuffer = CRefPtr<CVertexBuffer>(CDisplay::CreateVertexBuffer(count, format, 0));
            if (partition.vertexBuffer)
                partition.vertexBuffer->SetVertices(stored.vertices.data(), count, 0);
            for (const DbIndexGroup& group : stored.indexGroups) {
                CRefPtr<CIndexBuffer> buffer;
                if (!group.indices.empty()) {
                    buffer = CRefPtr<CIndexBuffer>(CDisplay::CreateIndexBuffer(uint32_t(group.indices.size()), 0));
                    if (buffer)
                        buffer->SetIndices(group.indices.data(), uint32_t(group.indices.size()));
                }
                // The entry is added even when it has no buffer, so users of the group have to
                // expect a null one.
                partition.indexGroups.push_back({group.identifier, buffer});
            }
        }
    }
}

// Merges corners that agree in position, render vertex and texture coordinates into one vertex,
// then writes an index buffer per material group. Stored partitions already have their buffers, so
// for them nothing is done.
void CMesh::CreateRenderBuffers()
{
    if (!partitions.empty())
        return;
    const size_t corners = size_t(cornerCount);
    // keys stays in corner order for the index lookup, while unique is the sorted copy whose
    // places become the vertex numbers.
    std::vector<VertexKey> keys(corners);
    for (size_t c = 0; c < corners; ++c) {
        const DbUV uv = texCoords.empty() ? DbUV() : texCoords[c];
        keys[c] = {indices[c], renderVertexCount > 0 ? int32_t(cornerRenderVertices[c]) : -1, uv.u, uv.v};
    }
    std::vector<VertexKey> unique = keys;
    std::sort(unique.begin(), unique.end(), KeyLess);
    // After sorting, equal keys are neighbours. Equality is taken from KeyLess in both directions,
    // so that it cannot disagree with the sort order.
    unique.erase(std::unique(unique.begin(), unique.end(),
                             [](const VertexKey& a, const VertexKey& b) { return !KeyLess(a, b) && !KeyLess(b, a); }),
                 unique.end());

    int highestSlot = -1;
    std::vector<CVertex> built(unique.size());
    for (size_t k = 0; k < unique.size(); ++k) {
        const VertexKey& key = unique[k];
        CVertex& vertex = built[k];
        const C3DVector& p = vertices[size_t(key.position)];
        vertex.position[0] = p.x, vertex.position[1] = p.y, vertex.position[2] = p.z, vertex.position[3] = 1.0f;
        if (key.renderVertex >= 0) {
            const C3DVector& n = normals[size_t(key.renderVertex)];
            vertex.normal[0] = n.x, vertex.normal[1] = n.y, vertex.normal[2] = n.z;
        }
        vertex.texCoords[0][0] = key.u;
        vertex.texCoords[0][1] = key.v;
        if (!skinInfluences.empty()) {
            const DbSkinInfluence& influence = skinInfluences[size_t(key.position)];
            for (int j = 0; j < 4 && influence.bones[j] != -1; ++j) {
                const int32_t bone = influence.bones[j];
                // Before binding there is no palette, and the bone number itself is stored.
                const int32_t node = size_t(bone) < skinPalette.size() ? skinPalette[size_t(bone)] : bone;
                vertex.paletteIndices[j] = uint8_t(node);
                vertex.blendWeights[j] = influence.weights[j];
                highestSlot = std::max(highestSlot, j);
            }
        } else {
            vertex.paletteIndices[0] = vertexBones.empty() ? 0 : vertexBones[size_t(key.position)];
            vertex.blendWeights[0] = 1.0f;
        }
    }
    // The format is derived from what was really filled in. For influences the highest used slot
    // goes into the bits from 8 up, raised to at least 2: slots up to 1 give 0x200, slot 3 gives
    // 0x300.
    uint32_t format0 = kVertexPosition | (renderVertexCount > 0 ? kVertexNormal : 0);
    if (!skinInfluences.empty())
        format0 |= uint32_t(std::max(highestSlot, 2)) << 8;
    else if (!vertexBones.empty())
        format0 |= 0x200;
    const CVertexFormat format(format0, texCoords.empty() ? 0 : 2);
    // A mesh without corners has no vertices and gets no buffer.
    vertexBuffer = built.empty() ? CRefPtr<CVertexBuffer>()
                                 : CRefPtr<CVertexBuffer>(CDisplay::CreateVertexBuffer(uint32_t(built.size()), format, 0));
    if (vertexBuffer)
        vertexBuffer->SetVertices(built.data(), uint32_t(built.size()), 0);

    indexBuffers.clear();
    // Each group takes the next 3 * count corners, so the faces must be stored group after group.
    // Counts 2, 0, 1 start at corners 0, 6 and 6.
    size_t corner = 0;
    for (size_t g = 0; g < size_t(groupCount); ++g) {
        const size_t n = 3 * size_t(g < groupFaceCounts.size() ? groupFaceCounts[g] : 0);
        CRefPtr<CIndexBuffer> buffer;
        // A group without faces, or one reaching past the corners, gets a null entry, which keeps
        // indexBuffers lined up with the group numbers.
        if (n > 0 && corner + n <= corners) {
            buffer = CRefPtr<CIndexBuffer>(CDisplay::CreateIndexBuffer(uint32_t(n), 0));
            if (buffer && buffer->Lock(0) >= 0) {
                auto* data = static_cast<uint16_t*>(buffer->GetData());
                // The search finds an exact match for each corner, since unique was made from
                // these same keys.
                for (size_t i = 0; i < n; ++i)
                    data[i] = uint16_t(std::lower_bound(unique.begin(), unique.end(), keys[corner + i], KeyLess) -
                                       unique.begin());
                buffer->Unlock();
            }
        }
        corner += n;
        indexBuffers.push_back(buffer);
    }
    // The skin input is used up here: a later call would find no influences and give each vertex a
    // single bone with weight 1.
    skinBoneNames.clear();
    skinInfluences.clear();
    skinPalette.clear();
}

// Chooses by the data present: bones per partition, weighted influences, one bone per vertex, or
// no skin at all. Names are matched against the list, and the place in the list becomes the node
// index.
void CMesh::BindSkinBones(std::span<const CMeshBone> nodes)
{
    // A mesh is bound once: its skin records are gone after the first bind.
    if (nodes.empty() || (flags & kSkinned))
        return;
    // Takes a vertex through the mesh transform and then into the node's own space as it stands at
    // this moment, so the nodes must be in their bind pose. The node pointer must not be null.
    const auto bind = [this](const CMeshBone& bone) { return transform * NodeWorldMatrix(*bone.node).Inverse(); };
    if (!partitions.empty()) {
        for (auto& list : partitions)
            for (CMeshPartition& partition : list) {
                if (partition.boneNames.empty())
                    continue;
                flags |= kSkinned;
                // A name without a match keeps node 0 and the identity matrix, so both lists stay
                // as long as boneNames.
                partition.boneNodes.assign(partition.boneNames.size(), 0);
                partition.bindMatrices.assign(partition.boneNames.size(), CMatrix4());
                for (size_t b = 0; b < partition.boneNames.size(); ++b) {
                    const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const CMeshBone& node) {
                        return node.name == partition.boneNames[b];
                    });
                    if (found == nodes.end())
                        continue;
                    partition.boneNodes[b] = int32_t(found - nodes.begin());
                    partition.bindMatrices[b] = bind(*found);
                }
            }
        CreateRenderBuffers();
        return;
    }
    if (!skinBoneNames.empty()) {
        // An unmatched name falls back to node 0. If several nodes share a name the last one wins
        // here, whereas the searches for partitions and single bones take the first.
        skinPalette.assign(skinBoneNames.size(), 0);
        for (size_t b = 0; b < skinBoneNames.size(); ++b)
            for (size_t n = 0; n < nodes.size(); ++n)
                if (nodes[n].name == skinBoneNames[b])
                    skinPalette[b] = int32_t(n);
    } else if (!vertexBones.empty() && !boneNames.empty()) {
        flags |= kSingleBoneSkin;
        std::vector<uint8_t> mapping(boneNames.size(), 0);
        for (size_t b = 0; b < boneNames.size(); ++b) {
            const auto found = std::find_if(nodes.begin(), nodes.end(),
                                            [&](const CMeshBone& node) { return node.name == boneNames[b]; });
            if (found != nodes.end())
                mapping[b] = uint8_t(found - nodes.begin());
        }
        // Overwrites bone numbers with node indices in place, so it may run only once; a second
        // pass would look up node indices as if they were bones.
        for (uint8_t& bone : vertexBones)
            bone = mapping[bone];
    } else {
        CreateRenderBuffers();
        return;
    }
    // There is one matrix per node, not per bone, because the vertices now carry node indices.
    bindMatrices.clear();
    bindMatrices.reserve(nodes.size());
    for (const CMeshBone& node : nodes)
        bindMatrices.push_back(bind(node));
    // The transform is already part of each bind matrix, and keeping it would apply it twice. It
    // can be reset only after the loop, which reads it.
    transform.SetIdentity();
    boneNames.clear();
    flags |= kSkinned;
    // Comes last because the vertices copy the remapped bones or the palette filled above.
    CreateRenderBuffers();
}
