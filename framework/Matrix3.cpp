/*
 * Builds rotation matrices from an axis and angle, Euler angles, a quaternion or a viewing
 * direction. Angles are in radians, and the results act on column vectors.
 */
#include "framework/Matrix3.h"

#include <cmath>

#include "framework/Quaternion.h"

namespace {

// Compared with a squared length: for unit vectors it is reached at a sine of about 0.0032,
// roughly 0.18 degrees.
constexpr float kParallelLimit = 1e-5f;

// An up vector with equal components stays parallel to the direction after
// its components are rotated; the axis least aligned with the direction
// always gives a usable side vector.
C3DVector LeastAlignedAxis(const C3DVector& f)
{
    const float ax = std::fabs(f.x), ay = std::fabs(f.y), az = std::fabs(f.z);
    if (ax <= ay && ax <= az)
        return {1, 0, 0};
    return ay <= az ? C3DVector(0, 1, 0) : C3DVector(0, 0, 1);
}

}  // namespace

// The axis may have any length but zero, as it is divided by its length. A quarter turn about z
// takes the x axis to the y axis.
CMatrix3 CMatrix3::FromAxisAngle(const C3DVector& axis, float angle)
{
    const C3DVector a = axis * (1.0f / axis.Length());
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    return {c + t * a.x * a.x,       t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y,
            t * a.x * a.y + s * a.z, c + t * a.y * a.y,       t * a.y * a.z - s * a.x,
            t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, c + t * a.z * a.z};
}

CMatrix3 CMatrix3::FromEuler(float ax, float ay, float az)
{
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    return {cz * cy, cz * sx * sy - sz * cx, sy * cz * cx + sz * sx,
            sz * cy, cz * cx + sx * sy * sz, sy * sz * cx - cz * sx,
            -sy,     cy * sx,                cy * cx};
}

// The quaternion must have unit length, since nothing here normalizes it; otherwise the result is
// not a pure rotation.
CMatrix3 CMatrix3::FromQuaternion(const CQuaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
            2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
            2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

CMatrix3 CMatrix3::LookAt(const C3DVector& direction, const C3DVector& up)
{
    const C3DVector f = direction * (1.0f / direction.Length());
    C3DVector s = C3DVector::Cross(f, up);
    // Rotating the components usually gives another direction: with direction and up both (0, 1,
    // 0), up becomes (1, 0, 0) and the side vector (0, 0, -1).
    if (s.LengthSquared() < kParallelLimit)
        s = C3DVector::Cross(f, C3DVector(up.y, up.z, up.x));
    if (s.LengthSquared() < kParallelLimit)
        s = C3DVector::Cross(f, LeastAlignedAxis(f));
    s = s * (1.0f / s.Length());
    // The side vector is perpendicular to f and both have unit length, so their cross product
    // needs no normalizing. Direction (0, 0, 1) with up (0, 1, 0) gives side (-1, 0, 0) and down
    // (0, -1, 0).
    return FromColumns(s, C3DVector::Cross(f, s), f);
}
