#pragma once
#include "engine3d/HitPoint.h"
#include "framework/3DVector.h"

#include <cstdint>

// Intersection queries between segments, lines and triangles.
class CGeometry {
public:
    // The segment p0..p1 against the triangle v0, v1, v2 (Moller-Trumbore).
    // facing: kContactFront and/or kContactBack; the front is the side
    // (v1 - v0) x (v2 - v0) points to. A hit answers the point and
    // side | kContactFace; no hit answers (p0, 0).
    static CHitPoint SegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                                     const C3DVector& v1, const C3DVector& v2, uint32_t facing);
};
