/*
 * Runs small hand-built meshes through the vertex pipeline and checks the state it keeps between
 * steps. A transform, rigid or skinned, comes first: it classifies the mesh's box against the
 * view, culls triangles, marks the vertices that kept triangles use and projects them. Texture
 * coordinates, rebuilt normals, fog and the triangle occlusion test then read those results, so
 * they need a transform of the same mesh before them. The flags go in by reference and come back
 * changed. Counters add up over the meshes of one pipeline, while settings such as the triangle
 * mask last for one mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/Mesh.h"
#include "engine3d/OcclusionBuffer.h"
#include "engine3d/VertexPipeline.h"
#include "framework/Frame.h"
#include "tests/engine3d/PipelineMeshFixture.h"

namespace {

using namespace PipelineMeshFixture;

// The constructor takes the starting room for vertices, triangles and lights. Exactly full does
// not grow an array; one element more does.
TEST(VertexPipeline, Capacities)
{
    CVertexPipeline pipeline(2048, 2048, 16);
    EXPECT_TRUE(pipeline.IsStorageAligned());
    std::vector<C3DVector> many(2048);
    CPipelineMesh mesh;
    mesh.positions = many;
    pipeline.EnsureCapacity(mesh);
    EXPECT_EQ(pipeline.VertexCapacity(), 2048u);
    many.resize(2049);
    // Assigned again because the mesh does not follow the vector when it is resized.
    mesh.positions = many;
    pipeline.EnsureCapacity(mesh);
    // One vertex over the limit raises the room from 2048 to 4096. The triangle arrays are sized
    // separately and stay as they were.
    EXPECT_EQ(pipeline.VertexCapacity(), 4096u);
    EXPECT_EQ(pipeline.TriangleCapacity(), 2048u);
    EXPECT_TRUE(pipeline.IsStorageAligned());

    // The pipeline's list holds light addresses, so distinct bytes can stand in for lights. This
    // works as long as adding and removing compare addresses and do not read the light.
    std::vector<char> lights(17);
    for (char& light : lights)
        pipeline.AddLight(reinterpret_cast<const CLight&>(light));
    // The seventeenth light exceeds the initial 16 and the room grows to 24.
    EXPECT_EQ(pipeline.LightCapacity(), 24u);
    pipeline.RemoveLight(reinterpret_cast<const CLight&>(lights[3]));
    EXPECT_EQ(pipeline.Lights().size(), 16u);
    // Removal closes the gap and keeps the order, so the light after the removed one moves into
    // its place. The order matters where a step uses the first light.
    EXPECT_EQ(pipeline.Lights()[3], reinterpret_cast<const CLight*>(&lights[4]));
    pipeline.ClearLights();
    EXPECT_TRUE(pipeline.Lights().empty());
}

TEST(VertexPipeline, BoxWhollyInside)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    QuadMesh quad;
    quad.AddQuad(0, 0);
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(camera, node, quad.View(), flags);
    // The combined codes hold one bit for each view plane. A zero OR means that no part is outside
    // any plane, which lets the pipeline skip clipping and set kNoClipping.
    EXPECT_EQ(pipeline.OutcodeOr(), 0u);
    EXPECT_EQ(pipeline.OutcodeAnd(), 0u);
    EXPECT_TRUE(flags & CVertexPipeline::kNoClipping);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pipeline.VertexFlag(i), CVertexPipeline::kVertexUsed);  // the unclipped variant: exactly 0x80
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
    EXPECT_EQ(pipeline.TriangleFlag(1), 0);
    EXPECT_EQ(pipeline.VisibleMeshes(), 1u);
    // The quad's two triangles share two vertices, and each vertex is projected once: 4 and not 6.
    EXPECT_EQ(pipeline.ProjectedVertices(), 4u);
}

TEST(VertexPipeline, InvisibleMeshes)
{
    ScreenCamera camera;
    CFrame behind(CFrame::Root(), {0, 0, -10}, CQuaternion(), 1.0f);
    QuadMesh quad;
    quad.AddQuad(0, 0);
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(camera, behind, quad.View(), flags);
    // A common bit in the AND means that the whole box lies beyond one plane, so the mesh can be
    // dropped. Callers test the low six bits for this.
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    // A mesh that is culled still counts as submitted, but not as visible.
    EXPECT_EQ(pipeline.SubmittedMeshes(), 1u);
    EXPECT_EQ(pipeline.VisibleMeshes(), 0u);

    // Camera mode 8 and a box crossing the view: no vertex is classified.
    CFrame crossing(CFrame::Root(), {8, 0, 10}, CQuaternion(), 1.0f);
    // The quad spans x from 7 to 9 at depth 10, across the right edge, so its box alone does not
    // rule it out.
    camera.SetProjectionMode(CCamera::kEyeProjectionFixedFar);
    pipeline.TransformVertices(camera, crossing, quad.View(), flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    EXPECT_EQ(pipeline.VisibleMeshes(), 0u);

    // A mesh whose index runs past its vertices is refused.
    QuadMesh broken = quad;
    // The quad has vertices 0 to 3, so index 40 would read far beyond them.
    broken.indices[4] = 40;
    // Back to the ordinary projection, so that the broken index is the reason for the refusal and
    // not the camera mode.
    camera.SetProjectionMode(CCamera::kPerspective);
    pipeline.TransformVertices(camera, crossing, broken.View(), flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    // Three calls, but a count of 2: the refused mesh is turned away before it is counted.
    EXPECT_EQ(pipeline.SubmittedMeshes(), 2u);
}

// Quads left of the view, in it, across its right edge and turned away,
// under every facing test.
TEST(VertexPipeline, CullingVariants)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    QuadMesh mesh;
    mesh.AddQuad(-12, 0);                    // triangles 0, 1: wholly left
    mesh.AddQuad(0, 0);                      // 2, 3: inside
    mesh.AddQuad(8, 0);                      // 4, 5: across the right edge
    mesh.AddQuad(0, 3, 0, true);             // 6, 7: turned away
    const uint32_t variants[] = {0, CVertexPipeline::kParallelProjection, CVertexPipeline::kOffsetProjection,
                                 CVertexPipeline::kDeformed,
                                 CVertexPipeline::kDeformed | CVertexPipeline::kParallelProjection};
    for (uint32_t variant : variants) {
        // A fresh pipeline for each variant, so that flags left by one facing test cannot satisfy
        // the checks of another.
        CVertexPipeline pipeline(2048, 2048, 16);
        uint32_t flags = kTransform | variant;
        pipeline.TransformVertices(camera, node, mesh.View(), flags);
        SCOPED_TRACE(variant);
        // The mesh reaches beyond the view on two sides, so the shortcut for boxes wholly inside
        // must not be taken.
        EXPECT_FALSE(flags & CVertexPipeline::kNoClipping);
        EXPECT_EQ(pipeline.TriangleFlag(0), CVertexPipeline::kTriangleHidden);
        EXPECT_EQ(pipeline.TriangleFlag(1), CVertexPipeline::kTriangleHidden);
        EXPECT_EQ(pipeline.TriangleFlag(2), 0);
        EXPECT_EQ(pipeline.TriangleFlag(3), 0);
        EXPECT_EQ(pipeline.TriangleFlag(4), 0x04);  // keeps the right bit of its outside vertex
        // This quad is hidden for its facing alone; it is wound the other way round from the rest.
        EXPECT_EQ(pipeline.TriangleFlag(6), CVertexPipeline::kTriangleHidden);
        EXPECT_EQ(pipeline.TriangleFlag(7), CVertexPipeline::kTriangleHidden);
        // Used only by hidden triangles: not marked, not projected.
        for (size_t v : {0, 1, 2, 3, 12, 13, 14, 15})
            EXPECT_FALSE(pipeline.VertexFlag(v) & CVertexPipeline::kVertexUsed) << v;
        // Vertex 4 is the first one of the quad in view, the counterpart to the unmarked vertices
        // above.
        EXPECT_TRUE(pipeline.VertexFlag(4) & CVertexPipeline::kVertexUsed);
    }
}

TEST(VertexPipeline, NearVerticesAreNeverProjected)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    // The node adds 10, so this corner ends at 0.5, in front of the near plane at 1, while the
    // other three stay at 10.
    mesh.positions[0] = {-1, -1, -9.5f};  // z 0.5 in camera space
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh.View(), flags);
    // Bit 0x10 is the near plane's. The vertex is still marked as used, because a kept triangle
    // needs it, so the used mark alone does not mean that screen values exist.
    EXPECT_TRUE(pipeline.VertexFlag(0) & 0x10);
    EXPECT_TRUE(pipeline.VertexFlag(0) & CVertexPipeline::kVertexUsed);
    // The screen entry is left at zero. Dividing by a depth near or below zero would give huge or
    // mirrored coordinates.
    EXPECT_EQ(pipeline.Screen(0).rhw, 0.0f);
    EXPECT_EQ(pipeline.ProjectedVertices(), 3u);
}

TEST(VertexPipeline, ProjectionsAgreeWithTheCamera)
{
    // Each case pairs a camera mode with the matching pipeline flag. The two are set separately
    // and must agree, or the pipeline and the camera would project differently.
    struct Case {
        const char* what;
        uint32_t cameraMode;
        uint32_t flags;
        bool facingEye;  // the eye of the offset projection stands far behind the mesh
    };
    const Case cases[] = {
        {"perspective", CCamera::kPerspective, 0, false},
        {"parallel", CCamera::kParallel, CVertexPipeline::kParallelProjection, false},
        {"offset centre", CCamera::kEyeProjection, CVertexPipeline::kOffsetProjection, true},
    };
    for (const Case& c : cases) {
        ScreenCamera camera;
        camera.SetProjectionMode(c.cameraMode);
        camera.SetEyePoint({0.5f, -0.25f, 1000.0f});
        camera.SetFar(10.0f);  // the eye projection's far plane lies that far before the eye
        // Shifted and turned, so that the four corners have different depths and a mistake in the
        // division by depth shows.
        CFrame node(CFrame::Root(), {0.3f, -0.2f, 10}, CQuaternion::FromAxisAngle({0, 1, 0}, 0.2f), 1.0f);
        QuadMesh mesh;
        // With the eye at z = 1000 the mesh is seen from behind, so the quad has to be turned
        // round or the facing test would hide it.
        mesh.AddQuad(0, 0, 0, c.facingEye);
        CVertexPipeline pipeline(2048, 2048, 16);
        uint32_t flags = CVertexPipeline::kTransform | c.flags;
        pipeline.TransformVertices(camera, node, mesh.View(), flags);
        // Stops the case here if a corner was culled, since the comparisons below read the screen
        // entry of every corner.
        ASSERT_EQ(pipeline.ProjectedVertices(), 4u) << c.what;
        for (size_t i = 0; i < 4; ++i) {
            const CVertexPipeline::Vector4& p = pipeline.Position(i);
            // The pipeline's camera-space position goes through the camera's own projection, so
            // this checks the projection step and not the transform before it.
            const C3DVector expected = camera.ProjectToScreen({p.x, p.y, p.z});
            const CVertexPipeline::ScreenVertex& s = pipeline.Screen(i);
            EXPECT_NEAR(s.x, expected.x, 1e-3f) << c.what << " " << i;
            EXPECT_NEAR(s.y, expected.y, 1e-3f) << c.what << " " << i;
            // The reciprocal of the depth is stored in the parallel projection too, where the
            // screen position does not depend on it. The depth value below is linear in the same
            // reciprocal.
            EXPECT_FLOAT_EQ(s.rhw, 1.0f / p.z) << c.what;
            EXPECT_FLOAT_EQ(s.depth, camera.DepthScale() - camera.DepthOffset() / p.z) << c.what;
        }
    }
}

TEST(VertexPipeline, MarkedVerticesFollowTheParent)
{
    ScreenCamera camera;
    CFrame parent(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    // The node stands 5 beyond its parent, so its origin is at depth 15 and the parent's at 10.
    // The depth of a vertex then tells which of the two it followed.
    CFrame node(parent, {0, 0, 5}, CQuaternion(), 1.0f);
    // The quad of the fixture, its corners of the marking colour on
    // positions 0 and 2: the marks are the mesh's own.
    DbMeshRecord record;
    record.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    record.indices = {0, 3, 2, 0, 2, 1};
    record.vertexCount = 4;
    record.faceCount = 2;
    record.indexCount = 6;
    // One colour for each of the six corners. Corners 0 and 2 carry the marking colour and refer
    // to vertices 0 and 2.
    record.cornerColours = {0x00FF0000, 0, 0x00FF0000, 0, 0, 0};
    CMesh mesh;
    ASSERT_TRUE(mesh.Build(record, CMesh::kBuildCollision | CMesh::kBuildVertexMarks));
    // Corners 3 and 4 refer to the same two vertices without the colour, so one marked corner is
    // enough to mark a vertex.
    ASSERT_EQ(mesh.vertexMarks, (std::vector<uint8_t>{1, 0, 1, 0}));
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kMarkedFollowParent;
    pipeline.TransformVertices(camera, node, mesh.PipelineView(), flags);
    // Marked vertices are placed by the parent, at 10, and the unmarked ones by the node itself,
    // at 15.
    EXPECT_FLOAT_EQ(pipeline.Position(0).z, 10.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(1).z, 15.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(2).z, 10.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(3).z, 15.0f);
}

TEST(VertexPipeline, TriangleMaskLastsOneMesh)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    CVertexPipeline pipeline(2048, 2048, 16);
    // One byte for each triangle: 0 hides it, 1 keeps it.
    const uint8_t mask[2] = {0, 1};
    pipeline.SetTriangleMask(mask);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh.View(), flags);
    EXPECT_EQ(pipeline.TriangleFlag(0), CVertexPipeline::kTriangleHidden);
    EXPECT_EQ(pipeline.TriangleFlag(1), 0);
    // Reset because the first transform may have changed the flags.
    flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh.View(), flags);
    // No mask was set for this second mesh, so triangle 0 is back. A mask has to be set again
    // before each transform that needs it.
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
}

TEST(VertexPipeline, SkinnedRunsFollowTheirBones)
{
    ScreenCamera camera;
    CFrame first(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    CFrame second(CFrame::Root(), {3, 0, 12}, CQuaternion(), 1.0f);
    const CFrame* bones[2] = {&first, &second};
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    mesh.AddQuad(0, 0);
    // A run is the number of consecutive vertices that one bone moves: vertices 0 to 3 follow the
    // first bone and 4 to 7 the second.
    mesh.runs = {4, 4};
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = CVertexPipeline::kDeformed;
    pipeline.TransformSkinnedVertices(camera, bones, mesh.View(), flags);
    EXPECT_FLOAT_EQ(pipeline.Position(0).x, -1.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(0).z, 10.0f);
    // Both quads have the same model positions, so the difference comes from the bones: -1 + 3 = 2
    // here, and depth 12 below.
    EXPECT_FLOAT_EQ(pipeline.Position(4).x, 2.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(4).z, 12.0f);
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
    EXPECT_EQ(pipeline.ProjectedVertices(), 8u);
    // The deformed culling stored the camera-space normals.
    EXPECT_LT(pipeline.TriangleNormal(0).z, 0.0f);

    // Without runs, with runs that do not cover the vertices, or with a run
    // whose bone is missing, the mesh is skipped.
    const std::vector<std::vector<uint16_t>> refused = {{}, {4, 3}, {4, 4, 1}, {4, 5}};
    // Four ways to fail with eight vertices and two bones: no runs at all, 7 vertices covered, a
    // third run without a bone, and 9 vertices covered.
    for (const std::vector<uint16_t>& runs : refused) {
        mesh.runs = runs;
        pipeline.TransformSkinnedVertices(camera, bones, mesh.View(), flags);
        EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f) << runs.size();
    }
    // A null bone is refused here because its run has vertices; with an empty run it would be
    // accepted.
    const CFrame* oneMissing[2] = {&first, nullptr};
    mesh.runs = {4, 4};
    pipeline.TransformSkinnedVertices(camera, oneMissing, mesh.View(), flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    // Still the 8 of the first transform: the refused meshes added nothing to the counter.
    EXPECT_EQ(pipeline.ProjectedVertices(), 8u);
}

// A bone with no vertices may be missing, the first one too: the mesh is
// still transformed, culled in camera space and projected.
TEST(VertexPipeline, MissingFirstBoneWithAnEmptyRun)
{
    ScreenCamera camera;
    CFrame first(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    CFrame second(CFrame::Root(), {3, 0, 12}, CQuaternion(), 1.0f);
    const CFrame* bones[3] = {nullptr, &first, &second};
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    mesh.AddQuad(0, 0);
    // The empty run uses up no vertices but still takes its place in the order, so vertex 0
    // belongs to the second entry of the bone array.
    mesh.runs = {0, 4, 4};
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = CVertexPipeline::kDeformed;
    pipeline.TransformSkinnedVertices(camera, bones, mesh.View(), flags);
    EXPECT_EQ(pipeline.OutcodeAnd() & 0x3f, 0u);
    EXPECT_FLOAT_EQ(pipeline.Position(0).z, 10.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(4).x, 2.0f);
    // A missing first bone must not upset the facing test either: all four triangles stay, each
    // with a camera-space normal.
    for (size_t t = 0; t < 4; ++t) {
        EXPECT_EQ(pipeline.TriangleFlag(t), 0) << t;
        EXPECT_LT(pipeline.TriangleNormal(t).z, 0.0f) << t;
    }
    EXPECT_EQ(pipeline.ProjectedVertices(), 8u);
}

TEST(VertexPipeline, OcclusionTestBox)
{
    ScreenCamera camera;
    // The buffer is 16 by 16 entries of two bytes, which gives the byte count used to fill it.
    COcclusionBuffer buffer(16);
    buffer.SetScreenSize(640, 480);
    std::memset(buffer.DepthImage().AlignedStart(), 0xFF, 16 * 16 * 2);  // a wall right at the eye
    // The tests read the pyramid built from the depth image. It has to be rebuilt after each
    // direct write to the image, or they would see the earlier depths.
    buffer.BuildPyramid();
    CVertexPipeline pipeline(2048, 2048, 16);
    pipeline.SetOcclusionBuffer(&buffer);
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    const CPipelineMesh view = mesh.View();
    const CRelativeTransform placement = ComputeRelativeTransform(camera.Node(), node, kRelativeFull);
    EXPECT_TRUE(pipeline.OcclusionTestBox(camera, placement, view.box));
    // With this flag the transform runs the box test itself and reports a hidden box like one out
    // of view, through the low six bits of the AND.
    uint32_t flags = kTransform | CVertexPipeline::kOcclusionTest;
    pipeline.TransformVertices(camera, node, view, flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    // Triangle by triangle: behind a wall at the eye every kept triangle hides;
    // with nothing drawn every one stays.
    flags = kTransform;
    pipeline.SetOcclusionBuffer(nullptr);
    pipeline.TransformVertices(camera, node, view, flags);
    pipeline.OcclusionTestTriangles(camera, view);  // no buffer: nothing changes
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
    pipeline.SetOcclusionBuffer(&buffer);
    pipeline.OcclusionTestTriangles(camera, view);
    EXPECT_EQ(pipeline.TriangleFlag(0), CVertexPipeline::kTriangleHidden);
    EXPECT_EQ(pipeline.TriangleFlag(1), CVertexPipeline::kTriangleHidden);
    // Larger values are nearer, so zero means that nothing has been drawn.
    std::memset(buffer.DepthImage().AlignedStart(), 0, 16 * 16 * 2);
    buffer.BuildPyramid();
    // Transformed again because the triangle test adds hidden marks and the ones from the previous
    // pass would remain.
    pipeline.TransformVertices(camera, node, view, flags);
    pipeline.OcclusionTestTriangles(camera, view);
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
    EXPECT_EQ(pipeline.TriangleFlag(1), 0);
    // A corner nearer than the near plane: never hidden.
    CFrame close(CFrame::Root(), {0, 0, 0.5f}, CQuaternion(), 1.0f);
    EXPECT_FALSE(pipeline.OcclusionTestBox(camera, ComputeRelativeTransform(camera.Node(), close, kRelativeFull),
                                           view.box));
}

TEST(VertexPipelineTexture, Modes)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    FullMesh quad;
    quad.AddQuad(0, 0);
    const CPipelineMesh withCoordinates = quad.Full(true);
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = kTransform;
    // The coordinate steps below work on this transform until the mesh is changed.
    pipeline.TransformVertices(camera, node, withCoordinates, flags);

    // After construction stage 1 is unset: only stage 0, on the mesh's own pairs.
    EXPECT_EQ(pipeline.GenerateTexCoords(camera, node, withCoordinates, flags), 0x1u);
    // Compares addresses: mode 0 hands out the mesh's own array without copying it.
    EXPECT_EQ(pipeline.CurrentTexCoords(0), withCoordinates.cornerTexCoords.data());
    pipeline.EndMesh();
    // The result has one bit for each stage that has coordinates. After EndMesh both stages
    // deliver, so it puts the stages in a different state than construction does.
    EXPECT_EQ(pipeline.GenerateTexCoords(camera, node, withCoordinates, flags), 0x3u);
    // A mesh that did not go through the transform (larger than the arrays): nothing.
    std::vector<C3DVector> many(3000);
    CPipelineMesh unprepared = withCoordinates;
    // 3000 vertices exceed the 2048 the arrays hold. Coordinate generation does not enlarge them;
    // that is left to the transform.
    unprepared.positions = many;
    EXPECT_EQ(pipeline.GenerateTexCoords(camera, node, unprepared, flags), 0u);
    // Without coordinates mode 0 has nothing; so has mode 2 (nothing to scale).
    const CPipelineMesh bare = quad.Full(false);
    EXPECT_EQ(pipeline.GenerateTexCoords(camera, node, bare, flags), 0u);
    pipeline.Stage(0).mode = 2;
    EXPECT_EQ(pipeline.GenerateTexCoords(camera, node, bare, flags), 0u);

    // Mode 2: offset + scale x source.
    pipeline.Stage(0).offset = {0.5f, -1};
    pipeline.Stage(0).scale = {2, 4};
    EXPECT_EQ(pipeline.GenerateTexCoords(camera, node, withCoordinates, flags) & 0x1u, 0x1u);
    const CTexCoord* scaled = pipeline.CurrentTexCoords(0);
    // Corner 3 has the source pair (3, 1.5), so u = 0.5 + 2 * 3 = 6.5 and v = -1 + 4 * 1.5 = 5.
    EXPECT_FLOAT_EQ(scaled[3].u, 0.5f + 2 * 3.0f);
    EXPECT_FLOAT_EQ(scaled[3].v, -1 + 4 * 1.5f);

    // Mode 5: no coordinates, the stage's pairs untouched.
    pipeline.Stage(0).mode = 5;
    // The mask leaves out the second stage, whose bit does not depend on the mode set here.
    EXPECT_EQ(pipeline.GenerateTexCoords(camera, node, withCoordinates, flags) & 0x1u, 0u);
    pipeline.Stage(0).mode = 2;
    pipeline.GenerateTexCoords(camera, node, withCoordinates, flags);
    EXPECT_FLOAT_EQ(pipeline.CurrentTexCoords(0)[3].u, 6.5f);

    // Sphere map of normals facing the camera: the middle of the map.
    pipeline.Stage(0).mode = 1;
    pipeline.GenerateTexCoords(camera, node, withCoordinates, flags);
    // A normal without an x or y part maps to 0.5, and a unit normal along -x, as in the turned
    // case below, to 0. The offset and scale of mode 2 are still set in the stage but do not
    // enter.
    EXPECT_FLOAT_EQ(pipeline.CurrentTexCoords(0)[0].u, 0.5f);
    EXPECT_FLOAT_EQ(pipeline.CurrentTexCoords(0)[0].v, 0.5f);
    // Turned a quarter about y, the normals point along -x: u = 0.
    CFrame turned(CFrame::Root(), {0, 0, 10}, CQuaternion::FromAxisAngle({0, 1, 0}, 1.5707964f), 1.0f);
    // The mesh is not transformed again for the turned node: the sphere map takes the rotation
    // from the node passed in here.
    pipeline.GenerateTexCoords(camera, turned, withCoordinates, flags);
    EXPECT_NEAR(pipeline.CurrentTexCoords(0)[0].u, 0.0f, 1e-5f);

    // Planar on a triangle facing along z: the second axis choice (y) is used.
    pipeline.Stage(0).mode = 16;
    pipeline.GenerateTexCoords(camera, node, withCoordinates, flags);
    const C3DVector n = withCoordinates.planes[0].normal;
    // The axis must not be parallel to the normal, or the cross product would vanish. For a normal
    // of (0, 0, -1) and the y axis this gives (1, 0, 0), so u runs along x.
    const C3DVector across = C3DVector::Cross(n, {0, 1, 0});
    const C3DVector& p0 = quad.positions[quad.indices[0]];
    // One unit in model space moves the coordinate by 0.004, and the stage's own scale and offset
    // are not applied.
    EXPECT_FLOAT_EQ(pipeline.CurrentTexCoords(0)[0].u, 0.004f * C3DVector::Dot(across, p0));
    EXPECT_FLOAT_EQ(pipeline.CurrentTexCoords(0)[0].v, 0.004f * C3DVector::Dot(C3DVector::Cross(n, across), p0));
}

TEST(VertexPipelineTexture, HiddenTrianglesKeepEarlierCoordinates)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    FullMesh quad;
    quad.AddQuad(0, 0);
    const CPipelineMesh mesh = quad.Full(true);
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh, flags);
    pipeline.Stage(0).mode = 2;
    pipeline.Stage(0).scale = {1, 1};
    pipeline.GenerateTexCoords(camera, node, mesh, flags);
    // Keeps triangle 0 and hides triangle 1, which owns corners 3 to 5.
    const uint8_t mask[2] = {1, 0};
    pipeline.SetTriangleMask(mask);
    flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh, flags);
    // A large offset tells the two passes apart: a pair that was written again is 100 higher than
    // before.
    pipeline.Stage(0).offset = {100, 100};
    pipeline.GenerateTexCoords(camera, node, mesh, flags);
    EXPECT_FLOAT_EQ(pipeline.CurrentTexCoords(0)[0].u, 100.0f);
    // If the hidden triangle had been written, this would be 103. Coordinates of hidden triangles
    // are stale and must not be used.
    EXPECT_FLOAT_EQ(pipeline.CurrentTexCoords(0)[3].u, 3.0f);  // triangle 1 hidden: the earlier pair
}

TEST(VertexPipelineNormals, Rebuild)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    FullMesh mesh;
    mesh.AddQuad(0, 0);           // vertices 0-3, triangles 0, 1 facing the camera
    mesh.AddQuad(0, 5, 0, true);  // vertices 4-7, triangles 2, 3 turned away
    mesh.positions.push_back({9, 9, 9});  // vertex 8: no triangle
    // Taken after the last position was added, so that the view covers all nine vertices.
    CPipelineMesh view = mesh.Full(true);
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kDeformed;
    pipeline.TransformVertices(camera, node, view, flags);
    ASSERT_EQ(pipeline.TriangleFlag(2), CVertexPipeline::kTriangleHidden);
    // Needs the deformed transform before it, which stores the camera-space triangle normals and
    // the hidden marks that are summed here.
    pipeline.RebuildVertexNormals(view);
    // The length is compared loosely, within a thousandth.
    EXPECT_NEAR(pipeline.VertexNormal(0).z, -1.0f, 1e-3f);
    // The fourth component tells whether a normal was built: 1 for a vertex that kept triangles
    // use, 0 for one left without.
    EXPECT_EQ(pipeline.VertexNormal(0).w, 1.0f);
    // A hidden triangle adds only to vertices a kept triangle uses: none here.
    EXPECT_EQ(pipeline.VertexNormal(4).w, 0.0f);
    EXPECT_EQ(pipeline.VertexNormal(4).z, 0.0f);
    // A normal no triangle reaches stays zero.
    EXPECT_EQ(pipeline.VertexNormal(8).x, 0.0f);
    EXPECT_EQ(pipeline.VertexNormal(8).z, 0.0f);
}

TEST(VertexPipelineFog, Modes)
{
    ScreenCamera camera;
    // The node stands at the origin, so the depths given below are camera-space depths as they
    // are.
    CFrame node(CFrame::Root(), {0, 0, 0}, CQuaternion(), 1.0f);
    FullMesh mesh;
    // One triangle facing the camera at each depth: 0.5 (nearer than the near
    // plane), 10, 20, 30 and 40000 (beyond the far plane).
    for (float z : {0.5f, 10.0f, 20.0f, 30.0f, 40000.0f}) {
        // Each triangle gets three vertices of its own, so the triangle at position i in the list
        // starts at fog entry 3 * i.
        const uint16_t base = uint16_t(mesh.positions.size());
        mesh.positions.insert(mesh.positions.end(), {{-1, -1, z}, {-1, 1, z}, {1, 1, z}});
        mesh.AddTriangle(base, uint16_t(base + 1), uint16_t(base + 2));
    }
    const CPipelineMesh view = mesh.Full(false);
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = CVertexPipeline::kTransform;
    pipeline.TransformVertices(camera, node, view, flags);
    EXPECT_EQ(pipeline.ComputeFogAlpha(view), 0u);  // mode unset
    pipeline.SetFogMode(1);
    // The fog start and end are given as reciprocals, for depths 15 and 25. The third value
    // stretches the difference between them to 255.
    pipeline.SetFogParameters(1.0f / 15.0f, 1.0f / 25.0f, 255.0f / (1.0f / 15.0f - 1.0f / 25.0f));
    EXPECT_EQ(pipeline.ComputeFogAlpha(view), uint32_t(CVertexPipeline::kSpecularColours));
    const uint32_t* fog = pipeline.CurrentSpecular();
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog[0], 0xFF000000u);  // nearer than the near plane
    EXPECT_EQ(fog[3], 0xFF000000u);  // before the fog starts
    EXPECT_EQ(fog[6] & 0x00FFFFFFu, 0u);
    // The fog is linear in the reciprocal of depth. At 20 the share is (1/15 - 1/20) * 9562.5,
    // about 159.4, cut to 159, which leaves an alpha of 96, although 20 is half way between the
    // two depths.
    EXPECT_EQ(fog[6] >> 24, uint32_t(255 - int((1.0f / 15.0f - 1.0f / 20.0f) * 255.0f / (1.0f / 15.0f - 1.0f / 25.0f))));
    EXPECT_EQ(fog[9], 0u);   // past the fog's end
    EXPECT_EQ(fog[12], 0u);  // beyond the far plane
    pipeline.SetFogMode(2);
    pipeline.ComputeFogAlpha(view);
    // All fifteen vertices are filled, including those outside the near and far planes.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(pipeline.CurrentSpecular()[i], 0xFFFFFFFFu);
    pipeline.EndMesh();
    // EndMesh also clears the fog mode, so fog has to be set again for each mesh.
    EXPECT_EQ(pipeline.ComputeFogAlpha(view), 0u);
}

}  // namespace
