#pragma once
#include "framework/3DVector.h"

// The triangle origin + s * edge0 + t * edge1 with s >= 0, t >= 0, s + t <= 1.
struct CEdgeTriangle {
    C3DVector origin;
    C3DVector edge0;
    C3DVector edge1;

    constexpr bool operator==(const CEdgeTriangle&) const = default;
};
