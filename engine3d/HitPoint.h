#pragma once
#include "framework/3DVector.h"

#include <cstdint>

// Contact flags of the geometry queries. A facing mask is made of the first
// two: kContactFront | kContactBack accepts both sides. As request bits the
// first four say what to test; as result bits they say what was met.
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

// A contact that reports two points (flags 0: no contact).
struct CHitPair {
    C3DVector first;
    C3DVector second;
    uint32_t flags = 0;

    bool IsHit() const { return flags != 0; }
};

// A yes/no answer with one point.
struct CPointHit {
    C3DVector point;
    bool hit = false;
};

// A yes/no answer with two points.
struct CPairHit {
    C3DVector first;
    C3DVector second;
    bool hit = false;
};

// The closest points of two lines or segments, one on each.
struct CPointPair {
    C3DVector first;
    C3DVector second;
};
