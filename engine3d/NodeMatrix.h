#pragma once
#include "engine3d/Matrix4.h"
#include "framework/Frame.h"
#include "framework/Matrix3.h"

// The world matrix of a transform node: its world rotation, position and
// scale.
inline CMatrix4 NodeWorldMatrix(const CFrame& node)
{
    CMatrix4 world;
    world.SetRotationTranslationScale(CMatrix3::FromQuaternion(node.WorldRotation()), node.WorldPosition(),
                                      node.WorldScale());
    return world;
}
