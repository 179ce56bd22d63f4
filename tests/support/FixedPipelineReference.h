#pragma once
#include <array>
#include <cstdint>

#include "framework/Color.h"
#include "framework/DeviceState.h"

// Direct3D 9's fixed pipeline computed on the processor, one vertex or pixel
// at a time, as the yardstick of drawing tests. Matrices are row-vector
// (position times matrix), as the device receives them.
namespace FixedPipelineReference {

using Vector3 = std::array<float, 3>;
using Vector4 = std::array<float, 4>;

// p times m, p taken as a row vector.
Vector4 Transform(const Vector4& p, const float* m);

struct SLitVertex {
    CColor diffuse;
    CColor specular;
};
// Lights a vertex given in object space with the state's world and view
// matrices, enabled lights and material. Vertex colours, when given, stand
// for the diffuse and specular material.
SLitVertex Light(const CDeviceState& state, const Vector3& position, const Vector3& normal,
                 const CColor* vertexDiffuse = nullptr, const CColor* vertexSpecular = nullptr);

// What stages 0.. produce from the vertex colours and each stage's texel,
// until the first disabled stage.
CColor Combine(const CDeviceState& state, const CColor& diffuse, const CColor& specular, const CColor* texels);

// The fog factor of a distance (1: no fog, 0: the fog colour).
float FogFactor(uint32_t mode, float start, float end, float density, float depth);
CColor ApplyFog(const CColor& color, const CColor& fog, float factor);

// The colour left in the target after blending source over target.
CColor Blend(const CColor& source, const CColor& target, uint32_t sourceBlend, uint32_t targetBlend, uint32_t op);

// Comparison functions of the alpha, depth and stencil tests: value `func` reference.
bool Compare(uint32_t func, uint32_t value, uint32_t reference);
// A stencil value after an operation.
uint8_t StencilOperation(uint32_t op, uint8_t value, uint8_t reference);

// The texture coordinates a stage samples (after generation, the transform
// and the projective divide). `set` holds the vertex's coordinates, `size` of
// them; position and normal are in object space.
Vector4 TextureCoordinates(const CDeviceState& state, uint32_t stage, const Vector4& set, int size,
                           const Vector3& position, const Vector3& normal);

// The world-space position of a blended vertex: weights for all but the last
// matrix, the last gets the rest; indices into the world matrices.
Vector4 BlendPosition(const CDeviceState& state, const Vector3& position, const float* weights, int weightCount,
                      const uint8_t* indices);

// Channel distance of two packed colours, largest of the four.
int ColorDistance(uint32_t a, uint32_t b);

}  // namespace FixedPipelineReference
