/*
 * Turns a field of view, picture size, viewport and clip distances into focal lengths, frustum
 * planes and a projection matrix, and tests points, spheres and boxes against the result. Changes
 * to the projection inputs run through UpdateFocals, which ends in UpdateFrustum, or go straight
 * to UpdateFrustum when the focal lengths are not to be derived again. The projection and
 * classification methods are const and read those stored results, so a new setter has to trigger
 * the matching update. Volume tests check depth first, then the sides, and stop at the first proof
 * that the volume is outside.
 */
#include "engine3d/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// In radians, the unit std::tan takes in UpdateFocals.
constexpr float kDefaultFov = 1.3264502f;  // 76 degrees
constexpr float kMinimumNear = 1.0f;

struct CSidePlane {
    // Refers to the camera's own plane, so an entry must not outlive the camera it was taken from.
    const C3DVector& normal;
    uint32_t bit;
};

// The side planes in the order the volume tests visit them.
std::array<CSidePlane, 4> SidePlanes(const CCamera& camera)
{
    return {{{camera.LeftPlane(), CCamera::kOutLeft},
             {camera.RightPlane(), CCamera::kOutRight},
             {camera.TopPlane(), CCamera::kOutTop},
             {camera.BottomPlane(), CCamera::kOutBottom}}};
}

// Zero gives 0, so a clip plane without an x or y part adds nothing for that axis in
// GetProjectionMatrix.
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace

CCamera::CCamera() { SetProjection(kDefaultFov, 640, 480, 4, 3); }

// A width of -1 keeps the stored size and aspect, and the other three arguments are then ignored;
// FromDbCamera relies on this.
void CCamera::SetProjection(float fov, int32_t width, int32_t height, int32_t aspectX, int32_t aspectY)
{
    m_fov = fov;
    if (width != -1) {
        m_width = width;
        m_height = height;
        m_aspectX = aspectX;
        m_aspectY = aspectY;
    }
    UpdateFocals();
}

void CCamera::SetProjectionMode(uint32_t mode)
{
    m_mode = mode;
    UpdateFocals();
}

void CCamera::SetWidth(int32_t width)
{
    m_width = width;
    UpdateFocals();
}

void CCamera::SetHeight(int32_t height)
{
    m_height = height;
    UpdateFocals();
}

void CCamera::SetAspectX(int32_t aspectX)
{
    m_aspectX = aspectX;
    UpdateFocals();
}

void CCamera::SetAspectY(int32_t aspectY)
{
    m_aspectY = aspectY;
    UpdateFocals();
}

void CCamera::SetViewportRect(const CViewport& viewport)
{
    m_viewport = viewport;
    UpdateFocals();
}

void CCamera::SetNear(float distance)
{
    m_nearDist = std::max(distance, kMinimumNear);
    UpdateFrustum();
}

void CCamera::SetFar(float distance)
{
    // m_farSet keeps the caller's value, because kEyeProjection overwrites m_farDist with a
    // derived one.
    m_farDist = m_farSet = distance;
    UpdateFrustum();
}

void CCamera::SetViewportOrigin(float x, float y)
{
    m_centerX = x;
    m_centerY = y;
    UpdateFrustum();
}

// Skips UpdateFocals, which in perspective and parallel mode would replace these values at once. A
// later call that does run it, such as SetWidth, still replaces them in those modes.
void CCamera::SetFocalLengths(float focalX, float focalY)
{
    m_focalX = focalX;
    m_focalY = focalY;
    UpdateFrustum();
}

void CCamera::SetEyePoint(const C3DVector& eye)
{
    m_eyePoint = eye;
    UpdateFrustum();
}

// Needs no update, since GetProjectionMatrix reads the plane afresh on each call.
void CCamera::SetClipPlane(const CVector4& plane, bool use)
{
    m_clipPlane = plane;
    m_useClipPlane = use;
}

void CCamera::UpdateFocals()
{
    // The full width of the view at depth 1. For 76 degrees it is about 1.5626, so a 640 pixel
    // wide perspective view gets a horizontal focal length of about 409.6. At 640 x 480 on a 4:3
    // display both aspects are equal and the vertical one is the same.
    const float halfWidthAtOne = 2.0f * std::tan(m_fov / 2.0f);
    // The eye modes keep whatever focal lengths are stored.
    if (ModeBits() == kPerspective || ModeBits() == kParallel) {
        m_focalX = (ModeBits() == kPerspective ? static_cast<float>(m_width) : 1.0f) / halfWidthAtOne;
        const float pixelAspect = static_cast<float>(m_width) / static_cast<float>(m_height);
        const float displayAspect = static_cast<float>(m_aspectX) / static_cast<float>(m_aspectY);
        m_focalY = m_focalX * (pixelAspect / displayAspect);
    }
    UpdateFrustum();
}

void CCamera::UpdateFrustum()
{
    m_invFocalX = 1.0f / m_focalX;
    m_invFocalY = 1.0f / m_focalY;
    // Parallel mode leaves the window and the side planes at their earlier values; its tests
    // compare against the viewport instead. A viewport left of 0 with centre 320 and focal length
    // 400 gives a left window edge of -321 / 400 = -0.8025.
    if (ModeBits() == kPerspective) {
        // One pixel of margin on every side.
        m_windowLeft = (static_cast<float>(m_viewport.left) - m_centerX - 1.0f) / m_focalX;
        m_windowRight = (static_cast<float>(m_viewport.right) - m_centerX + 1.0f) / m_focalX;
        m_windowTop = (static_cast<float>(m_viewport.top) - m_centerY - 1.0f) / m_focalY;
        m_windowBottom = (static_cast<float>(m_viewport.bottom) - m_centerY + 1.0f) / m_focalY;
        // Each plane passes through the camera's origin, so a normal is enough. The left one gives
        // -x + z * m_windowLeft before scaling, which is positive exactly when the point lies
        // beyond the left edge.
        m_leftPlane = C3DVector(-1, 0, m_windowLeft).Normalized();
        m_rightPlane = C3DVector(1, 0, -m_windowRight).Normalized();
        m_topPlane = C3DVector(0, -1, m_windowTop).Normalized();
        m_bottomPlane = C3DVector(0, 1, -m_windowBottom).Normalized();
    } else if (ModeBits() == kEyeProjection || ModeBits() == kEyeProjectionFixedFar) {
        // Has to come before the depth terms below, because it may change m_farDist.
        UpdateEyePlanes();
    }
    // With these, (z * scale - offset) / z is 0 at the near distance and 1 at the far distance.
    // The two distances must differ.
    m_depthScale = m_farDist / (m_farDist - m_nearDist);
    m_depthOffset = m_depthScale * m_nearDist;
    m_nearDist = std::max(m_nearDist, kMinimumNear);
    // The near rectangle comes from the field of view and picture size, not from the focal lengths
    // or viewport. At 76 degrees, 640 x 480 and near 1, right is about 0.781 and bottom about
    // 0.586. Top is negative because y points down.
    m_nearRight = m_nearDist * std::tan(m_fov / 2.0f);
    m_nearLeft = -m_nearRight;
    m_nearBottom = m_nearRight / (static_cast<float>(m_width) / static_cast<float>(m_height));
    m_nearTop = -m_nearBottom;
}

// The planes through the eye and the viewport edges laid on z = 0.
void CCamera::UpdateEyePlanes()
{
    // Starts from m_farSet rather than m_farDist, so repeated updates give the same result: eye z
    // 100 and a set distance of 30 give 70 each time.
    if (ModeBits() == kEyeProjection)
        m_farDist = m_eyePoint.z - m_farSet;
    const float xl = (static_cast<float>(m_viewport.left) - m_centerX) / m_focalX;
    const float xr = (static_cast<float>(m_viewport.right) - m_centerX) / m_focalX;
    const float yt = (static_cast<float>(m_viewport.top) - m_centerY) / m_focalY;
    const float yb = (static_cast<float>(m_viewport.bottom) - m_centerY) / m_focalY;
    const C3DVector& e = m_eyePoint;
    // u and v run from the top left and bottom right viewport corners on z = 0 to the eye. Each
    // normal is perpendicular to its vector, and points outwards when the eye's z is positive.
    const C3DVector u(e.x - xl, e.y - yt, e.z);
    const C3DVector v(e.x - xr, e.y - yb, e.z);
    m_leftPlane = C3DVector(-u.z, 0, u.x).Normalized();
    m_topPlane = C3DVector(0, -u.z, u.y).Normalized();
    m_rightPlane = C3DVector(v.z, 0, -v.x).Normalized();
    m_bottomPlane = C3DVector(0, v.z, -v.y).Normalized();
}

CMatrix4 CCamera::GetProjectionMatrix() const
{
    CMatrix4 m;
    const float left = m_mirrored ? m_nearRight : m_nearLeft;
    const float right = m_mirrored ? m_nearLeft : m_nearRight;
    m.SetProjection(left, m_nearTop, right, m_nearBottom, m_nearDist, m_farDist,
                    CMatrix4::kPerspective | CMatrix4::kDepthZeroToOne);
    if (!m_useClipPlane)
        return m;
    // The oblique near-plane method for depth 0..1: the third column becomes
    // the plane, scaled through the frustum corner q opposite to it.
    const CVector4& p = m_clipPlane;
    const float qx = Sign(p.x) / m(0, 0);
    const float qy = Sign(p.y) / m(1, 1);
    const float qw = (1.0f - m(2, 2)) / m(3, 2);
    // Scales the plane so that its value at q is 1. Points on the plane get 0 in the third column,
    // the near end of the depth range. The plane must not pass through q, or the divisor is zero.
    const float k = 1.0f / (p.x * qx + p.y * qy + p.z + p.w * qw);
    m(0, 2) = p.x * k;
    m(1, 2) = p.y * k;
    m(2, 2) = p.z * k;
    m(3, 2) = p.w * k;
    return m;
}

C3DVector CCamera::ProjectToScreen(const C3DVector& p) const
{
    // Depth must not be zero in any mode, as the reciprocal is taken before the mode is looked at.
    const float w = 1.0f / p.z;
    switch (ModeBits()) {
    case kPerspective:
        return {p.x * m_focalX / p.z + m_centerX, p.y * m_focalY / p.z + m_centerY, w};
    case kParallel:
        return {p.x * m_focalX + m_centerX, p.y * m_focalY + m_centerY, w};
    case kEyeProjection:
    case kEyeProjectionFixedFar: {
        // Where the line from the eye through p meets z = 0.
        const C3DVector& e = m_eyePoint;
        // t weights the eye and 1 - t the point, chosen so that z cancels out. With the eye at x
        // 0, z 10 and p at x 1, z 5, t is -1 and the line meets z = 0 at x = 2.
        const float t = p.z / (p.z - e.z);
        return {m_centerX + m_focalX * (t * e.x + (1.0f - t) * p.x),
                m_centerY + m_focalY * ((1.0f - t) * p.y + t * e.y), w};
    }
    default:
        return {};
    }
}

// Undoes ProjectToScreen for perspective and parallel mode; the eye modes fall to the default.
// With focal length 400 and centre 320, x 1 at depth 2 projects to 520 with 1 / depth 0.5, and
// (520 - 320) / 400 / 0.5 gives 1 again.
C3DVector CCamera::Unproject(const C3DVector& s) const
{
    switch (ModeBits()) {
    case kPerspective:
        return {(s.x - m_centerX) * m_invFocalX / s.z, (s.y - m_centerY) * m_invFocalY / s.z, 1.0f / s.z};
    case kParallel:
        return {(s.x - m_centerX) / m_focalX, (s.y - m_centerY) / m_focalY, 1.0f / s.z};
    default:
        return {};
    }
}

// A point exactly on a limit gets no bit, and an unknown mode gives 0, the same answer as for a
// point inside.
uint32_t CCamera::ClassifyPoint(const C3DVector& p) const
{
    const uint32_t mode = ModeBits();
    if (mode != kPerspective && mode != kParallel && mode != kEyeProjection && mode != kEyeProjectionFixedFar)
        return 0;
    uint32_t code = 0;
    if (p.z < m_nearDist)
        code |= kOutNear;
    else if (p.z > m_farDist)
        code |= kOutFar;
    if (mode == kPerspective) {
        // Multiplying the window by depth avoids a division, so depth zero is harmless here. The
        // one pixel margin of the window applies, unlike in the screen comparison used for the
        // other modes.
        if (p.z * m_windowLeft > p.x)
            code |= kOutLeft;
        else if (p.x > p.z * m_windowRight)
            code |= kOutRight;
        if (p.z * m_windowTop > p.y)
            code |= kOutTop;
        else if (p.y > p.z * m_windowBottom)
            code |= kOutBottom;
        return code;
    }
    const C3DVector s = ProjectToScreen(p);
    if (s.x < static_cast<float>(m_viewport.left))
        code |= kOutLeft;
    else if (s.x > static_cast<float>(m_viewport.right))
        code |= kOutRight;
    if (s.y < static_cast<float>(m_viewport.top))
        code |= kOutTop;
    else if (s.y > static_cast<float>(m_viewport.bottom))
        code |= kOutBottom;
    return code;
}

// The depth test of a volume reaching extent either side of depth z.
uint32_t CCamera::ClassifyDepth(float z, float extent) const
{
    if (z + extent <= m_nearDist || z - extent > m_farDist)
        return kOutside;
    uint32_t code = 0;
    if (z - extent <= m_nearDist)
        code |= kOutNear;
    // The second test catches a volume of no extent lying exactly at the far distance, which the
    // first would miss.
    if (z + extent > m_farDist || z >= m_farDist)
        code |= kOutFar;
    return code;
}

// A screen point with reaches rx, ry against the viewport (parallel mode).
uint32_t CCamera::ClassifyScreenRect(float x, float y, float rx, float ry) const
{
    const float left = static_cast<float>(m_viewport.left), right = static_cast<float>(m_viewport.right);
    const float top = static_cast<float>(m_viewport.top), bottom = static_cast<float>(m_viewport.bottom);
    uint32_t code = 0;
    // A side bit is set only when the centre itself lies beyond that edge. With left at 0 and x at
    // -3, a reach of 5 gives kOutLeft and a reach of 2 gives kOutside.
    if (x < left) {
        if (left > x + rx)
            return kOutside;
        code |= kOutLeft;
    } else if (x > right) {
        if (right < x - rx)
            return kOutside;
        code |= kOutRight;
    }
    if (y < top) {
        if (top > y + ry)
            return kOutside;
        code |= kOutTop;
    } else if (y > bottom) {
        if (bottom < y - ry)
            return kOutside;
        code |= kOutBottom;
    }
    return code;
}

// The eye modes give 0 here; ClassifyBox is the volume test that handles them.
uint32_t CCamera::ClassifySphere(const C3DVector& centre, float radius) const
{
    const uint32_t mode = ModeBits();
    if (mode != kPerspective && mode != kParallel)
        return 0;
    uint32_t code = ClassifyDepth(centre.z, radius);
    if (code == kOutside)
        return code;
    if (mode == kParallel) {
        const C3DVector s = ProjectToScreen(centre);
        // Parallel projection does not divide by depth, so the radius scales by the focal lengths
        // alone.
        const uint32_t sides = ClassifyScreenRect(s.x, s.y, radius * m_focalX, radius * m_focalY);
        return sides == kOutside ? kOutside : code | sides;
    }
    for (const CSidePlane& side : SidePlanes(*this)) {
        // The signed distance from the plane, positive outside. For radius 2, a distance of 3 is
        // outside, 1 crosses the side and -3 is clear of it.
        const float s = C3DVector::Dot(side.normal, centre);
        if (s > radius)
            return kOutside;
        if (s > -radius)
            code |= side.bit;
    }
    return code;
}

uint32_t CCamera::ClassifyBox(const CRelativeTransform& placement, const COrientedBox& box) const
{
    const uint32_t mode = ModeBits();
    const C3DVector centre = placement.rotation.Transform(box.centre) + placement.translation;
    // Parallel mode tests the sphere around the box, with a radius of 0 taken as 1.
    if (mode == kParallel)
        return ClassifySphere(centre, ScaleOrOne(placement.scale, box.radius == 0.0f ? 1.0f : box.radius));
    if (mode != kPerspective && mode != kEyeProjection && mode != kEyeProjectionFixedFar)
        return 0;
    C3DVector half[3];
    for (int i = 0; i < 3; ++i)
        half[i] = placement.rotation.Transform(box.axis[i] * box.halfExtent[i]);
    uint32_t code = ClassifyDepth(centre.z, std::fabs(half[0].z) + std::fabs(half[1].z) + std::fabs(half[2].z));
    if (code == kOutside)
        return code;
    // The side planes pass through the camera's origin in perspective mode but through the eye
    // point in the eye modes, so the centre is measured from there.
    const C3DVector origin = mode == kPerspective ? C3DVector() : m_eyePoint;
    for (const CSidePlane& side : SidePlanes(*this)) {
        const float s = C3DVector::Dot(side.normal, centre - origin);
        // The box's reach along the normal is the sum of its half axes' projections. Projections
        // of 2, -1 and 0.5 give 3.5: a centre at distance 4 is outside, at 3 it crosses, at -4 it
        // is inside.
        float extent = 0.0f;
        for (const C3DVector& h : half)
            extent += std::fabs(C3DVector::Dot(side.normal, h));
        if (s > extent)
            return kOutside;
        if (s > -extent)
            code |= side.bit;
    }
    return code;
}

uint32_t CCamera::ClassifyNodeBox(const CFrame& node, const COrientedBox& box) const
{
    return ClassifyBox(ComputeRelativeTransform(m_node, node, kRelativeFull), box);
}

uint32_t CCamera::ClassifyNodeBounds(const CFrame& node, const C3DVector& min, const C3DVector& max) const
{
    const C3DVector centre = (min + max) * 0.5f;
    // Half the diagonal: a box from (0, 0, 0) to (2, 4, 4) has radius 3 around (1, 2, 2). A box
    // shrunk to a point is tested with radius 1.
    float radius = (max - min).Length() * 0.5f;
    if (radius == 0.0f)
        radius = 1.0f;
    // The radius follows the centre's path, through node's scale first and the camera node's
    // second.
    radius = RatioOrOne(m_node.WorldScale(), ScaleOrOne(radius, node.WorldScale()));
    return ClassifySphere(m_node.FromWorld(node.ToWorld(centre)), radius);
}

void CCamera::FromDbCamera(const DbCameraRecord& record, CCamera& camera)
{
    camera.SetProjection(record.fieldOfView, -1, -1, 4, 3);
    camera.SetNear(record.nearPlane);
    camera.SetFar(record.farPlane);
    // Rotation and position are given relative to the root frame, so the record's values are world
    // values even if the camera's node has a parent.
    camera.m_node.SetRotation(CFrame::Root(), record.rotation);
    camera.m_node.SetPosition(CFrame::Root(), record.position);
    camera.m_name = record.name;
}
