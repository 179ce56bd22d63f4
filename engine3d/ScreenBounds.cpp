#include "engine3d/ScreenBounds.h"

#include <cmath>

#include "engine3d/Camera.h"
#include "engine3d/Geometry.h"
#include "framework/FloatToInt.h"
#include "framework/Frame.h"

namespace {

// The sphere carried into the camera's space: its centre and radius. A
// camera node of world scale 0 reads as scale 1, as the nodes do.
struct SCameraSphere {
    C3DVector centre;
    float radius;
};

SCameraSphere IntoCamera(const CCamera& camera, const CFrame& node, const C3DVector& centre, float radius)
{
    const CFrame& eye = camera.Node();
    const float eyeScale = eye.WorldScale() == 0.0f ? 1.0f : eye.WorldScale();
    const C3DVector world = node.WorldRotation().Rotate(centre * node.WorldScale()) + node.WorldPosition();
    const C3DVector local = eye.WorldRotation().InverseRotate(world - eye.WorldPosition()) * (1.0f / eyeScale);
    const float r = ScaleOrOne(radius == 0.0f ? 1.0f : radius, node.WorldScale());
    return {local, RatioOrOne(eyeScale, r)};
}

// The two points where the lines from the eye touch the circle of radius r
// around (a, depth) in one plane through the eye: the smaller and larger
// a / depth of them.
void TangentRatios(float a, float depth, float r, float& low, float& high)
{
    const float m = std::sqrt(a * a + depth * depth);
    const float cosine = std::sqrt(m * m - r * r) / m;
    const float sine = r / m;
    const float length = m * cosine;
    const float da = a / m, dz = depth / m;
    const float a1 = length * (da * cosine - dz * sine), z1 = length * (dz * cosine + da * sine);
    const float a2 = length * (da * cosine + dz * sine), z2 = length * (dz * cosine - da * sine);
    low = std::min(a1 / z1, a2 / z2);
    high = std::max(a1 / z1, a2 / z2);
}

}  // namespace

CSphereScreenRect SphereScreenRect(const CCamera& camera, const CFrame& node, const C3DVector& centre, float radius)
{
    const SCameraSphere sphere = IntoCamera(camera, node, centre, radius);
    const uint32_t code = camera.ClassifySphere(sphere.centre, sphere.radius);
    if (code & (CCamera::kOutNear | CCamera::kOutside))
        return {{}, 1.0f / camera.NearDistance(), 1.0f / camera.FarDistance()};
    const C3DVector& c = sphere.centre;
    float left, right, top, bottom;
    TangentRatios(c.x, c.z, sphere.radius, left, right);
    TangentRatios(c.y, c.z, sphere.radius, top, bottom);
    CSphereScreenRect result;
    result.rect = CViewport(FloatToInt<int32_t>(camera.FocalX() * left + camera.CenterX()),
                            FloatToInt<int32_t>(camera.FocalY() * top + camera.CenterY()),
                            FloatToInt<int32_t>(camera.FocalX() * right + camera.CenterX()),
                            FloatToInt<int32_t>(camera.FocalY() * bottom + camera.CenterY()));
    result.nearInverseDepth = 1.0f / (c.z - sphere.radius);
    result.farInverseDepth = 1.0f / (c.z + sphere.radius);
    return result;
}

CConeCosine SphereConeCosine(const CCamera& camera, const CFrame& node, const C3DVector& centre, float radius)
{
    const SCameraSphere sphere = IntoCamera(camera, node, centre, radius);
    return PointSphereConeCosine({}, sphere.centre, sphere.radius);
}

CConeCosine PointSphereConeCosine(const C3DVector& eye, const C3DVector& centre, float radius)
{
    const float h = (centre - eye).LengthSquared();
    const float rest = h - radius * radius;
    if (!(rest > 0.0f))
        return {};
    return {std::sqrt(rest) / std::sqrt(h), true};
}

CScreenRect CCamera::ScreenRectOf(const CCamera& a, const CCamera& b)
{
    // A's view carried into B's screen and cut to B's viewport, then that
    // part carried back into A's screen and cut to A's viewport. A view of
    // which no corner lies in front of the other camera is not shown.
    bool seen = false;
    const CViewport inB = CGeometry::ViewScreenRect(b, a, a.Viewport(), &seen);
    if (!seen)
        return {};
    const auto [shownInB, overlapsB] = CViewport::Intersect(inB, b.Viewport());
    if (!overlapsB)
        return {};
    const CViewport backInA = CGeometry::ViewScreenRect(a, b, shownInB, &seen);
    if (!seen)
        return {};
    const auto [shownInA, overlapsA] = CViewport::Intersect(backInA, a.Viewport());
    if (!overlapsA)
        return {};
    return {shownInA, true};
}
