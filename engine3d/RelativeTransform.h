#pragma once
#include "framework/3DVector.h"
#include "framework/Frame.h"
#include "framework/Matrix3.h"

// Node B's placement in node A's space: a point p of B's space is
// rotation.Transform(p) + translation in A's. In the full mode the rotation
// carries the relative scale as well.
struct CRelativeTransform {
    C3DVector translation;
    CMatrix3 rotation;
    float scale = 1.0f;
};

enum : int {
    kRelativeRotation = 2,  // rotation only
    kRelativeFull = 7,      // translation, rotation and scale
};

// Any other mode gives the identity.
CRelativeTransform ComputeRelativeTransform(const CFrame& a, const CFrame& b, int mode);
