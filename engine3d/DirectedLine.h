#pragma once
#include "framework/3DVector.h"

// origin + t direction (not normalised): a line for every t, a ray for
// t >= 0, a segment for 0 <= t <= 1 (its direction is end - start).
struct CDirectedLine {
    C3DVector origin;
    C3DVector direction;
};
