#pragma once
#include "engine3d/Matrix4.h"

class CCamera;

// The texture matrix that throws a projector's picture onto what camera
// sees: a camera-space position goes to the world, into the projector's
// space and through its projection, then to texture coordinates (0..1 from
// left to right and top to bottom, before the division by w).
CMatrix4 ProjectorTextureMatrix(const CCamera& camera, const CCamera& projector);
