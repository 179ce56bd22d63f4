#pragma once
#include "framework/3DVector.h"

#include <cstdint>

// Contact flags of the geometry queries. A facing mask is made of the first
// two: kContactFront | kContactBack accepts both sides.
enum : uint32_t {
    kContactFront = 1,
    kContactBack = 2,
    kContactEdge = 4,
    kContactFace = 8,
    kContactVertex = 16,
    kContactInside = 32,
    kContactMargin = 128,
};

// The answer of a query against one primitive: where, and how it was met
// (flags 0: no contact).
struct CHitPoint {
    C3DVector point;
    uint32_t flags = 0;

    bool IsHit() const { return flags != 0; }
};
