#pragma once
#include "engine3d/Plane.h"

#include <vector>

// The convex region on the non-negative side of every plane.
struct CConvexVolume {
    std::vector<CPlane> planes;
};
