#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine3d/Camera.h"
#include "engine3d/Geometry.h"
#include "engine3d/ScreenBounds.h"
#include "framework/FloatToInt.h"
#include "framework/Frame.h"
#include "framework/Quaternion.h"
#include "items/CubeCameras.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The default camera on a 640 x 480 screen centred on its middle.
struct ScreenCamera : CCamera {
    ScreenCamera()
    {
        SetViewportRect(CViewport(0, 0, 639, 479));
        SetViewportOrigin(320, 240);
    }
};

COrientedBox UnitBox(const C3DVector& centre, float half)
{
    COrientedBox box;
    box.centre = centre;
    box.halfExtent[0] = box.halfExtent[1] = box.halfExtent[2] = half;
    box.radius = std::sqrt(3.0f * half * half);
    return box;
}

TEST(ScreenBounds, OrientedBoxScreenRect)
{
    ScreenCamera camera;
    const CFrame& root = CFrame::Root();
    // Wholly in view: the projected corners, one pixel wider on every side.
    const CScreenRect inside = CGeometry::OrientedBoxScreenRect(camera, root, UnitBox({0, 0, 10}, 1));
    ASSERT_TRUE(inside.visible);
    const C3DVector topLeft = camera.ProjectToScreen({-1, -1, 9});
    const C3DVector bottomRight = camera.ProjectToScreen({1, 1, 9});
    EXPECT_EQ(inside.rect, CViewport(FloatToInt<int32_t>(topLeft.x) - 1, FloatToInt<int32_t>(topLeft.y) - 1,
                                     FloatToInt<int32_t>(bottomRight.x) + 1, FloatToInt<int32_t>(bottomRight.y) + 1));
    const CBoxScreenRect depth = CGeometry::OrientedBoxScreenRectDepth(camera, root, UnitBox({0, 0, 10}, 1));
    EXPECT_FLOAT_EQ(depth.depth, 1.0f / 9.0f);

    // Behind the camera.
    const CScreenRect behind = CGeometry::OrientedBoxScreenRect(camera, root, UnitBox({0, 0, -10}, 1));
    EXPECT_FALSE(behind.visible);
    EXPECT_EQ(behind.rect, CViewport());
    EXPECT_EQ(CGeometry::OrientedBoxScreenRectDepth(camera, root, UnitBox({0, 0, -10}, 1)).depth, -3.4028235e38f);

    // Crossing the near plane (at 1): the cut points of the crossing edges
    // are in, so the rectangle reaches their projections.
    const COrientedBox crossing = UnitBox({0.5f, 0, 1.5f}, 1);
    const CScreenRect cut = CGeometry::OrientedBoxScreenRect(camera, root, crossing);
    ASSERT_TRUE(cut.visible);
    const C3DVector cutCorner = camera.ProjectToScreen({1.5f, 1, 1});
    EXPECT_GE(cut.rect.right, FloatToInt<int32_t>(cutCorner.x) + 1);
    EXPECT_GE(cut.rect.bottom, FloatToInt<int32_t>(cutCorner.y) + 1);
    EXPECT_FLOAT_EQ(CGeometry::OrientedBoxScreenRectDepth(camera, root, crossing).depth, 1.0f);
}

TEST(ScreenBounds, ViewScreenRect)
{
    ScreenCamera viewing, other;
    // The same camera: its own viewport, one pixel wider.
    EXPECT_EQ(CGeometry::ViewScreenRect(viewing, other, other.Viewport()), CViewport(-1, -1, 640, 480));
    // Looking back: every corner behind the viewing camera.
    other.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, kPi));
    bool seen = true;
    EXPECT_EQ(CGeometry::ViewScreenRect(viewing, other, other.Viewport(), &seen), CViewport());
    EXPECT_FALSE(seen);
}

TEST(ScreenBounds, ScreenRectOf)
{
    ScreenCamera a, b;
    const CScreenRect same = CCamera::ScreenRectOf(a, b);
    EXPECT_TRUE(same.visible);
    EXPECT_EQ(same.rect, a.Viewport());
    // Turned away from each other: nothing shown.
    b.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, kPi * 0.5f));
    const CScreenRect disjoint = CCamera::ScreenRectOf(a, b);
    EXPECT_FALSE(disjoint.visible);
    EXPECT_EQ(disjoint.rect, CViewport());
    // Half turned: the part of A's screen on B's side.
    b.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, 0.3f));
    const CScreenRect part = CCamera::ScreenRectOf(a, b);
    EXPECT_TRUE(part.visible);
    EXPECT_GT(part.rect.left, 0);
    EXPECT_EQ(part.rect.right, 639);
}

// Over a sweep of view directions, the rectangle of every cube face holds
// each face pixel that a sample of the view's pixels lands on, and a face
// that no sample lands on behind the view is not shown.
TEST(ScreenBounds, CubeFaceRectanglesHoldWhatTheViewShows)
{
    CCubeCameras cube(512);
    ScreenCamera view;
    view.SetProjection(1.2f, 640, 480, 4, 3);
    for (int yaw = 0; yaw < 12; ++yaw)
        for (int pitch = -2; pitch <= 2; ++pitch) {
            const CQuaternion turn = CQuaternion::FromAxisAngle({0, 1, 0}, float(yaw) * 0.53f) *
                                     CQuaternion::FromAxisAngle({1, 0, 0}, float(pitch) * 0.6f);
            view.Node().SetRotation(CFrame::Root(), turn);
            CScreenRect rects[6];
            for (int face = 0; face < 6; ++face)
                rects[face] = CCamera::ScreenRectOf(cube.SelectFace(face), view);
            bool landed[6] = {};
            for (int y = 0; y < 480; y += 12)
                for (int x = 0; x < 640; x += 12) {
                    const CCubeCameras::FacePoint hit = cube.ScreenToFace(view, x, y);
                    ASSERT_GE(hit.face, 0);
                    const CScreenRect& r = rects[hit.face];
                    landed[hit.face] = true;
                    ASSERT_TRUE(r.visible) << yaw << " " << pitch << " face " << hit.face;
                    EXPECT_TRUE(r.rect.Contains(hit.x, hit.y))
                        << yaw << " " << pitch << " face " << hit.face << " at " << hit.x << ", " << hit.y;
                }
            // The face opposite the view direction is never shown.
            const C3DVector forward = turn.Rotate({0, 0, 1});
            for (int face = 0; face < 6; ++face) {
                const C3DVector faceForward = CCubeCameras::FaceRotation(face).Rotate({0, 0, 1});
                if (C3DVector::Dot(forward, faceForward) < -0.9f) {
                    EXPECT_FALSE(rects[face].visible) << yaw << " " << pitch << " face " << face;
                    EXPECT_FALSE(landed[face]);
                }
            }
        }
}

TEST(ScreenBounds, Spheres)
{
    ScreenCamera camera;
    const CFrame& root = CFrame::Root();
    const CSphereScreenRect sphere = SphereScreenRect(camera, root, {0, 0, 10}, 1);
    const float tangent = camera.FocalX() * std::tan(std::asin(0.1f));
    EXPECT_NEAR(sphere.rect.right, 320 + tangent, 1.01f);
    EXPECT_NEAR(sphere.rect.left, 320 - tangent, 1.01f);
    EXPECT_NEAR(sphere.rect.bottom, 240 + tangent * camera.FocalY() / camera.FocalX(), 1.01f);
    EXPECT_FLOAT_EQ(sphere.nearInverseDepth, 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(sphere.farInverseDepth, 1.0f / 11.0f);
    // A radius of 0 stands for 1.
    EXPECT_EQ(SphereScreenRect(camera, root, {0, 0, 10}, 0).rect, sphere.rect);
    // Crossing the near plane: zero with 1 / near and 1 / far.
    const CSphereScreenRect crossing = SphereScreenRect(camera, root, {0, 0, 1}, 2);
    EXPECT_EQ(crossing.rect, CViewport());
    EXPECT_FLOAT_EQ(crossing.nearInverseDepth, 1.0f);
    EXPECT_FLOAT_EQ(crossing.farInverseDepth, 1.0f / 32000.0f);

    const CConeCosine cone = SphereConeCosine(camera, root, {0, 0, 10}, 6);
    EXPECT_TRUE(cone.outside);
    EXPECT_FLOAT_EQ(cone.cosine, 0.8f);
    const CConeCosine inside = SphereConeCosine(camera, root, {0, 0, 1}, 2);
    EXPECT_FALSE(inside.outside);
    EXPECT_EQ(inside.cosine, 0.0f);
    EXPECT_FALSE(PointSphereConeCosine({0, 0, 0}, {3, 0, 0}, 3).outside);

    // A camera node of scale 0 reads as scale 1.
    camera.Node().SetScale(CFrame::Root(), 0.0f);
    const CSphereScreenRect scaled = SphereScreenRect(camera, root, {0, 0, 10}, 1);
    EXPECT_EQ(scaled.rect, sphere.rect);
    EXPECT_FLOAT_EQ(SphereConeCosine(camera, root, {0, 0, 10}, 6).cosine, 0.8f);
}

}  // namespace
