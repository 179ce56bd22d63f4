#pragma once
#include "framework/3DVector.h"

// The triangle origin + s * edge0 + t * edge1 with s >= 0, t >= 0, s + t <= 1.
struct CEdgeTriangle {
    C3DVector origin;
    C3DVector edge0;
    C3DVector edge1;

    static constexpr CEdgeTriangle FromVertices(const C3DVector& v0, const C3DVector& v1, const C3DVector& v2)
    {
        return {v0, v1 - v0, v2 - v0};
    }
};
