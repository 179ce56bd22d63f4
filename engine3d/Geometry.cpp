#include "engine3d/Geometry.h"

#include <cmath>

namespace {

// Below this determinant the segment runs along the triangle's plane.
constexpr float kParallelTolerance = 1.1920929e-07f;

}  // namespace

CHitPoint CGeometry::SegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                                     const C3DVector& v1, const C3DVector& v2, uint32_t facing)
{
    const CHitPoint miss{p0, 0};
    const C3DVector e1 = v1 - v0;
    const C3DVector e2 = v2 - v0;
    const C3DVector direction = p1 - p0;
    const C3DVector p = C3DVector::Cross(direction, e2);
    const float det = C3DVector::Dot(e1, p);
    const uint32_t side = det > 0.0f ? (facing & kContactFront) : (facing & kContactBack);
    if (side == 0 || std::fabs(det) <= kParallelTolerance)
        return miss;
    const float inverse = 1.0f / det;
    const C3DVector tau = p0 - v0;
    const float u = C3DVector::Dot(tau, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return miss;
    const C3DVector q = C3DVector::Cross(tau, e1);
    const float v = C3DVector::Dot(q, direction) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return miss;
    const float t = C3DVector::Dot(e2, q) * inverse;
    if (t < 0.0f || t > 1.0f)
        return miss;
    return {p0 + direction * t, side | kContactFace};
}
