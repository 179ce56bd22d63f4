#include "engine3d/RelativeTransform.h"

CRelativeTransform ComputeRelativeTransform(const CFrame& a, const CFrame& b, int mode)
{
    CRelativeTransform result;
    if (mode != kRelativeRotation && mode != kRelativeFull)
        return result;
    result.rotation = CMatrix3::FromQuaternion(CQuaternion::ConjugateMultiply(a.WorldRotation(), b.WorldRotation()));
    if (mode == kRelativeRotation)
        return result;
    result.translation = a.FromWorld(b.WorldPosition());
    const float ratio = b.WorldScale() / a.WorldScale();
    for (float& element : result.rotation.m)
        element *= ratio;
    result.scale = RatioOrOne(a.WorldScale(), ScaleOrOne(b.WorldScale(), 1.0f));
    return result;
}
