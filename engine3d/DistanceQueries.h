#pragma once
#include "engine3d/DirectedLine.h"
#include "engine3d/EdgeTriangle.h"
#include "engine3d/HitPoint.h"
#include "framework/3DVector.h"

// Distances between points, lines, rays, segments and triangles, with the
// parameters of the closest points (in the order of the arguments they
// belong to). Two families: the squared distance, where directions whose
// determinant is below 1e-08 count as parallel, and the distance itself,
// below 1e-05. A component with a zero direction is a point: its parameter
// is 0 and the other takes its nearest point to it.

float LineLineDistanceSq(const CDirectedLine& line0, const CDirectedLine& line1, float& s, float& t);
float LineRayDistanceSq(const CDirectedLine& line, const CDirectedLine& ray, float& s, float& t);
float LineSegmentDistanceSq(const CDirectedLine& line, const CDirectedLine& segment, float& s, float& t);
float RayRayDistanceSq(const CDirectedLine& ray0, const CDirectedLine& ray1, float& s, float& t);
float RaySegmentDistanceSq(const CDirectedLine& ray, const CDirectedLine& segment, float& s, float& t);
float SegmentSegmentDistanceSq(const CDirectedLine& segment0, const CDirectedLine& segment1, float& s, float& t);
float LineLineDistance(const CDirectedLine& line0, const CDirectedLine& line1, float& s, float& t);
float LineRayDistance(const CDirectedLine& line, const CDirectedLine& ray, float& s, float& t);
float LineSegmentDistance(const CDirectedLine& line, const CDirectedLine& segment, float& s, float& t);
float RayRayDistance(const CDirectedLine& ray0, const CDirectedLine& ray1, float& s, float& t);
float RaySegmentDistance(const CDirectedLine& ray, const CDirectedLine& segment, float& s, float& t);
float SegmentSegmentDistance(const CDirectedLine& segment0, const CDirectedLine& segment1, float& s, float& t);

float PointLineDistanceSq(const C3DVector& point, const CDirectedLine& line, float& t);
float PointRayDistanceSq(const C3DVector& point, const CDirectedLine& ray, float& t);
float PointSegmentDistanceSq(const C3DVector& point, const CDirectedLine& segment, float& t);
float PointTriangleDistance(const C3DVector& point, const CEdgeTriangle& triangle, float& s, float& t);

// r on the segment, (s, t) on the triangle.
float SegmentTriangleDistanceSq(const CDirectedLine& segment, const CEdgeTriangle& triangle, float& r, float& s,
                                float& t);
float SegmentTriangleDistance(const CDirectedLine& segment, const CEdgeTriangle& triangle, float& r, float& s,
                              float& t);
float TriangleTriangleDistanceSq(const CEdgeTriangle& triangle0, const CEdgeTriangle& triangle1, float& s0, float& t0,
                                 float& s1, float& t1);
// The closest point of segment p0..p1, then that of triangle t0, t1, t2.
CPointPair SegmentTriangleClosestPoints(const C3DVector& p0, const C3DVector& p1, const C3DVector& t0,
                                        const C3DVector& t1, const C3DVector& t2);

// The nearest point of segment a..b to p, and the unclamped parameter of
// p's projection (a and 0 when a = b).
struct CSegmentPoint {
    C3DVector point;
    float u = 0.0f;
};
CSegmentPoint NearestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b);
