#pragma once
#include "framework/3DVector.h"

// A box: centre +- halfExtent[i] along the unit axis[i]. radius is the
// length of (halfExtent[0], halfExtent[1], halfExtent[2]), the radius of the
// bounding sphere around the centre.
struct COrientedBox {
    C3DVector centre;
    float radius = 0.0f;
    C3DVector axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float halfExtent[3] = {0, 0, 0};
};
