/*
 * Finds the screen rectangle that a box, or another camera's view, covers for a viewing camera.
 * Both paths carry corners into the viewing camera's space and set apart those nearer than the
 * near plane, which are not projected directly. The remaining corners widen the bounds, and edges
 * from a nearer corner to one beyond add the point where they cross the near plane. The bounds
 * then become integers with a margin of one on each side, and are not clamped to the screen.
 */
#include <cmath>
#include <cstdint>

#include "engine3d/Camera.h"
#include "engine3d/Geometry.h"
#include "engine3d/RelativeTransform.h"
#include "framework/FloatToInt.h"

// Screen rectangles of boxes and of other cameras' views.

namespace {

constexpr float kLargest = 3.4028235e38f;
// The depth parameter that unprojects a screen point 10000 units away.
constexpr float kFarDepthParameter = 0.0001f;

int32_t Truncate(float value)
{
    return FloatToInt<int32_t>(value);
}

// The camera-space corners of a box: bit k of the index picks the sign of
// half axis k.
void BoxCorners(const CRelativeTransform& rel, const COrientedBox& box, C3DVector (&corners)[8])
{
    const C3DVector centre = rel.rotation.Transform(box.centre) + rel.translation;
    C3DVector half[3];
    // Half axes are differences between points, so they take the rotation only; the translation is
    // already in centre.
    for (int i = 0; i < 3; ++i)
        half[i] = rel.rotation.Transform(box.axis[i] * box.halfExtent[i]);
    for (int k = 0; k < 8; ++k)
        corners[k] = centre + ((k & 1) ? half[0] : -half[0]) + ((k & 2) ? half[1] : -half[1]) +
                     ((k & 4) ? half[2] : -half[2]);
}

// Where the edge from a corner nearer than the near plane to one beyond it
// crosses that plane.
C3DVector NearCut(float nearDistance, const C3DVector& a, const C3DVector& b)
{
    // Callers pass a on the near side and b beyond, so the divisor is not zero. With the plane at
    // 1, a.z = 0.5 and b.z = 2.5, t is 0.25.
    const float t = (nearDistance - a.z) / (b.z - a.z);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), nearDistance};
}

}  // namespace

CBoxScreenRect CGeometry::OrientedBoxScreenRectDepth(const CCamera& camera, const CFrame& node,
                                                     const COrientedBox& box)
{
    CBoxScreenRect result;
    result.depth = -kLargest;
    const CRelativeTransform rel = ComputeRelativeTransform(camera.Node(), node, kRelativeFull);
    const uint32_t code = camera.ClassifyBox(rel, box);
    if (code & CCamera::kOutside)
        return result;
    C3DVector corners[8];
    BoxCorners(rel, box, corners);
    // Remembers which corners were left out, so that the second pass can find the edges that cross
    // the near plane.
    bool nearer[8] = {};
    CFloatRect bounds{kLargest, -kLargest, kLargest, -kLargest};
    bool any = false;
    for (int k = 0; k < 8; ++k) {
        const C3DVector& c = corners[k];
        if (code != 0 && (camera.ClassifyPoint(c) & CCamera::kOutNear)) {
            nearer[k] = true;
            continue;
        }
        // Only the quotients are gathered here; focal lengths and centre are applied once, to the
        // four extremes. Minimum stays minimum there as long as the focal lengths are positive.
        const float x = c.x / c.z, y = c.y / c.z;
        bounds = {std::min(bounds.minX, x), std::max(bounds.maxX, x), std::min(bounds.minY, y),
                  std::max(bounds.maxY, y)};
        // Depth is a reciprocal, so the largest value belongs to the nearest corner: z of 2 and 4
        // give 0.5 and 0.25, and 0.5 is kept.
        result.depth = std::max(result.depth, 1.0f / c.z);
        any = true;
    }
    if (!any) {
        result.depth = -kLargest;
        return result;
    }
    bounds = {camera.FocalX() * bounds.minX + camera.CenterX(), camera.FocalX() * bounds.maxX + camera.CenterX(),
              camera.FocalY() * bounds.minY + camera.CenterY(), camera.FocalY() * bounds.maxY + camera.CenterY()};
    if (code & CCamera::kOutNear) {
        // The box reaches through the near plane, so its nearest visible part lies on that plane,
        // not at a corner.
        result.depth = 1.0f / camera.NearDistance();
        for (int k = 0; k < 8; ++k) {
            if (!nearer[k])
                continue;
            // Corners whose indices differ in one bit share an edge: corner 5 is joined to 4, 7
            // and 1.
            for (int bit = 1; bit < 8; bit <<= 1)
                if (!nearer[k ^ bit])
                    ExtendRectByNearCut(camera, bounds, corners[k], corners[k ^ bit]);
        }
    }
    result.rect = CViewport(Truncate(bounds.minX) - 1, Truncate(bounds.minY) - 1, Truncate(bounds.maxX) + 1,
                            Truncate(bounds.maxY) + 1);
    result.visible = true;
    return result;
}

CScreenRect CGeometry::OrientedBoxScreenRect(const CCamera& camera, const CFrame& node, const COrientedBox& box)
{
    const CBoxScreenRect rect = OrientedBoxScreenRectDepth(camera, node, box);
    return {rect.rect, rect.visible};
}

// The cut is projected to screen units, so rect must already have focal length and centre applied.
void CGeometry::ExtendRectByNearCut(const CCamera& camera, CFloatRect& rect, const C3DVector& nearer,
                                    const C3DVector& beyond)
{
    const C3DVector s = camera.ProjectToScreen(NearCut(camera.NearDistance(), nearer, beyond));
    rect.minX = std::min(rect.minX, s.x);
    rect.maxX = std::max(rect.maxX, s.x);
    rect.minY = std::min(rect.minY, s.y);
    rect.maxY = std::max(rect.maxY, s.y);
}

CViewport CGeometry::ViewScreenRect(const CCamera& viewing, const CCamera& other, const CViewport& otherRect,
                                    bool* seen)
{
    const CRelativeTransform rel = ComputeRelativeTransform(viewing.Node(), other.Node(), kRelativeFull);
    // The corners go round the outline, which makes index neighbours the ends of a side; the near
    // cuts below rely on that.
    const float xs[4] = {float(otherRect.left), float(otherRect.right), float(otherRect.right), float(otherRect.left)};
    const float ys[4] = {float(otherRect.top), float(otherRect.top), float(otherRect.bottom), float(otherRect.bottom)};
    C3DVector corners[4];
    bool nearer[4];
    for (int k = 0; k < 4; ++k) {
        corners[k] = rel.rotation.Transform(other.Unproject({xs[k], ys[k], kFarDepthParameter})) + rel.translation;
        nearer[k] = (viewing.ClassifyPoint(corners[k]) & CCamera::kOutNear) != 0;
    }
    int32_t minX = 2147483647, maxX = -2147483647, minY = 2147483647, maxY = -2147483647;
    const auto widen = [&](const C3DVector& p) {
        const C3DVector s = viewing.ProjectToScreen(p);
        const int32_t x = Truncate(s.x), y = Truncate(s.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    bool any = false;
    for (int k = 0; k < 4; ++k)
        if (!nearer[k]) {
            widen(corners[k]);
            any = true;
        }
    // Written before the early return, so a caller that passes seen gets an answer in both cases.
    if (seen)
        *seen = any;
    if (!any)
        return {};
    const float nearDistance = viewing.NearDistance();
    for (int k = 0; k < 4; ++k) {
        if (!nearer[k])
            continue;
        // Modulo 4, steps 3 and 1 are the previous and the next corner: for k = 0 they give 3 and
        // 1.
        for (int step : {3, 1}) {
            const int j = (k + step) % 4;
            if (!nearer[j])
                widen(NearCut(nearDistance, corners[k], corners[j]));
        }
    }
    return CViewport(minX - 1, minY - 1, maxX + 1, maxY + 1);
}
