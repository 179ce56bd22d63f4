/*
 * Checks the geometry that wraps point sets in boxes and hulls and moves those boxes between frame
 * nodes. Points go into a convex hull, from which an oriented box is fitted with the help of
 * eigenvectors, and a set without volume falls back to a box on the world axes. Expected values
 * are worked out by hand or come from a shape built with a known turn and size. Results whose
 * order is free are compared as rounded multisets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "engine3d/Clamp.h"
#include "engine3d/Geometry.h"
#include "engine3d/RelativeTransform.h"
#include "framework/Frame.h"
#include "framework/Quaternion.h"

namespace {

::testing::AssertionResult Near(const C3DVector& a, const C3DVector& b, float tolerance = 1e-4f)
{
    // A NaN coordinate makes its comparison false, so it ends as a failure and not as a match.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// A division by a zero scale would show up here as an infinity or NaN in the matrix, translation
// or scale.
bool Finite(const CRelativeTransform& t)
{
    for (float e : t.rotation.m)
        if (!std::isfinite(e))
            return false;
    return std::isfinite(t.translation.x) && std::isfinite(t.translation.y) && std::isfinite(t.translation.z) &&
           std::isfinite(t.scale);
}

TEST(RelativeTransform, NodesOfScaleZero)
{
    // A node given scale 0 reads as scale 1 (no world scale is ever 0), so
    // the placement stays finite whichever side it is on.
    CFrame a(CFrame::Root(), {1, 2, 3}, CQuaternion::FromAxisAngle({0, 1, 0}, 0.4f), 2.0f);
    CFrame b(CFrame::Root(), {4, 2, 3}, CQuaternion(), 0.0f);
    EXPECT_EQ(b.WorldScale(), 1.0f);
    const CRelativeTransform bZero = ComputeRelativeTransform(a, b, kRelativeFull);
    ASSERT_TRUE(Finite(bZero));
    // The scale is b's over a's: 1 / 2, with b's zero read as 1.
    EXPECT_FLOAT_EQ(bZero.scale, 0.5f);
    a.SetScale(CFrame::Root(), 0.0f);
    const CRelativeTransform aZero = ComputeRelativeTransform(a, b, kRelativeFull);
    ASSERT_TRUE(Finite(aZero));
    // With a's scale now 1 as well, the translation is just b - a = (3, 0, 0) turned back into a's
    // axes.
    EXPECT_TRUE(Near(aZero.translation, a.WorldRotation().InverseRotate({3, 0, 0})));
    EXPECT_FLOAT_EQ(aZero.scale, 1.0f);
}

TEST(BoundingVolumes, AxisBoxes)
{
    const CAxisBox empty = CGeometry::AxisBoxOfPoints({});
    // The empty box is inside out: min holds the largest float and max the lowest, so the first
    // point merged in replaces both. Code that reads a box must expect min > max when there were
    // no points.
    EXPECT_EQ(empty.min, C3DVector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(empty.max, C3DVector(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    const std::vector<C3DVector> points = {{1, 5, -2}, {-3, 5, 4}, {2, 5, 0}};
    const CAxisBox box = CGeometry::AxisBoxOfPoints(points);
    EXPECT_EQ(box.min, C3DVector(-3, 5, -2));
    EXPECT_EQ(box.max, C3DVector(2, 5, 4));

    // Points on the plane y = 5: no thickness along y, the world axes kept.
    const COrientedBox flat = CGeometry::AxisBoxAsOrientedBox(points);
    EXPECT_TRUE(Near(flat.centre, {-0.5f, 5, 1}));
    EXPECT_EQ(flat.halfExtent[0], 2.5f);
    EXPECT_EQ(flat.halfExtent[1], 0.0f);
    EXPECT_EQ(flat.halfExtent[2], 3.0f);
    EXPECT_EQ(flat.axis[1], C3DVector(0, 1, 0));
    EXPECT_FLOAT_EQ(flat.radius, std::sqrt(2.5f * 2.5f + 9.0f));
}

// The three low bits of k pick the sign of x, y and z, so corner 0 is all negative and corner 7
// all positive.
std::vector<C3DVector> CubeCorners(float half)
{
    std::vector<C3DVector> corners;
    for (int k = 0; k < 8; ++k)
        corners.push_back({(k & 1) ? half : -half, (k & 2) ? half : -half, (k & 4) ? half : -half});
    return corners;
}

TEST(BoundingVolumes, HullOfCubeAndCentre)
{
    std::vector<C3DVector> points = CubeCorners(1.0f);
    // The centre gets index 8, which no hull triangle may use.
    points.push_back({0, 0, 0});
    const std::vector<CHullTriangle> hull = CGeometry::ConvexHull(points);
    ASSERT_FALSE(hull.empty());
    std::set<int32_t> used;
    for (const CHullTriangle& t : hull)
        used.insert(t.begin(), t.end());
    EXPECT_EQ(used.count(8), 0u);
    EXPECT_EQ(used.size(), 8u);
    // A closed triangle mesh over V vertices has 2V - 4 faces, so 8 corners give 12, two per cube
    // side.
    EXPECT_EQ(hull.size(), 12u);
    EXPECT_EQ(CGeometry::ConvexHull(points), hull);  // the same points, the same hull
}

TEST(BoundingVolumes, HullRefusals)
{
    // Flat and collinear sets have no hull with a volume.
    EXPECT_TRUE(CGeometry::ConvexHull(std::vector<C3DVector>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}).empty());
    EXPECT_TRUE(CGeometry::ConvexHull(std::vector<C3DVector>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}).empty());
    EXPECT_TRUE(CGeometry::ConvexHull({}).empty());
    // A point that sees more faces than the face buffer holds: no hull at all.
    std::vector<C3DVector> sphere;
    // The points spiral down an even spread of z, which covers the sphere about evenly and puts
    // every point on the surface.
    for (int i = 0; i < 1200; ++i) {
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / 1200.0f;
        const float r = std::sqrt(1.0f - z * z), angle = 2.3999632f * float(i);
        sphere.push_back({r * std::cos(angle), r * std::sin(angle), z});
    }
    // The sphere alone must succeed first, so that the refusal below can only come from the added
    // point.
    EXPECT_FALSE(CGeometry::ConvexHull(sphere).empty());
    // From height 3 the faces above z = 1/3 are visible. That is about a third of the sphere, or
    // some 800 of its roughly 2400 triangles.
    sphere.push_back({0, 0, 3});
    EXPECT_TRUE(CGeometry::ConvexHull(sphere).empty());
}

TEST(BoundingVolumes, JacobiEigen)
{
    const float diagonal[9] = {3, 0, 0, 0, 1, 0, 0, 0, 2};
    const CEigenSystem plain = CGeometry::JacobiEigen(diagonal);
    // The values keep the order of the diagonal: 3, 1, 2. Nothing sorts them, so callers must not
    // take the first as the largest.
    EXPECT_EQ(plain.values[0], 3.0f);
    EXPECT_EQ(plain.values[1], 1.0f);
    EXPECT_EQ(plain.values[2], 2.0f);
    EXPECT_EQ(plain.Vector(0), C3DVector(1, 0, 0));

    // R diag(1, 4, 9) R^T: eigenvalues 1, 4, 9 with R's columns as vectors.
    const CMatrix3 r = CMatrix3::FromAxisAngle({1, 2, 2}, 0.7f);
    const float lambda[3] = {1, 4, 9};
    float m[9];
    // Each entry sums over the eigenvalues, r(i, k) * lambda[k] * r(j, k), which makes column k of
    // r the eigenvector of lambda[k].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i * 3 + j] = r(i, 0) * lambda[0] * r(j, 0) + r(i, 1) * lambda[1] * r(j, 1) + r(i, 2) * lambda[2] * r(j, 2);
    const CEigenSystem turned = CGeometry::JacobiEigen(m);
    for (int k = 0; k < 3; ++k) {
        const C3DVector v = turned.Vector(k);
        EXPECT_NEAR(v.Length(), 1.0f, 1e-5f);
        // M v = value v.
        const C3DVector mv(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                           m[6] * v.x + m[7] * v.y + m[8] * v.z);
        // This check accepts v and -v alike, as the sign of an eigenvector is arbitrary.
        EXPECT_TRUE(Near(mv, v * turned.values[k], 1e-4f));
    }
    std::multiset<int> values;
    for (float value : turned.values)
        values.insert(int(std::lround(value)));
    EXPECT_EQ(values, (std::multiset<int>{1, 4, 9}));
}

TEST(BoundingVolumes, FitRecoversATurnedBox)
{
    const CQuaternion turn = CQuaternion::FromAxisAngle({1, 1, 0}, 0.6f);
    const C3DVector centre(5, -2, 1);
    std::vector<C3DVector> points;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 40; ++i)
        points.push_back(centre + turn.Rotate({unit(random) * 4, unit(random) * 2, unit(random) * 1}));
    // The random points lie inside the box and do not fix its size; the corners make the half
    // extents 4, 2 and 1.
    for (const C3DVector& c : CubeCorners(1.0f))
        points.push_back(centre + turn.Rotate({c.x * 4, c.y * 2, c.z * 1}));
    const COrientedBox fit = CGeometry::FitOrientedBox(points);
    // The fit may return its axes in any order, so the half extents are compared as a set, in
    // rounded tenths.
    std::multiset<int> halves;
    for (float h : fit.halfExtent)
        halves.insert(int(std::lround(h * 10)));
    EXPECT_EQ(halves, (std::multiset<int>{10, 20, 40}));
    EXPECT_TRUE(Near(fit.centre, centre, 1e-3f));
    for (const C3DVector& p : points)
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::fabs(C3DVector::Dot(p - fit.centre, fit.axis[k])), fit.halfExtent[k] + 1e-3f);
    // The turned box is smaller than its world box; an upright one is not.
    const COrientedBox chosen = CGeometry::ChooseSmallerVolume(points);
    // The comparison is exact, with no tolerance: the fitted box's volume must come back
    // unchanged.
    EXPECT_EQ(chosen.halfExtent[0] * chosen.halfExtent[1] * chosen.halfExtent[2],
              fit.halfExtent[0] * fit.halfExtent[1] * fit.halfExtent[2]);
    const COrientedBox upright = CGeometry::ChooseSmallerVolume(CubeCorners(2.0f));
    // The product of half extents 2 * 2 * 2 is 8, an eighth of the true volume.
    EXPECT_FLOAT_EQ(upright.halfExtent[0] * upright.halfExtent[1] * upright.halfExtent[2], 8.0f);
}

TEST(BoundingVolumes, FitWithoutHull)
{
    // A flat set: no hull, the box on the world axes, finite.
    const std::vector<C3DVector> flat = {{0, 1, 0}, {2, 1, 0}, {0, 1, 3}, {2, 1, 3}};
    const COrientedBox box = CGeometry::FitOrientedBox(flat);
    EXPECT_TRUE(Near(box.centre, {1, 1, 1.5f}));
    EXPECT_FLOAT_EQ(box.halfExtent[0], 1.0f);
    EXPECT_FLOAT_EQ(box.halfExtent[1], 0.0f);
    EXPECT_FLOAT_EQ(box.halfExtent[2], 1.5f);
    // No points must give radius 0, not one computed from the inside-out limits of an empty axis
    // box.
    EXPECT_EQ(CGeometry::FitOrientedBox({}).radius, 0.0f);
}

TEST(BoundingVolumes, Transports)
{
    CFrame parent(CFrame::Root(), {1, 0, 0}, CQuaternion::FromAxisAngle({0, 0, 1}, 0.5f), 2.0f);
    CFrame node(parent, {0, 3, 0}, CQuaternion::FromAxisAngle({1, 0, 0}, 0.3f), 1.5f);
    COrientedBox box;
    const C3DVector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The zero half extent makes the box flat along y. Its axes are left at their defaults, which
    // the round trip below expects to be the unit axes.
    const float halves[3] = {1, 0, 2};
    box.centre = {0.5f, 0.5f, 0};
    for (int i = 0; i < 3; ++i)
        box.halfExtent[i] = halves[i];
    box.radius = std::sqrt(5.0f);
    const COrientedBox world = CGeometry::OrientedBoxNodeToWorld(node, box);
    EXPECT_FLOAT_EQ(world.halfExtent[1], 1.0f * 3.0f);  // 0 becomes 1, times the world scale
    // The world scale is 2 * 1.5 = 3, parent times node.
    EXPECT_FLOAT_EQ(world.halfExtent[0], 3.0f);
    EXPECT_TRUE(Near(world.centre, node.ToWorld(box.centre)));
    const COrientedBox back = CGeometry::OrientedBoxWorldToNode(node, world);
    EXPECT_TRUE(Near(back.centre, box.centre));
    EXPECT_FLOAT_EQ(back.halfExtent[0], 1.0f);
    // The round trip does not bring the 0 back: the way out made it 1 * 3, and the way in divides
    // that by 3.
    EXPECT_FLOAT_EQ(back.halfExtent[1], 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(back.axis[i], axes[i]));
    const COrientedBox moved = CGeometry::OrientedBoxNodeToNode(parent, node, box);
    EXPECT_TRUE(Near(moved.centre, parent.FromWorld(node.ToWorld(box.centre))));
    // The target node comes first. Going to the parent, only the node's own scale 1.5 remains, as
    // the parent's 2 cancels out.
    EXPECT_FLOAT_EQ(moved.halfExtent[2], 2.0f * 1.5f);

    const CAxisBox axisBox{{-1, -1, -1}, {1, 2, 3}};
    const CAxisBox there = CGeometry::AxisBoxNodeToWorld(node, axisBox);
    const CAxisBox again = CGeometry::AxisBoxWorldToNode(node, there);
    // An axis box around a turned box is larger than it, so going out and back can only grow the
    // box. The test therefore asks that it still contains the original.
    EXPECT_LE(again.min.x, -1.0f + 1e-4f);
    EXPECT_GE(again.max.z, 3.0f - 1e-4f);
    const CAxisBox same = CGeometry::AxisBoxNodeToNode(node, node, axisBox);
    EXPECT_TRUE(Near(same.min, axisBox.min));
    EXPECT_TRUE(Near(same.max, axisBox.max));
}

TEST(BoundingVolumes, GroupedVertices)
{
    CFrame target(CFrame::Root(), {0, 0, 0}, CQuaternion(), 1.0f);
    CFrame first(CFrame::Root(), {10, 0, 0}, CQuaternion(), 1.0f);
    CFrame second(CFrame::Root(), {0, 0, 10}, CQuaternion(), 2.0f);
    const std::vector<C3DVector> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const CFrame* nodes[3] = {&first, &target, &second};
    // The counts share out the positions in sequence: two to the first node, none to the second,
    // the last two to the third, whose scale 2 doubles their offsets.
    const uint16_t counts[3] = {2, 0, 2};
    const COrientedBox box = CGeometry::GroupedVerticesBoxInNode(target, nodes, positions, counts);
    // Group 0 at x 10..11, group 2 (vertices 2, 3) at (0, 2, 10) and (0, 0, 12).
    EXPECT_TRUE(Near(box.centre, {5.5f, 1, 6}));
    EXPECT_FLOAT_EQ(box.halfExtent[0], 5.5f);
    EXPECT_FLOAT_EQ(box.halfExtent[2], 6.0f);
    // Counts that run past the vertices stop the walk.
    const uint16_t tooMany[3] = {2, 0, 9};
    const COrientedBox cut = CGeometry::GroupedVerticesBoxInNode(target, nodes, positions, tooMany);
    // The group that asks for 9 vertices when 2 are left is dropped whole, so only x 10..11 from
    // group 0 remains, with centre 10.5.
    EXPECT_TRUE(Near(cut.centre, {10.5f, 0, 0}));
}

TEST(BoundingVolumes, ClampOfNotANumber)
{
    // NaN fails every comparison, so the result depends on how the clamp is written; it must give
    // the lower bound.
    EXPECT_EQ(Clamp(std::nanf(""), 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(Clamp(1.0f, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(Clamp(7.0f, 2.0f, 5.0f), 5.0f);
    EXPECT_EQ(Clamp(3.0f, 2.0f, 5.0f), 3.0f);
}

}  // namespace
