#pragma once
#include <cstdint>
#include <span>

#include "framework/3DVector.h"
#include "framework/Matrix3.h"
#include "framework/Quaternion.h"
#include "framework/Vector4.h"

// A 4x4 float matrix for row vectors (v' = v * M): the translation is the
// fourth row, and in a product the transform that applies first stands first.
// A CMatrix3 acts on column vectors, so it enters transposed.
struct alignas(16) CMatrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    // Projection codes: bit 1 perspective, bit 2 orthographic; the higher
    // bits pick the depth convention (8: depth 0..1, the renderer's).
    enum : uint32_t {
        kPerspective = 1,
        kOrthographic = 2,
        kDepthMinusOneToOne = 4,
        kDepthZeroToOne = 8,
        kYUpwards = 16,
    };

    constexpr CMatrix4() = default;

    constexpr float& operator()(int row, int column) { return m[row][column]; }
    constexpr float operator()(int row, int column) const { return m[row][column]; }
    const float* Data() const { return &m[0][0]; }
    constexpr CVector4 Row(int row) const { return {m[row][0], m[row][1], m[row][2], m[row][3]}; }
    bool operator==(const CMatrix4& other) const;

    // Each setter replaces the whole matrix.
    void SetIdentity() { *this = CMatrix4(); }
    // values[k] goes to row k % 4, column k / 4: the values column by column.
    void SetValues(std::span<const float, 16> values);
    void SetRows(const CVector4& r0, const CVector4& r1, const CVector4& r2, const CVector4& r3);
    void SetRotation(const CMatrix3& rotation);
    void SetTranslation(const C3DVector& t);
    void SetScale(float s);
    // The world matrix of a node with that rotation, position and uniform scale.
    void SetRotationTranslationScale(const CMatrix3& rotation, const C3DVector& t, float s);
    // Rotation only: the eye gives no translation.
    void SetLookAt(const C3DVector& eye, const C3DVector& target, const C3DVector& up);
    void SetLookDirection(const C3DVector& direction, const C3DVector& up);
    // The rectangle as on the screen, y growing downwards. An unknown code
    // gives the zero matrix.
    void SetProjection(float left, float top, float right, float bottom, float nearValue, float farValue,
                       uint32_t code);

    // out = left * this; out may be either operand.
    CMatrix4& Multiply(CMatrix4& out, const CMatrix4& left) const;
    // The same for rows 0 to 2; row 3 of out becomes (0, 0, 0, 1).
    CMatrix4& MultiplyAffine(CMatrix4& out, const CMatrix4& left) const;
    // The general inverse; the identity when the matrix is singular.
    CMatrix4 Inverse() const;
    CMatrix4 Transpose() const;

    // These apply a transform before this one: this = T * this.
    void Translate(const C3DVector& t);
    void Rotate(const CQuaternion& q);
    void RotateAxis(const C3DVector& axis, float angle);
    void Scale(const C3DVector& s);

    CVector4 TransformVector4(const CVector4& v) const;
    // v times the upper 3x3, no translation.
    C3DVector TransformDirection(const C3DVector& v) const;
    // v times the upper 3x3 plus the fourth row; no division by w.
    C3DVector TransformPoint(const C3DVector& v) const;

private:
    void Clear();
    void SetUpper(const CMatrix3& rotation, float s);
};

// a * b: a's transform applies first.
CMatrix4 operator*(const CMatrix4& a, const CMatrix4& b);
