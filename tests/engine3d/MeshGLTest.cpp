// The synthetic scene's meshes built on the OpenGL device.
#include "engine3d/CollisionTree.h"
#include "engine3d/Geometry.h"
#include "engine3d/Mesh.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/Frame.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Each test gets a real window and device, created after the display states are reset and shut
// down afterwards.
class MeshGLTest : public ::testing::Test {
protected:
    // The last argument of 0 keeps a driver already chosen in the environment; offscreen is only
    // the fallback.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::Initialize(WindowSettings(320, 240));
    }
    void TearDown() override
    {
        CDisplay::Shutdown();
        ForgetWindowLeftovers();
    }
};

}  // namespace

TEST_F(MeshGLTest, TheSyntheticScenesMeshesBuildAndBindOnTheDevice)
{
    const CSceneDatabase scene = BuildSyntheticScene();
    // A deque keeps its elements in place when it grows at the end, so the frame pointers stored
    // in the bones stay valid. A vector could move the frames.
    std::deque<CFrame> frames;
    std::vector<CMeshBone> bones;
    for (const char* name : {"Skeleton", "Bone1", "Bone2"}) {
        const DbNodeRecord& node = scene.hierarchy.at(name);
        frames.emplace_back(CFrame::Root(), node.position, node.rotation, node.scale);
        // The name is taken from the scene's own key, and both the scene and the frames are
        // declared before the bones and so outlive them.
        bones.push_back({scene.hierarchy.find(name)->first, &frames.back()});
    }
    for (const auto& [key, record] : scene.meshes) {
        CMesh mesh;
        ASSERT_NO_THROW(ASSERT_TRUE(mesh.Build(record, CMesh::kSceneBuild)) << key) << key;
        ASSERT_NO_THROW(mesh.BindSkinBones(bones)) << key;
        ASSERT_TRUE(mesh.vertexBuffer) << key;
        ASSERT_EQ(mesh.indexBuffers.size(), 1u) << key;
        // Triangle lists: three indices for each face, all in the one group.
        EXPECT_EQ(mesh.indexBuffers[0]->IndexCount(), uint32_t(3 * record.faceCount)) << key;
        // GetVertex is called between Lock and Unlock, and a negative result from Lock means
        // failure.
        ASSERT_GE(mesh.vertexBuffer->Lock(0, 0, 0), 0) << key;
        CVertex first;
        mesh.vertexBuffer->GetVertex(first, 0);
        mesh.vertexBuffer->Unlock();
        EXPECT_EQ(first.position[0], record.positions[0].x) << key;
        if (key == "Strip")
            EXPECT_EQ(mesh.vertexBuffer->Format().BlendCount(), 2) << key;
    }

    // A segment query on the ground's tree finds exactly the triangles hit.
    const DbMeshRecord& ground = scene.meshes.at("Ground");
    CCollisionMesh collision;
    ASSERT_TRUE(collision.mesh.Build(ground, CMesh::kCollisionBuild));
    ASSERT_TRUE(CCollisionTree::Build(ground, collision.collisionRoot, 1));
    CCollisionQuery query;
    // Tree and triangle data come from the same record, so a number in query.results can be used
    // directly as a triangle number.
    const CMeshTriangleData triangles = collision.mesh.TriangleData();
    for (float x = -60; x <= 60; x += 7.5f) {
        const C3DVector start(x, -10, x * 0.5f), end(-x * 0.25f, 10, x);
        query.QuerySegment(&collision.collisionRoot, start, end, nullptr);
        std::vector<uint16_t> found;
        // The query may return triangles that the segment misses, so each candidate is put through
        // the exact test. Both sides count, which makes the winding irrelevant.
        for (uint16_t f : query.results)
            if (CGeometry::SegmentTriangle(start, end, triangles.Vertex(f, 0), triangles.Vertex(f, 1),
                                           triangles.Vertex(f, 2), kContactFront | kContactBack)
                    .IsHit())
                found.push_back(f);
        std::vector<uint16_t> every;
        for (uint16_t f = 0; f < triangles.TriangleCount(); ++f)
            if (CGeometry::SegmentTriangle(start, end, triangles.Vertex(f, 0), triangles.Vertex(f, 1),
                                           triangles.Vertex(f, 2), kContactFront | kContactBack)
                    .IsHit())
                every.push_back(f);
        // The tree's order is its own, while the full scan is ascending. Equality after sorting
        // also rules out a triangle reported twice.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, every) << x;
    }
}
