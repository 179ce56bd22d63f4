#pragma once
#include "framework/3DVector.h"

struct CQuaternion;

// A 3x3 rotation stored row by row that acts on column vectors (v' = M * v):
// its columns are the images of the x, y and z axes.
struct CMatrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    constexpr CMatrix3() = default;
    constexpr CMatrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22)
        : m{m00, m01, m02, m10, m11, m12, m20, m21, m22}
    {
    }

    constexpr float operator()(int row, int column) const { return m[row * 3 + column]; }
    constexpr void SetIdentity() { *this = CMatrix3(); }

    constexpr C3DVector Transform(const C3DVector& v) const
    {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }

    static constexpr CMatrix3 FromColumns(const C3DVector& c0, const C3DVector& c1, const C3DVector& c2)
    {
        return {c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z};
    }
    // transpose(m) * n and transpose(m) * v: with m's columns an orthonormal
    // basis, n's columns and v expressed on that basis.
    static constexpr CMatrix3 TransposeMultiply(const CMatrix3& m, const CMatrix3& n)
    {
        CMatrix3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i * 3 + j] = m(0, i) * n(0, j) + m(1, i) * n(1, j) + m(2, i) * n(2, j);
        return r;
    }
    static constexpr C3DVector TransposeTransform(const CMatrix3& m, const C3DVector& v)
    {
        return {m(0, 0) * v.x + m(1, 0) * v.y + m(2, 0) * v.z, m(0, 1) * v.x + m(1, 1) * v.y + m(2, 1) * v.z,
                m(0, 2) * v.x + m(1, 2) * v.y + m(2, 2) * v.z};
    }
    static CMatrix3 FromAxisAngle(const C3DVector& axis, float angle);
    // Rz(az) * Ry(ay) * Rx(ax).
    static CMatrix3 FromEuler(float ax, float ay, float az);
    static CMatrix3 FromQuaternion(const CQuaternion& q);
    // Columns: side, down and forward, the last one along direction.
    static CMatrix3 LookAt(const C3DVector& direction, const C3DVector& up);
};
