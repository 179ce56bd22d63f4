/*
 * Answers whether and where segments, lines, spheres and boxes meet triangles, planes, spheres,
 * cylinders, boxes and convex volumes. Small helpers find one offset or crossing and the public
 * tests combine them; the moving sphere against a triangle, for example, tries the face plane,
 * then the cylinder around an edge, then the sphere around a corner. Results pair points with a
 * flag or contact bits, and on a miss the points are placeholders, so the flag must be read first.
 * Touching is treated differently from test to test: sphere-to-sphere distances are strict, while
 * the box slab tests include the surface.
 */
#include <cmath>

#include "engine3d/Geometry.h"
#include "framework/Frame.h"
#include "framework/Quaternion.h"

// Intersection and containment tests.

namespace {

// How far outside an edge plane the moving sphere's touching point may lie
// and still count as over the face.
constexpr float kSweptEdgeTolerance = -0.01f;
// Below this the line-plane product counts as parallel.
constexpr float kPlaneDistanceTolerance = 0.001f;

// v / |v|, or the zero vector for a zero v.
C3DVector UnitOrZero(const C3DVector& v)
{
    // An exactly zero length is the one case caught here; LineSphere and CrossCylinder compare the
    // result with the zero vector to detect a missing direction.
    const float length = v.Length();
    return length == 0.0f ? C3DVector() : v * (1.0f / length);
}

// The Moller-Trumbore test; segment: 0 <= t <= 1 is required.
CHitPoint TriangleHit(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                      const C3DVector& v2, uint32_t facing, bool segment)
{
    const CHitPoint miss{p0, 0};
    const C3DVector e1 = v1 - v0;
    const C3DVector e2 = v2 - v0;
    const C3DVector direction = p1 - p0;
    const C3DVector p = C3DVector::Cross(direction, e2);
    // det is positive when the line runs against the normal e1 x e2, which means it arrives from
    // the front. It scales with the segment's length and the triangle's area, so the tolerance
    // below is not an angle.
    const float det = C3DVector::Dot(e1, p);
    const uint32_t side = det > 0.0f ? (facing & kContactFront) : (facing & kContactBack);
    if (side == 0 || std::fabs(det) <= CGeometry::kParallelTolerance)
        return miss;
    const float inverse = 1.0f / det;
    const C3DVector tau = p0 - v0;
    // Worked case: triangle (0,0,0), (1,0,0), (0,1,0) and a segment from (0.25, 0.25, 1) to (0.25,
    // 0.25, -1) give det 2, u 0.25, v 0.25 and t 0.5, a front hit at z 0.
    const float u = C3DVector::Dot(tau, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return miss;
    const C3DVector q = C3DVector::Cross(tau, e1);
    const float v = C3DVector::Dot(q, direction) * inverse;
    // u and v are weights of v1 and v2, and v0 has the rest, so a sum above 1 lies beyond the edge
    // v1v2. Points on an edge are hits.
    if (v < 0.0f || u + v > 1.0f)
        return miss;
    const float t = C3DVector::Dot(e2, q) * inverse;
    if (segment && (t < 0.0f || t > 1.0f))
        return miss;
    return {p0 + direction * t, side | kContactFace};
}

// The signed offset of p from the box centre along one of its axes.
float AlongAxis(const C3DVector& p, const COrientedBox& box, int axis)
{
    // The result is a length only if the box axis has unit length; the slab tests below rely on
    // that.
    return C3DVector::Dot(p - box.centre, box.axis[axis]);
}

COrientedBox Inflated(const COrientedBox& box, float margin)
{
    COrientedBox grown = box;
    for (float& half : grown.halfExtent)
        half += margin;
    // PointInOrientedBox rejects by this radius before it looks at the slabs, so a stale value
    // would cut off the grown corners. Half extents 1, 2, 2 have radius 3; a margin of 1 makes
    // them 2, 3, 3 with a radius of about 4.69.
    grown.radius = std::sqrt(grown.halfExtent[0] * grown.halfExtent[0] + grown.halfExtent[1] * grown.halfExtent[1] +
                             grown.halfExtent[2] * grown.halfExtent[2]);
    return grown;
}

// Where the segment first crosses a face of the box grown by margin, scanning
// the axes in order: the +i face, then (when p0 lies below it) the -i face.
// The search ends early when p0 is on or above the +i face without crossing
// it. A crossing counts when it lies within the grown box on the other axes.
struct SFaceEntry {
    C3DVector point;
    int axis = -1;
    float sign = 0.0f;
};

// A start inside the grown box crosses no face inwards and gives axis -1, so callers must handle
// that case themselves. Worked case: a box of half extent 1 at the origin, margin 0.5 and a move
// from x 3 to x 0 give g 1.5, f -1.5 and an entry at x 1.5 with axis 0 and sign 1.
SFaceEntry EnterFaces(const C3DVector& p0, const C3DVector& p1, const COrientedBox& box, float margin)
{
    for (int i = 0; i < 3; ++i) {
        const float half = box.halfExtent[i] + margin;
        const C3DVector& axis = box.axis[i];
        const float g = AlongAxis(p0, box, i) - half;
        const float f = AlongAxis(p1, box, i) - half;
        float sign = 0.0f;
        if (g > 0.0f && f < 0.0f) {
            sign = 1.0f;
        } else if (g >= 0.0f) {
            return {};
        } else {
            const float gBack = -AlongAxis(p0, box, i) - half;
            const float fBack = -AlongAxis(p1, box, i) - half;
            if (!(gBack > 0.0f && fBack < 0.0f))
                continue;
            sign = -1.0f;
        }
        const C3DVector facePoint = box.centre + axis * (sign * half);
        // The ends lie strictly on opposite sides of this plane, so the line is not parallel to it
        // and the hit flag needs no check.
        const C3DVector x = CGeometry::LinePlaneIntersection(p0, p1, axis * sign, facePoint).point;
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // A crossing outside the face's rectangle does not end the search; a later axis may still
        // hold the real entry.
        if (std::fabs(AlongAxis(x, box, j)) <= box.halfExtent[j] + margin &&
            std::fabs(AlongAxis(x, box, k)) <= box.halfExtent[k] + margin)
            return {x, i, sign};
    }
    return {};
}

// The projection of p on the box's face plane on side sign of axis i,
// grown by margin.
C3DVector OntoFace(const C3DVector& p, const COrientedBox& box, int i, float sign, float margin)
{
    const C3DVector& axis = box.axis[i];
    // Movement is along axis i alone, so the result may lie beside the face if p does. With along
    // -0.2, half extent 1, margin 0.5 and sign -1 the offset is 1.3, which puts the point at -1.5.
    const float offset = AlongAxis(p, box, i) - sign * (box.halfExtent[i] + margin);
    return p - axis * offset;
}

// A point strictly between the ends of a move (the strict rule of the
// swept tests).
bool LiesBetween(const C3DVector& x, const C3DVector& p0, const C3DVector& p1)
{
    // The sum test places x strictly inside the sphere that has the move as its diameter; for x on
    // the line that means between the ends. For a move of length 10, x at 4 gives 100 > 16 + 36,
    // while x at an end gives 100 > 100 and fails.
    return (p1 - p0).LengthSquared() > (p0 - x).LengthSquared() + (p1 - x).LengthSquared();
}

}  // namespace

CHitPoint CGeometry::SegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                                     const C3DVector& v1, const C3DVector& v2, uint32_t facing)
{
    return TriangleHit(p0, p1, v0, v1, v2, facing, true);
}

CHitPoint CGeometry::LineTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                                  const C3DVector& v2, uint32_t facing)
{
    return TriangleHit(p0, p1, v0, v1, v2, facing, false);
}

bool CGeometry::SegmentHitsTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                                    const C3DVector& v1, const C3DVector& v2, uint32_t facing)
{
    return TriangleHit(p0, p1, v0, v1, v2, facing, true).IsHit();
}

bool CGeometry::LineHitsTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                                 const C3DVector& v2, uint32_t facing)
{
    return TriangleHit(p0, p1, v0, v1, v2, facing, false).IsHit();
}

CHitPoint CGeometry::SegmentMeshTriangle(const C3DVector& p0, const C3DVector& p1, const CMeshTriangleData& mesh,
                                         size_t triangle, uint32_t facing)
{
    const CHitPoint miss{p0, 0};
    if (!mesh.HasTriangle(triangle))
        return miss;
    const CPlane& face = mesh.FacePlane(triangle);
    const float s0 = face.SignedDistance(p0);
    const uint32_t side = s0 > 0.0f ? (facing & kContactFront) : (facing & kContactBack);
    if (side == 0)
        return miss;
    const float s1 = face.SignedDistance(p1);
    // Opposite signs are needed, so a segment that merely ends or starts on the plane is a miss.
    // This also keeps s1 - s0 below away from zero.
    if (s0 * s1 >= 0.0f)
        return miss;
    // With s0 3 and s1 -1 the factor is -1 / -4 = 0.25: the crossing lies a quarter of the way
    // back from p1.
    const C3DVector x = p1 - (p1 - p0) * (s1 * (1.0f / (s1 - s0)));
    // Edge planes are non-negative towards the inside of the triangle; the small slack accepts
    // points on an edge despite rounding.
    for (size_t i = 0; i < 3; ++i)
        if (mesh.EdgePlane(triangle, i).SignedDistance(x) < -kParallelTolerance)
            return miss;
    return {x, side | kContactFace};
}

CHitPoint CGeometry::SphereMeshTriangle(const C3DVector& centre, float radius, const CMeshTriangleData& mesh,
                                        size_t triangle, uint32_t request, float edgeTolerance)
{
    const CHitPoint none{centre, 0};
    if (!mesh.HasTriangle(triangle))
        return none;
    const CPlane& face = mesh.FacePlane(triangle);
    const float f = face.SignedDistance(centre);
    // The requested sides open the range of accepted distances. Front alone gives 0 < f < radius,
    // both give -radius < f < radius, and neither leaves an empty range. A centre exactly on the
    // plane therefore needs both sides and is then reported as front.
    const float lo = (request & kContactBack) ? -radius : 0.0f;
    const float hi = (request & kContactFront) ? radius : 0.0f;
    if (!(lo < f && f < hi))
        return none;
    const uint32_t side = f >= 0.0f ? kContactFront : kContactBack;
    // The first edge with the centre outside it decides the result; later edges are not tried. A
    // negative edgeTolerance lets a centre slightly outside still count as over the face.
    for (size_t i = 0; i < 3; ++i) {
        const float g = mesh.EdgePlane(triangle, i).SignedDistance(centre);
        if (g >= edgeTolerance)
            continue;
        // f and g are the legs of the distance to the edge's line when the edge plane stands at a
        // right angle to the face. With radius 5, g -3 and f 4 give 25 >= 25, a miss found without
        // the closest point.
        if (!(request & kContactEdge) || g * g + f * f >= radius * radius)
            return none;
        const C3DVector q = SegmentClosestPoint(centre, mesh.Vertex(triangle, i), mesh.Vertex(triangle, (i + 1) % 3));
        // The line may be in reach while the edge itself is not, so the distance to the segment
        // decides. A touch at the end of an edge is reported as an edge contact too.
        if ((q - centre).LengthSquared() < radius * radius)
            return {q, side | kContactEdge};
        return none;
    }
    if (!(request & kContactFace))
        return none;
    return {PlaneClosestPoint(centre, face.normal, face.distance), side | kContactFace};
}

// On a hit the first point is where the sphere's centre stands at contact and the second is the
// point it touches.
CHitPair CGeometry::SweptSphereTriangle(const C3DVector& p0, const C3DVector& p1, float radius,
                                        const CMeshTriangleData& mesh, size_t triangle)
{
    const CHitPair none{p0, p0, 0};
    if (!mesh.HasTriangle(triangle))
        return none;
    const CPlane& face = mesh.FacePlane(triangle);
    const C3DVector& n = face.normal;
    const float s0 = face.SignedDistance(p0);
    const float s1 = face.SignedDistance(p1);
    const float speed = C3DVector::Dot(n, p1) - C3DVector::Dot(n, p0);
    // The centre must start in front, move towards the plane and end closer than the radius. A
    // move away or from behind gives no contact.
    if (!(s0 > 0.0f && s1 < radius && speed < 0.0f))
        return none;
    // t is the fraction of the move at which the centre is one radius from the plane. With s0 3,
    // s1 -1 and radius 1, speed is -4 and t is -2 / -4 = 0.5.
    const float t = (radius + face.distance - C3DVector::Dot(n, p0)) / speed;
    const C3DVector d = p0 + (p1 - p0) * t;
    for (size_t i = 0; i < 3; ++i) {
        if (mesh.EdgePlane(triangle, i).SignedDistance(d) >= kSweptEdgeTolerance)
            continue;
        const C3DVector& k = mesh.Vertex(triangle, i);
        const C3DVector& l = mesh.Vertex(triangle, (i + 1) % 3);
        // A sphere touching an edge is the same as its centre reaching a cylinder of that radius
        // around the edge's line.
        const CPointHit entry = LineCylinderEntry(p0, p1, k, l, radius);
        if (!entry.hit)
            return none;
        const C3DVector e = LineClosestPoint(entry.point, k, l);
        const C3DVector edge = l - k;
        // lambda measures the contact along the edge from k. Between 0 and the edge's length the
        // edge is touched; beyond either end the nearer corner is tried as a sphere of the same
        // radius.
        const float lambda = C3DVector::Dot(UnitOrZero(edge), e - k);
        if (lambda >= 0.0f && lambda * lambda <= edge.LengthSquared())
            return LiesBetween(entry.point, p0, p1) ? CHitPair{entry.point, e, kContactEdge} : none;
        const C3DVector& corner = lambda >= 0.0f ? l : k;
        const CPointHit g = LineSphereEntry(p0, p1, corner, radius);
        if (g.hit && LiesBetween(g.point, p0, p1))
            return {g.point, corner, kContactVertex};
        return none;
    }
    // This limit comes after the edges because it concerns the face alone: edge and corner
    // contacts happen at other moments and are checked by LiesBetween.
    if (t < 0.0f || t > 1.0f)
        return none;
    return {d, d - n * (C3DVector::Dot(n, d) - face.distance), kContactFace};
}

CPointHit CGeometry::LinePlaneIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                           const C3DVector& q)
{
    const C3DVector ab = a - b;
    const float den = C3DVector::Dot(ab, n);
    // n need not have unit length, since it cancels in the quotient. An exactly parallel line is a
    // miss even when it lies in the plane.
    if (den == 0.0f)
        return {a, false};
    return {a + ab * (C3DVector::Dot(q - a, n) * (1.0f / den)), true};
}

CPointHit CGeometry::SegmentPlaneIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                              const C3DVector& q)
{
    // A product of 0 or more means both ends share a side or one lies on the plane, and either is
    // a miss.
    if (C3DVector::Dot(b - q, n) * C3DVector::Dot(a - q, n) >= 0.0f)
        return {a, false};
    return LinePlaneIntersection(a, b, n, q);
}

CPointHit CGeometry::LinePlaneDistanceIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                                   float d)
{
    const C3DVector ab = b - a;
    const float den = C3DVector::Dot(ab, n);
    // den is the change of plane distance from a to b, so a very short step is treated as parallel
    // as well. SegmentPlaneDistanceIntersection inherits this: ends on opposite sides but no more
    // than 0.001 apart across the plane give a miss.
    if (!(std::fabs(den) > kPlaneDistanceTolerance))
        return {a, false};
    return {a + ab * ((d - C3DVector::Dot(a, n)) / den), true};
}

CPointHit CGeometry::SegmentPlaneDistanceIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                                      float d)
{
    if ((C3DVector::Dot(a, n) - d) * (C3DVector::Dot(b, n) - d) >= 0.0f)
        return {a, false};
    return LinePlaneDistanceIntersection(a, b, n, d);
}

bool CGeometry::PointInSphere(const C3DVector& p, const C3DVector& centre, float radius)
{
    // The strict comparison leaves out the surface, and a sphere of radius 0 holds no point, not
    // even its centre.
    return radius * radius - (p - centre).LengthSquared() > 0.0f;
}

bool CGeometry::SpheresOverlap(const C3DVector& c1, float r1, const C3DVector& c2, float r2)
{
    const float reach = r1 + r2;
    return reach * reach - (c1 - c2).LengthSquared() > 0.0f;
}

bool CGeometry::SpherePenetration(const C3DVector& c1, float r1, const C3DVector& c2, float r2, float& depth)
{
    // depth is written on a false result too, where it is zero or minus the gap. Radii 2 and 3
    // give depth 1 at distance 4 and -1 at distance 6.
    depth = r1 + r2 - (c2 - c1).Length();
    return depth > 0.0f;
}

CPointHit CGeometry::LineSphereEntry(const C3DVector& a, const C3DVector& b, const C3DVector& centre, float radius)
{
    const CPairHit both = LineSphere(a, b, centre, radius);
    return {both.first, both.hit};
}

CPairHit CGeometry::LineSphere(const C3DVector& a, const C3DVector& b, const C3DVector& centre, float radius)
{
    const CPairHit miss{a, a, false};
    const C3DVector u = UnitOrZero(b - a);
    if (u == C3DVector())
        return miss;
    const C3DVector x = LineClosestPoint(centre, a, b);
    const float gapSq = (x - centre).LengthSquared();
    const float radiusSq = radius * radius;
    if (gapSq >= radiusSq)
        return miss;
    // Half the chord by Pythagoras: radius 5 and gap 3 give 4. The crossings are ordered in the
    // direction from a to b but belong to the endless line, so they may lie outside the segment. A
    // tangent line was already rejected above.
    const float h = std::sqrt(radiusSq - gapSq);
    return {x - u * h, x + u * h, true};
}

namespace {

// Where the line ab is at distance r from the axis c0c1: the crossings of
// the two planes of normal m (across the axis) at +-h from the line's
// nearest point. No direction, or along the axis: the line never crosses the
// surface, and m stays zero.
struct SCylinderCrossings {
    CPairHit crossings;
    C3DVector m;
};

SCylinderCrossings CrossCylinder(const C3DVector& a, const C3DVector& b, const C3DVector& c0, const C3DVector& c1,
                                 float radius)
{
    SCylinderCrossings result{{a, a, false}, {}};
    const CPointPair closest = CGeometry::LineLineClosestPoints(a, b, c0, c1);
    const C3DVector gap = closest.second - closest.first;
    const float gapSq = gap.LengthSquared();
    const float radiusSq = radius * radius;
    if (gapSq >= radiusSq)
        return result;
    const C3DVector axis = c1 - c0;
    // Across the axis the line runs at right angles to the gap, hence the first cross product.
    // When the gap is nearly zero that product has no reliable direction, and m is taken from the
    // part of the line's own direction across the axis.
    const C3DVector m = gapSq > CGeometry::kParallelTolerance
                            ? UnitOrZero(C3DVector::Cross(axis, gap))
                            : UnitOrZero(C3DVector::Cross(axis, C3DVector::Cross(axis, a - b)));
    if (m == C3DVector())
        return result;
    const float h = std::sqrt(radiusSq - gapSq);
    // Radius 5 and gap 3 put the planes 4 to either side of the nearest point. A line parallel to
    // the axis misses both planes and leaves the result without a hit.
    const CPointHit first = CGeometry::LinePlaneIntersection(a, b, m, closest.first + m * h);
    const CPointHit second = CGeometry::LinePlaneIntersection(a, b, m, closest.first - m * h);
    if (first.hit && second.hit)
        result = {{first.point, second.point, true}, m};
    return result;
}

}  // namespace

CPointHit CGeometry::LineCylinderEntry(const C3DVector& a, const C3DVector& b, const C3DVector& c0,
                                       const C3DVector& c1, float radius)
{
    const SCylinderCrossings cylinder = CrossCylinder(a, b, c0, c1, radius);
    if (!cylinder.crossings.hit)
        return {a, false};
    // The crossing on a's side of the axis.
    const bool onFirstSide = C3DVector::Dot(a - c1, cylinder.m) > 0.0f;
    return {onFirstSide ? cylinder.crossings.first : cylinder.crossings.second, true};
}

// The pair is ordered by the direction of m, not from a to b; LineCylinderEntry makes that choice.
// The cylinder has no end caps, as c0 and c1 give nothing but its axis line.
CPairHit CGeometry::LineCylinder(const C3DVector& a, const C3DVector& b, const C3DVector& c0, const C3DVector& c1,
                                 float radius)
{
    return CrossCylinder(a, b, c0, c1, radius).crossings;
}

bool CGeometry::SegmentHitsAxisBox(const C3DVector& p0, const C3DVector& p1, const CAxisBox& box)
{
    const float start[3] = {p0.x, p0.y, p0.z};
    const float end[3] = {p1.x, p1.y, p1.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    uint32_t code0 = 0, code1 = 0;
    for (int i = 0; i < 3; ++i) {
        // Two bits per axis: 1 and 2 for x, 4 and 8 for y, 16 and 32 for z. A bit set in both
        // codes means both ends lie beyond the same face, which settles the box's own axes.
        const uint32_t below = 1u << (2 * i), above = 2u << (2 * i);
        code0 |= start[i] < lo[i] ? below : (start[i] > hi[i] ? above : 0u);
        code1 |= end[i] < lo[i] ? below : (end[i] > hi[i] ? above : 0u);
        if (code0 & code1)
            return false;
    }
    if (code0 == 0 && code1 == 0)
        return true;

    // Separating axes on doubled quantities.
    const C3DVector d = p1 - p0;
    const C3DVector e = box.max - box.min;
    // m is twice the offset between the midpoints, matched by the full lengths in d and e, so the
    // common factor of one half drops out of the comparisons. Three axes are cross products of d
    // with the box axes and the last is d itself. Touching counts as a hit.
    const C3DVector m = (p0 + p1) - (box.min + box.max);
    if (std::fabs(m.z * d.y - m.y * d.z) > std::fabs(e.y * d.z) + std::fabs(e.z * d.y))
        return false;
    if (std::fabs(d.z * m.x - m.z * d.x) > std::fabs(e.z * d.x) + std::fabs(d.z * e.x))
        return false;
    if (std::fabs(m.y * d.x - d.y * m.x) > std::fabs(e.y * d.x) + std::fabs(d.y * e.x))
        return false;
    return std::fabs(C3DVector::Dot(m, d)) <=
           std::fabs(e.z * d.z) + std::fabs(e.y * d.y) + std::fabs(e.x * d.x) + std::fabs(C3DVector::Dot(d, d));
}

bool CGeometry::PointInOrientedBox(const C3DVector& p, const COrientedBox& box)
{
    // The bounding sphere rejects distant points cheaply, but strictly: a point at exactly
    // box.radius is outside, although the slabs below would accept their own surface.
    if (!PointInSphere(p, box.centre, box.radius))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(AlongAxis(p, box, i)) <= box.halfExtent[i]))
            return false;
    return true;
}

bool CGeometry::SphereInsideOrientedBox(const C3DVector& centre, float radius, const COrientedBox& box)
{
    if (!PointInSphere(centre, box.centre, box.radius))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(AlongAxis(centre, box, i)) + radius <= box.halfExtent[i]))
            return false;
    return true;
}

// The slabs grow by the radius with square corners, so a sphere near an edge can pass without
// reaching it. With half extents 1 and radius 1, a centre at (1.9, 1.9, 0) passes although the
// edge is about 1.27 away; SphereOrientedBox measures the real distance.
bool CGeometry::SphereTouchesOrientedBox(const C3DVector& centre, float radius, const COrientedBox& box)
{
    if (!PointInSphere(centre, box.centre, box.radius + radius))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(AlongAxis(centre, box, i)) <= box.halfExtent[i] + radius))
            return false;
    return true;
}

CHitPoint CGeometry::SphereOrientedBox(const C3DVector& centre, float radius, const COrientedBox& box,
                                       uint32_t request)
{
    const CHitPoint none{centre, 0};
    if (!SpheresOverlap(centre, radius, box.centre, box.radius))
        return none;
    float along[3] = {};
    int contact = -1;
    // The loop stops at the first axis on which the centre lies outside the box, so later entries
    // of along stay 0 and are recomputed where needed.
    for (int i = 0; i < 3 && contact < 0; ++i) {
        along[i] = AlongAxis(centre, box, i);
        if (std::fabs(along[i]) - radius > box.halfExtent[i])
            return none;
        if (std::fabs(along[i]) > box.halfExtent[i])
            contact = i;
    }
    // A centre within all three slabs is reported as inside whatever request asks for.
    if (contact < 0)
        return {centre, kContactInside};

    const int i = contact;
    const float sigmaI = along[i] >= 0.0f ? 1.0f : -1.0f;
    const C3DVector facePoint = box.centre + box.axis[i] * (sigmaI * box.halfExtent[i]);
    for (int step = 1; step <= 2; ++step) {
        const int j = (i + step) % 3;
        const float dj = AlongAxis(centre, box, j);
        if (!(std::fabs(dj) > box.halfExtent[j]))
            continue;
        if (!(request & kContactEdge) || !(std::fabs(dj) < radius + box.halfExtent[j]))
            return none;
        // The three axis numbers add up to 3, so this is the one left over: i 0 and j 2 give k 1,
        // the direction in which the edge runs.
        const int k = 3 - i - j;
        const float sigmaJ = dj >= 0.0f ? 1.0f : -1.0f;
        const C3DVector edgeCentre = facePoint + box.axis[j] * (sigmaJ * box.halfExtent[j]);
        const C3DVector reach = box.axis[k] * box.halfExtent[k];
        // The closest point stays within the edge, so a centre also outside along k is measured to
        // the corner and still reported as an edge contact.
        const C3DVector q = SegmentClosestPoint(centre, edgeCentre + reach, edgeCentre - reach);
        if (radius * radius > (centre - q).LengthSquared())
            return {q, kContactFront | kContactEdge};
        return none;
    }
    if (!(request & kContactFace))
        return none;
    return {PlaneClosestPoint(centre, box.axis[i], C3DVector::Dot(box.axis[i], facePoint)),
            kContactFront | kContactFace};
}

CPointHit CGeometry::SphereBoxAlongCentres(const C3DVector& centre, float radius, const COrientedBox& box)
{
    // Centres that coincide give no line: the box's reach is 0 and the
    // answer is the box centre whenever the sphere has a size.
    const C3DVector u = UnitOrZero(box.centre - centre);
    float reach = 0.0f;
    // reach is how far the box extends from its centre along u. For half extents 1, a sphere of
    // radius 2.5 at (3, 0, 0) gives reach 1 and 12.25 - 9 > 0, so the answer is (1, 0, 0). On a
    // slanted u the point can lie off the box's surface.
    for (int i = 0; i < 3; ++i)
        reach += std::fabs(C3DVector::Dot(u, box.axis[i] * box.halfExtent[i]));
    const float total = radius + reach;
    if (total * total - (centre - box.centre).LengthSquared() > 0.0f)
        return {box.centre - u * reach, true};
    return {centre, false};
}

CPointHit CGeometry::SegmentBoxEntry(const C3DVector& p0, const C3DVector& p1, const COrientedBox& box)
{
    const SFaceEntry entry = EnterFaces(p0, p1, box, 0.0f);
    if (entry.axis < 0)
        return {p0, false};
    return {entry.point, true};
}

CPairHit CGeometry::SegmentBoxClip(const C3DVector& p0, const C3DVector& p1, const COrientedBox& box)
{
    const CPairHit none{p0, p1, false};
    const bool in0 = PointInOrientedBox(p0, box);
    const bool in1 = PointInOrientedBox(p1, box);
    if (in0 && in1)
        return {p0, p1, true};
    if (in0) {
        // EnterFaces finds inward crossings alone, so the exit is found by running the segment
        // backwards. For half extent 1 and a move from the centre to x 3, the reversed run enters
        // at x 1 and the clip is 0 to 1.
        const CPointHit exit = SegmentBoxEntry(p1, p0, box);
        return exit.hit ? CPairHit{p0, exit.point, true} : none;
    }
    const CPointHit entry = SegmentBoxEntry(p0, p1, box);
    if (in1)
        return entry.hit ? CPairHit{entry.point, p1, true} : none;
    const CPointHit exit = SegmentBoxEntry(p1, p0, box);
    return entry.hit && exit.hit ? CPairHit{entry.point, exit.point, true} : none;
}

bool CGeometry::SegmentHitsOrientedBox(const C3DVector& p0, const C3DVector& p1, const COrientedBox& box)
{
    const C3DVector d = p1 - p0;
    // As in SegmentHitsAxisBox, m is twice the midpoint offset and d and a[i] are full lengths, so
    // no halves are needed.
    const C3DVector m = (p0 + p1) - box.centre * 2.0f;
    C3DVector a[3];
    for (int i = 0; i < 3; ++i)
        a[i] = box.axis[i] * (2.0f * box.halfExtent[i]);
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(C3DVector::Dot(a[i], d)) + a[i].LengthSquared() >= std::fabs(C3DVector::Dot(a[i], m))))
            return false;
    float reach = std::fabs(C3DVector::Dot(d, d));
    for (int i = 0; i < 3; ++i)
        reach += std::fabs(C3DVector::Dot(a[i], d));
    if (!(reach >= std::fabs(C3DVector::Dot(m, d))))
        return false;
    for (int i = 0; i < 3; ++i) {
        const C3DVector l = C3DVector::Cross(a[i], d);
        // l is perpendicular to both d and a[i], so those terms are zero apart from rounding and
        // add a little slack. A segment parallel to a[i] makes l zero, and the axis then separates
        // nothing.
        float lReach = std::fabs(C3DVector::Dot(d, l));
        for (int k = 0; k < 3; ++k)
            lReach += std::fabs(C3DVector::Dot(a[k], l));
        if (!(lReach >= std::fabs(C3DVector::Dot(m, l))))
            return false;
    }
    return true;
}

CHitPair CGeometry::SegmentInflatedBox(const C3DVector& p0, const C3DVector& p1, float radius,
                                       const COrientedBox& box)
{
    // A start inside the grown box would cross no face inwards, so it is handled first. With half
    // extent 1, radius 0.5 and an offset of 1.2, the first point is pushed out to 1.5 and the
    // second lies on the box at 1.
    if (PointInOrientedBox(p0, Inflated(box, radius))) {
        for (int i = 0; i < 3; ++i) {
            const float along = AlongAxis(p0, box, i);
            if (!(std::fabs(along) > box.halfExtent[i]))
                continue;
            const float sign = along >= 0.0f ? 1.0f : -1.0f;
            return {OntoFace(p0, box, i, sign, radius), OntoFace(p0, box, i, sign, 0.0f), kContactMargin};
        }
        // Within every slab of the box (on it, at worst at a corner).
        return {p0, p0, kContactInside};
    }
    const SFaceEntry entry = EnterFaces(p0, p1, box, radius);
    if (entry.axis >= 0)
        return {entry.point, OntoFace(entry.point, box, entry.axis, entry.sign, 0.0f), kContactFace};
    // On a miss both points are the end of the move, not its start.
    return {p1, p1, 0};
}

// r(i, j) is the dot product of a's axis i and b's axis j, and the translation is given along a's
// axes. Fifteen axes are tried: three of a, three of b and nine edge cross products.
bool CGeometry::BoxesOverlap(const float (&a)[3], const float (&b)[3], const CMatrix3& r, const C3DVector& translation)
{
    const float t[3] = {translation.x, translation.y, translation.z};
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            absR[i][j] = std::fabs(r(i, j));
    // Squaring spares taking the absolute value of s. Touching is not separation: two unit half
    // extents at offset 2 give 4 > 4, which is false.
    const auto separated = [](float s, float ra, float rb) { return s * s > (ra + rb) * (ra + rb); };
    for (int i = 0; i < 3; ++i)
        if (separated(t[i], a[i], b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2]))
            return false;
    for (int j = 0; j < 3; ++j) {
        const float s = t[0] * r(0, j) + t[1] * r(1, j) + t[2] * r(2, j);
        if (separated(s, a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j], b[j]))
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            // This is the offset along a's axis i crossed with b's axis j. Parallel edges make s
            // zero, so such an axis cannot separate the boxes.
            const float s = t[i2] * r(i1, j) - t[i1] * r(i2, j);
            if (separated(s, ra, rb))
                return false;
        }
    }
    return true;
}

// Both boxes are brought into box A's axes and node A's unscaled units, so box A keeps its stored
// half extents. Box B's axes pass through a quaternion and must therefore form a proper rotation:
// unit length, perpendicular and right-handed.
bool CGeometry::NodeBoxesOverlap(const CFrame& nodeA, const COrientedBox& boxA, const CFrame& nodeB,
                                 const COrientedBox& boxB)
{
    const CMatrix3 axesA = CMatrix3::FromColumns(boxA.axis[0], boxA.axis[1], boxA.axis[2]);
    const CQuaternion orientationB =
        nodeB.WorldRotation() * CQuaternion::FromColumns(boxB.axis[0], boxB.axis[1], boxB.axis[2]);
    const CQuaternion relative = nodeA.WorldRotation().Conjugate() * orientationB;
    const CMatrix3 r = CMatrix3::TransposeMultiply(axesA, CMatrix3::FromQuaternion(relative));

    // A node of world scale 0 reads as scale 1, as the nodes do.
    const float scaleA = nodeA.WorldScale() == 0.0f ? 1.0f : nodeA.WorldScale();
    const float inverseA = 1.0f / scaleA;
    const C3DVector worldB = nodeB.WorldRotation().Rotate(boxB.centre * nodeB.WorldScale()) + nodeB.WorldPosition();
    const C3DVector inA = nodeA.WorldRotation().InverseRotate(worldB - nodeA.WorldPosition()) * inverseA;
    const C3DVector t = CMatrix3::TransposeTransform(axesA, inA - boxA.centre);

    const float x = nodeB.WorldScale() == 0.0f ? 1.0f : nodeB.WorldScale();
    // The size of B's units measured in A's: scales 6 and 2 give 3, and a half extent of 1 in box
    // B becomes 3.
    float k = x * inverseA;
    if (k == 0.0f)
        k = 1.0f;
    if (!SpheresOverlap({}, boxA.radius, t, boxB.radius * k))
        return false;
    const float halfB[3] = {boxB.halfExtent[0] * k, boxB.halfExtent[1] * k, boxB.halfExtent[2] * k};
    return BoxesOverlap(boxA.halfExtent, halfB, r, t);
}

// Planes face inwards: a point on a plane is inside, and a volume without planes contains every
// point.
bool CGeometry::PointInConvex(const C3DVector& p, const CConvexVolume& volume)
{
    for (const CPlane& plane : volume.planes)
        if (plane.SignedDistance(p) < 0.0f)
            return false;
    return true;
}

bool CGeometry::SphereInsideConvex(const C3DVector& centre, float radius, const CConvexVolume& volume)
{
    // Comparing a plane distance with a radius needs plane normals of unit length.
    for (const CPlane& plane : volume.planes)
        if (plane.SignedDistance(centre) < radius)
            return false;
    return true;
}

// The sphere is rejected when it lies wholly behind one plane. Near a corner it can pass without
// reaching the volume: with two perpendicular planes and radius 1, distances of -0.9 from both
// pass, although the corner is about 1.27 away.
bool CGeometry::SphereTouchesConvex(const C3DVector& centre, float radius, const CConvexVolume& volume)
{
    for (const CPlane& plane : volume.planes)
        if (plane.SignedDistance(centre) < -radius)
            return false;
    return true;
}
