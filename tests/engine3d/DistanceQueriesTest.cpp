/*
 * Checks the distance queries between points, lines, rays, segments and triangles. A query returns
 * a distance or its square and writes the parameters of the nearest points, so a test can rebuild
 * those points and measure the gap itself. Random input is compared with dense sampling of both
 * shapes, which cannot fall below the true minimum except by rounding. Hand-made cases then fix
 * what sampling cannot decide: which of many equally near pairs is reported for parallel input,
 * and what directions of zero length give.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "engine3d/DistanceQueries.h"
#include "engine3d/Geometry.h"

namespace {

using LinearQuery = float (*)(const CDirectedLine&, const CDirectedLine&, float&, float&);

// The stretch of a component's parameter that is sampled. For a segment it is the whole range,
// while for lines and rays the 20 is merely where sampling stops.
struct Range {
    float lo, hi;
};
constexpr Range kLine{-20.0f, 20.0f}, kRay{0.0f, 20.0f}, kSegment{0.0f, 1.0f};

// The least squared distance over a dense sampling of both parameters.
float SampledDistanceSq(const CDirectedLine& l0, Range r0, const CDirectedLine& l1, Range r1)
{
    // Both ends are included, so 401 by 401 pairs are tried and a nearest point at a segment's end
    // is met exactly.
    constexpr int kSteps = 400;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i <= kSteps; ++i) {
        const C3DVector p = l0.origin + l0.direction * (r0.lo + (r0.hi - r0.lo) * float(i) / kSteps);
        for (int j = 0; j <= kSteps; ++j) {
            const C3DVector q = l1.origin + l1.direction * (r1.lo + (r1.hi - r1.lo) * float(j) / kSteps);
            best = std::min(best, (p - q).LengthSquared());
        }
    }
    return best;
}

TEST(DistanceQueries, LinearPairsAgreeWithSampling)
{
    // One row for each pair of component kinds, holding the squared and the plain form so that
    // both run on the same input.
    struct Query {
        const char* name;
        LinearQuery squared, plain;
        Range first, second;
    };
    const Query queries[] = {
        {"line-line", LineLineDistanceSq, LineLineDistance, kLine, kLine},
        {"line-ray", LineRayDistanceSq, LineRayDistance, kLine, kRay},
        {"line-segment", LineSegmentDistanceSq, LineSegmentDistance, kLine, kSegment},
        {"ray-ray", RayRayDistanceSq, RayRayDistance, kRay, kRay},
        {"ray-segment", RaySegmentDistanceSq, RaySegmentDistance, kRay, kSegment},
        {"segment-segment", SegmentSegmentDistanceSq, SegmentSegmentDistance, kSegment, kSegment},
    };
    std::mt19937 random(8);
    // Directions are drawn like points and are not normalised, so the parameters count in
    // direction lengths and not in units of distance.
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    const auto vector = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    for (const Query& q : queries)
        for (int i = 0; i < 25; ++i) {
            const CDirectedLine l0{vector(), vector()}, l1{vector(), vector()};
            // The start value -9 lies outside the range of rays and segments, so a parameter left
            // unwritten fails the range checks below.
            float s = -9, t = -9;
            const float d = q.squared(l0, l1, s, t);
            const float sampled = SampledDistanceSq(l0, q.first, l1, q.second);
            // Sampled pairs are candidates for the minimum, so the exact answer may not exceed the
            // best of them beyond rounding.
            EXPECT_LE(d, sampled + 1e-4f) << q.name << " " << i;
            // Where the nearest points lie within the sampled stretch the
            // sampling finds them too.
            // (up to one sampling step along each component).
            const float step = (q.first.hi - q.first.lo) / 400.0f * l0.direction.Length() +
                               (q.second.hi - q.second.lo) / 400.0f * l1.direction.Length();
            // Outside the sampled stretch the true minimum may be far smaller, so closeness is
            // asked for just inside it. For a line one step is 40 / 400 = 0.1 direction lengths.
            // The nearest sample is at most half a step away in each parameter, so the bound has
            // room to spare.
            if (s >= q.first.lo && s <= q.first.hi && t >= q.second.lo && t <= q.second.hi)
                EXPECT_NEAR(std::sqrt(d), std::sqrt(sampled), step) << q.name << " " << i;
            // The parameters lie in their component and give the distance.
            if (q.first.lo == 0.0f)
                EXPECT_GE(s, 0.0f) << q.name;
            // An upper end of 1 marks a segment. The upper end 20 of lines and rays is a sampling
            // limit, so nothing is checked against it.
            if (q.first.hi == 1.0f)
                EXPECT_LE(s, 1.0f) << q.name;
            if (q.second.lo == 0.0f)
                EXPECT_GE(t, 0.0f) << q.name;
            if (q.second.hi == 1.0f)
                EXPECT_LE(t, 1.0f) << q.name;
            // Rebuilding the two points from s and t ties the parameters to the distance; a right
            // distance with wrong parameters fails here.
            const C3DVector gap = l0.origin + l0.direction * s - l1.origin - l1.direction * t;
            EXPECT_NEAR(gap.LengthSquared(), d, 1e-3f) << q.name;
            float s2 = 0, t2 = 0;
            EXPECT_NEAR(q.plain(l0, l1, s2, t2), std::sqrt(d), 1e-3f) << q.name;
        }
}

TEST(DistanceQueries, ParallelRules)
{
    struct Case {
        const char* what;
        LinearQuery query;
        CDirectedLine first, second;
        float s, t, distanceSq;
    };
    // The direction has length 2, so s counts in steps of two: the point x = 3 is s = 1.5.
    const CDirectedLine x{{0, 0, 0}, {2, 0, 0}};
    // Parallel components can have many nearest pairs, and the table fixes the one reported. When
    // the origin of the second lies opposite the first, t is 0 in most rows. Rays pointing away
    // from each other meet at their origins, giving 4 * 4 + 1 = 17. For the segments apart, the
    // end x = 2 faces the start (5, 1, 0), giving 9 + 1 = 10.
    const Case cases[] = {
        {"line, line", LineLineDistanceSq, x, {{3, 1, 0}, {1, 0, 0}}, 1.5f, 0, 1},
        {"line, segment", LineSegmentDistanceSq, x, {{-4, 0, 2}, {-1, 0, 0}}, -2, 0, 4},
        {"ray, ray, same way, ahead", RayRayDistanceSq, x, {{3, 1, 0}, {1, 0, 0}}, 1.5f, 0, 1},
        {"ray, ray, same way, behind", RayRayDistanceSq, x, {{-3, 1, 0}, {1, 0, 0}}, 0, 3, 1},
        {"ray, ray, facing", RayRayDistanceSq, x, {{4, 1, 0}, {-1, 0, 0}}, 2, 0, 1},
        {"ray, ray, away", RayRayDistanceSq, x, {{-4, 1, 0}, {-1, 0, 0}}, 0, 0, 17},
        {"ray, segment, facing ahead", RaySegmentDistanceSq, x, {{4, 1, 0}, {-1, 0, 0}}, 2, 0, 1},
        {"ray, segment, same way ahead", RaySegmentDistanceSq, x, {{4, 1, 0}, {1, 0, 0}}, 2.5f, 1, 1},
        {"segments overlapping, second inside", SegmentSegmentDistanceSq, x, {{1, 0, 0}, {4, 0, 0}}, 0.5f, 0, 0},
        {"segments overlapping, first inside", SegmentSegmentDistanceSq, {{1, 0, 0}, {1, 0, 0}},
         {{0, 0, 0}, {4, 0, 0}}, 0, 0.25f, 0},
        {"segments apart", SegmentSegmentDistanceSq, x, {{5, 1, 0}, {2, 0, 0}}, 1, 0, 10},
        {"segments facing", SegmentSegmentDistanceSq, x, {{5, 0, 0}, {-2, 0, 0}}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        float s = -9, t = -9;
        const float d = c.query(c.first, c.second, s, t);
        EXPECT_FLOAT_EQ(s, c.s) << c.what;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
        EXPECT_NEAR(d, c.distanceSq, 1e-5f) << c.what;
    }
}

TEST(DistanceQueries, ZeroDirectionsArePoints)
{
    // A zero direction makes the squared length zero, which a projection would divide by. The
    // component is treated as its origin and its parameter is reported as 0.
    const CDirectedLine point{{1, 2, 0}, {0, 0, 0}};
    const CDirectedLine line{{0, 0, 0}, {1, 0, 0}};
    float s = -9, t = -9;
    EXPECT_FLOAT_EQ(LineLineDistanceSq(point, line, s, t), 4.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(SegmentSegmentDistance(line, point, s, t), 2.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_EQ(t, 0.0f);
    // The offset from (1, 2, 0) to (5, 5, 5) is (4, 3, 5), whose squares are the three terms.
    EXPECT_FLOAT_EQ(PointLineDistanceSq({5, 5, 5}, point, t), 16 + 9 + 25);
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(RayRayDistanceSq(point, point, s, t), 0.0f);
}

TEST(DistanceQueries, PointQueries)
{
    // The same point shows the clamping: x = -3 is t = -2 on the line, but the ray stops at its
    // origin and gives 4 * 4 + 1 = 17. Past the segment's end, x = 9 is measured from x = 3,
    // giving 36 + 1 = 37.
    const CDirectedLine l{{1, 0, 0}, {2, 0, 0}};
    float t = -9;
    EXPECT_FLOAT_EQ(PointLineDistanceSq({-3, 1, 0}, l, t), 1.0f);
    EXPECT_FLOAT_EQ(t, -2.0f);
    EXPECT_FLOAT_EQ(PointRayDistanceSq({-3, 1, 0}, l, t), 17.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSq({9, 1, 0}, l, t), 37.0f);
    EXPECT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSq({2, 1, 0}, l, t), 1.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    float s = 0;
    EXPECT_FLOAT_EQ(PointTriangleDistance({0.25f, 3, 0.25f}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, s, t), 3.0f);
}

// The least squared distance between a segment and a triangle by sampling.
float SampledSegmentTriangleSq(const CDirectedLine& segment, const CEdgeTriangle& tri)
{
    // Keeping i + j at most 60 keeps the weights of the two edges at a sum of at most 1, so
    // samples stay on the triangle and do not fill the parallelogram.
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k <= 60; ++k) {
        const C3DVector p = segment.origin + segment.direction * (float(k) / 60.0f);
        for (int i = 0; i <= 60; ++i)
            for (int j = 0; i + j <= 60; ++j) {
                const C3DVector q = tri.origin + tri.edge0 * (float(i) / 60.0f) + tri.edge1 * (float(j) / 60.0f);
                best = std::min(best, (p - q).LengthSquared());
            }
    }
    return best;
}

TEST(DistanceQueries, SegmentTriangleAgreesWithSampling)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    const auto vector = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    for (int i = 0; i < 30; ++i) {
        const CDirectedLine segment{vector(), vector()};
        const CEdgeTriangle tri{vector(), vector(), vector()};
        float r = 0, s = 0, t = 0;
        const float d = SegmentTriangleDistanceSq(segment, tri, r, s, t);
        // Components lie within 2 of zero, so a vector is at most about 3.46 long and a step of
        // 1/60 at most 0.058, which the tolerance covers.
        EXPECT_NEAR(std::sqrt(d), std::sqrt(SampledSegmentTriangleSq(segment, tri)), 0.06f) << i;
        const C3DVector gap = segment.origin + segment.direction * r - tri.origin - tri.edge0 * s - tri.edge1 * t;
        EXPECT_NEAR(gap.LengthSquared(), d, 1e-3f) << i;
        float r2 = 0, s2 = 0, t2 = 0;
        EXPECT_NEAR(SegmentTriangleDistance(segment, tri, r2, s2, t2), std::sqrt(d), 1e-3f) << i;
    }
}

TEST(DistanceQueries, SegmentsAndTriangles)
{
    const CEdgeTriangle tri{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    float r = -9, s = -9, t = -9;
    // Through the triangle: 0 at the crossing point.
    EXPECT_NEAR(SegmentTriangleDistanceSq({{1, -1, 1}, {0, 2, 0}}, tri, r, s, t), 0.0f, 1e-10f);
    // The segment climbs from y = -1 by 2 and meets the plane halfway, at (1, 0, 1). That is a
    // quarter of each edge of length 4.
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.25f);
    // Parallel to it above the inside: the height.
    EXPECT_FLOAT_EQ(SegmentTriangleDistance({{1, 2, 1}, {1, 0, 0}}, tri, r, s, t), 2.0f);
    // This form takes end points and corners, not origins with directions. The segment stops at y
    // = 1, so its end is nearest, with its foot straight below.
    const CPointPair pair = SegmentTriangleClosestPoints({1, 3, 1}, {1, 1, 1}, {0, 0, 0}, {4, 0, 0}, {0, 0, 4});
    EXPECT_NEAR((pair.first - C3DVector(1, 1, 1)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((pair.second - C3DVector(1, 0, 1)).Length(), 0.0f, 1e-5f);

    // Two triangles: crossing gives 0, apart gives the gap.
    const CEdgeTriangle upright{{1, -1, 1}, {0, 2, 0}, {1, 0, 0}};
    float s0, t0, s1, t1;
    // The upright triangle stands in the plane z = 1 from y = -1 to 1 and cuts through the flat
    // one, so their gap is zero up to rounding.
    EXPECT_NEAR(TriangleTriangleDistanceSq(tri, upright, s0, t0, s1, t1), 0.0f, 1e-8f);
    const CEdgeTriangle above{{0, 3, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_FLOAT_EQ(TriangleTriangleDistanceSq(tri, above, s0, t0, s1, t1), 9.0f);
}

TEST(DistanceQueries, NearestPointOnSegment)
{
    // The point is clamped to the segment but u is not: x = 5 on a segment of length 2 gives u =
    // 2.5 with the end point, and x = -2 gives u = -1 with the start. A caller can thus tell that
    // the foot lay outside.
    CSegmentPoint p = NearestPointOnSegment({5, 1, 0}, {0, 0, 0}, {2, 0, 0});
    EXPECT_EQ(p.point, C3DVector(2, 0, 0));
    EXPECT_FLOAT_EQ(p.u, 2.5f);
    p = NearestPointOnSegment({-2, 1, 0}, {0, 0, 0}, {2, 0, 0});
    EXPECT_EQ(p.point, C3DVector(0, 0, 0));
    EXPECT_FLOAT_EQ(p.u, -1.0f);
    // Equal ends leave no direction to project on; the start and u = 0 come back.
    p = NearestPointOnSegment({5, 1, 0}, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(p.point, C3DVector(1, 1, 1));
    EXPECT_EQ(p.u, 0.0f);
}

}  // namespace
