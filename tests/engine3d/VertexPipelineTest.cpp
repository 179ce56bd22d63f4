#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/OcclusionBuffer.h"
#include "engine3d/VertexPipeline.h"
#include "framework/Frame.h"

namespace {

// The default camera on a 640 x 480 screen centred on its middle.
struct ScreenCamera : CCamera {
    ScreenCamera()
    {
        SetViewportRect(CViewport(0, 0, 639, 479));
        SetViewportOrigin(320, 240);
    }
};

// A mesh built by hand in the x-y plane: quads facing -z (towards a camera
// at the origin when the node stands at positive z).
struct QuadMesh {
    std::vector<C3DVector> positions;
    std::vector<uint16_t> indices;
    std::vector<CPlane> planes;
    std::vector<uint8_t> marks;
    std::vector<uint16_t> runs;

    void AddTriangle(uint16_t a, uint16_t b, uint16_t c)
    {
        indices.insert(indices.end(), {a, b, c});
        const C3DVector n = C3DVector::Cross(positions[b] - positions[a], positions[c] - positions[a]).Normalized();
        planes.push_back({n, C3DVector::Dot(n, positions[a])});
    }
    // A square of side 2 centred on (x, y, z); backwards turns it away.
    void AddQuad(float x, float y, float z = 0.0f, bool backwards = false)
    {
        const uint16_t base = uint16_t(positions.size());
        positions.insert(positions.end(), {{x - 1, y - 1, z}, {x + 1, y - 1, z}, {x + 1, y + 1, z}, {x - 1, y + 1, z}});
        if (backwards) {
            AddTriangle(base, uint16_t(base + 2), uint16_t(base + 3));
            AddTriangle(base, uint16_t(base + 1), uint16_t(base + 2));
        } else {
            AddTriangle(base, uint16_t(base + 3), uint16_t(base + 2));
            AddTriangle(base, uint16_t(base + 2), uint16_t(base + 1));
        }
    }
    CPipelineMesh View() const
    {
        CPipelineMesh mesh;
        C3DVector lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (const C3DVector& p : positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const C3DVector half = (hi - lo) * 0.5f;
        mesh.box.Set((lo + hi) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x, half.y, half.z);
        mesh.positions = positions;
        mesh.indices = indices;
        mesh.planes = planes;
        mesh.marks = marks;
        mesh.boneVertexCounts = runs;
        mesh.renderVertexCount = uint32_t(positions.size());
        return mesh;
    }
};

constexpr uint32_t kTransform = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;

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
    mesh.positions = many;
    pipeline.EnsureCapacity(mesh);
    EXPECT_EQ(pipeline.VertexCapacity(), 4096u);
    EXPECT_EQ(pipeline.TriangleCapacity(), 2048u);
    EXPECT_TRUE(pipeline.IsStorageAligned());

    std::vector<char> lights(17);
    for (char& light : lights)
        pipeline.AddLight(reinterpret_cast<const CLight&>(light));
    EXPECT_EQ(pipeline.LightCapacity(), 24u);
    pipeline.RemoveLight(reinterpret_cast<const CLight&>(lights[3]));
    EXPECT_EQ(pipeline.Lights().size(), 16u);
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
    EXPECT_EQ(pipeline.OutcodeOr(), 0u);
    EXPECT_EQ(pipeline.OutcodeAnd(), 0u);
    EXPECT_TRUE(flags & CVertexPipeline::kNoClipping);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pipeline.VertexFlag(i), CVertexPipeline::kVertexUsed);  // the unclipped variant: exactly 0x80
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
    EXPECT_EQ(pipeline.TriangleFlag(1), 0);
    EXPECT_EQ(pipeline.VisibleMeshes(), 1u);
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
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    EXPECT_EQ(pipeline.SubmittedMeshes(), 1u);
    EXPECT_EQ(pipeline.VisibleMeshes(), 0u);

    // Camera mode 8 and a box crossing the view: no vertex is classified.
    CFrame crossing(CFrame::Root(), {8, 0, 10}, CQuaternion(), 1.0f);
    camera.SetProjectionMode(CCamera::kEyeProjectionFixedFar);
    pipeline.TransformVertices(camera, crossing, quad.View(), flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    EXPECT_EQ(pipeline.VisibleMeshes(), 0u);

    // A mesh whose index runs past its vertices is refused.
    QuadMesh broken = quad;
    broken.indices[4] = 40;
    camera.SetProjectionMode(CCamera::kPerspective);
    pipeline.TransformVertices(camera, crossing, broken.View(), flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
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
        CVertexPipeline pipeline(2048, 2048, 16);
        uint32_t flags = kTransform | variant;
        pipeline.TransformVertices(camera, node, mesh.View(), flags);
        SCOPED_TRACE(variant);
        EXPECT_FALSE(flags & CVertexPipeline::kNoClipping);
        EXPECT_EQ(pipeline.TriangleFlag(0), CVertexPipeline::kTriangleHidden);
        EXPECT_EQ(pipeline.TriangleFlag(1), CVertexPipeline::kTriangleHidden);
        EXPECT_EQ(pipeline.TriangleFlag(2), 0);
        EXPECT_EQ(pipeline.TriangleFlag(3), 0);
        EXPECT_EQ(pipeline.TriangleFlag(4), 0x04);  // keeps the right bit of its outside vertex
        EXPECT_EQ(pipeline.TriangleFlag(6), CVertexPipeline::kTriangleHidden);
        EXPECT_EQ(pipeline.TriangleFlag(7), CVertexPipeline::kTriangleHidden);
        // Used only by hidden triangles: not marked, not projected.
        for (size_t v : {0, 1, 2, 3, 12, 13, 14, 15})
            EXPECT_FALSE(pipeline.VertexFlag(v) & CVertexPipeline::kVertexUsed) << v;
        EXPECT_TRUE(pipeline.VertexFlag(4) & CVertexPipeline::kVertexUsed);
    }
}

TEST(VertexPipeline, NearVerticesAreNeverProjected)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    mesh.positions[0] = {-1, -1, -9.5f};  // z 0.5 in camera space
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh.View(), flags);
    EXPECT_TRUE(pipeline.VertexFlag(0) & 0x10);
    EXPECT_TRUE(pipeline.VertexFlag(0) & CVertexPipeline::kVertexUsed);
    EXPECT_EQ(pipeline.Screen(0).rhw, 0.0f);
    EXPECT_EQ(pipeline.ProjectedVertices(), 3u);
}

TEST(VertexPipeline, ProjectionsAgreeWithTheCamera)
{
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
        CFrame node(CFrame::Root(), {0.3f, -0.2f, 10}, CQuaternion::FromAxisAngle({0, 1, 0}, 0.2f), 1.0f);
        QuadMesh mesh;
        mesh.AddQuad(0, 0, 0, c.facingEye);
        CVertexPipeline pipeline(2048, 2048, 16);
        uint32_t flags = CVertexPipeline::kTransform | c.flags;
        pipeline.TransformVertices(camera, node, mesh.View(), flags);
        ASSERT_EQ(pipeline.ProjectedVertices(), 4u) << c.what;
        for (size_t i = 0; i < 4; ++i) {
            const CVertexPipeline::Vector4& p = pipeline.Position(i);
            const C3DVector expected = camera.ProjectToScreen({p.x, p.y, p.z});
            const CVertexPipeline::ScreenVertex& s = pipeline.Screen(i);
            EXPECT_NEAR(s.x, expected.x, 1e-3f) << c.what << " " << i;
            EXPECT_NEAR(s.y, expected.y, 1e-3f) << c.what << " " << i;
            EXPECT_FLOAT_EQ(s.rhw, 1.0f / p.z) << c.what;
            EXPECT_FLOAT_EQ(s.depth, camera.DepthScale() - camera.DepthOffset() / p.z) << c.what;
        }
    }
}

TEST(VertexPipeline, MarkedVerticesFollowTheParent)
{
    ScreenCamera camera;
    CFrame parent(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    CFrame node(parent, {0, 0, 5}, CQuaternion(), 1.0f);
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    mesh.marks = {2, 0, 2, 0};
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kMarkedFollowParent;
    pipeline.TransformVertices(camera, node, mesh.View(), flags);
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
    const uint8_t mask[2] = {0, 1};
    pipeline.SetTriangleMask(mask);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh.View(), flags);
    EXPECT_EQ(pipeline.TriangleFlag(0), CVertexPipeline::kTriangleHidden);
    EXPECT_EQ(pipeline.TriangleFlag(1), 0);
    flags = kTransform;
    pipeline.TransformVertices(camera, node, mesh.View(), flags);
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
    mesh.runs = {4, 4};
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = CVertexPipeline::kDeformed;
    pipeline.TransformSkinnedVertices(camera, bones, mesh.View(), flags);
    EXPECT_FLOAT_EQ(pipeline.Position(0).x, -1.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(0).z, 10.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(4).x, 2.0f);
    EXPECT_FLOAT_EQ(pipeline.Position(4).z, 12.0f);
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
    EXPECT_EQ(pipeline.ProjectedVertices(), 8u);
    // The deformed culling stored the camera-space normals.
    EXPECT_LT(pipeline.TriangleNormal(0).z, 0.0f);

    // Without runs the mesh is skipped.
    mesh.runs.clear();
    pipeline.TransformSkinnedVertices(camera, bones, mesh.View(), flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    EXPECT_EQ(pipeline.ProjectedVertices(), 8u);
}

TEST(VertexPipeline, OcclusionTestBox)
{
    ScreenCamera camera;
    COcclusionBuffer buffer(16);
    buffer.SetScreenSize(640, 480);
    std::memset(buffer.DepthImage().AlignedStart(), 0xFF, 16 * 16 * 2);  // a wall right at the eye
    buffer.BuildPyramid();
    CVertexPipeline pipeline(2048, 2048, 16);
    pipeline.SetOcclusionBuffer(&buffer);
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    QuadMesh mesh;
    mesh.AddQuad(0, 0);
    const CPipelineMesh view = mesh.View();
    const CRelativeTransform placement = ComputeRelativeTransform(camera.Node(), node, kRelativeFull);
    EXPECT_TRUE(pipeline.OcclusionTestBox(camera, placement, view.box));
    uint32_t flags = kTransform | CVertexPipeline::kOcclusionTest;
    pipeline.TransformVertices(camera, node, view, flags);
    EXPECT_TRUE(pipeline.OutcodeAnd() & 0x3f);
    // A corner nearer than the near plane: never hidden.
    CFrame close(CFrame::Root(), {0, 0, 0.5f}, CQuaternion(), 1.0f);
    EXPECT_FALSE(pipeline.OcclusionTestBox(camera, ComputeRelativeTransform(camera.Node(), close, kRelativeFull),
                                           view.box));
}

}  // namespace
