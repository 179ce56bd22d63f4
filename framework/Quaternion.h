#pragma once
#include "framework/3DVector.h"

struct CMatrix3;

// The rotation type of the whole engine. A unit quaternion
// (a * sin(angle / 2), cos(angle / 2)) turns by angle about the unit axis a.
struct CQuaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr CQuaternion() = default;
    constexpr CQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr bool operator==(const CQuaternion&) const = default;

    constexpr void SetIdentity() { *this = CQuaternion(); }
    constexpr CQuaternion Conjugate() const { return {-x, -y, -z, w}; }
    static constexpr float Dot(const CQuaternion& a, const CQuaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    CQuaternion Normalized() const;

    // The Hamilton product this * o: o's rotation applies first.
    constexpr CQuaternion operator*(const CQuaternion& o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }

    // conjugate(a) * b: for unit quaternions the rotation leading from a to b.
    static constexpr CQuaternion ConjugateMultiply(const CQuaternion& a, const CQuaternion& b)
    {
        return a.Conjugate() * b;
    }

    // q * v * conjugate(q); a positive angle about +z turns +x towards +y.
    constexpr C3DVector Rotate(const C3DVector& v) const { return Sandwich(*this, v); }
    // conjugate(q) * v * q.
    constexpr C3DVector InverseRotate(const C3DVector& v) const { return Sandwich(Conjugate(), v); }

    static CQuaternion FromAxisAngle(const C3DVector& axis, float angle);
    // Turns about x by ax, then about y by ay, then about z by az (fixed axes).
    static CQuaternion FromEuler(float ax, float ay, float az);
    static CQuaternion FromMatrix(const CMatrix3& m);
    static CQuaternion FromColumns(const C3DVector& c0, const C3DVector& c1, const C3DVector& c2);
    static CQuaternion FromValues(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                                  float m21, float m22);
    // Turns local +z onto direction, see CMatrix3::LookAt.
    static CQuaternion LookAt(const C3DVector& direction, const C3DVector& up);

    // Spherical interpolation along the shorter arc; not normalised.
    static CQuaternion Slerp(const CQuaternion& from, const CQuaternion& to, float t);
    // The same with extraSpins additional half-turns along the way.
    static CQuaternion SlerpSpin(const CQuaternion& from, const CQuaternion& to, float t, int extraSpins);
    static CQuaternion Exp(const C3DVector& v);
    static CQuaternion Log(const CQuaternion& q);

private:
    // q * (v, 0) * conjugate(q) expanded for a unit q: with u the vector
    // part, v + w * t + u x t where t = 2 (u x v).
    static constexpr C3DVector Sandwich(const CQuaternion& q, const C3DVector& v)
    {
        const C3DVector u(q.x, q.y, q.z);
        const C3DVector t = C3DVector::Cross(u, v) * 2.0f;
        return v + t * q.w + C3DVector::Cross(u, t);
    }
};
