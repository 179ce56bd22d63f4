#pragma once
#include "framework/3DVector.h"

// An axis-aligned box.
struct CAxisBox {
    C3DVector min;
    C3DVector max;

    constexpr bool operator==(const CAxisBox&) const = default;
};
