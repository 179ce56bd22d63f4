/*
 * Checks the quaternion and 3x3 matrix maths, the table-driven square roots and the
 * float-to-integer conversion, against worked values and against one another. The rotation tests
 * lean on redundancy: one rotation is taken along two routes, such as a matrix and a quaternion,
 * and the results must meet within a tolerance. Predicates that return an assertion result do the
 * comparing, so a failure prints what differed. One table of sample rotations feeds five tests,
 * two of them by index. Exact equality is kept for results that must come out exactly, such as
 * identity fallbacks, table entries and saturated integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "framework/FloatToInt.h"
#include "framework/Matrix3.h"
#include "framework/Quaternion.h"
#include "framework/SqrtTables.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// An absolute bound, so it suits values of about unit size. Tests that chain several operations or
// use longer vectors pass a wider one.
constexpr float kTolerance = 1e-5f;

::testing::AssertionResult Near(const C3DVector& a, const C3DVector& b, float tolerance = kTolerance)
{
    // A NaN component makes its comparison false, so it ends in the failure branch.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(const CQuaternion& a, const CQuaternion& b, float tolerance = kTolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const CQuaternion& a, const CQuaternion& b)
{
    // Tries b and then its negation. Use this where a route may lose the sign, and plain Near
    // where the sign itself is under test.
    if (Near(a, b) || Near(a, CQuaternion(-b.x, -b.y, -b.z, -b.w)))
        return ::testing::AssertionSuccess();
    // Both signs have failed by now, so this call fails too and serves to supply the message with
    // the two values.
    return Near(a, b);
}

::testing::AssertionResult Near(const CMatrix3& a, const CMatrix3& b)
{
    for (int i = 0; i < 9; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > kTolerance)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Orthonormal(const CMatrix3& m)
{
    // Elements are stored row by row, so a column takes every third one: 0, 3 and 6 make the
    // first.
    const C3DVector c[3] = {{m.m[0], m.m[3], m.m[6]}, {m.m[1], m.m[4], m.m[7]}, {m.m[2], m.m[5], m.m[8]}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // A column dotted with itself must give 1, and with another column 0.
            const float expected = i == j ? 1.0f : 0.0f;
            // The condition is negated rather than written with a greater-than sign, so that a NaN
            // dot product counts as a failure.
            if (!(std::fabs(C3DVector::Dot(c[i], c[j]) - expected) <= kTolerance))
                return ::testing::AssertionFailure() << "columns " << i << ", " << j;
        }
    return ::testing::AssertionSuccess();
}

// Entries 2 and 3 are picked by index in the product and slerp tests, so new rotations belong at
// the end. Slerp's end-point test also needs those two to have a positive dot product; theirs is
// about 0.17.
const CQuaternion kRotations[] = {
    {0, 0, 0, 1},
    CQuaternion::FromAxisAngle({0, 0, 1}, kPi / 2),
    CQuaternion::FromAxisAngle({1, 2, 3}, 0.7f),
    CQuaternion::FromAxisAngle({-1, 0.5f, 0.25f}, 2.9f),
    CQuaternion::FromAxisAngle({1, 0, 0}, kPi),  // zero trace: the largest-pivot path
    CQuaternion::FromAxisAngle({0, 1, 0}, kPi),
    CQuaternion::FromAxisAngle({0, 0, 1}, 3.1f),
    CQuaternion::FromAxisAngle({0.3f, -0.2f, 0.9f}, -2.0f),
};

TEST(Quaternion, MatrixRoundTripGivesTheSameRotation)
{
    // A matrix is the same for q and -q, so the way back may return either sign.
    for (const CQuaternion& q : kRotations)
        EXPECT_TRUE(SameRotation(CQuaternion::FromMatrix(CMatrix3::FromQuaternion(q)), q));
}

TEST(Quaternion, MatrixAndQuaternionRotateAlike)
{
    const C3DVector v(0.3f, -1.5f, 2.0f);
    for (const CQuaternion& q : kRotations)
        EXPECT_TRUE(Near(CMatrix3::FromQuaternion(q).Transform(v), q.Rotate(v)));
}

TEST(Quaternion, BothEulerFormsAgree)
{
    // No turn, then a turn about one axis at a time, then mixed angles. The single-axis rows show
    // which axis is wrong, while the mixed rows depend on the order of the turns.
    const float kAngles[][3] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {0.3f, -1.1f, 2.5f},
                                {-2.0f, 0.7f, -0.4f}};
    for (const auto& a : kAngles) {
        const CMatrix3 m = CMatrix3::FromEuler(a[0], a[1], a[2]);
        EXPECT_TRUE(Near(CMatrix3::FromQuaternion(CQuaternion::FromEuler(a[0], a[1], a[2])), m))
            << a[0] << " " << a[1] << " " << a[2];
        // Fixed axes: x first, then y, then z.
        const CMatrix3 composed = CMatrix3::FromQuaternion(CQuaternion::FromAxisAngle({0, 0, 1}, a[2]) *
                                                           CQuaternion::FromAxisAngle({0, 1, 0}, a[1]) *
                                                           CQuaternion::FromAxisAngle({1, 0, 0}, a[0]));
        EXPECT_TRUE(Near(composed, m));
    }
}

TEST(Quaternion, QuarterTurns)
{
    struct Case {
        C3DVector axis, in, out;
    };
    const Case kCases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  // +z turns +x towards +y
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  // +y turns +z towards +x
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // +x turns +y towards +z
        {{0, 0, 2}, {0, 1, 0}, {-1, 0, 0}},  // the axis need not be unit
    };
    for (const Case& c : kCases) {
        const CQuaternion q = CQuaternion::FromAxisAngle(c.axis, kPi / 2);
        EXPECT_TRUE(Near(q.Rotate(c.in), c.out));
        // The inverse must undo the turn without a separate conjugate, taking the expected output
        // back to the input.
        EXPECT_TRUE(Near(q.InverseRotate(c.out), c.in));
        EXPECT_TRUE(Near(CMatrix3::FromAxisAngle(c.axis, kPi / 2).Transform(c.in), c.out));
    }
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst)
{
    const CQuaternion a = kRotations[2], b = kRotations[3];
    const C3DVector v(1, 2, 3);
    // Two successive rotations of a vector about 3.7 long gather more rounding error than one,
    // hence the wider tolerance.
    EXPECT_TRUE(Near((a * b).Rotate(v), a.Rotate(b.Rotate(v)), 1e-4f));
    // ConjugateMultiply(a, b) is the conjugate of a times b. For a unit a, multiplying by a on the
    // left cancels the conjugate and leaves b, sign included.
    EXPECT_TRUE(Near(a * CQuaternion::ConjugateMultiply(a, b), b));
}

TEST(Quaternion, ZeroAxisGivesIdentity)
{
    EXPECT_EQ(CQuaternion::FromAxisAngle({0, 0, 0}, 1.0f), CQuaternion(0, 0, 0, 1));
    // An axis this short counts as zero too. Normalising it would turn rounding noise into a
    // full-strength direction.
    EXPECT_EQ(CQuaternion::FromAxisAngle({1e-8f, 0, 0}, 1.0f), CQuaternion(0, 0, 0, 1));
}

TEST(Matrix3, LookAtAlongZWithUpY)
{
    const CMatrix3 m = CMatrix3::LookAt({0, 0, 5}, {0, 1, 0});
    // The third column is the viewing direction and the second is minus up. The first column must
    // then be -x to keep the determinant at +1: here the basis is a half turn about z, not a
    // mirror image.
    EXPECT_TRUE(Near(m, CMatrix3::FromColumns({-1, 0, 0}, {0, -1, 0}, {0, 0, 1})));
    EXPECT_TRUE(Near(CQuaternion::LookAt({0, 0, 5}, {0, 1, 0}).Rotate({0, 0, 1}), {0, 0, 1}));
}

TEST(Matrix3, LookAtGivesAnOrthonormalBasisAlongTheDirection)
{
    struct Case {
        C3DVector direction, up;
    };
    // When up is parallel to the direction their cross product vanishes, so LookAt has to find
    // another helper axis. The last row defeats the trick of swapping up's components round, since
    // (1, 1, 1) stays the same.
    const Case kCases[] = {
        {{1, 2, 3}, {0, -1, 0}},
        {{0, 1, 0}, {0, 1, 0}},   // parallel
        {{0, -3, 0}, {0, 1, 0}},  // anti-parallel
        {{2, 2, 2}, {1, 1, 1}},   // parallel, and rotating up's components changes nothing
    };
    for (const Case& c : kCases) {
        const CMatrix3 m = CMatrix3::LookAt(c.direction, c.up);
        EXPECT_TRUE(Orthonormal(m));
        // Transforming +z picks out the third column, which must be the direction scaled to unit
        // length.
        EXPECT_TRUE(Near(m.Transform({0, 0, 1}), c.direction.Normalized()));
        const CQuaternion q = CQuaternion::LookAt(c.direction, c.up);
        EXPECT_TRUE(Near(q.Rotate({0, 0, 1}), c.direction.Normalized()));
    }
}

TEST(Quaternion, SlerpEndPoints)
{
    const CQuaternion a = kRotations[2], b = kRotations[3];
    EXPECT_TRUE(Near(CQuaternion::Slerp(a, b, 0), a));
    // Near rather than SameRotation: the dot product of a and b is positive, so t = 1 must return
    // b itself and not its negation.
    EXPECT_TRUE(Near(CQuaternion::Slerp(a, b, 1), b));
    // Against its negation the short arc stays put: the same rotation all along.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_TRUE(Near(CQuaternion::Slerp(a, CQuaternion(-a.x, -a.y, -a.z, -a.w), t), a)) << t;
    // A negative dot product negates the second weight: t = 1 gives -to.
    const CQuaternion q1 = CQuaternion::FromAxisAngle({0, 0, 1}, 0.1f);
    const CQuaternion q2 = CQuaternion::FromAxisAngle({0, 0, 1}, 0.3f);
    const CQuaternion minusQ2(-q2.x, -q2.y, -q2.z, -q2.w);
    // Here the dot product is -cos(0.1). The negated weight turns -q2 back into q2, and the blend
    // runs the short way from 0.1 to 0.3 radians, passing 0.2 at the middle.
    EXPECT_TRUE(Near(CQuaternion::Slerp(q1, minusQ2, 1), q2));
    EXPECT_TRUE(SameRotation(CQuaternion::Slerp(q1, minusQ2, 0.5f), CQuaternion::FromAxisAngle({0, 0, 1}, 0.2f)));
}

TEST(Quaternion, SlerpFollowsTheArc)
{
    const CQuaternion a = CQuaternion::FromAxisAngle({1, 0, 0}, 0.2f);
    const CQuaternion b = CQuaternion::FromAxisAngle({1, 0, 0}, 1.4f);
    // A quarter of the way from 0.2 to 1.4 radians is 0.2 + 0.25 * 1.2 = 0.5. Even a normalised
    // linear blend would miss this by more than the tolerance.
    EXPECT_TRUE(Near(CQuaternion::Slerp(a, b, 0.25f), CQuaternion::FromAxisAngle({1, 0, 0}, 0.5f)));
}

TEST(Quaternion, SlerpOfNearlyEqualQuaternionsIsALinearBlend)
{
    const CQuaternion a(0, 0, 0, 1);
    const CQuaternion b(0, 0, 1e-5f, 1);  // 1 - dot is 0 in single precision
    // With a dot product of 1 the angle between the two is 0, and the usual sine weights would
    // divide zero by zero. A straight blend avoids that.
    const CQuaternion r = CQuaternion::Slerp(a, b, 0.5f);
    EXPECT_EQ(r.z, 0.5f * 1e-5f);
    EXPECT_EQ(r.w, 1.0f);  // not normalised
}

TEST(Quaternion, SlerpSpin)
{
    const CQuaternion a = CQuaternion::FromAxisAngle({0, 1, 0}, 0.2f);
    const CQuaternion b = CQuaternion::FromAxisAngle({0, 1, 0}, 1.0f);
    // The extra spin grows with t, so at t = 0 it adds nothing, and with a spin of 0 the result is
    // plain Slerp.
    EXPECT_TRUE(Near(CQuaternion::SlerpSpin(a, b, 0, 1), a));
    EXPECT_TRUE(Near(CQuaternion::SlerpSpin(a, b, 0.5f, 0), CQuaternion::Slerp(a, b, 0.5f)));
    // One extra half-turn of the quaternion is one full turn of the rotation.
    EXPECT_TRUE(Near(CQuaternion::SlerpSpin(a, b, 1, 1), CQuaternion(-b.x, -b.y, -b.z, -b.w), 1e-4f));
    // Halfway between 0.2 and 1.0 lies 0.6, and half of the extra full turn adds pi.
    EXPECT_TRUE(SameRotation(CQuaternion::SlerpSpin(a, b, 0.5f, 1),
                             CQuaternion::FromAxisAngle({0, 1, 0}, 0.6f + kPi)));
}

TEST(Quaternion, ExpAndLog)
{
    EXPECT_EQ(CQuaternion::Log(CQuaternion(0, 0, 0, 1)), CQuaternion(0, 0, 0, 0));
    EXPECT_EQ(CQuaternion::Exp({0, 0, 0}), CQuaternion(0, 0, 0, 1));
    // Sine of the angle over the angle tends to 1 for tiny angles, so the vector passes through
    // unchanged and w rounds to 1. The exact zero above must not divide by its own length.
    EXPECT_EQ(CQuaternion::Exp({1e-8f, 0, 0}), CQuaternion(1e-8f, 0, 0, 1));
    for (const CQuaternion& q : kRotations) {
        const CQuaternion l = CQuaternion::Log(q);
        // The round trip has to keep the sign of q, so the comparison does not accept the
        // negation.
        EXPECT_TRUE(Near(CQuaternion::Exp({l.x, l.y, l.z}), q));
    }
    // Log is the half angle about the axis.
    const CQuaternion l = CQuaternion::Log(CQuaternion::FromAxisAngle({0, 0, 3}, 1.0f));
    // The axis of length 3 is normalised first, and an angle of 1 then gives 0.5 along z with w at
    // 0.
    EXPECT_TRUE(Near(l, CQuaternion(0, 0, 0.5f, 0)));
}

TEST(SqrtTables, EdgeEntries)
{
    struct Case {
        size_t index;
        uint16_t sqrt, invSqrt;
    };
    // The first 2048 entries cover arguments from 2 up to 4, and the rest 1 up to 2. An entry is
    // the 16-bit fraction of the root's mantissa: the root of 2 is 1.41421, and 0.41421 * 65536
    // gives 0x6A09. Its reciprocal, 0.70711, is 1.41421 / 2 and so has the same fraction.
    const Case kCases[] = {
        {0, 0x6A09, 0x6A09},      // 2.0
        {2047, 0xFFF0, 0x0008},   // just below 4.0
        {2048, 0x0000, 0xFFFF},   // 1.0, the reciprocal entry overwritten
        {4095, 0x69FE, 0x6A15},   // just below 2.0
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SqrtTable()[c.index], c.sqrt) << c.index;
        EXPECT_EQ(InvSqrtTable()[c.index], c.invSqrt) << c.index;
    }
}

TEST(SqrtTables, ReadersAtOneAndPowersOfFour)
{
    EXPECT_EQ(FastSqrt(1.0f), 1.0f);
    EXPECT_EQ(FastSqrt(4.0f), 2.0f);
    EXPECT_EQ(FastSqrt(0.25f), 0.5f);
    // The entry for 1.0 is 0xFFFF, because a fraction of 0 would need the next exponent up.
    // Shifted left by 7 it fills the mantissa as 0x7FFF80, which is 2^-17 short of 1.
    EXPECT_EQ(std::bit_cast<uint32_t>(FastInvSqrt(1.0f)), 0x3F7FFF80u);  // 0.99999237
    EXPECT_FLOAT_EQ(FastInvSqrt(1.0f), 0.99999237f);
}

TEST(SqrtTables, RelativeErrorOverASweep)
{
    // The argument keeps 11 mantissa bits and the result 16: about 2^-12 + 2^-16.
    for (float v = 1e-6f; v < 1e6f; v *= 1.0137f) {
        // The ratio to the library root makes the error relative, so one bound serves twelve
        // decades: 2^-12 + 2^-16 is about 2.594e-4. The growing step visits about 2000 arguments
        // with varied mantissas.
        EXPECT_NEAR(FastSqrt(v) / std::sqrt(v), 1.0f, 2.6e-4f) << v;
        EXPECT_NEAR(FastInvSqrt(v) * std::sqrt(v), 1.0f, 2.6e-4f) << v;
    }
}

TEST(FloatToInt, TruncatesAndSaturates)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int32_t asInt;
        uint8_t asByte;
    };
    // The fraction is dropped toward zero, values beyond the target type stop at its nearest
    // limit, and NaN gives 0. The value 2147483520 is the largest float below 2^31, so it must
    // convert exactly rather than saturate.
    const Case kCases[] = {
        {2.9f, 2, 2},       {-2.9f, -2, 0},     {-0.5f, 0, 0},  {255.9f, 255, 255},
        {300.0f, 300, 255}, {kNaN, 0, 0},       {3e9f, std::numeric_limits<int32_t>::max(), 255},
        {-3e9f, std::numeric_limits<int32_t>::min(), 0},       {kInf, std::numeric_limits<int32_t>::max(), 255},
        {-kInf, std::numeric_limits<int32_t>::min(), 0},       {2147483520.0f, 2147483520, 255},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(FloatToInt<int32_t>(c.value), c.asInt) << c.value;
        EXPECT_EQ(FloatToInt<uint8_t>(c.value), c.asByte) << c.value;
    }
    // Doubles hold these values exactly, so the limits can be tested to the unit: 4294967295 still
    // fits in 32 unsigned bits, and one more saturates to the same result.
    EXPECT_EQ(FloatToInt<int64_t>(2147483648.0), 2147483648LL);
    EXPECT_EQ(FloatToInt<uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(FloatToInt<uint32_t>(4294967296.0), 4294967295u);
}

}  // namespace
