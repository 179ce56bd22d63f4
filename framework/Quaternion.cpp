/*
 * Builds rotations from axis and angle, Euler angles, matrices or a view direction, and
 * interpolates between them. The matrix-like inputs are packed into a CMatrix3 and go through
 * FromMatrix; both interpolations compute two weights and hand them to Blend. Results are not
 * renormalised here, so inputs are expected to be unit quaternions or pure rotations.
 */
#include "framework/Quaternion.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "framework/Matrix3.h"

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();  // 1.1920929e-7
// Closer to 1 than this, the sine of the angle is too near zero to divide by, and linear weights
// are used.
constexpr float kSlerpLinearLimit = 1e-7f;

CQuaternion Blend(const CQuaternion& a, float wa, const CQuaternion& b, float wb)
{
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

}  // namespace

CQuaternion CQuaternion::Normalized() const
{
    // Needs a non-zero quaternion, as the length is a divisor.
    const float inverse = 1.0f / std::sqrt(Dot(*this, *this));
    return {x * inverse, y * inverse, z * inverse, w * inverse};
}

CQuaternion CQuaternion::FromAxisAngle(const C3DVector& axis, float angle)
{
    const float length = axis.Length();
    if (length < kEpsilon)
        return {};
    const float half = angle * 0.5f;
    // Dividing by the length lets the axis have any length above kEpsilon.
    const C3DVector v = axis * (std::sin(half) / length);
    return {v.x, v.y, v.z, std::cos(half)};
}

CQuaternion CQuaternion::FromEuler(float ax, float ay, float az)
{
    const float s1 = std::sin(ax * 0.5f), k1 = std::cos(ax * 0.5f);
    const float s2 = std::sin(ay * 0.5f), k2 = std::cos(ay * 0.5f);
    const float s3 = std::sin(az * 0.5f), k3 = std::cos(az * 0.5f);
    // The product z * y * x of the three single-axis quaternions, written out. With ax = pi/2 and
    // the others 0 it gives (0.7071, 0, 0, 0.7071).
    return {s1 * k2 * k3 - k1 * s2 * s3, k1 * s2 * k3 + s1 * k2 * s3, k1 * k2 * s3 - s1 * s2 * k3,
            k1 * k2 * k3 + s1 * s2 * s3};
}

// The largest-pivot method: take the square root of the largest of w and
// the three diagonal terms, so no division is by a small number.
CQuaternion CQuaternion::FromMatrix(const CMatrix3& m)
{
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0.0f) {
        // For a rotation matrix trace + 1 is 4w², so s is 2w.
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        return {(m(2, 1) - m(1, 2)) * k, (m(0, 2) - m(2, 0)) * k, (m(1, 0) - m(0, 1)) * k, s * 0.5f};
    }
    int i = m(1, 1) > m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i))
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // Here s is twice component i. A half-turn about x has the diagonal 1, -1, -1: i is 0, s is 2,
    // and the result is (1, 0, 0, 0).
    const float s = std::sqrt(m(i, i) - (m(k, k) + m(j, j)) + 1.0f);
    const float f = 0.5f / s;
    float v[3];
    v[i] = s * 0.5f;
    v[j] = (m(j, i) + m(i, j)) * f;
    v[k] = (m(k, i) + m(i, k)) * f;
    return {v[0], v[1], v[2], (m(k, j) - m(j, k)) * f};
}

CQuaternion CQuaternion::FromColumns(const C3DVector& c0, const C3DVector& c1, const C3DVector& c2)
{
    return FromMatrix(CMatrix3::FromColumns(c0, c1, c2));
}

CQuaternion CQuaternion::FromValues(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                                    float m21, float m22)
{
    return FromMatrix(CMatrix3(m00, m01, m02, m10, m11, m12, m20, m21, m22));
}

CQuaternion CQuaternion::LookAt(const C3DVector& direction, const C3DVector& up)
{
    return FromMatrix(CMatrix3::LookAt(direction, up));
}

CQuaternion CQuaternion::Slerp(const CQuaternion& from, const CQuaternion& to, float t)
{
    float dot = from.x * to.x + from.z * to.z + from.y * to.y + from.w * to.w;
    // q and -q are the same rotation; flipping the sign of one end takes the shorter arc.
    const bool negate = dot < 0.0f;
    if (negate)
        dot = -dot;
    float w1 = 1.0f - t;
    float w2 = t;
    // A dot that rounding pushed above 1 also fails this test, which keeps it away from acos.
    if (1.0f - dot > kSlerpLinearLimit) {
        const float theta = std::acos(dot);
        const float sinTheta = std::sin(theta);
        w1 = std::sin((1.0f - t) * theta) / sinTheta;
        w2 = std::sin(t * theta) / sinTheta;
    }
    return Blend(from, w1, to, negate ? -w2 : w2);
}

CQuaternion CQuaternion::SlerpSpin(const CQuaternion& from, const CQuaternion& to, float t, int extraSpins)
{
    const float dot = Dot(from, to);
    const float c = std::fabs(dot);
    float w1 = 1.0f - t;
    float w2 = t;
    if (1.0f - c >= kSlerpLinearLimit) {
        const float theta = std::acos(c);
        // Without extra spins theta - phi is (1 - t) * theta, the same weights as in Slerp.
        const float phi = t * (theta + static_cast<float>(extraSpins) * std::numbers::pi_v<float>);
        const float sinTheta = std::sin(theta);
        w1 = std::sin(theta - phi) / sinTheta;
        w2 = std::sin(phi) / sinTheta;
    }
    return Blend(from, w1, to, dot < 0.0f ? -w2 : w2);
}

CQuaternion CQuaternion::Exp(const C3DVector& v)
{
    const float theta = v.Length();
    // sin(theta) / theta tends to 1, so a zero vector gives the identity.
    const float factor = theta > kEpsilon ? std::sin(theta) / theta : 1.0f;
    const C3DVector u = v * factor;
    return {u.x, u.y, u.z, std::cos(theta)};
}

CQuaternion CQuaternion::Log(const CQuaternion& q)
{
    const float r = C3DVector(q.x, q.y, q.z).Length();
    // atan2 gives the half angle for negative w too; without a vector part the result is zero. Exp
    // of the vector part leads back to a unit q.
    const float factor = r > 0.0f ? std::atan2(r, q.w) / r : 0.0f;
    return {q.x * factor, q.y * factor, q.z * factor, 0.0f};
}
