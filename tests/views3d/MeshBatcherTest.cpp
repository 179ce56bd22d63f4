/*
 * Exercises CMeshBatcher from the choice of materials and vertex format to the walk over a mesh's
 * groups and the sorting of deferred entries. The fixture draws a small three-group mesh and reads
 * back the state the batcher keeps: its material list, material copies and last walker format.
 * Some of that state lasts for one draw, such as the override material, while the copies pile up
 * until ClearFrameLists. The remaining tests call the format, walk and flush steps directly,
 * without drawing.
 */
#include "views3d/MeshBatcher.h"

#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/SceneDatabase.h"
#include "framework/Frame.h"
#include "tests/support/SyntheticScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three triangles in front of a camera at the origin looking along +z, one
// per material group.
struct ThreeGroupMesh {
    // The triangles are centred on x = -3, 0 and 3 at depth 10, each 2 wide, so they do not
    // overlap. No vertices are shared, which makes the indices simply 0 to 8. The record goes
    // through PrepareMesh before Build.
    ThreeGroupMesh()
    {
        std::vector<C3DVector> positions;
        std::vector<uint16_t> indices;
        for (int t = 0; t < 3; ++t) {
            const float x = float(t) * 3.0f - 3.0f;
            for (const C3DVector& p : {C3DVector(x - 1, 1, 10), C3DVector(x + 1, 1, 10), C3DVector(x, -1, 10)}) {
                indices.push_back(uint16_t(positions.size()));
                positions.push_back(p);
            }
        }
        DbMeshRecord record = BuildMeshRecord("Three", positions, indices, {0, 1, 2}, {"A", "B", "C"});
        CSceneDatabase::PrepareMesh(record);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(mesh.Build(record, CMesh::kSceneBuild));
    }
    CMesh mesh;
};

struct ViewCamera : CCamera {
    ViewCamera()
    {
        // A 640 x 480 view with inclusive edges and its origin in the middle, so that the
        // triangles around the z axis are in sight.
        SetViewportRect(CViewport(0, 0, 639, 479));
        SetViewportOrigin(320, 240);
    }
};

class MeshBatcherTest : public ::testing::Test {
protected:
    // Draws the fixture's mesh once. Overrides and lights set on m_batcher beforehand take part,
    // and tests change m_groupMaterials to alter what each group asks for.
    void Draw(uint32_t callerFlags = 0x700000)
    {
        m_batcher.DrawMesh(m_camera, m_node, m_three.mesh, m_groupMaterials, callerFlags, 7);
    }

    CMeshBatcher m_batcher{2048, 2048, 16};
    ViewCamera m_camera;
    CFrame m_node;
    ThreeGroupMesh m_three;
    CMaterial m_plain;
    // One entry per material group of the mesh, in group order. The pointers refer to materials
    // owned by the fixture or the test, which lets the tests compare addresses to tell an original
    // from a copy.
    std::vector<const CMaterial*> m_groupMaterials{&m_plain, &m_plain, &m_plain};
};

TEST_F(MeshBatcherTest, TheMeshIsSeenWithThreeGroups)
{
    ASSERT_EQ(m_three.mesh.groupFaceCounts, (std::vector<uint16_t>{1, 1, 1}));
    Draw();
    EXPECT_EQ(m_batcher.VisibleMeshes(), 1u);
    // The list holds one material per group and a closing null, four entries for three groups.
    // Unflagged materials appear by their own address, which is why no copies exist.
    EXPECT_EQ(m_batcher.MaterialList(), (std::vector<const CMaterial*>{&m_plain, &m_plain, &m_plain, nullptr}));
    EXPECT_TRUE(m_batcher.MaterialCopies().empty());
    EXPECT_EQ(m_batcher.DrawWord(), 0u);
}

// A flagged override is copied once for the whole draw; flagged group
// materials are copied once per group and per draw.
TEST_F(MeshBatcherTest, FlaggedMaterialsAreCopiedPerDraw)
{
    CMaterial flagged;
    flagged.name = "Flagged";
    flagged.flags = CMaterial::kPerDrawCopy;
    m_batcher.SetOverrideMaterial(&flagged);
    Draw();
    ASSERT_EQ(m_batcher.MaterialCopies().size(), 1u);
    // Address of the single copy. The three groups must share it, not merely hold equal materials.
    const CMaterial* copy = &m_batcher.MaterialCopies().front();
    EXPECT_EQ(copy->name, "Flagged");
    EXPECT_EQ(m_batcher.MaterialList(), (std::vector<const CMaterial*>{copy, copy, copy, nullptr}));

    Draw();  // the override was for one draw only
    EXPECT_EQ(m_batcher.MaterialList(), (std::vector<const CMaterial*>{&m_plain, &m_plain, &m_plain, nullptr}));
    // Still the one copy from the first draw: drawing does not empty the store.
    EXPECT_EQ(m_batcher.MaterialCopies().size(), 1u);

    m_groupMaterials = {&flagged, &m_plain, &flagged};
    Draw();
    Draw();
    // Two flagged groups over two draws add 2 * 2 = 4 copies to the one already there.
    EXPECT_EQ(m_batcher.MaterialCopies().size(), 5u);
    const std::vector<const CMaterial*>& list = m_batcher.MaterialList();
    // Fatal, since the checks below index into the list.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NE(list[0], &flagged);
    EXPECT_EQ(list[0]->name, "Flagged");
    EXPECT_EQ(list[1], &m_plain);
    // Both groups name the same flagged material, yet each gets a copy of its own.
    EXPECT_NE(list[2], list[0]);

    // An unflagged override and an override array with a missing entry.
    m_batcher.SetOverrideMaterial(&m_plain);
    Draw();
    EXPECT_EQ(m_batcher.MaterialList(), (std::vector<const CMaterial*>{&m_plain, &m_plain, &m_plain, nullptr}));
    // Two entries for three groups. The null entry and the group beyond the end both give null in
    // the list; neither falls back to the group's own material.
    const std::vector<const CMaterial*> overrides{nullptr, &m_plain};
    m_batcher.SetOverrideMaterials(overrides);
    Draw();
    EXPECT_EQ(m_batcher.MaterialList(), (std::vector<const CMaterial*>{nullptr, &m_plain, nullptr, nullptr}));

    m_batcher.ClearFrameLists();
    EXPECT_TRUE(m_batcher.MaterialCopies().empty());
}

TEST(MeshBatcherFormats, TheWalkerFollowsTheFormatBits)
{
    struct Case {
        uint32_t flags;
        uint32_t format;
    };
    // Accepted formats combine none, 0x1 or 0x3 with any of 0x20000 and 0x40000. Bit 0x2 without
    // 0x1 gives 0, as do the rows with an extra 0x4, 0x200, 0x400 or 0x800. Other bits are masked
    // away first: 0x1F700003 becomes 0x3 and 0x10001 becomes 0x1.
    const Case kCases[] = {
        {0x1, 0x1},           {0x3, 0x3},           {0x20000, 0x20000},    {0x20001, 0x20001}, {0x20003, 0x20003},
        {0x40000, 0x40000},   {0x40001, 0x40001},   {0x40003, 0x40003},    {0x60000, 0x60000}, {0x60001, 0x60001},
        {0x60003, 0x60003},   {0x0, 0x0},           {0x2, 0x0},            {0x20002, 0x0},     {0x20201, 0x0},
        {0x60403, 0x0},       {0x800 | 0x1, 0x0},   {0x1F700003, 0x3},     {0x4 | 0x1, 0x0},   {0x10000 | 0x1, 0x1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CMeshBatcher::WalkerFormat(c.flags), c.format) << std::hex << c.flags;
}

// The walker the passes lead to: lighting only with lights, the plain walker
// for a parallel camera whatever the colours.
TEST_F(MeshBatcherTest, LightingNeedsLightsAndAParallelCameraWalksPlainly)
{
    constexpr uint32_t kColours = 0x60000;
    Draw(0xC00000);
    EXPECT_EQ(m_batcher.LastWalkerFormat(), 0x1u) << "no light: no colours";
    Draw(0xC00000);
    EXPECT_EQ(m_batcher.LastWalkerFormat() & kColours, 0u);

    // With a light in place the same kind of draw must gain colour bit 0x20000 but not 0x40000,
    // and keep the stage 0 coordinates.
    CLight light;
    light.kind = CLight::kDirectional;
    light.diffuse = CColor(1, 1, 1, 1);
    m_batcher.AddLight(light);
    Draw(0x400000);
    EXPECT_EQ(m_batcher.LastWalkerFormat() & kColours, 0x20000u);
    EXPECT_NE(m_batcher.LastWalkerFormat() & 0x1, 0u) << "stage 0 coordinates";

    // The flags are those of the lit draw above, so the projection mode alone accounts for the
    // change of walker.
    m_camera.SetProjectionMode(CCamera::kParallel);
    Draw(0x400000);
    EXPECT_EQ(m_batcher.LastWalkerFormat(), CMeshBatcher::kPlainFormat);
}

// Cursors move by each group's triangles; with a per-triangle array the
// groups holding triangles are counted.
TEST(MeshBatcherWalk, CursorsAndTheBatchCounter)
{
    CMeshBatcher batcher(2048, 2048, 16);
    CCamera camera;
    CMesh mesh;
    // Three triangles with an empty group in the middle, to show that a group without triangles
    // moves no cursor and adds no batch.
    mesh.groupFaceCounts = {2, 0, 1};
    struct Case {
        uint32_t flags;
        bool perTriangle;
        CMeshBatcher::Cursors expected;
        uint32_t batches;
    };
    // Three triangles have nine corners, hence the 9s for per-corner cursors and the 3s for
    // per-triangle ones. Stage 0 moves with bit 0x1 and stage 1 with bit 0x2; the render indices
    // move in the rows with 0x20000 or 0x40000. With a per-triangle array the batch count rises by
    // 2, for the groups of 2 and 1.
    const Case kCases[] = {
        {0x0, false, {9, 0, 3, {0, 0}, 0}, 0},
        {0x1, false, {9, 0, 3, {9, 0}, 0}, 0},
        {0x60003, false, {9, 9, 3, {9, 9}, 0}, 0},
        {0x40000, true, {9, 9, 3, {0, 0}, 3}, 2},
        {0x20001, true, {9, 9, 3, {9, 0}, 3}, 2},
    };
    // One value per triangle of the mesh. It is declared outside the loop so that it outlives each
    // walk.
    const std::vector<uint32_t> values(3, 0);
    for (const Case& c : kCases) {
        if (c.perTriangle)
            batcher.SetPerTriangleValues(values);
        // The counter runs on from row to row, so each row compares the difference.
        const uint32_t before = batcher.BatchCount();
        batcher.WalkGroups(camera, mesh, c.flags);
        const CMeshBatcher::Cursors& cursors = batcher.GetCursors();
        EXPECT_EQ(cursors.indices, c.expected.indices) << std::hex << c.flags;
        EXPECT_EQ(cursors.renderIndices, c.expected.renderIndices) << std::hex << c.flags;
        EXPECT_EQ(cursors.flags, c.expected.flags) << std::hex << c.flags;
        EXPECT_EQ(cursors.stage[0], c.expected.stage[0]) << std::hex << c.flags;
        EXPECT_EQ(cursors.stage[1], c.expected.stage[1]) << std::hex << c.flags;
        EXPECT_EQ(cursors.perTriangle, c.expected.perTriangle) << std::hex << c.flags;
        EXPECT_EQ(batcher.BatchCount() - before, c.batches) << std::hex << c.flags;
        // Takes the array away again, so that no row inherits it from the one before.
        batcher.SetPerTriangleValues({});
    }
}

TEST(MeshBatcherDeferred, EqualDepthsKeepTheirStorageOrder)
{
    CMeshBatcher batcher(2048, 2048, 16);
    // Flushing with no entries must be harmless and leave an empty order.
    batcher.FlushDeferred();
    EXPECT_TRUE(batcher.DeferredOrder().empty());
    int a = 0, b = 0;
    const float depths[] = {3, 1, 3, 1, 2, 1};
    const void* keys[] = {&a, &a, &b, &b, &a, &b};
    for (size_t i = 0; i < std::size(depths); ++i)
        batcher.DeferredEntries().push_back({depths[i], keys[i], nullptr});
    batcher.FlushDeferred();
    std::vector<size_t> order;
    // The order holds pointers into the entry storage, which the flush leaves in place, so
    // subtracting the start of the storage gives each entry's original index.
    for (const CMeshBatcher::DeferredEntry* entry : batcher.DeferredOrder())
        order.push_back(size_t(entry - batcher.DeferredEntries().data()));
    // Depths rise: the 1s at indices 1, 3 and 5, then the 2 at index 4, then the 3s at 0 and 2. An
    // unstable sort could swap entries within a depth.
    EXPECT_EQ(order, (std::vector<size_t>{1, 3, 5, 4, 0, 2}));
    // a, b, b, a, a, b: four changes of the key pair from the start.
    EXPECT_EQ(batcher.DeferredStateChanges(), 4u);
}

}  // namespace
