/*
 * Brings loaded records to the newest layout by computing the data that older files lack. For
 * meshes, PrepareMesh recomputes planes, counts faces per material, builds render vertices and
 * drops unused positions; DropMeshBuildData then clears the lists that only this work needed. For
 * animations, ComputeKeyTangents derives the spline data from the TCB values, and
 * BakeKeysToSamples can replace the keys by plain samples. Upgrade runs these steps over the whole
 * database, and their order matters because later steps clear what earlier ones read.
 */
#include "engine3d/RenderVertexGrouping.h"
#include "engine3d/SceneDatabase.h"
#include "framework/Log.h"

#include <cmath>

namespace {

// The first corner position of face i, when the mesh has it.
const C3DVector* CornerPosition(const DbMeshRecord& mesh, size_t corner)
{
    // Both the corner number and the index it holds are checked, so a bad index in a file gives
    // null instead of a read past the end.
    if (corner >= mesh.indices.size() || mesh.indices[corner] >= mesh.positions.size())
        return nullptr;
    return &mesh.positions[mesh.indices[corner]];
}

size_t FaceCount(const DbMeshRecord& mesh)
{
    // A negative count becomes 0, and the index list sets the upper bound: a faceCount of 10 with
    // 24 indices gives 8.
    return std::min(size_t(std::max(mesh.faceCount, 0)), mesh.indices.size() / 3);
}

void RebuildEdgePlanes(DbMeshRecord& mesh)
{
    mesh.edgePlanes.clear();
    const size_t faces = std::min(FaceCount(mesh), mesh.facePlanes.size());
    mesh.edgePlanes.reserve(faces * 3);
    for (size_t i = 0; i < faces; ++i) {
        const C3DVector* corners[3] = {CornerPosition(mesh, 3 * i), CornerPosition(mesh, 3 * i + 1),
                                       CornerPosition(mesh, 3 * i + 2)};
        // Stopping here, and not skipping the face, keeps edge k of face i at entry 3 * i + k.
        if (!corners[0] || !corners[1] || !corners[2])
            break;
        const C3DVector& n = mesh.facePlanes[i].normal;
        for (int k = 0; k < 3; ++k) {
            const C3DVector& a = *corners[k];
            const C3DVector& b = *corners[(k + 1) % 3];
            // The plane holds the edge and stands upright on the face. With n = (0,0,1), a at the
            // origin and b = (1,0,0), u is (0,1,0), which points towards a third corner at
            // (0,1,0).
            const C3DVector u = C3DVector::Cross(n, b - a).Normalized();
            mesh.edgePlanes.push_back({u, C3DVector::Dot(u, a)});
        }
    }
}

void BuildRenderVertices(DbMeshRecord& mesh)
{
    std::vector<uint16_t> faceGroups(mesh.faceMaterials.begin(), mesh.faceMaterials.end());
    CRenderVertexTables tables;
    // When grouping fails, the mesh is left as it was, since results go into tables first and are
    // moved over only on success.
    if (!CRenderVertexGrouping::Group(mesh.positions.size(), mesh.indices, mesh.cornerNormals, faceGroups,
                                      mesh.materialFaceCounts.size(), tables)) {
        LogMessage("Erreur( CSceneDatabase \\ PrepareMesh ) : trop de sommets pour %s !\n", mesh.name.c_str());
        return;
    }
    mesh.cornerVertices = std::move(tables.cornerVertices);
    mesh.normals.insert(mesh.normals.end(), tables.normals.begin(), tables.normals.end());
    // This is the number of normals held before the insert above. The new normal indices count
    // from 0 and need this shift: with 10 normals already there, index 3 becomes 13.
    const uint16_t normalBase = uint16_t(mesh.normals.size() - tables.normals.size());
    mesh.vertexPositions.insert(mesh.vertexPositions.end(), tables.vertexPositions.begin(),
                                tables.vertexPositions.end());
    for (uint16_t normal : tables.vertexNormals)
        mesh.vertexNormals.push_back(uint16_t(normalBase + normal));
    mesh.materialVertexCounts.insert(mesh.materialVertexCounts.end(), tables.groupVertexCounts.begin(),
                                     tables.groupVertexCounts.end());
    // The corner normals now live on in normals and vertexNormals. Clearing them also keeps a
    // second PrepareMesh from appending the same data again.
    mesh.cornerNormals.clear();
}

void DropUnreferencedPositions(DbMeshRecord& mesh)
{
    // An entry is -1 for an unused position, 0 once an index refers to it, and then its new
    // number. If the indices use 0, 2 and 4 of five positions, these become 0, 1 and 2.
    std::vector<int32_t> renumber(mesh.positions.size(), -1);
    for (uint16_t index : mesh.indices)
        if (index < renumber.size())
            renumber[index] = 0;
    std::vector<C3DVector> positions;
    std::vector<uint8_t> bones;
    for (size_t v = 0; v < renumber.size(); ++v) {
        if (renumber[v] < 0)
            continue;
        renumber[v] = int32_t(positions.size());
        positions.push_back(mesh.positions[v]);
        // Bones are copied in the same pass as the positions so that both lists stay parallel.
        if (!mesh.vertexBones.empty() && v < mesh.vertexBones.size())
            bones.push_back(mesh.vertexBones[v]);
    }
    // The new numbers fit 16 bits, because 16-bit indices can refer to at most 65536 positions. An
    // index past the end of the old list is left unchanged.
    for (uint16_t& index : mesh.indices)
        if (index < renumber.size())
            index = uint16_t(renumber[index]);
    for (uint16_t& index : mesh.vertexPositions)
        if (index < renumber.size() && renumber[index] >= 0)
            index = uint16_t(renumber[index]);
    if (!mesh.vertexBones.empty())
        mesh.vertexBones = std::move(bones);
    mesh.positions = std::move(positions);
    mesh.vertexCount = int32_t(mesh.positions.size());
}

// The shape of key i of a track: continuity, bias and tension, and its time
// factors adjusted by the continuity.
struct KeyShape {
    // The field order is part of the contract: ShapeOf fills the struct by position, and its
    // callers unpack it by position too.
    float c, b, t, alpha, beta;
};

template <class Key>
KeyShape ShapeOf(const std::vector<Key>& keys, size_t i)
{
    const Key& key = keys[i];
    KeyShape shape{key.tcb.continuity, key.tcb.bias, key.tcb.tension, 0.0f, 0.0f};
    if (i == 0) {
        shape.alpha = 2.0f, shape.beta = 0.0f;
    } else if (i + 1 == keys.size()) {
        shape.alpha = 0.0f, shape.beta = 2.0f;
    } else {
        // Frames apart in 64 bits: a file's frames may lie anywhere.
        const int64_t previous = keys[i - 1].frame, frame = key.frame, next = keys[i + 1].frame;
        // Half the span between the neighbours is the unit, so alpha and beta add up to 2. Frames
        // 0, 10 and 40 give a delta of 20, an alpha of 0.5 and a beta of 1.5.
        const float delta = float(next - previous) / 2.0f;
        // Neighbours at one frame weigh both sides alike.
        shape.alpha = delta != 0.0f ? float(frame - previous) / delta : 1.0f;
        shape.beta = delta != 0.0f ? float(next - frame) / delta : 1.0f;
    }
    // Continuity pulls both factors towards 1: with c = 0.5, an alpha of 0.5 becomes 0.75, and at
    // c = 1 or -1 the frame spacing no longer counts.
    const float ac = std::fabs(shape.c);
    shape.alpha = ac + shape.alpha * (1.0f - ac);
    shape.beta = ac + shape.beta * (1.0f - ac);
    return shape;
}

// Needs at least two keys, since the first one reads keys[1]; ComputeKeyTangents checks this. The
// end keys get only the tangent that faces their single neighbour. With zero TCB values and even
// spacing, the values 0, 10 and 30 give the middle key 15 on both sides.
void PositionTangents(std::vector<DbPositionKey>& keys)
{
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        DbPositionKey& key = keys[i];
        const auto [c, b, t, alpha, beta] = ShapeOf(keys, i);
        if (i == 0) {
            key.tangentOut = (keys[1].value - key.value) * ((2.0f - std::fabs(c)) * (1 - c) * (1 - t) * (1 - b));
        } else if (i + 1 == n) {
            key.tangentIn = (key.value - keys[i - 1].value) * ((2.0f - std::fabs(c)) * (1 - t) * (1 + b) * (1 - c));
        } else {
            const C3DVector in = key.value - keys[i - 1].value;
            const C3DVector out = keys[i + 1].value - key.value;
            key.tangentIn = (in * ((1 - t) * (1 + b) * (1 - c)) + out * ((1 - t) * (1 - b) * (1 + c))) * (alpha / 2);
            key.tangentOut = (in * ((1 - t) * (1 + b) * (1 + c)) + out * ((1 - t) * (1 - b) * (1 - c))) * (beta / 2);
        }
    }
}

CQuaternion Combine(float k1, const CQuaternion& x, float k2, const CQuaternion& y)
{
    return {k1 * x.x + k2 * y.x, k1 * x.y + k2 * y.y, k1 * x.z + k2 * y.z, k1 * x.w + k2 * y.w};
}

CQuaternion ExpOfHalfNegative(const CQuaternion& q) { return CQuaternion::Exp(C3DVector(q.x, q.y, q.z) * -0.5f); }

void RotationControls(std::vector<DbRotationKey>& keys)
{
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        DbRotationKey& key = keys[i];
        const auto [c, b, t, alpha, beta] = ShapeOf(keys, i);
        // The conjugate serves as the inverse, which holds for rotations of unit length.
        const CQuaternion inverse = key.value.Conjugate();
        CQuaternion x = i > 0 ? CQuaternion::Log(inverse * keys[i - 1].value) : CQuaternion();
        CQuaternion y = i + 1 < n ? CQuaternion::Log(inverse * keys[i + 1].value) : CQuaternion();
        // An end key has one neighbour, whose logarithm is used for both sides.
        if (i == 0)
            x = y;
        if (i + 1 == n)
            y = x;
        float k1 = (1 + b) * (1 - c) * (1 - t) * alpha / 2;
        const float k2 = (1 + c) * (1 - b) * (1 - t) * alpha / 2;
        const float k3 = (1 + c) * (1 + b) * (1 - t) * beta / 2;
        float k4 = (1 - b) * (1 - t) * (1 - c) * beta / 2;
        // Inner keys take the complement of the two outer weights. With zero TCB values and even
        // spacing all four weights end at 0.5, so both controls are equal.
        if (i > 0 && i + 1 < n) {
            k1 = 1 - k1;
            k4 = 1 - k4;
        }
        key.controlIn = key.value * ExpOfHalfNegative(Combine(k1, x, k2, y));
        key.controlOut = key.value * ExpOfHalfNegative(Combine(k3, x, k4, y));
    }
}

}  // namespace

void CSceneDatabase::Upgrade(uint32_t flags)
{
    for (auto& [key, mesh] : meshes) {
        // PrepareMesh reads the face planes, face materials and corner normals that the next call
        // clears, so the two cannot change places.
        PrepareMesh(mesh);
        DropMeshBuildData(mesh);
    }
    // Tangents come before baking, which empties the key lists and would leave nothing to work on.
    for (auto& [key, animation] : animations)
        ComputeKeyTangents(animation);
    if (flags & 1)
        for (auto& [key, animation] : animations)
            BakeKeysToSamples(animation);
    version = kNewestVersion;
}

void CSceneDatabase::PrepareMesh(DbMeshRecord& mesh)
{
    const size_t faces = std::min(FaceCount(mesh), mesh.facePlanes.size());
    for (size_t i = 0; i < faces; ++i)
        if (const C3DVector* p = CornerPosition(mesh, 3 * i))
            mesh.facePlanes[i].distance = C3DVector::Dot(mesh.facePlanes[i].normal, *p);
    RebuildEdgePlanes(mesh);
    // Counting must come before BuildRenderVertices, which passes the size of this list as the
    // number of groups. Materials outside the list are not counted.
    if (mesh.materialFaceCounts.empty()) {
        mesh.materialFaceCounts.assign(mesh.materialNames.size(), 0);
        for (uint8_t material : mesh.faceMaterials)
            if (material < mesh.materialFaceCounts.size())
                ++mesh.materialFaceCounts[material];
    }
    if (mesh.cornerVertices.empty() && !mesh.cornerNormals.empty())
        BuildRenderVertices(mesh);
    // This runs last so that the vertexPositions just built are renumbered together with the
    // indices.
    DropUnreferencedPositions(mesh);
}

void CSceneDatabase::DropMeshBuildData(DbMeshRecord& mesh)
{
    mesh.facePlanes.clear();
    mesh.edgePlanes.clear();
    mesh.faceMaterials.clear();
    mesh.cornerNormals.clear();
}

void CSceneDatabase::ComputeKeyTangents(DbAnimationRecord& animation)
{
    // Shorter tracks have no neighbour to derive from and keep what they hold. Scale keys carry no
    // tangents, so they are not touched.
    if (animation.rotationKeys.size() >= 2)
        RotationControls(animation.rotationKeys);
    if (animation.positionKeys.size() >= 2)
        PositionTangents(animation.positionKeys);
}

// Each key gives one sample with the same frame and value; nothing is interpolated between keys,
// and the TCB values and tangents are lost. Morph keys and events stay.
void CSceneDatabase::BakeKeysToSamples(DbAnimationRecord& animation)
{
    animation.rotationSamples.clear();
    for (const DbRotationKey& key : animation.rotationKeys)
        animation.rotationSamples.push_back({key.frame, key.value});
    animation.positionSamples.clear();
    for (const DbPositionKey& key : animation.positionKeys)
        animation.positionSamples.push_back({key.frame, key.value});
    animation.scaleSamples.clear();
    for (const DbScaleKey& key : animation.scaleKeys)
        animation.scaleSamples.push_back({key.frame, key.value});
    animation.rotationKeys.clear();
    animation.positionKeys.clear();
    animation.scaleKeys.clear();
}
