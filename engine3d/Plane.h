#pragma once
#include "framework/3DVector.h"

// The plane dot(normal, X) = distance; the normal need not be unit length.
// The front side is where the signed distance is positive.
struct CPlane {
    C3DVector normal;
    float distance = 0.0f;

    constexpr bool operator==(const CPlane&) const = default;

    constexpr float SignedDistance(const C3DVector& point) const { return C3DVector::Dot(normal, point) - distance; }
};
