/*
 * Places one node in another's space: the rotation first and then, in the full mode only, the
 * translation and scale, with A's scale divided out.
 */
#include "engine3d/RelativeTransform.h"

CRelativeTransform ComputeRelativeTransform(const CFrame& a, const CFrame& b, int mode)
{
    CRelativeTransform result;
    if (mode != kRelativeRotation && mode != kRelativeFull)
        return result;
    result.rotation = CMatrix3::FromQuaternion(CQuaternion::ConjugateMultiply(a.WorldRotation(), b.WorldRotation()));
    if (mode == kRelativeRotation)
        return result;
    // A node A of world scale 0 reads as scale 1, as the nodes do.
    const float scaleA = a.WorldScale() == 0.0f ? 1.0f : a.WorldScale();
    result.translation = a.WorldRotation().InverseRotate(b.WorldPosition() - a.WorldPosition()) * (1.0f / scaleA);
    const float ratio = b.WorldScale() / scaleA;
    // The relative scale goes into every element: with A at 2 and B at 6, each is tripled.
    for (float& element : result.rotation.m)
        element *= ratio;
    result.scale = RatioOrOne(scaleA, ScaleOrOne(b.WorldScale(), 1.0f));
    return result;
}
