/*
 * Implements a 4x4 matrix for row vectors: translation sits in the fourth row, and in a * b the
 * effect of a comes first. The setters replace the whole matrix, whereas Translate, Rotate,
 * RotateAxis and Scale place their step before what the matrix already does. Rotations given as
 * CMatrix3 are transposed on the way in by SetUpper. Projections put the divisor into w, so they
 * need TransformVector4 and a division by the caller.
 */
#include "engine3d/Matrix4.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool CMatrix4::operator==(const CMatrix4& other) const
{
    // Exact comparison without tolerance: 0 equals -0, and a matrix containing NaN differs even
    // from itself.
    return std::equal(Data(), Data() + 16, other.Data());
}

void CMatrix4::Clear()
{
    for (auto& row : m)
        std::fill(std::begin(row), std::end(row), 0.0f);
}

// Upper 3x3 = s * transpose(rotation), fourth column (0, 0, 0, 1).
void CMatrix4::SetUpper(const CMatrix3& rotation, float s)
{
    Clear();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = s * rotation(c, r);
    m[3][3] = 1.0f;
}

void CMatrix4::SetValues(std::span<const float, 16> values)
{
    // The values are read column by column: values[1] goes to m[1][0] and values[4] to m[0][1].
    for (size_t k = 0; k < 16; ++k)
        m[k % 4][k / 4] = values[k];
}

void CMatrix4::SetRows(const CVector4& r0, const CVector4& r1, const CVector4& r2, const CVector4& r3)
{
    const CVector4* rows[4] = {&r0, &r1, &r2, &r3};
    for (int r = 0; r < 4; ++r) {
        m[r][0] = rows[r]->x;
        m[r][1] = rows[r]->y;
        m[r][2] = rows[r]->z;
        m[r][3] = rows[r]->w;
    }
}

void CMatrix4::SetRotation(const CMatrix3& rotation) { SetUpper(rotation, 1.0f); }

void CMatrix4::SetTranslation(const C3DVector& t)
{
    SetIdentity();
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
}

void CMatrix4::SetScale(float s)
{
    Clear();
    m[0][0] = m[1][1] = m[2][2] = s;
    m[3][3] = 1.0f;
}

void CMatrix4::SetRotationTranslationScale(const CMatrix3& rotation, const C3DVector& t, float s)
{
    SetUpper(rotation, s);
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
}

// Only the direction from eye to target is used; the position of eye is not stored as a
// translation.
void CMatrix4::SetLookAt(const C3DVector& eye, const C3DVector& target, const C3DVector& up)
{
    SetRotation(CMatrix3::LookAt(target - eye, up));
}

void CMatrix4::SetLookDirection(const C3DVector& direction, const C3DVector& up)
{
    SetRotation(CMatrix3::LookAt(direction, up));
}

// The code has to match one of the cases exactly, as any other combination leaves the matrix all
// zero. The rectangle needs width and height, and the cases that use f need it to differ from n,
// because these differences are divisors.
void CMatrix4::SetProjection(float x0, float y0, float x1, float y1, float n, float f, uint32_t code)
{
    Clear();
    switch (code) {
    case kPerspective | kDepthZeroToOne:
    case kPerspective | 32:
        m[0][0] = 2 * n / (x1 - x0);
        m[2][0] = (x0 + x1) / (x0 - x1);
        m[1][1] = 2 * n / (y0 - y1);
        m[2][1] = (y0 + y1) / (y1 - y0);
        // Depth after the division by w runs from 0 to 1: with n = 1 and f = 5 the terms are 1.25
        // and -1.25, so z = 1 gives 0 and z = 5 gives 5 / 5 = 1.
        m[2][2] = f / (f - n);
        m[3][2] = n * f / (n - f);
        // Copies z into w, which makes the later division perspective.
        m[2][3] = 1;
        break;
    case kPerspective | kDepthMinusOneToOne:
        m[0][0] = 2 * n / (x1 - x0);
        m[2][0] = (x0 + x1) / (x0 - x1);
        m[1][1] = 2 * n / (y0 - y1);
        m[2][1] = (y0 + y1) / (y1 - y0);
        // Depth runs from -1 to 1: with n = 1 and f = 3 the terms are 2 and -3, so z = 1 gives -1
        // and z = 3 gives 3 / 3 = 1.
        m[2][2] = (n + f) / (f - n);
        m[3][2] = 2 * n * f / (n - f);
        m[2][3] = 1;
        break;
    case kPerspective | kDepthZeroToOne | 64:  // far plane at infinity
        m[0][0] = 2 * n / (x1 - x0);
        m[2][0] = (x0 + x1) / (x0 - x1);
        m[1][1] = 2 * n / (y0 - y1);
        m[2][1] = (y0 + y1) / (y1 - y0);
        // Depth becomes 1 - n / z, which is 0 at the near plane and approaches 1 with distance; f
        // is not used.
        m[2][2] = 1;
        m[3][2] = -n;
        m[2][3] = 1;
        break;
    case kPerspective | kYUpwards:
        m[0][0] = 2 * n / (x1 - x0);
        m[2][0] = (x0 + x1) / (x1 - x0);
        m[1][1] = 2 * n / (y1 - y0);
        m[2][1] = (y0 + y1) / (y1 - y0);
        m[2][2] = f / (f - n);
        m[3][2] = -n * f / (f - n);
        m[2][3] = 1;
        break;
    case kOrthographic | kDepthZeroToOne:
        m[0][0] = 2 / (x1 - x0);
        m[3][0] = (x0 + x1) / (x0 - x1);
        m[1][1] = 2 / (y0 - y1);
        m[3][1] = (y0 + y1) / (y1 - y0);
        m[2][2] = 1 / (f - n);
        m[3][2] = n / (n - f);
        m[3][3] = 1;
        break;
    case kOrthographic | kDepthMinusOneToOne:  // inclusive pixel rectangle
        // Both end pixels belong to the rectangle, so x from 0 to 639 has to span 640 units.
        x1 += 1;
        y0 -= 1;
        m[0][0] = 2 / (x1 - x0);
        m[3][0] = (x0 + x1) / (x0 - x1);
        m[1][1] = 2 / (y0 - y1);
        m[3][1] = (y0 + y1) / (y1 - y0);
        m[2][2] = 2 / (f - n);
        m[3][2] = (n + f) / (n - f);
        m[3][3] = 1;
        break;
    case kOrthographic | 32:  // z axis reversed
        m[0][0] = 2 / (x1 - x0);
        m[3][0] = (x0 + x1) / (x0 - x1);
        m[1][1] = 2 / (y0 - y1);
        m[3][1] = (y0 + y1) / (y1 - y0);
        // Visible points have negative z here: z = -n maps to depth -1 and z = -f to 1.
        m[2][2] = 2 / (n - f);
        m[3][2] = (n + f) / (n - f);
        m[3][3] = 1;
        break;
    default:
        break;
    }
}

CMatrix4 operator*(const CMatrix4& a, const CMatrix4& b)
{
    CMatrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
    return out;
}

// out may be this matrix or left, because the product is complete before it is assigned.
CMatrix4& CMatrix4::Multiply(CMatrix4& out, const CMatrix4& left) const
{
    out = left * *this;
    return out;
}

CMatrix4& CMatrix4::MultiplyAffine(CMatrix4& out, const CMatrix4& left) const
{
    // A local product allows out to be one of the operands. The loop fills the first three rows;
    // the fourth stays as a new CMatrix4 has it.
    CMatrix4 product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] = left.m[r][0] * m[0][c] + left.m[r][1] * m[1][c] + left.m[r][2] * m[2][c] +
                              left.m[r][3] * m[3][c];
    out = product;
    return out;
}

namespace {

using CAugmented = float[4][8];

void SwapRows(CAugmented& a, int r1, int r2) { std::swap_ranges(a[r1], a[r1] + 8, a[r2]); }

// Bubbles the row with the largest magnitude in this column up to the pivot row.
void OrderPivot(CAugmented& a, int column)
{
    // One pass from the bottom is enough to lift the largest entry to the pivot row. Rows above it
    // are finished and stay untouched.
    for (int r = 3; r > column; --r)
        if (std::fabs(a[r][column]) > std::fabs(a[r - 1][column]))
            SwapRows(a, r, r - 1);
}

void SubtractScaledRow(CAugmented& a, int target, int source, float factor)
{
    for (int c = 0; c < 8; ++c)
        if (a[source][c] != 0.0f)
            a[target][c] -= factor * a[source][c];
}

}  // namespace

// Gauss-Jordan elimination on [M | I] with partial pivoting.
CMatrix4 CMatrix4::Inverse() const
{
    // The left half is reduced to the identity while the same row steps turn the right half into
    // the inverse.
    CAugmented a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[r][c];
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int column = 0; column < 3; ++column) {
        OrderPivot(a, column);
        // After ordering, a zero pivot means that the column is zero from here down, so no inverse
        // exists. The result is then a default matrix, with no other sign of failure.
        if (a[column][column] == 0.0f)
            return {};
        // The factor is passed by value, since the call overwrites the very entry it is computed
        // from.
        for (int r = column + 1; r < 4; ++r)
            SubtractScaledRow(a, r, column, a[r][column] / a[column][column]);
    }
    if (a[3][3] == 0.0f)
        return {};
    // Goes from the last column back: each pivot row is scaled to a pivot of 1 before its
    // multiples clear the entries above.
    for (int column = 3; column >= 0; --column) {
        const float inverse = 1.0f / a[column][column];
        for (int c = 0; c < 8; ++c)
            a[column][c] *= inverse;
        for (int r = 0; r < column; ++r)
            SubtractScaledRow(a, r, column, a[r][column]);
    }
    CMatrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a[r][c + 4];
    return out;
}

CMatrix4 CMatrix4::Transpose() const
{
    CMatrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m[c][r];
    return out;
}

// The shift happens before the existing transform: on a matrix that scales by 2, a shift of 1 in x
// moves the origin to x = 2.
void CMatrix4::Translate(const C3DVector& t)
{
    CMatrix4 translation;
    translation.SetTranslation(t);
    *this = translation * *this;
}

void CMatrix4::Rotate(const CQuaternion& q)
{
    CMatrix4 rotation;
    rotation.SetRotation(CMatrix3::FromQuaternion(q));
    *this = rotation * *this;
}

void CMatrix4::RotateAxis(const C3DVector& axis, float angle)
{
    // The axis may have any length except zero.
    const C3DVector a = axis * (1.0f / axis.Length());
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    CMatrix4 rotation;
    // Laid out for row vectors: a quarter turn about +z has (0, 1, 0) as its first row, so +x
    // turns to +y.
    rotation.SetRows({c + t * a.x * a.x, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y, 0},
                     {t * a.x * a.y - s * a.z, c + t * a.y * a.y, t * a.y * a.z + s * a.x, 0},
                     {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, c + t * a.z * a.z, 0}, {0, 0, 0, 1});
    *this = rotation * *this;
}

void CMatrix4::Scale(const C3DVector& s)
{
    const float factors[3] = {s.x, s.y, s.z};
    // Scaling the first three rows equals multiplying by a scale matrix from the left; the
    // translation in the fourth row is unaffected.
    for (int r = 0; r < 3; ++r)
        for (float& value : m[r])
            value *= factors[r];
}

CVector4 CMatrix4::TransformVector4(const CVector4& v) const
{
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = v.x * m[0][c] + v.y * m[1][c] + v.z * m[2][c] + v.w * m[3][c];
    return {out[0], out[1], out[2], out[3]};
}

// Leaves out the fourth row, so translation has no effect; any scale in the matrix does change the
// length.
C3DVector CMatrix4::TransformDirection(const C3DVector& v) const
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// The fourth column is ignored and nothing is divided by w, so this suits affine matrices only.
C3DVector CMatrix4::TransformPoint(const C3DVector& v) const
{
    return TransformDirection(v) + C3DVector(m[3][0], m[3][1], m[3][2]);
}
