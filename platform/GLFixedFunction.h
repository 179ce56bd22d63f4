#pragma once
#include <cstdint>
#include <iterator>
#include <string>

#include "framework/DeviceState.h"
#include "platform/GLShaderCache.h"

namespace Platform {

// Direct3D 9's fixed vertex pipeline and fog in generated GLSL: vertex
// blending, lights, texture-coordinate generation and transforms, user clip
// planes. The key says which parts a program holds; the uniforms carry the
// device state they read.

// Groups of uniforms sent together; a program receives a group again only
// after its generation changed. kUniformPipeline holds the device's own
// (pixel offset, texture factor, alpha reference, palette row).
enum EUniformGroup { kUniformTransforms, kUniformLights, kUniformTextureMatrices, kUniformClipPlanes, kUniformFog,
                     kUniformBlendMatrices, kUniformPipeline, kUniformGroups };

// result = a times b, row-vector 4x4 matrices (a applies first).
void MultiplyMatrices(const float* a, const float* b, float* result);

// The part of the key that the fixed pipeline's state selects.
void FillFixedFunctionKey(const CDeviceState& state, SShaderKey* key);

// The vertex shader of a key.
std::string FixedFunctionVertexSource(const SShaderKey& key);
// Fragment shader code applying fog to `current` (empty without fog), and its
// declarations.
std::string FogDeclarations(const SShaderKey& key);
std::string FogSource(const SShaderKey& key);
// The texture coordinates stage i samples, from vTex<i>.
std::string StageCoordinates(const SStageKey& stage, int index);

// Looks up the fixed pipeline's uniform locations of a linked program.
void FindFixedFunctionUniforms(SShaderProgram* program);

// Sends the uniform groups whose generation differs from what the program
// last received. blendMatrices: how many world matrices blending may index.
struct SUniformGenerations {
    uint32_t value[kUniformGroups] = {1, 1, 1, 1, 1, 1, 1};
    void Touch(EUniformGroup group) { ++value[group]; }
    // Whether the program has yet to receive the group; it counts as sent.
    bool Due(const SShaderProgram& program, EUniformGroup group) const;
};
static_assert(std::size(SShaderProgram{}.sent) == kUniformGroups);
void SendFixedFunctionUniforms(const SShaderProgram& program, const SShaderKey& key, const CDeviceState& state,
                               const SUniformGenerations& generations, uint32_t blendMatrices);

}  // namespace Platform
