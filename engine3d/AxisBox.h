#pragma once
#include "framework/3DVector.h"

// An axis-aligned box from min to max, bounds included.
struct CAxisBox {
    C3DVector min;
    C3DVector max;
};
