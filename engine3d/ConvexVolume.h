#pragma once
#include <vector>

#include "engine3d/Plane.h"

// The region on the non-negative side of every plane; no plane holds
// everything.
struct CConvexVolume {
    std::vector<CPlane> planes;
};
