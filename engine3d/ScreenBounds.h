#pragma once
#include "framework/3DVector.h"
#include "framework/Viewport.h"

class CCamera;
class CFrame;

// What a camera sees of a sphere given in a node's space (centre, radius;
// a radius of 0 stands for 1).

// The sphere's screen rectangle and the inverse depths of its nearest and
// farthest points. A sphere crossing the near plane or wholly outside gives
// a zero rectangle with 1 / near and 1 / far.
struct CSphereScreenRect {
    CViewport rect;
    float nearInverseDepth = 0.0f;
    float farInverseDepth = 0.0f;
};
CSphereScreenRect SphereScreenRect(const CCamera& camera, const CFrame& node, const C3DVector& centre, float radius);

// The cosine of the half-angle under which the sphere is seen, and whether
// the eye lies outside it ((0, false) when it does not).
struct CConeCosine {
    float cosine = 0.0f;
    bool outside = false;
};
CConeCosine SphereConeCosine(const CCamera& camera, const CFrame& node, const C3DVector& centre, float radius);
CConeCosine PointSphereConeCosine(const C3DVector& eye, const C3DVector& centre, float radius);
