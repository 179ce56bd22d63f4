/*
 * Checks how CMesh turns a database record into planes, render vertices and device buffers, and
 * how BindSkinBones then ties its bones to scene nodes. A test starts from a small valid record,
 * changes the part under study, calls Build and reads back the mesh or its buffers. Build comes
 * before binding, because binding replaces bone names with node numbers and may be what creates
 * the vertex buffer. Validate gives the reason for a refusal, and a refused record leaves the mesh
 * without vertices or buffer.
 */
#include "engine3d/Mesh.h"
#include "framework/Display.h"
#include "framework/Frame.h"
#include "framework/Log.h"
#include "framework/RecordingDevice.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Meshes build their buffers on a recording device.
class MeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 640, 480);
    }
    // Runs before m_device is destroyed, so the display is not left pointing at a dead device.
    void TearDown() override { CDisplay::AttachDevice(nullptr, 0, 0); }

    CRecordingDevice m_device{2};
};

// Two triangles sharing the edge 0-2: positions 0..3, material of each face.
DbMeshRecord Quad(std::vector<uint8_t> materials = {0, 0}, std::vector<std::string> names = {"m"})
{
    // Both faces wind counter-clockwise seen from +z, so their normals are (0, 0, 1). The counts
    // repeat the sizes of the lists and must agree with them: a test that adds a position also has
    // to raise vertexCount.
    DbMeshRecord record;
    record.name = "Quad";
    record.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    record.indices = {0, 1, 2, 0, 2, 3};
    record.vertexCount = 4;
    record.faceCount = 2;
    record.indexCount = 6;
    record.faceMaterials = std::move(materials);
    record.materialNames = std::move(names);
    return record;
}

std::vector<uint16_t> IndicesOf(CIndexBuffer* buffer)
{
    // An empty result can mean no buffer, a failed lock or no indices, so tests that care check
    // the buffer separately.
    if (!buffer || buffer->Lock(0) < 0)
        return {};
    const auto* data = static_cast<const uint16_t*>(buffer->GetData());
    // Copied while the buffer is locked; the pointer is not used after Unlock.
    std::vector<uint16_t> indices(data, data + buffer->IndexCount());
    buffer->Unlock();
    return indices;
}

}  // namespace

TEST_F(MeshTest, FacePlanesOfDegenerateAndOrdinaryFacesAndEdgePlanesHoldingTheTriangle)
{
    DbMeshRecord record = Quad();
    // Face 1 uses position 3 for all its corners, so it has no area and no normal of its own. It
    // gets (0, 0, 1), and its distance is that normal times (0, 0, 7), which is 7.
    record.positions[3] = {0, 0, 7};
    record.indices = {0, 1, 2, 3, 3, 3};
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(record, CMesh::kCollisionBuild));
    EXPECT_EQ(mesh.facePlanes[0].normal, C3DVector(0, 0, 1));
    EXPECT_EQ(mesh.facePlanes[1].normal, C3DVector(0, 0, 1));
    EXPECT_EQ(mesh.facePlanes[1].distance, 7.0f);
    // Three planes per face, stored face after face: 0 to 2 belong to the first triangle.
    ASSERT_EQ(mesh.edgePlanes.size(), 6u);
    // The triangle lies below the diagonal y = x. (0.75, 0.25) is inside it and (0.25, 0.75) is
    // beyond the diagonal, so at least one plane must put the second point on its negative side.
    const C3DVector inside(0.75f, 0.25f, 0);
    const C3DVector outside(0.25f, 0.75f, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(mesh.edgePlanes[k].SignedDistance(inside), 0.0f) << k;
    EXPECT_LT(std::min({mesh.edgePlanes[0].SignedDistance(outside), mesh.edgePlanes[1].SignedDistance(outside),
                        mesh.edgePlanes[2].SignedDistance(outside)}),
              0.0f);
    // kCollisionBuild also produces render data; kBuildCollision, used further down, does not.
    EXPECT_EQ(mesh.flags, CMesh::kHasCollisionData | CMesh::kHasRenderData);

    CMesh renderOnly;
    ASSERT_TRUE(renderOnly.Build(Quad(), CMesh::kBuildRender));
    EXPECT_TRUE(renderOnly.edgePlanes.empty());
    CMesh collisionOnly;
    // Bone data in the record must not make a collision-only build create render vertices or a
    // buffer.
    DbMeshRecord boned = Quad();
    boned.boneNames = {"b"};
    boned.vertexBones = {0, 0, 0, 0};
    ASSERT_TRUE(collisionOnly.Build(boned, CMesh::kBuildCollision));
    EXPECT_EQ(collisionOnly.renderVertexCount, 0);
    EXPECT_FALSE(collisionOnly.vertexBuffer);
}

TEST_F(MeshTest, DerivedRenderVerticesSplitByNormalAndGroup)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> materials;
        float offset;  // of the second face's normals
        int32_t renderVertices;
    };
    const Case cases[] = {
        {"one group, one normal", {0, 0}, 0.0f, 4},
        {"normals within the tolerance join", {0, 0}, 0.0299f, 4},
        {"normals beyond it split", {0, 0}, 0.0318f, 6},
        {"a position in two groups", {0, 1}, 0.0f, 6},
    };
    // Positions 0 and 2 are shared by the two faces. When their normals or groups differ, each is
    // split in two, which gives 4 + 2 = 6 render vertices. The offsets 0.0299 and 0.0318 enclose
    // the limit at which normals stop being joined.
    for (const Case& c : cases) {
        DbMeshRecord record = Quad(c.materials, {"a", "b"});
        record.cornerNormals.assign(6, C3DVector(0, 0, 1));
        // Corners 3 to 5 are those of the second face.
        for (int k = 3; k < 6; ++k)
            record.cornerNormals[k].x = c.offset;
        CMesh mesh;
        ASSERT_TRUE(mesh.Build(record, CMesh::kSceneBuild)) << c.what;
        EXPECT_EQ(mesh.renderVertexCount, c.renderVertices) << c.what;
        // Normals are stored one per render vertex, while the corner list keeps its six entries
        // whether or not vertices were joined.
        EXPECT_EQ(mesh.normalCount, c.renderVertices) << c.what;
        EXPECT_EQ(mesh.cornerNormals.size(), 6u) << c.what;
        EXPECT_TRUE(mesh.flags & CMesh::kHasCornerNormals) << c.what;
    }
}

TEST_F(MeshTest, MarksAndRunLengthGroups)
{
    DbMeshRecord record = Quad({}, {"a", "b", "c"});
    // With no material per face, the groups come from run lengths: one face for "a", none for "b",
    // one for "c". Face 1 therefore lands in group 2.
    record.materialFaceCounts = {1, 0, 1};
    record.cornerColours = {0, 0x00FF0000, 0, 0, 0, 0xFFFF0000};
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(record, CMesh::kSceneBuild));
    EXPECT_EQ(mesh.faceGroups, (std::vector<uint16_t>{0, 2}));
    // Corner 1 carries 0x00FF0000 and marks position 1. Corner 5 carries 0xFFFF0000 and leaves
    // position 3 unmarked, so the top byte matters.
    EXPECT_EQ(mesh.vertexMarks, (std::vector<uint8_t>{0, 1, 0, 0}));
    // The empty middle group gets no buffer and keeps its place.
    ASSERT_EQ(mesh.indexBuffers.size(), 3u);
    EXPECT_TRUE(mesh.indexBuffers[0]);
    EXPECT_FALSE(mesh.indexBuffers[1]);
    EXPECT_EQ(IndicesOf(mesh.indexBuffers[2].Get()), (std::vector<uint16_t>{0, 2, 3}));
    // Both groups index one vertex buffer, and here positions 0 and 2 are shared between them
    // instead of being duplicated.
    EXPECT_EQ(mesh.vertexBuffer->VertexCount(), 4u);
}

TEST_F(MeshTest, VertexFormatWords)
{
    struct Case {
        const char* what;
        std::function<void(DbMeshRecord&)> change;
        uint32_t word0;
        uint32_t word1;
    };
    const auto influences = [](int slots) {
        // The inner lambda captures slots by value because it is called after influences has
        // returned.
        return [slots](DbMeshRecord& r) {
            r.skinBoneNames = {"a", "b", "c", "d"};
            r.skinInfluences.resize(4);
            for (auto& influence : r.skinInfluences)
                for (int j = 0; j < slots; ++j)
                    influence.bones[j] = j, influence.weights[j] = 1.0f / float(slots);
        };
    };
    // Normals add 0x10 to the first word, and texture coordinates show up only in the second. Two
    // and three influences give the same word as a single bone; only the fourth changes it to
    // 0x301. No row fills boneNames, and the buffer exists right after Build.
    const Case cases[] = {
        {"rigid", [](DbMeshRecord&) {}, 0x1, 0},
        {"normals", [](DbMeshRecord& r) { r.cornerNormals.assign(6, C3DVector(0, 0, 1)); }, 0x11, 0},
        {"coordinates", [](DbMeshRecord& r) { r.uvSet0.assign(6, DbUV{0.5f, 0.5f}); }, 0x1, 2},
        {"single bone", [](DbMeshRecord& r) { r.vertexBones = {0, 0, 0, 0}; }, 0x201, 0},
        {"two influences", influences(2), 0x201, 0},
        {"three influences", influences(3), 0x201, 0},
        {"four influences", influences(4), 0x301, 0},
    };
    for (const Case& c : cases) {
        DbMeshRecord record = Quad();
        c.change(record);
        CMesh mesh;
        ASSERT_TRUE(mesh.Build(record, CMesh::kSceneBuild)) << c.what;
        ASSERT_TRUE(mesh.vertexBuffer) << c.what;
        EXPECT_EQ(mesh.vertexBuffer->Format(), CVertexFormat(c.word0, c.word1)) << c.what;
    }
}

TEST_F(MeshTest, UniqueVerticesAreNumberedInKeyOrder)
{
    DbMeshRecord record = Quad();
    // Position 0 twice with other coordinates: two vertices for it.
    record.uvSet0 = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0}, {1, 1}, {0, 1}};
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(record, CMesh::kSceneBuild));
    ASSERT_EQ(mesh.vertexBuffer->VertexCount(), 5u);
    // Vertices are sorted by position and then by coordinates: (0, 0) and (0.5, 0) at position 0
    // become vertices 0 and 1, which moves positions 1, 2 and 3 to 2, 3 and 4. Corner 3 uses the
    // second variant, hence the 1.
    EXPECT_EQ(IndicesOf(mesh.indexBuffers[0].Get()), (std::vector<uint16_t>{0, 2, 3, 1, 3, 4}));
    ASSERT_GE(mesh.vertexBuffer->Lock(0, 0, 0), 0);
    CVertex vertex;
    mesh.vertexBuffer->GetVertex(vertex, 1);
    EXPECT_EQ(vertex.texCoords[0][0], 0.5f);
    mesh.vertexBuffer->Unlock();
}

TEST_F(MeshTest, BindingSkinsByName)
{
    CFrame first(CFrame::Root(), {1, 0, 0}, CQuaternion(), 1.0f);
    CFrame second(CFrame::Root(), {2, 0, 0}, CQuaternion(), 1.0f);
    CFrame third(CFrame::Root(), {3, 0, 0}, CQuaternion(), 1.0f);
    // The repeated name "Bone" shows which node is picked. The distinct x offsets make each node's
    // inverse recognisable in the bind matrices.
    const CMeshBone nodes[] = {{"Root", &first}, {"Bone", &second}, {"Bone", &third}};

    // Four influences: the last node of a name wins.
    DbMeshRecord skinned = Quad();
    skinned.skinBoneNames = {"Bone", "Missing"};
    skinned.boneNames = skinned.skinBoneNames;
    skinned.skinInfluences.resize(4);
    for (auto& influence : skinned.skinInfluences)
        influence.bones[0] = 0, influence.bones[1] = 1, influence.weights[0] = influence.weights[1] = 0.5f;
    skinned.transform.SetTranslation({0, 0, 5});
    skinned.flags = kDbMeshTransformValid;
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(skinned, CMesh::kSceneBuild));
    // The buffer stores node numbers, which are not known before binding. An empty node list
    // leaves the mesh unbound, so a later call can still succeed.
    EXPECT_FALSE(mesh.vertexBuffer);
    mesh.BindSkinBones({});
    EXPECT_FALSE(mesh.vertexBuffer);
    mesh.BindSkinBones(nodes);
    ASSERT_TRUE(mesh.vertexBuffer);
    EXPECT_TRUE(mesh.flags & CMesh::kSkinned);
    // Position, one weight, then the palette-index word.
    ASSERT_EQ(mesh.vertexBuffer->Format(), CVertexFormat(0x201, 0));
    ASSERT_GE(mesh.vertexBuffer->Lock(0, 0, 0), 0);
    // Three floats of position and one weight take 16 bytes, so the node numbers start at byte 16.
    // The first is 2, the second node called "Bone".
    const auto* packed = static_cast<const uint8_t*>(mesh.vertexBuffer->GetData());
    EXPECT_EQ(packed[16], 2);
    EXPECT_EQ(packed[17], 0);  // unmatched: node 0
    mesh.vertexBuffer->Unlock();
    // One matrix per node passed in, not per bone named in the mesh.
    ASSERT_EQ(mesh.bindMatrices.size(), 3u);
    // The mesh transform moves the origin to (0, 0, 5), then the inverse of the node at x = 2
    // takes it to (-2, 0, 5).
    EXPECT_EQ(mesh.bindMatrices[1].TransformPoint({0, 0, 0}), C3DVector(-2, 0, 5));
    // The transform is now part of the bind matrices; keeping it as well would apply it twice.
    EXPECT_EQ(mesh.transform, CMatrix4());
    EXPECT_TRUE(mesh.skinInfluences.empty());
    // Bound once: a second bind changes nothing.
    CVertexBuffer* buffer = mesh.vertexBuffer.Get();
    // The unchanged pointer shows that the buffer was not built again.
    mesh.BindSkinBones(nodes);
    EXPECT_EQ(mesh.vertexBuffer.Get(), buffer);

    // Single bone: the first node of a name wins.
    DbMeshRecord single = Quad();
    single.boneNames = {"Bone", "Root"};
    single.vertexBones = {0, 1, 0, 1};
    CMesh singleMesh;
    ASSERT_TRUE(singleMesh.Build(single, CMesh::kSceneBuild));
    singleMesh.BindSkinBones(nodes);
    // "Bone" resolves to node 1, not 2, and "Root" to node 0, so 0, 1, 0, 1 turns into 1, 0, 1, 0.
    // The values now number nodes, so the names are no longer needed.
    EXPECT_EQ(singleMesh.vertexBones, (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_TRUE(singleMesh.flags & CMesh::kSingleBoneSkin);
    EXPECT_TRUE(singleMesh.boneNames.empty());
}

TEST_F(MeshTest, PartitionsBindTheirBonesToTheFirstNodeOfAName)
{
    DbMeshRecord record = Quad();
    record.vertexFormat0 = 0x311;
    record.vertexFormat1 = 2;
    DbMeshPartition partition;
    partition.vertices.resize(3);
    // The second group has a type but no indices, and it must keep its slot without getting a
    // buffer.
    partition.indexGroups = {{5, {0, 1, 2}}, {5, {}}};
    partition.boneNames = {"Bone", "Missing"};
    DbMeshPartition bare;
    bare.boneNames = {"Root"};
    // One outer entry holding two partitions; the second has bone names but no vertices.
    record.partitions = {{partition, bare}};
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(record, CMesh::kSceneBuild));
    ASSERT_EQ(mesh.partitions.size(), 1u);
    EXPECT_EQ(mesh.groupCount, 1);
    const CMeshPartition& built = mesh.partitions[0][0];
    ASSERT_TRUE(built.vertexBuffer);
    // The partition's buffer takes both format words straight from the record.
    EXPECT_EQ(built.vertexBuffer->Format(), CVertexFormat(0x311, 2));
    ASSERT_EQ(built.indexGroups.size(), 2u);
    EXPECT_EQ(IndicesOf(built.indexGroups[0].buffer.Get()), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_FALSE(built.indexGroups[1].buffer);
    EXPECT_FALSE(mesh.partitions[0][1].vertexBuffer);

    CFrame first(CFrame::Root(), {1, 0, 0}, CQuaternion(), 1.0f);
    CFrame second(CFrame::Root(), {2, 0, 0}, CQuaternion(), 1.0f);
    const CMeshBone nodes[] = {{"Bone", &first}, {"Bone", &second}};
    mesh.BindSkinBones(nodes);
    // Here the first node of a repeated name wins, unlike the influences above. The missing bone
    // also gets node 0, but its matrix stays the identity instead of node 0's inverse.
    EXPECT_EQ(mesh.partitions[0][0].boneNodes, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(mesh.partitions[0][0].bindMatrices[0].TransformPoint({0, 0, 0}), C3DVector(-1, 0, 0));
    EXPECT_EQ(mesh.partitions[0][0].bindMatrices[1], CMatrix4());
}

TEST_F(MeshTest, RunsOfPositionsPerGroupAndPerBone)
{
    DbMeshRecord grouped = Quad({0, 1}, {"a", "b"});
    grouped.positions.push_back({5, 5, 5});
    // The second face uses only positions 3 and 4, with 3 twice. Group "a" thus covers positions 0
    // to 2 and "b" covers 3 and 4, giving runs of 3 and 2.
    grouped.indices = {0, 1, 2, 3, 4, 3};
    grouped.vertexCount = 5;
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(grouped, CMesh::kSceneBuild));
    EXPECT_EQ(mesh.groupVertexCounts, (std::vector<uint16_t>{3, 2}));

    // The record is copied because the scene is a temporary that ends with this statement.
    const DbMeshRecord strip = BuildSyntheticScene().meshes.at("Strip");
    CMesh stripMesh;
    ASSERT_TRUE(stripMesh.Build(strip, CMesh::kSceneBuild));
    EXPECT_EQ(stripMesh.boneVertexCounts, (std::vector<uint16_t>{4, 2}));

    DbMeshRecord alternating = Quad();
    alternating.boneNames = {"a", "b"};
    alternating.vertexBones = {0, 1, 0, 1};
    CMesh alternatingMesh;
    ASSERT_TRUE(alternatingMesh.Build(alternating, CMesh::kSceneBuild));
    // Bones that alternate from one position to the next form no single run per bone, so the list
    // is left empty.
    EXPECT_TRUE(alternatingMesh.boneVertexCounts.empty());
}

TEST_F(MeshTest, AnOutOfRangeNormalIndexIsReportedAndReadAsTheFirst)
{
    DbMeshRecord record = Quad();
    // Corners point to render vertices, and each render vertex names a position and a normal.
    // Render vertex 1 asks for normal 9 although there is only one, and normal 0 is used in its
    // place. A position out of range is treated more strictly: the record is refused.
    record.cornerVertices = {0, 1, 2, 0, 2, 3};
    record.vertexPositions = {0, 1, 2, 3};
    record.vertexNormals = {0, 9, 0, 0};
    record.normals = {{0, 0, 1}};
    record.materialVertexCounts = {4};
    // Static so that the lambda can use it without a capture; only a lambda without captures
    // converts to a plain function pointer. It is cleared because it keeps its text if the test
    // runs again.
    static std::string trace;
    trace.clear();
    const TraceFunction previous = SetTraceFunction([](const char* text) { trace += text; });
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(record, CMesh::kSceneBuild));
    SetTraceFunction(previous);
    EXPECT_NE(trace.find("Error"), std::string::npos);
    EXPECT_EQ(mesh.normals[1], C3DVector(0, 0, 1));
}

// Each check of a record from a file: the mesh is refused with its log line
// and nothing is read outside the record.
TEST_F(MeshTest, BadRecordsAreRefused)
{
    struct Case {
        const char* why;
        std::function<void(DbMeshRecord&)> spoil;
    };
    // Each row damages an otherwise valid quad, and the text must be the reason given for exactly
    // that damage. Many values sit just past a limit: index 4 with four positions, material 1 with
    // one name, three faces where the record has two.
    const Case cases[] = {
        {"compte negatif", [](DbMeshRecord& r) { r.faceCount = -1; }},
        {"comptes incoherents", [](DbMeshRecord& r) { r.vertexCount = 9; }},
        {"comptes incoherents", [](DbMeshRecord& r) { r.faceCount = 3; }},
        {"indice hors limites", [](DbMeshRecord& r) { r.indices[4] = 4; }},
        {"plans de faces incomplets", [](DbMeshRecord& r) { r.facePlanes.resize(1); }},
        {"plans d'aretes incomplets", [](DbMeshRecord& r) { r.edgePlanes.resize(5); }},
        {"listes par coin incompletes", [](DbMeshRecord& r) { r.uvSet0.resize(5); }},
        {"listes par coin incompletes", [](DbMeshRecord& r) { r.cornerNormals.resize(2); }},
        {"materiaux par face incomplets", [](DbMeshRecord& r) { r.faceMaterials.resize(1); }},
        {"materiau hors limites", [](DbMeshRecord& r) { r.faceMaterials[1] = 1; }},
        {"faces par materiau trop nombreuses", [](DbMeshRecord& r) { r.materialFaceCounts = {3}; }},
        {"sommets de rendu incomplets",
         [](DbMeshRecord& r) { r.cornerVertices = {0}, r.normals = {{0, 0, 1}}; }},
        {"sommet de rendu hors limites",
         [](DbMeshRecord& r) {
             // There are four render vertices, so corner index 7 points past them.
             r.cornerVertices = {0, 1, 2, 0, 2, 7}, r.normals = {{0, 0, 1}};
             r.vertexPositions = r.vertexNormals = {0, 0, 0, 0};
         }},
        {"position de rendu hors limites",
         [](DbMeshRecord& r) {
             // All corners use the single render vertex, whose position 8 lies beyond the quad's
             // four.
             r.cornerVertices = {0, 0, 0, 0, 0, 0}, r.normals = {{0, 0, 1}};
             r.vertexPositions = {8}, r.vertexNormals = {0};
         }},
        {"tables de rendu incoherentes",
         [](DbMeshRecord& r) {
             // The position and normal tables describe the same render vertices and must be
             // equally long; here they have one entry and none.
             r.cornerVertices = {0, 0, 0, 0, 0, 0}, r.normals = {{0, 0, 1}};
             r.vertexPositions = {0}, r.vertexNormals = {};
         }},
        {"os par sommet incomplets", [](DbMeshRecord& r) { r.vertexBones = {0}; }},
        {"os hors limites", [](DbMeshRecord& r) { r.boneNames = {"a"}, r.vertexBones = {0, 0, 1, 0}; }},
        {"influences incompletes", [](DbMeshRecord& r) { r.skinInfluences.resize(2); }},
        {"influence hors limites",
         [](DbMeshRecord& r) { r.skinInfluences.resize(4), r.skinInfluences[2].bones[0] = 0; }},
        {"influence hors limites",
         [](DbMeshRecord& r) {
             // Tries the lower bound, while the row before uses bone 0 with no bone names at all.
             r.skinBoneNames = {"a"}, r.skinInfluences.resize(4), r.skinInfluences[2].bones[0] = -5;
         }},
        {"format de sommets inconnu",
         [](DbMeshRecord& r) { r.vertexFormat0 = 0x701, r.partitions = {{DbMeshPartition()}}; }},
        {"format de sommets inconnu",
         [](DbMeshRecord& r) { r.vertexFormat0 = 0x8001, r.partitions = {{DbMeshPartition()}}; }},
        {"format de sommets vide",
         [](DbMeshRecord& r) {
             // The partition has a vertex, but with both words 0 there is nothing to store for it.
             DbMeshPartition p;
             p.vertices.resize(1);
             r.vertexFormat0 = 0, r.vertexFormat1 = 0, r.partitions = {{p}};
         }},
        {"type de primitive inconnu",
         [](DbMeshRecord& r) {
             DbMeshPartition p;
             // Type 9 is not accepted, while type 5 is used by the valid partition test above.
             p.vertices.resize(1), p.indexGroups = {{9, {0}}};
             r.vertexFormat0 = kVertexPosition, r.partitions = {{p}};
         }},
        {"indice de partition hors limites",
         [](DbMeshRecord& r) {
             DbMeshPartition p;
             // With a single vertex, 0 is the only index allowed.
             p.vertices.resize(1), p.indexGroups = {{5, {1}}};
             r.vertexFormat0 = kVertexPosition, r.partitions = {{p}};
         }},
    };
    CTemporaryFolder folder;
    SetLoggingEnabled(true);
    CreateLog(folder.File("engine.log").c_str(), true, false);
    for (const Case& c : cases) {
        // A fresh quad for each row, so damage does not carry over to the next.
        DbMeshRecord record = Quad();
        c.spoil(record);
        CMesh mesh;
        EXPECT_FALSE(mesh.Build(record, CMesh::kSceneBuild)) << c.why;
        EXPECT_FALSE(mesh.vertexBuffer) << c.why;
        EXPECT_TRUE(mesh.vertices.empty()) << c.why;
        // Validate gives the bare reason, the same text that Build puts inside its longer log
        // line.
        EXPECT_EQ(CMesh::Validate(record, CMesh::kSceneBuild), c.why);
    }
    CreateLog("", false, false);
    SetLoggingEnabled(false);
    EXPECT_NE(folder.Read("engine.log").find("Erreur( CMesh \\ Build ) : maillage Quad rejete : indice hors limites !"),
              std::string::npos);

    // A tree numbers its triangles in 16 bits.
    DbMeshRecord large = BuildGridMesh("Large", 182, 181);
    // Two triangles in each of 182 * 181 cells make 65884, more than the 65536 numbers that 16
    // bits offer. Only the collision build needs such numbers, so the same record still passes for
    // rendering, where the empty text means no objection.
    EXPECT_EQ(CMesh::Validate(large, CMesh::kBuildRender), "");
    EXPECT_EQ(CMesh::Validate(large, CMesh::kCollisionBuild), "trop de faces");
}
