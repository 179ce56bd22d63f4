/*
 * Computes how near points, lines, rays, segments and triangles come to each other, and reports
 * through reference parameters where on each the nearest points lie. Pairs of linear components
 * meet in LinearDistanceSq, which treats a component without direction as a point, hands parallel
 * ones to ParallelPair and otherwise solves for the minimum and moves it to the border of the
 * allowed range. A segment against a triangle is built from those queries and CGeometry's point
 * query, and two triangles from six segment queries. Parameters are in units of the given
 * direction or edge, so none of these vectors needs unit length. No state is kept between calls.
 */
#include "engine3d/DistanceQueries.h"

#include <cmath>
#include <limits>

#include "engine3d/Geometry.h"

namespace {

constexpr float kSquaredTolerance = 1e-08f;
constexpr float kDistanceTolerance = 1e-05f;

enum class EKind { Line, Ray, Segment };

// Together with Highest, the range a parameter may take. A line's bounds are infinite, so its
// parameter can never count as out of range.
float Lowest(EKind kind)
{
    return kind == EKind::Line ? -std::numeric_limits<float>::infinity() : 0.0f;
}

float Highest(EKind kind)
{
    return kind == EKind::Segment ? 1.0f : std::numeric_limits<float>::infinity();
}

float ClampTo(float x, EKind kind)
{
    return x < Lowest(kind) ? Lowest(kind) : (x > Highest(kind) ? Highest(kind) : x);
}

// The squared distance of a point to a component and its parameter.
float PointComponentDistanceSq(const C3DVector& point, const CDirectedLine& line, EKind kind, float& t)
{
    const C3DVector diff = point - line.origin;
    const float dot = C3DVector::Dot(line.direction, diff);
    const float lengthSq = line.direction.LengthSquared();
    // The zero length test comes first and prevents a division by zero. For point (3, 4, 0),
    // origin (0, 0, 0) and direction (2, 0, 0), dot is 6 and lengthSq 4: a line or ray gives t =
    // 1.5 and squared distance 16, a segment stops at t = 1 with 17.
    if (lengthSq == 0.0f || (kind != EKind::Line && dot <= 0.0f))
        t = 0.0f;
    else if (kind == EKind::Segment && dot >= lengthSq)
        t = 1.0f;
    else
        t = dot / lengthSq;
    return (diff - line.direction * t).LengthSquared();
}

// The quadratic Q(s, t) of two linear components.
struct SQuadratic {
    // The expanded squared length of (origin0 + s direction0) - (origin1 + t direction1): a, b and
    // c come from the directions alone, d and e also from the offset between the origins, and f is
    // that offset squared.
    float a, b, c, d, e, f;

    float At(float s, float t) const
    {
        // Rounding can take a sum near zero slightly below it; the absolute value keeps the later
        // square root from yielding NaN.
        return std::fabs(a * s * s + 2.0f * b * s * t + c * t * t + 2.0f * d * s + 2.0f * e * t + f);
    }
};

// The parallel rules: a pair among the many nearest ones.
void ParallelPair(const SQuadratic& q, EKind kind0, EKind kind1, float& s, float& t)
{
    // b is minus the dot product of the directions, so b > 0 means they point opposite ways; d < 0
    // means the second origin lies ahead of the first. The branches expect the less bounded kind
    // first: line before ray before segment. A segment followed by a ray would be handled as two
    // rays.
    const float a = q.a, b = q.b, d = q.d, e = q.e, c = q.c;
    if (kind0 == EKind::Line) {
        t = 0.0f;
        s = -d / a;
    } else if (kind1 == EKind::Ray) {  // ray with ray
        if (b <= 0.0f) {
            if (d >= 0.0f) {
                s = 0.0f;
                t = -e / c;
            } else {
                s = -d / a;
                t = 0.0f;
            }
        } else {
            t = 0.0f;
            s = d >= 0.0f ? 0.0f : -d / a;
        }
    } else if (kind0 == EKind::Ray) {  // ray with segment
        if (b > 0.0f) {
            t = 0.0f;
            s = d >= 0.0f ? 0.0f : -d / a;
        } else {
            t = 1.0f;
            s = b + d >= 0.0f ? 0.0f : -(b + d) / a;
        }
    } else if (b > 0.0f) {  // segment with segment
        if (d >= 0.0f) {
            s = t = 0.0f;
        } else if (-d <= a) {
            s = -d / a;
            t = 0.0f;
        } else {
            // The second segment starts beyond the first one's end and runs back towards it. With
            // x from 0 to 2 and from 3 to 1, a = 4, b = 4 and d = -6: s is 1 and t = 2 / 4 = 0.5,
            // where both are at x = 2.
            s = 1.0f;
            t = -(a + d) >= b ? 1.0f : -(a + d) / b;
        }
    } else {
        if (-d >= a) {
            s = 1.0f;
            t = 0.0f;
        } else if (d <= 0.0f) {
            s = -d / a;
            t = 0.0f;
        } else {
            s = 0.0f;
            t = d >= -b ? 1.0f : -d / b;
        }
    }
}

float LinearDistanceSq(const CDirectedLine& first, EKind kind0, const CDirectedLine& second, EKind kind1,
                       float tolerance, float& s, float& t)
{
    // A component without direction is a point.
    if (first.direction.LengthSquared() == 0.0f) {
        // This has to precede the parallel test: the determinant would be zero as well, and
        // ParallelPair would divide by a zero a or c. If both components are points, both
        // parameters end as 0.
        s = 0.0f;
        return PointComponentDistanceSq(first.origin, second, kind1, t);
    }
    if (second.direction.LengthSquared() == 0.0f) {
        t = 0.0f;
        return PointComponentDistanceSq(second.origin, first, kind0, s);
    }
    const C3DVector diff = first.origin - second.origin;
    const SQuadratic q{C3DVector::Dot(first.direction, first.direction),
                       -C3DVector::Dot(first.direction, second.direction),
                       C3DVector::Dot(second.direction, second.direction),
                       C3DVector::Dot(first.direction, diff),
                       -C3DVector::Dot(second.direction, diff),
                       C3DVector::Dot(diff, diff)};
    // Equals the squared length of the directions' cross product, so it grows with their lengths
    // too. For unit directions it is the squared sine of the angle between them.
    const float det = std::fabs(q.a * q.c - q.b * q.b);
    if (det < tolerance) {
        ParallelPair(q, kind0, kind1, s, t);
        return q.At(s, t);
    }
    const float inverse = 1.0f / det;
    // Where both derivatives of Q vanish. For directions (1, 0, 0) and (0, 1, 0) from (0, 0, 0)
    // and (3, 0, 4), a = c = 1, b = e = 0, d = -3 and f = 25, so s0 = 3, t0 = 0 and Q = 16. Two
    // segments must fix s at 1, which gives 20.
    const float s0 = (q.b * q.e - q.c * q.d) * inverse;
    const float t0 = (q.b * q.d - q.a * q.e) * inverse;
    const bool sOut = s0 < Lowest(kind0) || s0 > Highest(kind0);
    const bool tOut = t0 < Lowest(kind1) || t0 > Highest(kind1);
    if (!sOut && !tOut) {
        s = s0;
        t = t0;
        return q.At(s, t);
    }
    float best = std::numeric_limits<float>::infinity();
    // Q is convex, so a minimum outside the range moves to a border that was crossed. One
    // parameter is fixed there and the other solved again and clamped. If both are out, either
    // border may hold the nearest pair, so both are tried.
    if (sOut) {
        const float fixed = s0 < Lowest(kind0) ? Lowest(kind0) : Highest(kind0);
        const float other = ClampTo(-(q.b * fixed + q.e) / q.c, kind1);
        best = q.At(fixed, other);
        s = fixed;
        t = other;
    }
    if (tOut) {
        const float fixed = t0 < Lowest(kind1) ? Lowest(kind1) : Highest(kind1);
        const float other = ClampTo(-(q.b * fixed + q.d) / q.a, kind0);
        const float value = q.At(other, fixed);
        if (value < best) {
            best = value;
            s = other;
            t = fixed;
        }
    }
    return best;
}

// A segment (parameter r) against a triangle (s, t), squared.
float SegmentTriangleSq(const CDirectedLine& segment, const CEdgeTriangle& tri, float tolerance, float& rOut,
                        float& sOut, float& tOut)
{
    const C3DVector& m = segment.direction;
    const C3DVector diff = segment.origin - tri.origin;
    // The equations for the smallest gap between a point of the segment and a point of the
    // triangle's plane. The determinant is zero when the segment is parallel to that plane or when
    // the segment or triangle is degenerate.
    const float a[3][3] = {{C3DVector::Dot(m, m), -C3DVector::Dot(m, tri.edge0), -C3DVector::Dot(m, tri.edge1)},
                           {-C3DVector::Dot(m, tri.edge0), C3DVector::Dot(tri.edge0, tri.edge0),
                            C3DVector::Dot(tri.edge0, tri.edge1)},
                           {-C3DVector::Dot(m, tri.edge1), C3DVector::Dot(tri.edge0, tri.edge1),
                            C3DVector::Dot(tri.edge1, tri.edge1)}};
    const float b[3] = {C3DVector::Dot(m, diff), -C3DVector::Dot(tri.edge0, diff), -C3DVector::Dot(tri.edge1, diff)};
    const auto det3 = [](const float (&x)[3][3]) {
        return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) - x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
               x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
    };
    const float det = det3(a);
    if (std::fabs(det) >= tolerance) {
        float solution[3];
        for (int k = 0; k < 3; ++k) {
            float x[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    x[i][j] = j == k ? -b[i] : a[i][j];
            // Cramer's rule: column k of the matrix is replaced by -b.
            solution[k] = det3(x) / det;
        }
        const float r = solution[0], s = solution[1], t = solution[2];
        // With three independent directions the solution is where the segment's line crosses the
        // plane, so inside these bounds the segment pierces the triangle and the gap is zero up to
        // rounding.
        if (r >= 0.0f && r <= 1.0f && s >= 0.0f && t >= 0.0f && s + t <= 1.0f) {
            rOut = r;
            sOut = s;
            tOut = t;
            const C3DVector gap = diff + m * r - tri.edge0 * s - tri.edge1 * t;
            return gap.LengthSquared();
        }
    }
    // On the boundary: the segment against the three edges, then its two ends
    // against the triangle; a later one wins only when strictly nearer.
    float best = std::numeric_limits<float>::infinity();
    const auto keep = [&](float value, float r, float s, float t) {
        if (value < best) {
            best = value;
            rOut = r;
            sOut = s;
            tOut = t;
        }
    };
    // Each query fills its parameters before they are read: argument order is
    // unspecified, so the value is taken first.
    float r = 0.0f, u = 0.0f, s = 0.0f, t = 0.0f;
    float value = LinearDistanceSq(segment, EKind::Segment, {tri.origin, tri.edge0}, EKind::Segment, tolerance, r, u);
    keep(value, r, u, 0.0f);
    value = LinearDistanceSq(segment, EKind::Segment, {tri.origin, tri.edge1}, EKind::Segment, tolerance, r, u);
    keep(value, r, 0.0f, u);
    value = LinearDistanceSq(segment, EKind::Segment, {tri.origin + tri.edge0, tri.edge1 - tri.edge0}, EKind::Segment,
                             tolerance, r, u);
    // This edge runs from the end of edge0 to the end of edge1, so its point u is origin + (1 - u)
    // edge0 + u edge1.
    keep(value, r, 1.0f - u, u);
    value = CGeometry::TriangleDistanceSq(segment.origin, tri, s, t);
    keep(value, 0.0f, s, t);
    value = CGeometry::TriangleDistanceSq(segment.origin + m, tri, s, t);
    keep(value, 1.0f, s, t);
    return best;
}

}  // namespace

// Defines a squared and a rooted query for each pair. They also differ in tolerance: for unit
// directions with a determinant of 1e-6, the rooted one applies the parallel rules while the
// squared one solves.
#define ENGINE_LINEAR_QUERY(name, kind0, kind1)                                                                       \
    float name##DistanceSq(const CDirectedLine& first, const CDirectedLine& second, float& s, float& t)              \
    {                                                                                                                \
        return LinearDistanceSq(first, EKind::kind0, second, EKind::kind1, kSquaredTolerance, s, t);                 \
    }                                                                                                                \
    float name##Distance(const CDirectedLine& first, const CDirectedLine& second, float& s, float& t)                \
    {                                                                                                                \
        return std::sqrt(LinearDistanceSq(first, EKind::kind0, second, EKind::kind1, kDistanceTolerance, s, t));     \
    }

// The kinds stand in the order ParallelPair expects; for a segment against a line, the line is
// passed first and the parameters come back in that order.
ENGINE_LINEAR_QUERY(LineLine, Line, Line)
ENGINE_LINEAR_QUERY(LineRay, Line, Ray)
ENGINE_LINEAR_QUERY(LineSegment, Line, Segment)
ENGINE_LINEAR_QUERY(RayRay, Ray, Ray)
ENGINE_LINEAR_QUERY(RaySegment, Ray, Segment)
ENGINE_LINEAR_QUERY(SegmentSegment, Segment, Segment)

#undef ENGINE_LINEAR_QUERY

float PointLineDistanceSq(const C3DVector& point, const CDirectedLine& line, float& t)
{
    return PointComponentDistanceSq(point, line, EKind::Line, t);
}

float PointRayDistanceSq(const C3DVector& point, const CDirectedLine& ray, float& t)
{
    return PointComponentDistanceSq(point, ray, EKind::Ray, t);
}

float PointSegmentDistanceSq(const C3DVector& point, const CDirectedLine& segment, float& t)
{
    return PointComponentDistanceSq(point, segment, EKind::Segment, t);
}

float PointTriangleDistance(const C3DVector& point, const CEdgeTriangle& triangle, float& s, float& t)
{
    return std::sqrt(CGeometry::TriangleDistanceSq(point, triangle, s, t));
}

float SegmentTriangleDistanceSq(const CDirectedLine& segment, const CEdgeTriangle& triangle, float& r, float& s,
                                float& t)
{
    return SegmentTriangleSq(segment, triangle, kSquaredTolerance, r, s, t);
}

float SegmentTriangleDistance(const CDirectedLine& segment, const CEdgeTriangle& triangle, float& r, float& s,
                              float& t)
{
    return std::sqrt(SegmentTriangleSq(segment, triangle, kDistanceTolerance, r, s, t));
}

float TriangleTriangleDistanceSq(const CEdgeTriangle& triangle0, const CEdgeTriangle& triangle1, float& s0, float& t0,
                                 float& s1, float& t1)
{
    float best = std::numeric_limits<float>::infinity();
    // Edge k of a triangle as a segment, and the (s, t) of its parameter u.
    const auto edge = [](const CEdgeTriangle& tri, int k) -> CDirectedLine {
        if (k == 0)
            return {tri.origin, tri.edge0};
        if (k == 1)
            return {tri.origin, tri.edge1};
        return {tri.origin + tri.edge0, tri.edge1 - tri.edge0};
    };
    const auto onEdge = [](int k, float u, float& s, float& t) {
        s = k == 0 ? u : (k == 1 ? 0.0f : 1.0f - u);
        t = k == 0 ? 0.0f : u;
    };
    // Some nearest pair of two triangles has a point on an edge of one of them, also when they
    // cross, so three edges against the other triangle, in both directions, are enough. On a tie
    // the earlier edge is kept.
    for (int pass = 0; pass < 2; ++pass) {
        const CEdgeTriangle& own = pass == 0 ? triangle0 : triangle1;
        const CEdgeTriangle& other = pass == 0 ? triangle1 : triangle0;
        for (int k = 0; k < 3; ++k) {
            float u = 0.0f, s = 0.0f, t = 0.0f;
            const float value = SegmentTriangleDistanceSq(edge(own, k), other, u, s, t);
            if (!(value < best))
                continue;
            best = value;
            // The edge parameter belongs to the triangle that owns the edge, s and t to the other,
            // so the outputs change places in the second pass.
            if (pass == 0) {
                onEdge(k, u, s0, t0);
                s1 = s;
                t1 = t;
            } else {
                onEdge(k, u, s1, t1);
                s0 = s;
                t0 = t;
            }
        }
    }
    return best;
}

CPointPair SegmentTriangleClosestPoints(const C3DVector& p0, const C3DVector& p1, const C3DVector& t0,
                                        const C3DVector& t1, const C3DVector& t2)
{
    float r = 0.0f, s = 0.0f, t = 0.0f;
    // Called for its parameters alone; the distance is dropped and the two points are rebuilt from
    // r, s and t.
    SegmentTriangleDistance({p0, p1 - p0}, CEdgeTriangle{t0, t1 - t0, t2 - t0}, r, s, t);
    return {p0 + (p1 - p0) * r, t0 + (t1 - t0) * s + (t2 - t0) * t};
}

CSegmentPoint NearestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    const float length = (b - a).Length();
    if (length == 0.0f)
        return {a, 0.0f};
    const C3DVector w = (b - a) * (1.0f / length);
    const float projection = C3DVector::Dot(p - a, w);
    const float along = projection < 0.0f ? 0.0f : (projection > length ? length : projection);
    // The point is clamped to the segment but the fraction is not. For a = (0, 0, 0), b = (4, 0,
    // 0) and p = (6, 1, 0) the result is (4, 0, 0) with 1.5; a fraction outside 0 to 1 tells that
    // p lies beyond an end.
    return {a + w * along, projection / length};
}
