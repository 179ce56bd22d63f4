/*
 * Checks the debug drawing helpers by the pixels they leave on a software surface. A scene pairs a
 * camera with a locked surface, and the helpers project node-space points through that camera.
 * Simple shapes are checked by probing projected points or counting colours. Composite ones are
 * compared pixel by pixel with a second scene drawn from simpler helpers, so those tests hold only
 * as long as the simpler helpers are right.
 */
#include "framework/DebugDrawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/MipSurface.h"
#include "tests/framework/SurfacePixels.h"

using Ondrel::CSurface;

namespace {

// A 640 x 480 camera centred on its middle, at the world origin looking along +z,
// and a cleared surface locked for drawing.
struct SScene {
    CCamera camera;
    CMipSurface surface{640, 480, CPixelFormat::kX8R8G8B8, 0, 1};
    SScene() {
        camera.SetViewportRect(CViewport(0, 0, 639, 479));
        camera.SetViewportOrigin(320, 240);
        CSurface::Fill(surface, 0);
        // Held until the destructor, because the helpers draw into the locked surface.
        surface.Lock(Ondrel::kSurfaceLockTarget);
    }
    ~SScene() { surface.Unlock(); }
    SDebugView View() { return SDebugView(surface, camera); }
    // The surface stores no alpha, so values are given without it: a line drawn in 0xFF00FF00 is
    // counted as 0x00FF00.
    int Count(uint32_t value) const {
        int count = 0;
        for (uint32_t pixel : GetPixels(surface)) count += pixel == value;
        return count;
    }
    // The point is taken relative to the camera, which equals world space only while the camera
    // stands at the origin. Once it has moved, the caller must allow for that.
    uint32_t At(const C3DVector& world) const {
        const C3DVector screen = camera.ProjectToScreen(world);
        return GetPixel(surface, int32_t(screen.x), int32_t(screen.y));
    }
};

}  // namespace

TEST(DebugDrawing, LineEndsLandOnTheirProjections) {
    SScene scene;
    CFrame node;
    DrawDebugLine(scene.View(), node, {-20, 10, 100}, {30, -5, 200}, 0xFF00FF00);
    EXPECT_EQ(scene.At({-20, 10, 100}), 0x00FF00u);
    EXPECT_EQ(scene.At({30, -5, 200}), 0x00FF00u);
    EXPECT_GT(scene.Count(0x00FF00), 20);
}

TEST(DebugDrawing, SegmentWithAnEndBehindTheNearPlaneIsDropped) {
    SScene scene;
    CFrame node;
    // The visible end at depth 100 does not save the segment: it is not clipped at the near plane
    // but left out whole.
    DrawDebugLine(scene.View(), node, {0, 0, 100}, {0, 0, 0.5f}, 0xFFFFFFFF);
    DrawDebugLine(scene.View(), node, {0, 0, 100}, {10, 0, -50}, 0xFFFFFFFF);
    DrawDebugPoint(scene.View(), node, {0, 0, -1}, 0xFFFFFFFF);
    EXPECT_EQ(scene.Count(0xFFFFFF), 0);
}

TEST(DebugDrawing, PointsAreTakenThroughTheirNode) {
    SScene scene;
    // Scale 2 and position (10, 0, 100) take the point (5, 5, 0) to (20, 10, 100).
    CFrame node(CFrame::Root(), {10, 0, 100}, CQuaternion(), 2.0f);
    DrawDebugPoint(scene.View(), node, {5, 5, 0}, 0xFFFF0000);
    EXPECT_EQ(scene.At({20, 10, 100}), 0xFF0000u);
    EXPECT_EQ(scene.Count(0xFF0000), 1);
    // The camera's own node counts too: moved back, the same point shrinks toward the centre.
    scene.camera.Node().SetPosition(CFrame::Root(), {0, 0, -100});
    DrawDebugPoint(scene.View(), node, {5, 5, 0}, 0xFF0000FF);
    // With the camera at z = -100, the point at world depth 100 lies 200 in front of it.
    EXPECT_EQ(scene.At({20, 10, 200}), 0x0000FFu);
}

TEST(DebugDrawing, AxesAndLabel) {
    SScene scene;
    CFrame node(CFrame::Root(), {0, 0, 100}, CQuaternion(), 1.0f);
    DrawDebugAxes(scene.View(), node, "o");
    EXPECT_GT(scene.Count(0xFF0000), 5);
    EXPECT_GT(scene.Count(0x00FF00), 5);
    EXPECT_GT(scene.Count(0xFFFFFF), 5);  // the label
    SScene behind;
    CFrame back(CFrame::Root(), {0, 0, -5}, CQuaternion(), 1.0f);  // behind, its z axis reaching in front
    // Neither the x axis nor the label may appear, although part of the z axis lies ahead of the
    // camera.
    DrawDebugAxes(behind.View(), back, "o");
    EXPECT_EQ(behind.Count(0xFFFFFF) + behind.Count(0xFF0000), 0);
}

TEST(DebugDrawing, TextAtTheProjectedCorner) {
    SScene scene, expected;
    CFrame node;
    DrawDebugText(scene.View(), node, {0, 0, 50}, "Hi", 0xFFFFFFFF);
    const C3DVector at = expected.camera.ProjectToScreen({0, 0, 50});
    // Uses the same truncation to whole pixels as the helper; rounding here would shift the text
    // and break the comparison.
    CSurface::DrawText(expected.surface, int32_t(at.x), int32_t(at.y), "Hi", 0xFFFFFFFF);
    EXPECT_EQ(GetPixels(scene.surface), GetPixels(expected.surface));
}

TEST(DebugDrawing, BoxesDrawTwelveEdges) {
    SScene aligned, oriented;
    CFrame node;
    DrawDebugAlignedBox(aligned.View(), node, {-10, -10, 90}, {10, 10, 110}, 0xFFFFFFFF);
    COrientedBox box;
    box.centre = {0, 0, 100};
    // Centre (0, 0, 100) with half extents of 10 is the same box as the corners above, the axes
    // being left at their defaults.
    box.halfExtent[0] = box.halfExtent[1] = box.halfExtent[2] = 10;
    DrawDebugOrientedBox(oriented.View(), node, box, 0xFFFFFFFF);
    EXPECT_EQ(GetPixels(aligned.surface), GetPixels(oriented.surface));
    for (const C3DVector& corner : {C3DVector{-10, -10, 90}, C3DVector{10, 10, 110}, C3DVector{10, -10, 110}})
        EXPECT_EQ(aligned.At(corner), 0xFFFFFFu);
}

TEST(DebugDrawing, PolygonsCloseAndSkipBadIndices) {
    SScene scene, expected;
    CFrame node;
    const std::vector<C3DVector> vertices = {{0, 0, 100}, {20, 0, 100}, {0, 20, 100}};
    // Index 7 is beyond the three vertices, so the second polygon is left with a single corner and
    // adds nothing visible. The triangle lists three corners, and its closing edge is implied.
    const std::vector<std::vector<int32_t>> polygons = {{0, 1, 2}, {0, 7}, {}};
    DrawDebugPolygons(scene.View(), node, vertices, polygons, 0xFFFFFFFF);
    DrawDebugLine(expected.View(), node, vertices[0], vertices[1], 0xFFFFFFFF);
    DrawDebugLine(expected.View(), node, vertices[1], vertices[2], 0xFFFFFFFF);
    DrawDebugLine(expected.View(), node, vertices[2], vertices[0], 0xFFFFFFFF);
    EXPECT_EQ(GetPixels(scene.surface), GetPixels(expected.surface));
}

TEST(DebugDrawing, SpherePlaneAndCamera) {
    SScene scene;
    CFrame node;
    DrawDebugSphere(scene.View(), node, {0, 0, 200}, 40, 0xFF00FF00);
    // The centre is marked in white whatever colour is passed; the outline at radius 40 takes the
    // colour.
    EXPECT_EQ(scene.At({0, 0, 200}), 0xFFFFFFu);
    EXPECT_EQ(scene.At({40, 0, 200}), 0x00FF00u);
    EXPECT_GT(scene.Count(0x00FF00), 50);

    SScene plane;
    // The second value is the dot product of the normal with a point on the plane: (0, 0, -1)
    // times -150 gives (0, 0, 150), where the drawing is centred.
    DrawDebugPlane(plane.View(), node, SDebugPlane{{0, 0, -1}, -150}, 0xFF0000FF);
    EXPECT_EQ(plane.At({0, 0, 150}), 0x0000FFu);
    EXPECT_EQ(plane.At({5, 0, 150}), 0x0000FFu);
    EXPECT_GT(plane.Count(0x0000FF), 10);

    SScene cameras;
    CCamera other;
    other.SetViewportRect(CViewport(0, 0, 639, 479));
    other.SetName("cam");
    // Standing at depth 100 with a far distance of 50, the drawn camera's volume ends at 150, well
    // in view. Its name appears in white.
    other.SetFar(50);
    other.Node().SetPosition(CFrame::Root(), {0, 30, 100});
    DrawDebugCamera(cameras.View(), other, 0xFFFFFF00);
    EXPECT_GT(cameras.Count(0xFFFF00), 20);
    EXPECT_GT(cameras.Count(0xFFFFFF), 5);
}

namespace {

// Two leaves in front of the camera holding 3 and 5 entries, and one
// behind it.
CCollisionRoot ThreeLeafTree() {
    auto root = std::make_unique<CCollisionNode>(CAxisBox{{-40, -40, -60}, {40, 40, 160}});
    root->left = std::make_unique<CCollisionLeaf>(CAxisBox{{-30, -10, 90}, {-10, 10, 110}},
                                                  std::vector<uint16_t>{1, 2, 3});
    // Reaches from behind the camera to the front, so one of its leaves is visible and the other
    // is not. Skipping has to be decided per leaf.
    auto inner = std::make_unique<CCollisionNode>(CAxisBox{{0, -10, -60}, {40, 10, 160}});
    inner->left = std::make_unique<CCollisionLeaf>(CAxisBox{{10, -10, 140}, {30, 10, 160}},
                                                   std::vector<uint16_t>{4, 5, 6, 7, 8});
    inner->right = std::make_unique<CCollisionLeaf>(CAxisBox{{10, -10, -60}, {30, 10, -40}},
                                                    std::vector<uint16_t>{9});
    root->right = std::move(inner);
    return root;
}

}  // namespace

// Each leaf: its box in red and its entry count in white at its centre;
// the leaf behind the near plane draws nothing.
TEST(DebugDrawing, BoxTreeLeavesWithTheirCounts) {
    SScene tree, expected;
    // The shift of 5 along y shows that the tree's boxes go through the node.
    CFrame node(CFrame::Root(), {0, 5, 0}, CQuaternion(), 1.0f);
    const CCollisionRoot root = ThreeLeafTree();
    DrawDebugBoxTree(tree.View(), node, root.get(), 0xFF00FF00);
    DrawDebugAlignedBox(expected.View(), node, {-30, -10, 90}, {-10, 10, 110}, 0xFFFF0000);
    // At the centre of the leaf's box, and drawn after it so that the label lies on top where they
    // meet.
    DrawDebugText(expected.View(), node, {-20, 0, 100}, "3", 0xFFFFFFFF);
    DrawDebugAlignedBox(expected.View(), node, {10, -10, 140}, {30, 10, 160}, 0xFFFF0000);
    DrawDebugText(expected.View(), node, {20, 0, 150}, "5", 0xFFFFFFFF);
    EXPECT_EQ(GetPixels(tree.surface), GetPixels(expected.surface));
    EXPECT_GT(tree.Count(0xFF0000), 40);
    EXPECT_GT(tree.Count(0xFFFFFF), 5);
    EXPECT_EQ(tree.Count(0x00FF00), 0);  // the colour argument is not used

    SScene empty;
    DrawDebugBoxTree(empty.View(), node, nullptr, 0xFFFFFFFF);
    // A lone leaf serves as a whole tree, and a null tree is accepted too.
    DrawDebugBoxTree(empty.View(), node, root->right->right.get(), 0xFFFFFFFF);  // behind the camera
    EXPECT_EQ(empty.Count(0), 640 * 480);
}

TEST(DebugDrawing, OrientedBoxTreeLeavesWithTheirCounts) {
    SScene tree, expected;
    CFrame node;
    COrientedBoxNode root;
    root.left = std::make_unique<COrientedBoxNode>();
    // The first two axes are turned by 45 degrees about z, so a helper that ignored the axes would
    // give a different picture.
    root.left->box.Set({0, 0, 100}, C3DVector(1, 1, 0).Normalized(), C3DVector(-1, 1, 0).Normalized(), {0, 0, 1}, 10,
                       5, 5);
    root.left->items = {7, 8};
    root.right = std::make_unique<COrientedBoxNode>();
    root.right->box.Set({0, 0, -100}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 5, 5, 5);
    // Passes 0 as the colour while red boxes are expected, so the argument has no effect here
    // either. The right leaf is behind the camera and leaves no trace.
    DrawDebugOrientedBoxTree(tree.View(), node, &root, 0);
    DrawDebugOrientedBox(expected.View(), node, root.left->box, 0xFFFF0000);
    DrawDebugText(expected.View(), node, {0, 0, 100}, "2", 0xFFFFFFFF);
    EXPECT_EQ(GetPixels(tree.surface), GetPixels(expected.surface));
    EXPECT_GT(tree.Count(0xFF0000), 40);
}
