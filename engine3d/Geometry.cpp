/*
 * Answers nearest-point and distance questions for lines, segments, planes and triangles in plain
 * vector arithmetic, and carries a node's point to the screen. The closest-point functions do the
 * work, and the line and segment distances and nearness tests measure from what they return. The
 * triangle query goes the other way: it finds the squared distance and (s, t) together, and the
 * closest point is rebuilt from (s, t). Nothing is kept between calls, so they may come in any
 * order. Shapes that collapse to a point or a segment are caught before a division by their zero
 * length or determinant.
 */
#include "engine3d/Geometry.h"

#include <cmath>

#include "engine3d/Camera.h"
#include "framework/Frame.h"

// Closest points and point distances.

void CGeometry::Barycentric(const C3DVector& point, const C3DVector& v0, const C3DVector& v1, const C3DVector& v2,
                            float& u, float& v)
{
    // Cramer's rule on two of the three coordinates, after moving v0 to the origin. With v0 =
    // (0,0,0), v1 = (2,0,0), v2 = (0,0,4) and point (1,9,1), det is 8, u = 4 / 8 = 0.5 and v = 2 /
    // 8 = 0.25; the height 9 plays no part. The results are not clamped, so a point outside the
    // triangle gives u or v below 0, or a sum above 1.
    const C3DVector p = point - v0;
    const C3DVector b = v1 - v0;
    const C3DVector c = v2 - v0;
    float det = c.z * b.x - c.x * b.z;
    if (det != 0.0f) {
        const float inverse = 1.0f / det;
        u = (c.z * p.x - c.x * p.z) * inverse;
        v = (b.x * p.z - b.z * p.x) * inverse;
        return;
    }
    // Seen from above the triangle is a line, so x and y are used instead and z is dropped.
    det = c.y * b.x - c.x * b.y;
    if (det != 0.0f) {
        const float inverse = 1.0f / det;
        u = (c.y * p.x - c.x * p.y) * inverse;
        v = (b.x * p.y - b.y * p.x) * inverse;
        return;
    }
    det = c.y * b.z - c.z * b.y;
    if (det == 0.0f) {
        // A segment or a point: no plane holds it; its first vertex stands in.
        u = v = 0.0f;
        return;
    }
    const float inverse = 1.0f / det;
    u = (c.y * p.z - c.z * p.y) * inverse;
    v = (b.z * p.y - b.y * p.z) * inverse;
}

C3DVector CGeometry::LineClosestPoint(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    // d runs from b to a, so k counts from a away from b: k = 0 is a and k = -1 is b.
    const C3DVector d = a - b;
    const float lengthSq = d.LengthSquared();
    if (lengthSq == 0.0f)
        return a;
    const float k = C3DVector::Dot(p - a, d) * (1.0f / lengthSq);
    return a + d * k;
}

C3DVector CGeometry::DirectedLineClosestPoint(const C3DVector& a, const C3DVector& d, const C3DVector& p)
{
    const float lengthSq = d.LengthSquared();
    if (lengthSq == 0.0f)
        return a;
    // Dividing by the squared length lets d have any length other than zero.
    return a + d * (C3DVector::Dot(p - a, d) / lengthSq);
}

C3DVector CGeometry::SegmentClosestPoint(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    const C3DVector ab = b - a;
    const float length = ab.Length();
    if (length == 0.0f)
        return a;
    // With a unit direction t is a length, which is why it is clamped to 0..length and not to
    // 0..1.
    const C3DVector unit = ab * (1.0f / length);
    float t = C3DVector::Dot(p - a, unit);
    if (t < 0.0f)
        t = 0.0f;
    else if (t > length)
        t = length;
    return a + unit * t;
}

C3DVector CGeometry::PlaneClosestPoint(const C3DVector& p, const C3DVector& n, float d)
{
    const float lengthSq = n.LengthSquared();
    if (lengthSq == 0.0f)
        return p;
    // n need not be a unit vector, but d must be scaled with it. For n = (0,2,0), d = 6 and p =
    // (0,5,0) the factor is (10 - 6) / 4 = 1, giving (0,3,0), and dot(n, x) is 6 again.
    return p - n * ((C3DVector::Dot(n, p) - d) / lengthSq);
}

namespace {

// Squared distance from the origin-relative point -D to a triangle flat to a
// segment or a point (its edges parallel): the nearest of its three sides.
float FlatTriangleDistanceSq(const C3DVector& p, const CEdgeTriangle& tri, float& s, float& t)
{
    const C3DVector v1 = tri.origin + tri.edge0;
    const C3DVector v2 = tri.origin + tri.edge1;
    const C3DVector onEdge0 = CGeometry::SegmentClosestPoint(p, tri.origin, v1);
    const C3DVector onEdge1 = CGeometry::SegmentClosestPoint(p, tri.origin, v2);
    const C3DVector onEdge2 = CGeometry::SegmentClosestPoint(p, v1, v2);
    const float d0 = (onEdge0 - p).LengthSquared();
    const float d1 = (onEdge1 - p).LengthSquared();
    const float d2 = (onEdge2 - p).LengthSquared();
    // Turns a point on a side back into its 0..1 parameter; a side of no length gives 0, its
    // start.
    const auto along = [](const C3DVector& x, const C3DVector& from, const C3DVector& edge) {
        const float lengthSq = edge.LengthSquared();
        return lengthSq == 0.0f ? 0.0f : C3DVector::Dot(x - from, edge) / lengthSq;
    };
    // Equal distances go to edge0 first, then edge1, so the parameters are settled even when a
    // shared corner is nearest.
    if (d0 <= d1 && d0 <= d2) {
        s = along(onEdge0, tri.origin, tri.edge0);
        t = 0.0f;
        return d0;
    }
    if (d1 <= d2) {
        s = 0.0f;
        t = along(onEdge1, tri.origin, tri.edge1);
        return d1;
    }
    t = along(onEdge2, v1, v2 - v1);
    // The third side is v1 + t (v2 - v1), which equals origin + (1 - t) edge0 + t edge1.
    s = 1.0f - t;
    return d2;
}

}  // namespace

namespace {

// The nearest point of one edge, the parameter x along it from the origin
// (squared length aa, linear term dd): x and its squared distance.
float EdgeRule(float aa, float dd, float f, float& x)
{
    // Minimises aa x² + 2 dd x + f over 0..1; the free minimum is at -dd / aa. The order of the
    // tests keeps aa = 0 away from the division, since any negative dd then ends at x = 1. For aa
    // = 4, dd = -2, f = 5, x is 0.5 and the result 4.
    if (dd >= 0.0f) {
        x = 0.0f;
        return f;
    }
    if (-dd >= aa) {
        x = 1.0f;
        return aa + 2.0f * dd + f;
    }
    x = -dd / aa;
    return dd * x + f;
}

// Regions 2 and 6, one the other with the two parameters exchanged: beyond
// the far vertex of the primary edge. Secondary parameter y (terms ay, dy),
// primary x (terms ax, dx).
float CornerRegion(float b, float ay, float dy, float ax, float dx, float f, float& y, float& x)
{
    // m1 - m0 tells whether the distance falls when leaving the primary edge's far vertex along
    // the side x + y = 1. If it does, the nearest point is on that side, otherwise on the primary
    // edge.
    const float m0 = b + dy;
    const float m1 = ax + dx;
    if (m1 > m0) {
        const float numer = m1 - m0;
        const float denom = ay - 2.0f * b + ax;
        if (numer >= denom) {
            y = 1.0f;
            x = 0.0f;
            return ay + 2.0f * dy + f;
        }
        // Here 0 < numer < denom, so the quotient is defined and lies strictly between 0 and 1
        // before rounding.
        y = numer / denom;
        x = 1.0f - y;
        return y * (ay * y + b * x + 2.0f * dy) + x * (b * y + ax * x + 2.0f * dx) + f;
    }
    y = 0.0f;
    // m1 is half the slope at x = 1 along the primary edge; at 0 or below the distance is still
    // falling there, so the vertex is nearest.
    if (m1 <= 0.0f) {
        x = 1.0f;
        return ax + 2.0f * dx + f;
    }
    return EdgeRule(ax, dx, f, x);
}

}  // namespace

// Minimises a s² + 2b st + c t² + 2d s + 2e t + f over the triangle. The unbounded minimum picks
// one of seven regions by the signs of s and t and by s + t against det; outside the triangle the
// search moves to the sides facing that region. For origin 0, edges (1,0,0) and (0,1,0) and p =
// (1,1,0), s and t are both 1 and det is 1, so region 1 applies: numer = 1, denom = 2, s = t =
// 0.5, squared distance 0.5.
float CGeometry::TriangleDistanceSq(const C3DVector& p, const CEdgeTriangle& tri, float& sOut, float& tOut)
{
    const C3DVector diff = tri.origin - p;
    const float a = C3DVector::Dot(tri.edge0, tri.edge0);
    const float b = C3DVector::Dot(tri.edge0, tri.edge1);
    const float c = C3DVector::Dot(tri.edge1, tri.edge1);
    const float d = C3DVector::Dot(tri.edge0, diff);
    const float e = C3DVector::Dot(tri.edge1, diff);
    const float f = C3DVector::Dot(diff, diff);
    const float det = std::fabs(a * c - b * b);
    // s and t stay multiplied by det until region 0 divides, so the region tests need no division
    // and work with det = 0.
    float s = b * e - c * d;
    float t = b * d - a * e;
    float dist;

    if (s + t <= det) {
        if (s < 0.0f && t < 0.0f && d < 0.0f) {  // region 4, towards edge 0
            t = 0.0f;
            dist = EdgeRule(a, d, f, s);
        } else if (s < 0.0f) {  // regions 4 and 3: edge 1
            s = 0.0f;
            dist = EdgeRule(c, e, f, t);
        } else if (t < 0.0f) {  // region 5
            t = 0.0f;
            dist = EdgeRule(a, d, f, s);
        } else {  // region 0
            // Parallel edges make s, t and det all 0 in exact arithmetic and so arrive here, where
            // 1 / det would be infinite. The helper writes both outputs itself.
            if (det == 0.0f)
                return FlatTriangleDistanceSq(p, tri, sOut, tOut);
            const float inverse = 1.0f / det;
            s *= inverse;
            t *= inverse;
            dist = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
        }
    } else if (s < 0.0f) {  // region 2
        dist = CornerRegion(b, a, d, c, e, f, s, t);
    } else if (t < 0.0f) {  // region 6
        dist = CornerRegion(b, c, e, a, d, f, t, s);
    } else {  // region 1
        // Measures progress along the third side from origin + edge1 (numer = 0) to origin + edge0
        // (numer = denom).
        const float numer = c + e - b - d;
        if (numer <= 0.0f) {
            s = 0.0f;
            t = 1.0f;
            dist = c + 2.0f * e + f;
        } else {
            const float denom = a - 2.0f * b + c;
            if (numer >= denom) {
                s = 1.0f;
                t = 0.0f;
                dist = a + 2.0f * d + f;
            } else {
                s = numer / denom;
                t = 1.0f - s;
                dist = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
            }
        }
    }
    sOut = s;
    tOut = t;
    // Rounding can leave a tiny negative value when p lies on the triangle; a caller may take the
    // square root.
    return std::fabs(dist);
}

C3DVector CGeometry::TriangleClosestPoint(const C3DVector& p, const CEdgeTriangle& triangle)
{
    float s = 0.0f, t = 0.0f;
    TriangleDistanceSq(p, triangle, s, t);
    return triangle.origin + triangle.edge0 * s + triangle.edge1 * t;
}

float CGeometry::LineDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (p - LineClosestPoint(p, a, b)).Length();
}

float CGeometry::LineDistanceSq(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (p - LineClosestPoint(p, a, b)).LengthSquared();
}

float CGeometry::SegmentDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (p - SegmentClosestPoint(p, a, b)).Length();
}

float CGeometry::SegmentDistanceSq(const C3DVector& p, const C3DVector& a, const C3DVector& b)
{
    return (p - SegmentClosestPoint(p, a, b)).LengthSquared();
}

bool CGeometry::IsNearLine(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r)
{
    // Comparing squares avoids a square root. With r = 0 nothing is near, not even a point on the
    // line.
    return LineDistanceSq(p, a, b) < r * r;
}

bool CGeometry::IsNearSegment(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r)
{
    return SegmentDistanceSq(p, a, b) < r * r;
}

namespace {

// lo when x is not >= lo (not a number included), hi when x > hi.
float ClampParameter(float x, float lo, float hi)
{
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}

// The parallel rule: the two segments' ends projected on each other's line.
CPointPair ParallelSegmentsClosestPoints(const C3DVector& p0, const C3DVector& p1, const C3DVector& u, float l1,
                                         const C3DVector& q0, const C3DVector& q1, const C3DVector& v, float l2,
                                         float k)
{
    // sigma is the second direction's sense relative to the first. a and a2 place p0 and p1 along
    // the second segment, b and b2 place q0 and q1 along the first, all as lengths.
    const float sigma = k >= 0.0f ? 1.0f : -1.0f;
    const float a = C3DVector::Dot(p0 - q0, v);
    const float a2 = a + sigma * l1;
    const float b = C3DVector::Dot(q0 - p0, u);
    const float b2 = b + sigma * l2;
    float t = 0.0f, s = 0.0f;
    bool tSet = false, sSet = false;
    // t is settled only when the first segment's two ends both fall outside the second's open
    // range: on the same side gives the end facing them, on opposite sides the second segment is
    // covered and its middle is taken. The block for s mirrors this.
    if (a > 0.0f && a >= l2) {
        if (a2 <= 0.0f) {
            t = l2 * 0.5f;
            tSet = true;
        } else if (a2 >= l2) {
            t = l2;
            tSet = true;
        }
    } else if (a <= 0.0f) {
        if (a2 <= 0.0f) {
            t = 0.0f;
            tSet = true;
        } else if (a2 >= l2) {
            t = l2 * 0.5f;
            tSet = true;
        }
    }
    if (b > 0.0f && b >= l1) {
        if (b2 <= 0.0f) {
            s = l1 * 0.5f;
            sSet = true;
        } else if (b2 >= l1) {
            s = l1;
            sSet = true;
        }
    } else if (b <= 0.0f) {
        if (b2 <= 0.0f) {
            s = 0.0f;
            sSet = true;
        } else if (b2 >= l1) {
            s = l1 * 0.5f;
            sSet = true;
        }
    }
    // One settled parameter fixes the other through the shared direction; when both are settled,
    // each keeps its own value.
    if (sSet) {
        if (!tSet)
            t = a + sigma * s;
    } else if (tSet) {
        s = b + sigma * t;
    } else {
        // Partly overlapping: the middle of the shared stretch.
        if (b > l1)
            s = (l1 + b2) * 0.5f;
        else if (b >= 0.0f)
            s = (b2 >= 0.0f ? l1 + b : b) * 0.5f;
        else
            s = b2 * 0.5f;
        // For spans 0..4 and 2..8 in the same direction, a = -2 and b = 2 settle neither
        // parameter; s = (4 + 2) / 2 = 3 and t = -2 + 3 = 1, the same place on both.
        t = a + sigma * s;
    }
    // The stored ends are returned at the limits, so an end comes back exactly, without rounding.
    const C3DVector first = s <= 0.0f ? p0 : (s >= l1 ? p1 : p0 + u * s);
    const C3DVector second = t <= 0.0f ? q0 : (t >= l2 ? q1 : q0 + v * t);
    return {first, second};
}

}  // namespace

CPointPair CGeometry::SegmentSegmentClosestPoints(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                                                  const C3DVector& q1)
{
    const float l1 = (p1 - p0).Length();
    const float l2 = (q1 - q0).Length();
    // A segment of no length is a point: the other segment's nearest point.
    if (l1 == 0.0f)
        return {p0, SegmentClosestPoint(p0, q0, q1)};
    if (l2 == 0.0f)
        return {SegmentClosestPoint(q0, p0, p1), q0};
    const C3DVector u = (p1 - p0) * (1.0f / l1);
    const C3DVector v = (q1 - q0) * (1.0f / l2);
    const float k = C3DVector::Dot(u, v);
    // Unit directions exceed 1 here only by rounding, so these segments are parallel or very
    // nearly so.
    if (std::fabs(k) > 1.0f)
        return ParallelSegmentsClosestPoints(p0, p1, u, l1, q0, q1, v, l2, k);

    // Exactly parallel segments make the quotients infinite or not a number,
    // which the range tests below read as beyond an end or before the start.
    const C3DVector w = q0 - p0;
    const float inverse = 1.0f / (1.0f - k * k);
    // s and t solve for the common perpendicular of the two full lines. They are lengths from p0
    // and q0, as u and v are unit vectors.
    const float s = C3DVector::Dot(w, u - v * k) * inverse;
    const float t = -C3DVector::Dot(w, v - u * k) * inverse;
    const bool sInside = s >= 0.0f && s <= l1;
    const bool tInside = t >= 0.0f && t <= l2;
    if (sInside && tInside)
        return {p0 + u * s, q0 + v * t};

    // A parameter outside its range is pinned to the end it passed, and that end is projected on
    // the other segment. With both outside there are two candidates and the shorter pair wins, the
    // first on a tie.
    CPointPair best;
    bool haveBest = false;
    if (!sInside) {
        const C3DVector x = s > l1 ? p1 : p0;
        best = {x, q0 + v * ClampParameter(C3DVector::Dot(x - q0, v), 0.0f, l2)};
        haveBest = true;
    }
    if (!tInside) {
        const C3DVector y = t > l2 ? q1 : q0;
        const CPointPair candidate{p0 + u * ClampParameter(C3DVector::Dot(y - p0, u), 0.0f, l1), y};
        if (!haveBest ||
            (candidate.second - candidate.first).LengthSquared() < (best.second - best.first).LengthSquared())
            best = candidate;
    }
    return best;
}

CPointPair CGeometry::LineLineClosestPoints(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                                            const C3DVector& q1)
{
    const C3DVector d1 = p0 - p1;
    const C3DVector d2 = q0 - q1;
    const C3DVector n = C3DVector::Cross(d1, d2);
    // |n| grows with the distances between the given points as well as with the angle, so closely
    // spaced points can count as parallel. Both returned points are then p0, and the gap between
    // them says nothing about the lines' distance.
    if (!(n.LengthSquared() > kParallelTolerance))
        return {p0, p0};
    // The plane through p0 with normal d1 x n holds the first line and the direction of the common
    // perpendicular, so the second line crosses it at its own nearest point. The hit flags can be
    // ignored: n is not zero, so neither line runs along its plane.
    const CPointHit onQ = LinePlaneIntersection(q0, q1, C3DVector::Cross(d1, n), p0);
    const CPointHit onP = LinePlaneIntersection(p0, p1, C3DVector::Cross(d2, n), q0);
    return {onP.point, onQ.point};
}

CPointHit CGeometry::ProjectNodePoint(const CCamera& camera, const CFrame& node, const C3DVector& point)
{
    const CFrame& eye = camera.Node();
    // Node to world is scale, rotate, move; the step into the camera's space undoes the same three
    // in reverse order.
    const C3DVector world = node.WorldRotation().Rotate(point * node.WorldScale()) + node.WorldPosition();
    // A camera node of scale 0 sees at scale 1, as a node reads such a scale.
    const float eyeScale = eye.WorldScale();
    const C3DVector local =
        eye.WorldRotation().InverseRotate(world - eye.WorldPosition()) * (eyeScale == 0.0f ? 1.0f : 1.0f / eyeScale);
    // Only the near flag stops the projection, so a hit does not promise a point within the
    // screen's borders. On a miss the returned point is still in node's space, so hit must be read
    // first.
    if (camera.ClassifyPoint(local) & CCamera::kOutNear)
        return {point, false};
    return {camera.ProjectToScreen(local), true};
}
