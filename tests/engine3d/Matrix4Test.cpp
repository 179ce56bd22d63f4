/*
 * Checks CMatrix4 against values worked out by hand and against the same transform done step by
 * step on a point. Points are columns, so translation sits in the last column and an affine matrix
 * ends in the row (0, 0, 0, 1). A product written with * reads in order of application, while
 * Multiply takes the transform applied first as its argument. Near allows for rounding; EXPECT_EQ
 * is used where the result must match exactly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "engine3d/Matrix4.h"

namespace {

constexpr float kTolerance = 1e-5f;

::testing::AssertionResult Near(const C3DVector& a, const C3DVector& b, float tolerance = kTolerance)
{
    // The test asks for "within tolerance" rather than "beyond it", so a NaN in either vector
    // fails the comparison.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(const CMatrix4& a, const CMatrix4& b, float tolerance = kTolerance)
{
    // Stops at the first element that differs and names it by row and column; the negated <= makes
    // NaN count as a difference here too.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a(r, c) - b(r, c)) <= tolerance))
                return ::testing::AssertionFailure() << "M" << r << c << ": " << a(r, c) << " vs " << b(r, c);
    return ::testing::AssertionSuccess();
}

// Clip coordinates after the divide by w.
C3DVector Project(const CMatrix4& m, const C3DVector& p)
{
    // The point must not lie where w becomes 0, since the divide has no guard. In a perspective
    // case that rules out depth 0.
    const CVector4 clip = m.TransformVector4({p.x, p.y, p.z, 1});
    return {clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
}

CMatrix4 Projection(float x0, float y0, float x1, float y1, float n, float f, uint32_t code)
{
    CMatrix4 m;
    m.SetProjection(x0, y0, x1, y1, n, f, code);
    return m;
}

TEST(Matrix4, DefaultIsIdentity)
{
    const CMatrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m(r, c), r == c ? 1.0f : 0.0f);
}

TEST(Matrix4, ProjectionsMapTheirVolumeToClipSpace)
{
    struct Case {
        uint32_t code;
        float x0, y0, x1, y1, n, f;
        C3DVector point, expected;
    };
    // Perspective points lie on the rectangle scaled to their depth.
    const Case kCases[] = {
        {9, -2, -1, 4, 3, 1, 100, {-2, -1, 1}, {-1, 1, 0}},
        {9, -2, -1, 4, 3, 1, 100, {400, 300, 100}, {1, -1, 1}},
        {33, -2, -1, 4, 3, 1, 100, {-2, -1, 1}, {-1, 1, 0}},
        {5, -2, -1, 4, 3, 1, 100, {-2, -1, 1}, {-1, 1, -1}},
        {5, -2, -1, 4, 3, 1, 100, {400, 300, 100}, {1, -1, 1}},
        {73, -2, -1, 4, 3, 2, 100, {-2, -1, 2}, {-1, 1, 0}},
        {73, -2, -1, 4, 3, 2, 100, {2e6f, 1.5e6f, 1e6f}, {1, -1, 1}},  // far plane at infinity
        {17, -2, -1, 2, 1, 1, 100, {-2, -1, 1}, {-1, -1, 0}},  // y upwards
        {17, -2, -1, 2, 1, 1, 100, {200, 100, 100}, {1, 1, 1}},
        {10, 0, 0, 640, 480, 0, 1, {0, 0, 0}, {-1, 1, 0}},  // flat drawing
        {10, 0, 0, 640, 480, 0, 1, {640, 480, 1}, {1, -1, 1}},
        {6, 0, 0, 639, 479, 0, 1, {0, -1, 0}, {-1, 1, -1}},  // inclusive pixel rectangle
        {6, 0, 0, 639, 479, 0, 1, {640, 479, 1}, {1, -1, 1}},
        {34, 0, 0, 640, 480, 1, 10, {0, 0, -1}, {-1, 1, -1}},  // z reversed
        {34, 0, 0, 640, 480, 1, 10, {640, 480, -10}, {1, -1, 1}},
    };
    // A corner of the near rectangle grows with depth: with n = 1, (4, 3) becomes (400, 300) at
    // depth 100; with n = 2 it is (4 / 2, 3 / 2) times the depth. In the row with depth 1e6 a far
    // plane at 100 would give a z near 1.02, so the expected 1 shows that f is ignored for code
    // 73.
    for (const Case& c : kCases) {
        const CMatrix4 m = Projection(c.x0, c.y0, c.x1, c.y1, c.n, c.f, c.code);
        EXPECT_TRUE(Near(Project(m, c.point), c.expected, 1e-4f)) << "code " << c.code;
    }
}

TEST(Matrix4, SymmetricPerspective)
{
    const CMatrix4 m = Projection(-2, -1.5f, 2, 1.5f, 1, 100, 9);
    EXPECT_EQ(m(2, 0), 0.0f);
    EXPECT_EQ(m(2, 1), 0.0f);
    // Near distance over half the extent: 1 / 2 across and 1 / 1.5 down.
    EXPECT_FLOAT_EQ(m(0, 0), 1.0f / 2);
    EXPECT_FLOAT_EQ(m(1, 1), -1.0f / 1.5f);  // camera y points down, clip y up
}

TEST(Matrix4, UnknownProjectionCodeGivesZero)
{
    CMatrix4 zero;
    // A new matrix is the identity, so clearing its diagonal leaves all zeros.
    zero(0, 0) = zero(1, 1) = zero(2, 2) = zero(3, 3) = 0;
    // 0x80000009 is the valid code 9 with one more bit set, so stray bits must not be masked away.
    for (uint32_t code : {0u, 3u, 7u, 8u, 18u, 0x80000009u})
        EXPECT_EQ(Projection(-1, -1, 1, 1, 1, 10, code), zero) << code;
}

TEST(Matrix4, MultiplyIntoEitherOperand)
{
    CMatrix4 a, b;
    a.SetRotationTranslationScale(CMatrix3::FromAxisAngle({1, 2, 3}, 0.4f), {1, 2, 3}, 2);
    b.SetRotationTranslationScale(CMatrix3::FromAxisAngle({0, 1, 0}, 1.1f), {-4, 0, 5}, 0.5f);
    const C3DVector p(0.5f, -1, 2);
    CMatrix4 expected;
    b.Multiply(expected, a);  // a's transform first, then b's
    EXPECT_TRUE(Near(expected.TransformPoint(p), b.TransformPoint(a.TransformPoint(p)), 1e-4f));
    // The operator takes its operands in the opposite order to the member call above: a * b also
    // applies a first.
    EXPECT_EQ(expected, a * b);

    // The output may be the object itself or the argument. Writing elements before all the inputs
    // are read would spoil both of the following products.
    CMatrix4 intoThis = b;
    intoThis.Multiply(intoThis, a);
    EXPECT_EQ(intoThis, expected);
    CMatrix4 intoLeft = a;
    b.Multiply(intoLeft, intoLeft);
    EXPECT_EQ(intoLeft, expected);

    CMatrix4 affine;
    // A stale value in the last row shows that MultiplyAffine writes that row itself instead of
    // leaving what the output held.
    affine(3, 0) = 9;
    b.MultiplyAffine(affine, a);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(affine.Row(r), expected.Row(r));
    EXPECT_EQ(affine.Row(3), CVector4(0, 0, 0, 1));
}

TEST(Matrix4, InverseOfANodeMatrix)
{
    CMatrix4 m;
    m.SetRotationTranslationScale(CMatrix3::FromAxisAngle({1, -2, 0.5f}, 2.3f), {10, -20, 5}, 3);
    // Tried on both sides, with rotation, translation and a scale of 3 that a mere transpose would
    // not undo.
    EXPECT_TRUE(Near(m * m.Inverse(), CMatrix4(), 1e-5f));
    EXPECT_TRUE(Near(m.Inverse() * m, CMatrix4(), 1e-5f));
}

TEST(Matrix4, InverseNeedsPivoting)
{
    CMatrix4 m;  // a permutation with a zero in the first pivot
    // An elimination that took its pivots in order would divide by the 0 at (0, 0).
    m.SetRows({0, 1, 0, 0}, {0, 0, 2, 0}, {4, 0, 0, 0}, {1, 2, 3, 1});
    EXPECT_TRUE(Near(m * m.Inverse(), CMatrix4()));
}

TEST(Matrix4, SingularInverseIsIdentity)
{
    CMatrix4 zero;
    zero.SetScale(0);
    zero(3, 3) = 0;
    CMatrix4 equalRows;
    equalRows.SetRows({1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 1, 0}, {0, 0, 0, 1});
    CMatrix4 flat;  // rank 3: the last row is the sum of the others
    flat.SetRows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0});
    // The caller gets no error for a matrix without an inverse, and the identity it receives is
    // also the true inverse of the identity, so the result alone does not reveal the failure.
    for (const CMatrix4& m : {zero, equalRows, flat})
        EXPECT_EQ(m.Inverse(), CMatrix4());
}

TEST(Matrix4, SetValuesTakesColumns)
{
    std::array<float, 16> values;
    for (int k = 0; k < 16; ++k)
        values[k] = static_cast<float>(k);
    CMatrix4 m;
    m.SetValues(values);
    // Element (r, c) comes from values[4 * c + r], which puts 0, 4, 8, 12 in the first row.
    EXPECT_EQ(m.Row(0), CVector4(0, 4, 8, 12));
    EXPECT_EQ(m.Row(3), CVector4(3, 7, 11, 15));
    EXPECT_EQ(m.Transpose().Row(0), CVector4(0, 1, 2, 3));
}

TEST(Matrix4, RotationsEnterTransposed)
{
    const CMatrix3 r = CMatrix3::FromAxisAngle({0.2f, 1, -0.3f}, 0.8f);
    const C3DVector v(1, 2, 3);
    CMatrix4 m;
    m.SetRotation(r);
    EXPECT_TRUE(Near(m.TransformDirection(v), r.Transform(v)));
    EXPECT_EQ(m.Row(3), CVector4(0, 0, 0, 1));
    m.SetRotationTranslationScale(r, {5, 6, 7}, 2);
    // Scale acts first, then rotation, then translation. A direction skips the translation but
    // still takes the scale, as the next check shows.
    EXPECT_TRUE(Near(m.TransformPoint(v), r.Transform(v * 2) + C3DVector(5, 6, 7)));
    EXPECT_TRUE(Near(m.TransformDirection(v), r.Transform(v * 2)));
}

TEST(Matrix4, LookAtIgnoresTheEyePosition)
{
    CMatrix4 m;
    // Only target minus eye counts, here (0, 0, 4), the same vector handed to SetLookDirection
    // below. Its length of 4 leaves no scale in the result.
    m.SetLookAt({5, 5, 5}, {5, 5, 9}, {0, 1, 0});
    EXPECT_EQ(m.Row(3), CVector4(0, 0, 0, 1));
    EXPECT_TRUE(Near(m.TransformDirection({0, 0, 1}), {0, 0, 1}));
    EXPECT_TRUE(Near(m.TransformDirection({1, 0, 0}), {-1, 0, 0}));
    CMatrix4 d;
    d.SetLookDirection({0, 0, 4}, {0, 1, 0});
    EXPECT_EQ(d, m);
}

TEST(Matrix4, InPlaceTransformsApplyFirst)
{
    CMatrix4 base;
    base.SetRotationTranslationScale(CMatrix3::FromAxisAngle({0, 0, 1}, 0.5f), {1, 2, 3}, 1.5f);
    const C3DVector p(1, -1, 2);
    const CQuaternion q = CQuaternion::FromAxisAngle({1, 1, 0}, 0.9f);

    // Each in-place call acts on the point before the old contents of m do, so the expected value
    // changes p first and then applies base.
    CMatrix4 m = base;
    m.Translate({3, 4, 5});
    EXPECT_TRUE(Near(m.TransformPoint(p), base.TransformPoint(p + C3DVector(3, 4, 5)), 1e-4f));
    m = base;
    m.Rotate(q);
    EXPECT_TRUE(Near(m.TransformPoint(p), base.TransformPoint(q.Rotate(p)), 1e-4f));
    m = base;
    // The axis (2, 2, 0) is twice the one used for q and must give the same rotation.
    m.RotateAxis({2, 2, 0}, 0.9f);
    EXPECT_TRUE(Near(m.TransformPoint(p), base.TransformPoint(q.Rotate(p)), 1e-4f));
    m = base;
    m.Scale({2, 3, 4});
    EXPECT_TRUE(Near(m.TransformPoint(p), base.TransformPoint({2, -3, 8}), 1e-4f));
    // The Set calls replace the whole matrix: nothing of base survives here, and the scale of 2 is
    // gone after SetTranslation.
    m.SetScale(2);
    EXPECT_TRUE(Near(m.TransformPoint(p), p * 2));
    m.SetTranslation({1, 2, 3});
    EXPECT_TRUE(Near(m.TransformPoint(p), p + C3DVector(1, 2, 3)));
    EXPECT_TRUE(Near(m.TransformDirection(p), p));
}

}  // namespace
