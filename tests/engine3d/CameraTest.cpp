/*
 * Checks the camera: its derived focal lengths and planes, the projection to the screen and back,
 * and the outcodes that tell which view planes something crosses. The screen projection serves as
 * the reference for the projection matrix and for the inverse mapping. Outcodes combine 1, 2, 4
 * and 8 for the sides (low x, low y, high x, high y) with 16 for near and 32 for far. For spheres
 * and boxes these bits mean crossing a plane, and 64 alone means wholly outside. The node tests
 * add the camera's own placement, and the last test covers the relative transform between two
 * nodes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "engine3d/Camera.h"
#include "engine3d/RelativeTransform.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

::testing::AssertionResult Near(const C3DVector& a, const C3DVector& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The default camera on a 640 x 480 screen centred on its middle.
struct ScreenCamera : CCamera {
    // The rectangle's edges are inclusive, so 0..639 by 0..479 spans 640 x 480 pixels.
    ScreenCamera()
    {
        SetViewportRect(CViewport(0, 0, 639, 479));
        SetViewportOrigin(320, 240);
    }
};

TEST(Camera, Defaults)
{
    const CCamera camera;
    EXPECT_EQ(camera.Fov(), 1.3264502f);
    EXPECT_NEAR(camera.FocalX(), 409.58f, 0.01f);  // 640 / (2 tan 38 degrees)
    EXPECT_EQ(camera.FocalY(), camera.FocalX());
    EXPECT_EQ(camera.NearDistance(), 1.0f);
    EXPECT_EQ(camera.FarDistance(), 32000.0f);
    EXPECT_EQ(camera.Mode(), CCamera::kPerspective);
    EXPECT_EQ(camera.Width(), 640);
    EXPECT_EQ(camera.AspectY(), 3);
    // The depth scale is far / (far - near), here with far 32000 and near 1.
    EXPECT_FLOAT_EQ(camera.DepthScale(), 32000.0f / 31999.0f);
    EXPECT_FLOAT_EQ(camera.NearBottom(), camera.NearRight() * 0.75f);
    EXPECT_EQ(camera.Node().Parent(), &CFrame::Root());
    // The third component of a projected point is the reciprocal of its depth: 1 / 10 here.
    // Unproject needs it to find the point again.
    EXPECT_TRUE(Near(ScreenCamera().ProjectToScreen({0, 0, 10}), {320, 240, 0.1f}));
}

TEST(Camera, Derivations)
{
    CCamera camera;
    // The distance ends at 1, which is also the default, so this holds whether a smaller value is
    // raised or ignored.
    camera.SetNear(0.25f);
    EXPECT_EQ(camera.NearDistance(), 1.0f);
    camera.SetNear(1.0f);
    EXPECT_EQ(camera.NearDistance(), 1.0f);
    camera.SetNear(3.0f);
    EXPECT_EQ(camera.NearDistance(), 3.0f);
    // The half width of the near plane follows the near distance: 3 * tan(fov / 2).
    EXPECT_FLOAT_EQ(camera.NearRight(), 3.0f * std::tan(1.3264502f / 2));

    camera.SetProjection(0.5f, -1, 100, 1, 1);  // width -1: only the field of view
    EXPECT_EQ(camera.Fov(), 0.5f);
    EXPECT_EQ(camera.Width(), 640);
    EXPECT_EQ(camera.Height(), 480);
    // The focal length is worked out from the kept width 640 and the new angle.
    EXPECT_FLOAT_EQ(camera.FocalX(), 640 / (2 * std::tan(0.25f)));

    camera.SetProjection(1.0f, 640, 400, 4, 3);
    // The factor is (640 * 3) / (400 * 4) = 1.2. At 640 x 480 the same ratio is 1, which agrees
    // with the equal default focal lengths.
    EXPECT_FLOAT_EQ(camera.FocalY(), camera.FocalX() * 1.2f);
    camera.SetProjectionMode(CCamera::kParallel);
    // Parallel mode leaves the width out of the focal length.
    EXPECT_FLOAT_EQ(camera.FocalX(), 1 / (2 * std::tan(0.5f)));
    camera.SetProjectionMode(3);  // unknown: the focal lengths stay
    camera.SetWidth(1000);
    EXPECT_FLOAT_EQ(camera.FocalX(), 1 / (2 * std::tan(0.5f)));
}

TEST(Camera, PointOutcodes)
{
    // At depth 10 the screen spans about x -7.84..7.81 and y -5.88..5.86.
    struct Case {
        C3DVector point;
        uint32_t code;
    };
    // Positive y lies lower on the screen, so bit 2 belongs to the top edge and bit 8 to the
    // bottom. A point gets the bit of each plane it lies beyond, and the bits add up: left, top
    // and too near gives 1 | 2 | 16.
    const Case kCases[] = {
        {{0, 0, 10}, 0},   {{7, 5, 10}, 0},     {{0, 0, 0.5f}, 16}, {{0, 0, 40000}, 32},
        {{-8, 0, 10}, 1},  {{8, 0, 10}, 4},     {{0, -7, 10}, 2},   {{0, 7, 10}, 8},
        {{-8, -7, 0.5f}, 1 | 2 | 16},           {{1e6f, 1e6f, 5e4f}, 4 | 8 | 32},
    };
    const ScreenCamera camera;
    for (const Case& c : kCases)
        EXPECT_EQ(camera.ClassifyPoint(c.point), c.code) << c.point.x << " " << c.point.y << " " << c.point.z;
}

TEST(Camera, SphereOutcodes)
{
    ScreenCamera camera;
    // Moving the near plane out to 10 leaves room for spheres on both sides of it.
    camera.SetNear(10);
    struct Case {
        C3DVector centre;
        float radius;
        uint32_t code;
    };
    // The sphere at depth 11 with radius 2 spans 9..13 and crosses the near plane at 10. The one
    // at 8 only touches it and already counts as outside. At the far end 31999.8 + 0.5 passes
    // 32000 and crosses, while 32000.6 - 0.5 is still beyond it. The sphere of radius 100 contains
    // the camera and crosses all planes but the far one.
    const Case kCases[] = {
        {{0, 0, 20}, 1, 0},
        {{0, 0, 11}, 2, 16},        // reaches in front of the near plane
        {{0, 0, 8}, 2, 64},         // z + r is the near distance
        {{0, 0, 31999.8f}, 0.5f, 32},
        {{0, 0, 32000.6f}, 0.5f, 64},
        {{-15.67f, 0, 20}, 1, 1},   // across the left plane
        {{-30, 0, 20}, 1, 64},      // wholly beyond it
        {{0, 11.7f, 20}, 1, 8},
        {{0, 0, 20}, 100, 1 | 2 | 4 | 8 | 16},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(camera.ClassifySphere(c.centre, c.radius), c.code) << c.centre.x << " " << c.centre.y << " "
                                                                     << c.centre.z << " r " << c.radius;
}

// The radius is the distance from centre to corner, half * sqrt(3). It has to be kept in step with
// the half extents by hand.
COrientedBox CubeAt(const C3DVector& centre, float half)
{
    COrientedBox box;
    box.centre = centre;
    box.halfExtent[0] = box.halfExtent[1] = box.halfExtent[2] = half;
    box.radius = half * std::sqrt(3.0f);
    return box;
}

TEST(Camera, BoxOutcodes)
{
    const ScreenCamera camera;
    const CRelativeTransform identity;
    EXPECT_EQ(camera.ClassifyBox(identity, CubeAt({0, 0, 20}, 1)), 0u);
    EXPECT_EQ(camera.ClassifyBox(identity, CubeAt({-15.67f, 0, 20}, 1)), 1u);
    // Wholly beyond the left plane while straddling the near one: outside.
    EXPECT_EQ(camera.ClassifyBox(identity, CubeAt({-30, 0, 1}, 1)), 64u);
    // The cube spans depth 0..2 and x and y from -1 to 1, so around the near distance it is wider
    // than the whole view and crosses every side.
    EXPECT_EQ(camera.ClassifyBox(identity, CubeAt({0, 0, 1}, 1)), 1u | 2 | 4 | 8 | 16);
    EXPECT_EQ(camera.ClassifyBox(identity, CubeAt({0, 0, -5}, 1)), 64u);

    // A turned box reaches further along the depth.
    CCamera wide;
    // The huge viewport moves the side planes out of reach, so the codes below depend on depth
    // alone.
    wide.SetViewportRect(CViewport(-100000, -100000, 100000, 100000));
    CRelativeTransform turned;
    turned.rotation = CMatrix3::FromAxisAngle({0, 1, 0}, kPi / 4);
    // Turned by 45 degrees, the cube reaches 1.414 along the depth and not 1. Even from the full
    // depth 2.3 it would start at 0.886, in front of the near distance 1. Unturned it starts at
    // 1.3.
    EXPECT_EQ(wide.ClassifyBox(turned, CubeAt({0, 0, 2.3f}, 1)), 16u);
    EXPECT_EQ(wide.ClassifyBox(identity, CubeAt({0, 0, 2.3f}, 1)), 0u);
}

TEST(Camera, NodeOutcodesFollowTheCameraNode)
{
    CCamera camera;
    camera.SetViewportRect(CViewport(0, 0, 639, 479));
    camera.SetViewportOrigin(320, 240);
    camera.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, kPi / 2));  // looks along +x
    CFrame ahead(CFrame::Root(), {10, 0, 0}, {}, 1);
    CFrame behind(CFrame::Root(), {-10, 0, 0}, {}, 1);
    // Scale 50 makes the unit box reach from x -40 to 60, so the camera at the origin sits inside
    // it.
    CFrame huge(CFrame::Root(), {10, 0, 0}, {}, 50);
    const COrientedBox box = CubeAt({}, 1);
    EXPECT_EQ(camera.ClassifyNodeBox(ahead, box), 0u);
    EXPECT_EQ(camera.ClassifyNodeBox(behind, box), 64u);
    EXPECT_EQ(camera.ClassifyNodeBox(huge, box), 1u | 2 | 4 | 8 | 16);
    EXPECT_EQ(camera.ClassifyNodeBounds(ahead, {-1, -1, -1}, {1, 1, 1}), 0u);
    EXPECT_EQ(camera.ClassifyNodeBounds(behind, {-1, -1, -1}, {1, 1, 1}), 64u);
    EXPECT_EQ(camera.ClassifyNodeBounds(huge, {-1, -1, -1}, {1, 1, 1}), 1u | 2 | 4 | 8 | 16);
    EXPECT_EQ(camera.ClassifyNodeBounds(ahead, {2, 0, 0}, {2, 0, 0}), 0u);  // a point reads as radius 1
}

TEST(Camera, ProjectionMatrixAgreesWithTheScreenProjection)
{
    const ScreenCamera camera;
    const CMatrix4 m = camera.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(m(0, 0), 1 / std::tan(1.3264502f / 2));
    // The sign is negative because y grows downwards on the screen but upwards in clip space; the
    // minus in the y check below undoes the same flip.
    EXPECT_LT(m(1, 1), 0.0f);
    for (const C3DVector p : {C3DVector(1, 0.5f, 10), C3DVector(-3, 2, 7), C3DVector(0, 0, 1)}) {
        // The point (-3, 2, 7) gives screen x 320 - 3 * 409.58 / 7 = 144.5, and (144.5 - 320) /
        // 320 is about -0.549, the same as clip x / w.
        const CVector4 clip = m.TransformVector4({p.x, p.y, p.z, 1});
        const C3DVector screen = camera.ProjectToScreen(p);
        // The screen's pixel centre is (320, 240) with a half size of (320, 240).
        EXPECT_NEAR(clip.x / clip.w, (screen.x - 320) / 320, 1e-5f);
        EXPECT_NEAR(clip.y / clip.w, -(screen.y - 240) / 240, 1e-5f);
    }
    const CVector4 nearPoint = m.TransformVector4({0, 0, 1, 1});
    const CVector4 farPoint = m.TransformVector4({0, 0, 32000, 1});
    // Depth runs from 0 at the near plane to 1 at the far plane.
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-6f);
}

TEST(Camera, MirroredProjectionOnlyFlipsX)
{
    ScreenCamera camera;
    const CMatrix4 plain = camera.GetProjectionMatrix();
    camera.SetMirrored(true);
    CMatrix4 mirrored = camera.GetProjectionMatrix();
    EXPECT_EQ(mirrored(0, 0), -plain(0, 0));
    // With the one flipped entry put back, the comparison of the whole matrix shows that nothing
    // else changed.
    mirrored(0, 0) = plain(0, 0);
    EXPECT_EQ(mirrored, plain);
}

TEST(Camera, ObliqueNearPlane)
{
    ScreenCamera camera;
    const CMatrix4 plain = camera.GetProjectionMatrix();
    // A plane (a, b, c, d) holds the points with ax + by + cz + d = 0, so the first one is z = 5.
    for (const CVector4 plane : {CVector4(0, 0, 1, -5), CVector4(0.3f, -0.2f, 1, -5)}) {
        camera.SetClipPlane(plane, true);
        const CMatrix4 m = camera.GetProjectionMatrix();
        // Only column 2, which produces the output depth, may change. Columns 0, 1 and 3 stay, so
        // x, y and w, and with them the place on the screen, are the same with or without the
        // plane.
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(m(r, 0), plain(r, 0));
            EXPECT_EQ(m(r, 1), plain(r, 1));
            EXPECT_EQ(m(r, 3), plain(r, 3));
        }
        // Points on the plane land on depth 0, points beyond it in front.
        for (const auto& [x, y] : {std::pair(0.0f, 0.0f), std::pair(1.0f, 2.0f), std::pair(-3.0f, 0.5f)}) {
            // This solves the plane for z, given that its z factor is 1: for the tilted plane and
            // (1, 2) it gives 5 - 0.3 + 0.4 = 5.1.
            const float z = 5 - plane.x * x - plane.y * y;
            EXPECT_NEAR(m.TransformVector4({x, y, z, 1}).z, 0, 1e-5f);
        }
        EXPECT_GT(m.TransformVector4({0, 0, 50, 1}).z, 0);
    }
    // The false switches the plane off, although the same plane is passed in, and the plain matrix
    // must return exactly.
    camera.SetClipPlane({0, 0, 1, -5}, false);
    EXPECT_EQ(camera.GetProjectionMatrix(), plain);
}

TEST(Camera, UnprojectInvertsProject)
{
    const C3DVector kPoints[] = {{0, 0, 10}, {3, -2, 7}, {-100, 40, 900}, {0.5f, 0.25f, 1}};
    for (uint32_t mode : {CCamera::kPerspective, CCamera::kParallel}) {
        // Each mode gets a new camera, because switching the mode also changes the focal lengths.
        ScreenCamera camera;
        camera.SetProjectionMode(mode);
        for (const C3DVector& p : kPoints)
            EXPECT_TRUE(Near(camera.Unproject(camera.ProjectToScreen(p)), p, 1e-3f)) << "mode " << mode;
    }
}

TEST(Camera, EyeProjection)
{
    ScreenCamera camera;
    camera.SetProjectionMode(CCamera::kEyeProjection);
    camera.SetFocalLengths(100, 100);
    camera.SetEyePoint({0, 0, -10});
    // The line from the eye through (5, 0, 10) meets z = 0 at x = 2.5.
    EXPECT_TRUE(Near(camera.ProjectToScreen({5, 0, 10}), {570, 240, 0.1f}));
    camera.SetFar(-100);
    // The result is the z at 100 units beyond the eye, which stands at -10: 100 - 10 = 90.
    EXPECT_EQ(camera.FarDistance(), 90.0f);  // measured from the eye
    EXPECT_EQ(camera.ClassifyPoint({5, 0, 10}), 0u);
    EXPECT_EQ(camera.ClassifyPoint({20, 0, 10}), 4u);  // lands at x = 320 + 1000
    // The line from the eye meets z = 0 at y = -10, and 240 - 100 * 10 lies above the viewport.
    EXPECT_EQ(camera.ClassifyPoint({0, -20, 10}), 2u);
    // The left plane passes through the eye and the viewport's left edge on z = 0.
    const float left = (0 - 320) / 100.0f;
    // A zero dot product means that the line from the eye to the edge lies in the plane, at right
    // angles to its normal.
    EXPECT_NEAR(C3DVector::Dot(camera.LeftPlane(), C3DVector(0, 0, -10) - C3DVector(left, 0, 0)), 0, 1e-5f);
}

TEST(Camera, UnknownModeAnswersNothing)
{
    ScreenCamera camera;
    camera.SetProjectionMode(0x13);  // low bits 3
    EXPECT_EQ(camera.ProjectToScreen({1, 2, 3}), C3DVector());
    EXPECT_EQ(camera.Unproject({1, 2, 3}), C3DVector());
    // Under an unknown mode a point behind the camera gets 0, the same code as one in full view,
    // so 0 proves visibility only when the mode is known.
    EXPECT_EQ(camera.ClassifyPoint({0, 0, -5}), 0u);
    EXPECT_EQ(camera.ClassifySphere({0, 0, -5}, 1), 0u);
    EXPECT_EQ(camera.ClassifyBox(CRelativeTransform(), CubeAt({0, 0, -5}, 1)), 0u);
    // Only the low bits choose the projection; 0x10 has no influence on these answers.
    camera.SetProjectionMode(0x11);  // low bits 1: perspective again
    EXPECT_EQ(camera.ClassifyPoint({0, 0, 0.5f}), 16u);
}

TEST(Camera, FromDbCamera)
{
    DbCameraRecord record;
    record.name = "Camera01";
    record.fieldOfView = 0.9f;
    record.nearPlane = 0.5f;
    record.farPlane = 500;
    record.rotation = CQuaternion::FromAxisAngle({0, 1, 0}, 0.3f);
    record.position = {1, 2, 3};
    CCamera camera;
    // This sets a width other than the default, so the check below can tell that the record
    // replaces the field of view but leaves the screen size.
    camera.SetProjection(1.0f, 800, 600, 4, 3);
    CCamera::FromDbCamera(record, camera);
    EXPECT_EQ(camera.Fov(), 0.9f);
    EXPECT_EQ(camera.Width(), 800);
    // The record's 0.5 does not get through: the near distance is 1.
    EXPECT_EQ(camera.NearDistance(), 1.0f);
    EXPECT_EQ(camera.FarDistance(), 500.0f);
    EXPECT_EQ(camera.Name(), "Camera01");
    EXPECT_TRUE(Near(camera.Node().WorldPosition(), {1, 2, 3}));
    // The absolute value is needed because q and -q describe the same rotation.
    EXPECT_NEAR(std::fabs(CQuaternion::Dot(camera.Node().WorldRotation(), record.rotation)), 1, 1e-6f);
}

TEST(Camera, CopiesHaveTheirOwnNode)
{
    CCamera original;
    original.Node().SetPosition(CFrame::Root(), {1, 2, 3});
    // The copy takes over the placement but gets a node of its own, so moving the original
    // afterwards must not move the copy.
    const CCamera copy = original;
    EXPECT_NE(&copy.Node(), &original.Node());
    EXPECT_TRUE(Near(copy.Node().WorldPosition(), {1, 2, 3}));
    original.Node().SetPosition(CFrame::Root(), {0, 0, 0});
    EXPECT_TRUE(Near(copy.Node().WorldPosition(), {1, 2, 3}));
}

TEST(RelativeTransform, Modes)
{
    CFrame a(CFrame::Root(), {0, 0, 5}, CQuaternion::FromAxisAngle({1, 1, 0}, 0.8f), 2);
    CFrame b(CFrame::Root(), {1, 2, 3}, CQuaternion::FromAxisAngle({0, 0, 1}, -0.4f), 4);

    const CRelativeTransform self = ComputeRelativeTransform(a, a, kRelativeFull);
    EXPECT_TRUE(Near(self.translation, {}));
    EXPECT_TRUE(Near(self.rotation.Transform({1, 2, 3}), {1, 2, 3}));
    EXPECT_EQ(self.scale, 1.0f);

    // Mode 3 is neither the full nor the rotation mode and gives the identity, even though the two
    // nodes differ.
    const CRelativeTransform other = ComputeRelativeTransform(a, b, 3);
    EXPECT_EQ(other.translation, C3DVector());
    EXPECT_EQ(other.scale, 1.0f);
    EXPECT_EQ(other.rotation.m[0], 1.0f);

    // The scale 4 / 2 = 2 is already inside the matrix, since matrix plus translation alone match
    // the path through the world. Multiplying by the scale field again would apply it twice.
    const CRelativeTransform full = ComputeRelativeTransform(a, b, kRelativeFull);
    for (const C3DVector p : {C3DVector(0, 0, 0), C3DVector(1, -1, 2)})
        EXPECT_TRUE(Near(full.rotation.Transform(p) + full.translation, a.FromWorld(b.ToWorld(p))));
    EXPECT_EQ(full.scale, 2.0f);

    // In rotation mode the matrix is a pure turn without the scale: it takes a unit vector from
    // b's axes to a's at the same length.
    const CRelativeTransform turn = ComputeRelativeTransform(a, b, kRelativeRotation);
    EXPECT_EQ(turn.translation, C3DVector());
    EXPECT_TRUE(Near(turn.rotation.Transform({0, 1, 0}),
                     a.WorldRotation().InverseRotate(b.WorldRotation().Rotate({0, 1, 0}))));
}

}  // namespace
