#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine3d/AxisBox.h"
#include "engine3d/ConvexVolume.h"
#include "engine3d/EdgeTriangle.h"
#include "engine3d/HitPoint.h"
#include "engine3d/MeshTriangleData.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/Plane.h"
#include "engine3d/ScreenRect.h"
#include "framework/3DVector.h"
#include "framework/Matrix3.h"
#include "framework/Viewport.h"

class CCamera;
class CFrame;

// A face of a convex hull: three indices into the hull's point vector.
using CHullTriangle = std::array<int32_t, 3>;

// Eigenvalues (unsorted) and the eigenvector matrix by rows: eigenvector k
// is column k, paired with value k.
struct CEigenSystem {
    float values[3] = {0, 0, 0};
    C3DVector vectors[3];

    C3DVector Vector(int k) const
    {
        const auto at = [k](const C3DVector& row) { return k == 0 ? row.x : (k == 1 ? row.y : row.z); };
        return {at(vectors[0]), at(vectors[1]), at(vectors[2])};
    }
};

// Screen bounds while they are being built.
struct CFloatRect {
    float minX, maxX, minY, maxY;
};

// A box's screen rectangle with the largest inverse depth 1 / z of its
// visible part (-3.4028235e38 when nothing is visible).
struct CBoxScreenRect {
    CViewport rect;
    float depth = 0.0f;
    bool visible = false;
};

// The geometry library: closest points, distances, and intersection and
// containment tests over single-precision vectors. Every function is pure.
//
// A segment p0..p1 is p0 + t (p1 - p0) with t in [0, 1]; a line through a
// and b is the same set for any t. Comparisons against 0 are exact; the only
// tolerances are the ones named below. A test that reports no contact hands
// back its first input point (segment or line start, sphere centre) unless
// said otherwise.
class CGeometry {
public:
    // Below this determinant or squared length two directions count as
    // parallel.
    static constexpr float kParallelTolerance = 1.1920929e-07f;

    // ---- Closest points and point distances ----

    // (u, v) with p - v0 = u (v1 - v0) + v (v2 - v0), p projected along y onto
    // the ground plane; along z, then x, when the triangle stands upright. A
    // triangle flat in all three planes answers (0, 0), its first vertex.
    static void Barycentric(const C3DVector& p, const C3DVector& v0, const C3DVector& v1, const C3DVector& v2,
                            float& u, float& v);
    // Nearest point of the line through a and b; a when a = b.
    static C3DVector LineClosestPoint(const C3DVector& p, const C3DVector& a, const C3DVector& b);
    // Nearest point of the line a + k d; a when d is zero.
    static C3DVector DirectedLineClosestPoint(const C3DVector& a, const C3DVector& d, const C3DVector& p);
    static C3DVector SegmentClosestPoint(const C3DVector& p, const C3DVector& a, const C3DVector& b);
    // The projection of p on the plane dot(n, x) = d; p when n is zero.
    static C3DVector PlaneClosestPoint(const C3DVector& p, const C3DVector& n, float d);
    // Squared distance from p to the triangle, and (s, t) of its nearest
    // point origin + s edge0 + t edge1.
    static float TriangleDistanceSq(const C3DVector& p, const CEdgeTriangle& triangle, float& s, float& t);
    static C3DVector TriangleClosestPoint(const C3DVector& p, const CEdgeTriangle& triangle);
    static float LineDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b);
    static float LineDistanceSq(const C3DVector& p, const C3DVector& a, const C3DVector& b);
    static float SegmentDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b);
    static float SegmentDistanceSq(const C3DVector& p, const C3DVector& a, const C3DVector& b);
    // Strictly nearer than r.
    static bool IsNearLine(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r);
    static bool IsNearSegment(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r);
    // Nearest points of segment p0..p1 and segment q0..q1, first on the first.
    static CPointPair SegmentSegmentClosestPoints(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                                                  const C3DVector& q1);
    // Nearest points of the two lines; parallel lines answer (p0, p0).
    static CPointPair LineLineClosestPoints(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                                            const C3DVector& q1);
    // The screen point of a point of node's space; a point nearer than the
    // near plane comes back unchanged with hit false.
    static CPointHit ProjectNodePoint(const CCamera& camera, const CFrame& node, const C3DVector& point);

    // ---- Segments and lines against triangles ----

    // The segment p0..p1 against the triangle v0, v1, v2 (Moller-Trumbore).
    // facing: kContactFront and/or kContactBack; the front is the side
    // (v1 - v0) x (v2 - v0) points to. A hit answers the point and
    // side | kContactFace; no hit answers (p0, 0).
    static CHitPoint SegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                                     const C3DVector& v1, const C3DVector& v2, uint32_t facing);
    // The same for the whole line through p0 and p1.
    static CHitPoint LineTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                                  const C3DVector& v2, uint32_t facing);
    static bool SegmentHitsTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                                    const C3DVector& v1, const C3DVector& v2, uint32_t facing);
    static bool LineHitsTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                                 const C3DVector& v2, uint32_t facing);
    // Against a mesh triangle through its stored face and edge planes; an end
    // lying in the face plane does not hit. A triangle the mesh lacks: no hit.
    static CHitPoint SegmentMeshTriangle(const C3DVector& p0, const C3DVector& p1, const CMeshTriangleData& mesh,
                                         size_t triangle, uint32_t facing);
    // A resting sphere against a mesh triangle. request: the sides
    // (kContactFront, kContactBack) and parts (kContactFace, kContactEdge)
    // to test; edgeTolerance: how far outside an edge plane still counts as
    // over the face.
    static CHitPoint SphereMeshTriangle(const C3DVector& centre, float radius, const CMeshTriangleData& mesh,
                                        size_t triangle, uint32_t request, float edgeTolerance);
    // A sphere moving from p0 to p1 against a mesh triangle's front: the
    // centre at contact and the touching point, with kContactFace,
    // kContactEdge or kContactVertex. No contact: (p0, p0, 0).
    static CHitPair SweptSphereTriangle(const C3DVector& p0, const C3DVector& p1, float radius,
                                        const CMeshTriangleData& mesh, size_t triangle);

    // ---- Planes ----

    // The plane through q with normal n; a line along the plane misses.
    static CPointHit LinePlaneIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                           const C3DVector& q);
    // Only when a and b lie strictly on opposite sides.
    static CPointHit SegmentPlaneIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                              const C3DVector& q);
    // The plane dot(n, x) = d; a miss when |(b - a) . n| <= 0.001.
    static CPointHit LinePlaneDistanceIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                                   float d);
    static CPointHit SegmentPlaneDistanceIntersection(const C3DVector& a, const C3DVector& b, const C3DVector& n,
                                                      float d);

    // ---- Spheres and cylinders (touching is outside) ----

    static bool PointInSphere(const C3DVector& p, const C3DVector& centre, float radius);
    static bool SpheresOverlap(const C3DVector& c1, float r1, const C3DVector& c2, float r2);
    // depth = r1 + r2 - |c2 - c1|; true when it is positive.
    static bool SpherePenetration(const C3DVector& c1, float r1, const C3DVector& c2, float r2, float& depth);
    // Where the line, travelled from a towards b, first meets the sphere. A
    // line with a = b has no direction and misses.
    static CPointHit LineSphereEntry(const C3DVector& a, const C3DVector& b, const C3DVector& centre, float radius);
    // Entry and exit; a miss gives (a, a, false).
    static CPairHit LineSphere(const C3DVector& a, const C3DVector& b, const C3DVector& centre, float radius);
    // The infinite cylinder of radius r around the line c0c1. A line without
    // direction, or parallel to the axis, never crosses its surface: a miss.
    static CPointHit LineCylinderEntry(const C3DVector& a, const C3DVector& b, const C3DVector& c0,
                                       const C3DVector& c1, float radius);
    static CPairHit LineCylinder(const C3DVector& a, const C3DVector& b, const C3DVector& c0, const C3DVector& c1,
                                 float radius);

    // ---- Boxes ----

    // Ends on a bound count as inside.
    static bool SegmentHitsAxisBox(const C3DVector& p0, const C3DVector& p1, const CAxisBox& box);
    static bool PointInOrientedBox(const C3DVector& p, const COrientedBox& box);
    static bool SphereInsideOrientedBox(const C3DVector& centre, float radius, const COrientedBox& box);
    static bool SphereTouchesOrientedBox(const C3DVector& centre, float radius, const COrientedBox& box);
    // request: kContactEdge and/or kContactFace. Answers the centre with
    // kContactInside, the nearest edge point with 5, or the face point with 9.
    static CHitPoint SphereOrientedBox(const C3DVector& centre, float radius, const COrientedBox& box,
                                       uint32_t request);
    // The box's boundary point on the line of the two centres, when the box's
    // reach along it meets the sphere.
    static CPointHit SphereBoxAlongCentres(const C3DVector& centre, float radius, const COrientedBox& box);
    // Where the segment enters the box; a start inside gives (p0, false).
    static CPointHit SegmentBoxEntry(const C3DVector& p0, const C3DVector& p1, const COrientedBox& box);
    // The part of the segment inside the box.
    static CPairHit SegmentBoxClip(const C3DVector& p0, const C3DVector& p1, const COrientedBox& box);
    static bool SegmentHitsOrientedBox(const C3DVector& p0, const C3DVector& p1, const COrientedBox& box);
    // A point of radius r moving from p0 to p1 against the box: start inside
    // (p0, p0, kContactInside), start in the margin (inflated face point, box
    // face point, kContactMargin), entry (entry point, box face point,
    // kContactFace); no contact (p1, p1, 0).
    static CHitPair SegmentInflatedBox(const C3DVector& p0, const C3DVector& p1, float radius,
                                       const COrientedBox& box);
    // Separating axes of two boxes: rotation[i][j] = axis i of A . axis j of B,
    // translation = B's centre on A's axes. Touching boxes overlap.
    static bool BoxesOverlap(const float (&halfA)[3], const float (&halfB)[3], const CMatrix3& rotation,
                             const C3DVector& translation);
    static bool NodeBoxesOverlap(const CFrame& nodeA, const COrientedBox& boxA, const CFrame& nodeB,
                                 const COrientedBox& boxB);

    // ---- Bounding volumes ----

    // Inverted (min at the largest float, max at its negation) for no point.
    static CAxisBox AxisBoxOfPoints(std::span<const C3DVector> points);
    // The axis box as an oriented box on the world axes.
    static COrientedBox AxisBoxAsOrientedBox(std::span<const C3DVector> points);
    // The faces of the convex hull, not consistently oriented; none for a
    // flat or collinear set or when a step would need more than 451 faces.
    // The same points always give the same hull.
    static std::vector<CHullTriangle> ConvexHull(std::span<const C3DVector> points);
    // Cyclic Jacobi rotations of a symmetric matrix (by rows), 50 sweeps at most.
    static CEigenSystem JacobiEigen(const float (&matrix)[9]);
    // A box on the principal axes of the hull's surface; on the world axes
    // when there is no hull.
    static COrientedBox FitOrientedBox(std::span<const C3DVector> points);
    // The axis box when its volume is strictly smaller, else the fitted one.
    static COrientedBox ChooseSmallerVolume(std::span<const C3DVector> points);
    // Boxes carried between the spaces of nodes (world when not named). A node
    // of world scale 0 reads as scale 1.
    static CAxisBox AxisBoxNodeToNode(const CFrame& target, const CFrame& source, const CAxisBox& box);
    static CAxisBox AxisBoxNodeToWorld(const CFrame& node, const CAxisBox& box);
    static CAxisBox AxisBoxWorldToNode(const CFrame& node, const CAxisBox& box);
    // A half extent of 0 counts as 1 before the change of scale.
    static COrientedBox OrientedBoxNodeToNode(const CFrame& target, const CFrame& source, const COrientedBox& box);
    static COrientedBox OrientedBoxNodeToWorld(const CFrame& node, const COrientedBox& box);
    static COrientedBox OrientedBoxWorldToNode(const CFrame& node, const COrientedBox& box);
    // The box, on the target's axes, of vertices stored group by group, group
    // k carried by node k. A group running past the vertices ends the walk.
    static COrientedBox GroupedVerticesBoxInNode(const CFrame& target, std::span<const CFrame* const> nodes,
                                                 std::span<const C3DVector> positions,
                                                 std::span<const uint16_t> groupCounts);

    // ---- Screen rectangles ----

    // The pixels of the camera's screen a box of node's space covers, one
    // wider on every side; a box crossing the near plane is cut there.
    static CScreenRect OrientedBoxScreenRect(const CCamera& camera, const CFrame& node, const COrientedBox& box);
    static CBoxScreenRect OrientedBoxScreenRectDepth(const CCamera& camera, const CFrame& node,
                                                     const COrientedBox& box);
    // Widens rect by the screen point where the edge from nearer (in front of
    // the near plane) to beyond crosses the near plane.
    static void ExtendRectByNearCut(const CCamera& camera, CFloatRect& rect, const C3DVector& nearer,
                                    const C3DVector& beyond);
    // The rectangle of other's screen (its rectangle otherRect) as viewing
    // sees it, one wider on every side; all zero when no corner lies in front
    // of viewing (seen, when given, says whether one did).
    static CViewport ViewScreenRect(const CCamera& viewing, const CCamera& other, const CViewport& otherRect,
                                    bool* seen = nullptr);

    // ---- Convex volumes ----

    static bool PointInConvex(const C3DVector& p, const CConvexVolume& volume);
    static bool SphereInsideConvex(const C3DVector& centre, float radius, const CConvexVolume& volume);
    static bool SphereTouchesConvex(const C3DVector& centre, float radius, const CConvexVolume& volume);
};
