/*
 * Chains matrices for row vectors, so the leftmost factor applies first.
 */
#include "views3d/ProjectorTexture.h"

#include "engine3d/Camera.h"
#include "engine3d/NodeMatrix.h"

CMatrix4 ProjectorTextureMatrix(const CCamera& camera, const CCamera& projector)
{
    CMatrix4 toTexture;
    toTexture(0, 0) = 0.5f;
    // Texture y runs downwards: clip y 1 becomes 0 and -1 becomes 1.
    toTexture(1, 1) = -0.5f;
    toTexture(3, 0) = 0.5f;
    toTexture(3, 1) = 0.5f;
    return NodeWorldMatrix(camera.Node()) * NodeWorldMatrix(projector.Node()).Inverse() *
           projector.GetProjectionMatrix() * toTexture;
}
