/*
 * Builds small scenes in code, with meshes, nodes, materials, animations, cameras and lights. The
 * shape builders produce only positions and indices and pass them to BuildMeshRecord, which
 * derives the rest of the mesh from them. BuildSyntheticScene puts the parts into one database,
 * where they refer to each other by name, so a renamed mesh, bone or material has to be changed
 * wherever it is used.
 */
#include "tests/support/SyntheticScene.h"

#include <algorithm>
#include <cmath>

namespace {

COrientedBox BoxOf(const std::vector<C3DVector>& positions)
{
    // The limits start inside out, so the first point sets both of them.
    C3DVector low(1e30f, 1e30f, 1e30f);
    C3DVector high(-1e30f, -1e30f, -1e30f);
    for (const C3DVector& p : positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    COrientedBox box;
    // Without points the limits are still inside out and would give negative half sizes, so the
    // box stays as constructed.
    if (positions.empty())
        return box;
    const C3DVector half = (high - low) * 0.5f;
    box.Set((low + high) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x, half.y, half.z);
    return box;
}

// A cube of side 2 around the origin, its faces wound to face outwards.
void CubeGeometry(std::vector<C3DVector>& positions, std::vector<uint16_t>& indices)
{
    // Bits 0, 1 and 2 of i choose the side in x, y and z, so corner 5 is (1, -1, 1). The quads
    // below rely on this numbering.
    for (int i = 0; i < 8; ++i)
        positions.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each quad runs around its face and is cut along the diagonal from its first to its third
    // corner: {0, 2, 3, 1} gives 0, 2, 3 and 0, 3, 1, both facing -z.
    for (const auto& q : quads)
        indices.insert(indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

DbMeshRecord StripMesh()
{
    std::vector<C3DVector> positions;
    for (int i = 0; i < 3; ++i) {
        positions.push_back({float(i) * 10.0f, 0.0f, 0.0f});
        positions.push_back({float(i) * 10.0f, 0.0f, 4.0f});
    }
    const std::vector<uint16_t> indices = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    DbMeshRecord mesh = BuildMeshRecord("Strip", positions, indices, {0, 0, 0, 0}, {"Grass"});
    mesh.skinBoneNames = {"Bone1", "Bone2"};
    mesh.boneNames = mesh.skinBoneNames;
    for (size_t v = 0; v < positions.size(); ++v) {
        DbSkinInfluence influence;
        // The whole-number division gives both vertices of a pair the same weight: 0 at x = 0, 0.5
        // at x = 10 and 1 at x = 20. The two weights of a vertex add up to 1.
        const float toSecond = float(v / 2) * 0.5f;
        influence.bones[0] = 0;
        influence.weights[0] = 1.0f - toSecond;
        influence.bones[1] = 1;
        influence.weights[1] = toSecond;
        mesh.skinInfluences.push_back(influence);
    }
    return mesh;
}

// A track of plain samples, while Wave uses keys with tangents, so that the scene holds both
// kinds.
DbAnimationRecord Walk()
{
    DbAnimationRecord walk;
    walk.name = "Walk";
    walk.frameCount = 30;
    // The end frame is included, giving samples at 0, 10, 20 and 30; the last has turned 1.5
    // radians about y and moved 30 along x.
    for (int32_t frame = 0; frame <= 30; frame += 10) {
        const float angle = float(frame) * 0.05f;
        walk.rotationSamples.push_back({frame, CQuaternion(0, std::sin(angle / 2), 0, std::cos(angle / 2))});
        walk.positionSamples.push_back({frame, C3DVector(float(frame), 0, 0)});
        walk.scaleSamples.push_back({frame, C3DVector(1, 1, 1)});
    }
    walk.events = {{0, "Start"}, {15, "Step"}, {30, "End"}};
    return walk;
}

DbAnimationRecord Wave()
{
    DbAnimationRecord wave;
    wave.name = "Wave";
    wave.extraName = "loop";
    wave.frameCount = 40;
    for (int32_t frame = 0; frame <= 40; frame += 20) {
        const float angle = float(frame) * 0.02f;
        DbRotationKey rotation;
        rotation.frame = frame;
        rotation.value = CQuaternion(std::sin(angle / 2), 0, 0, std::cos(angle / 2));
        rotation.tcb = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        wave.rotationKeys.push_back(rotation);
        DbPositionKey position;
        position.frame = frame;
        position.value = C3DVector(0, -float(frame) * 0.5f, 0);
        position.tcb = {0.1f, -0.2f, 0.3f, 0.0f, 0.0f};
        wave.positionKeys.push_back(position);
        DbScaleKey scale;
        scale.frame = frame;
        scale.value = C3DVector(1.0f + float(frame) * 0.01f, 1, 1);
        wave.scaleKeys.push_back(scale);
    }
    // Comes after the loop, as tangents depend on neighbouring keys and the lists must be
    // complete.
    CSceneDatabase::ComputeKeyTangents(wave);
    wave.morphKeys.push_back({"Smile", 10, {C3DVector(1, 2, 3)}, {}});
    wave.events = {{20, "Top"}};
    return wave;
}

}  // namespace

// Indices must lie within positions, which is not checked, and faceMaterials should hold one entry
// per triangle, each an index into materialNames.
DbMeshRecord BuildMeshRecord(const std::string& name, const std::vector<C3DVector>& positions,
                             const std::vector<uint16_t>& indices, const std::vector<uint8_t>& faceMaterials,
                             const std::vector<std::string>& materialNames)
{
    DbMeshRecord mesh;
    mesh.name = name;
    mesh.box = BoxOf(positions);
    mesh.positions = positions;
    mesh.indices = indices;
    mesh.faceMaterials = faceMaterials;
    mesh.materialNames = materialNames;
    mesh.vertexCount = int32_t(positions.size());
    mesh.faceCount = int32_t(indices.size() / 3);
    mesh.indexCount = int32_t(indices.size());
    // Written as f + 2 < size because size - 2 would wrap around on an empty list. Leftover
    // indices that make no full triangle are passed over, as in faceCount.
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const C3DVector& p = positions[indices[f]];
        // The order of the corners decides the side the normal points to; swapping two of them
        // turns the face around.
        const C3DVector n = C3DVector::Cross(positions[indices[f + 1]] - p, positions[indices[f + 2]] - p).Normalized();
        // The plane keeps its distance along the normal, so a point q lies on it when Dot(n, q)
        // equals that number.
        mesh.facePlanes.push_back({n, C3DVector::Dot(n, p)});
        for (int k = 0; k < 3; ++k) {
            // Each corner gets the normal of its own face, even at shared positions, so edges are
            // shaded hard and the list is as long as the indices.
            mesh.cornerNormals.push_back(n);
            const C3DVector& corner = positions[indices[f + k]];
            // The texture is laid on from above, one repeat every 10 units in x and z; y has no
            // part in it.
            mesh.uvSet0.push_back({corner.x * 0.1f, corner.z * 0.1f});
        }
    }
    CSceneDatabase::PrepareMesh(mesh);
    return mesh;
}

DbMeshRecord BuildBoxMesh(const std::string& name, const C3DVector& low, const C3DVector& high,
                          const std::string& material)
{
    std::vector<C3DVector> positions;
    std::vector<uint16_t> indices;
    CubeGeometry(positions, indices);
    // The sign of each cube coordinate picks the low or high limit: from (0, 0, 0) to (4, 2, 6),
    // corner (1, -1, 1) becomes (4, 0, 6). Low must be below high on each axis, or a mirrored box
    // could face inwards.
    for (C3DVector& p : positions)
        p = {p.x < 0 ? low.x : high.x, p.y < 0 ? low.y : high.y, p.z < 0 ? low.z : high.z};
    return BuildMeshRecord(name, positions, indices, std::vector<uint8_t>(indices.size() / 3, 0), {material});
}

DbMeshRecord BuildGridMesh(const std::string& name, int columns, int rows)
{
    std::vector<C3DVector> positions;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            positions.push_back({float(x) * 10.0f, 0.0f, float(z) * 10.0f});
    std::vector<uint16_t> indices;
    // Vertices are stored row by row, columns + 1 in each: with 3 columns, at(1, 2) is 2 * 4 + 1 =
    // 9. Indices have 16 bits, so 255 by 255 cells, with 65536 vertices, is the largest square
    // grid.
    const auto at = [columns](int x, int z) { return uint16_t(z * (columns + 1) + x); };
    // Both triangles of a cell are wound so that their normals point to -y, which is up.
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x)
            indices.insert(indices.end(), {at(x, z), at(x + 1, z + 1), at(x, z + 1), at(x, z), at(x + 1, z),
                                           at(x + 1, z + 1)});
    return BuildMeshRecord(name, positions, indices, std::vector<uint8_t>(indices.size() / 3, 0), {"Grass"});
}

DbNodeRecord BuildNode(const std::string& name, const std::string& parent, const C3DVector& position,
                       const std::string& meshName)
{
    DbNodeRecord node;
    node.name = name;
    node.parentName = parent;
    node.position = position;
    node.meshName = meshName;
    return node;
}

CSceneDatabase BuildSyntheticScene()
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    db.environment["skin"] = "1";

    DbMaterialRecord grass;
    grass.name = "Grass";
    grass.colour0 = 0xFF202020;
    grass.colour1 = 0xFF30A030;
    grass.colour3 = 0xFFFFFFFF;
    grass.power = 8.0f;
    grass.flags = kDbMaterialOpacity;
    db.materials["Grass"] = grass;
    // Starts as a copy of the grass, so colours and power carry over, while the flags are
    // replaced.
    DbMaterialRecord crate = grass;
    crate.name = "Crate";
    crate.textureName = "crate.tga";
    crate.transparency = 0.25f;
    crate.flags = kDbMaterialTile;
    db.materials["Crate"] = crate;

    db.meshes["Ground"] = BuildMeshRecord("Ground", {{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}},
                                          {0, 2, 1, 0, 3, 2}, {0, 0}, {"Grass"});
    std::vector<C3DVector> cube;
    std::vector<uint16_t> cubeIndices;
    CubeGeometry(cube, cubeIndices);
    db.meshes["Cube"] = BuildMeshRecord("Cube", cube, cubeIndices, std::vector<uint8_t>(12, 0), {"Crate"});
    db.meshes["Strip"] = StripMesh();

    db.hierarchy["Ground"] = BuildNode("Ground", "", {0, 0, 0}, "Ground");
    // The cube reaches 1 below its centre, so with -y up a centre at y = -1 rests it on the
    // ground.
    db.hierarchy["Cube"] = BuildNode("Cube", "", {0, -1, 0}, "Cube");
    DbNodeRecord skeleton = BuildNode("Skeleton", "", {0, 0, 0});
    skeleton.type = 1;
    skeleton.kindName = "skeleton";
    db.hierarchy["Skeleton"] = skeleton;
    DbNodeRecord bone1 = BuildNode("Bone1", "Skeleton", {0, 0, 0});
    bone1.type = 1;
    db.hierarchy["Bone1"] = bone1;
    // Sits at the middle pair of the strip's vertices, where the weights are half and half. Both
    // bone names must match the skinBoneNames of StripMesh.
    DbNodeRecord bone2 = BuildNode("Bone2", "Bone1", {10, 0, 0});
    bone2.type = 1;
    db.hierarchy["Bone2"] = bone2;
    db.hierarchy["Strip"] = BuildNode("Strip", "Skeleton", {0, 0, 0}, "Strip");

    db.animations["Walk"] = Walk();
    db.animations["Wave"] = Wave();

    DbCameraRecord camera;
    camera.name = "Camera01";
    camera.extraName = "Fog 100 2000 0.5 0.5 0.5";
    camera.position = {0, -20, -100};
    camera.fieldOfView = 0.8f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 5000.0f;
    db.cameras["Camera01"] = camera;

    DbLightRecord omni;
    omni.name = "Omni01";
    omni.position = {0, -50, 0};
    omni.ambient = 0xFF101010;
    omni.diffuse = 0xFFFFFFFF;
    omni.specular = 0xFF808080;
    omni.attenuation0 = 1.0f;
    omni.attenuation1 = 0.01f;
    omni.intensity = 1.0f;
    omni.flags = 0x208;
    db.lights["Omni01"] = omni;
    // Colours and intensity are taken over from the omni light; only the fields set below differ.
    DbLightRecord spot = omni;
    spot.name = "Spot01";
    spot.position = {30, -60, 0};
    spot.attenuation0 = 20.0f;
    spot.attenuation1 = 200.0f;
    spot.attenuation2 = 0.9f;
    spot.coneAngle = 0.6f;
    spot.flags = 0x10 | 0x10000000;
    db.lights["Spot01"] = spot;
    return db;
}
