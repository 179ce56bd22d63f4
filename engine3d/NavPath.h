#pragma once
#include <cstdint>
#include <deque>

#include "framework/3DVector.h"

// A way over a ground: the points from where the walk starts to the goal.
struct CNavPath {
    std::deque<C3DVector> points;
    // 1 when the goal asked for lay more than 10 units from the ground.
    uint8_t goalOffGround = 0;

    struct Step {
        C3DVector point;
        bool arrived = false;
    };
    // Where a walker near position stands after walking distance further along
    // the path, and whether that is the end of it.
    Step PointOnPath(const C3DVector& position, float distance) const;
};
