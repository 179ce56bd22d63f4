#pragma once
#include "framework/3DVector.h"

#include <cmath>

// A box: centre +- halfExtent[i] along the unit axis[i]. radius is the
// length of (halfExtent[0], halfExtent[1], halfExtent[2]), the radius of the
// bounding sphere around the centre.
struct COrientedBox {
    C3DVector centre;
    float radius = 0.0f;
    C3DVector axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float halfExtent[3] = {0, 0, 0};

    bool operator==(const COrientedBox&) const = default;

    // Fills the box and derives its radius.
    void Set(const C3DVector& boxCentre, const C3DVector& axis0, const C3DVector& axis1, const C3DVector& axis2,
             float half0, float half1, float half2)
    {
        centre = boxCentre;
        axis[0] = axis0;
        axis[1] = axis1;
        axis[2] = axis2;
        halfExtent[0] = half0;
        halfExtent[1] = half1;
        halfExtent[2] = half2;
        radius = std::sqrt(half0 * half0 + half1 * half1 + half2 * half2);
    }
};
