#pragma once
#include <array>
#include <cstdint>

#include "engine3d/Matrix4.h"
#include "framework/3DVector.h"
#include "framework/Color.h"
#include "framework/StateStack.h"
#include "framework/Vector4.h"
#include "framework/Viewport.h"

class CTexture;
class CVertexBuffer;
class CIndexBuffer;
class CVertexShader;
class CPixelShader;
class CEffect;

// The render-state blocks. Member initialisers are the defaults of the base
// level and of a reset push; enumerated values use the engine's numbering
// (see StateTables.h for the device's).

struct SDepthBlock {
    int32_t mode = 1;  // 0 off, 1 depth buffer, bit 1 set: w-buffer
    bool write = true;
    int32_t func = 2;
    float bias = 0.0f;
};

struct SRasterBlock {
    int32_t cull = 2;
    int32_t fill = 2;
    int32_t shade = 1;
};

struct SStencilBlock {
    int32_t mode = 0;  // 0 off, 1 one-sided, 2 two-sided
    int32_t func = 7;
    int32_t fail = 0;
    int32_t depthFail = 0;
    int32_t pass = 0;
    int32_t ccwFunc = 7;
    int32_t ccwFail = 0;
    int32_t ccwDepthFail = 0;
    int32_t ccwPass = 0;
    uint32_t ref = 0;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};

struct SAlphaTestBlock {
    bool enable = false;
    int32_t func = 2;
    float ref = 0.0f;
};

struct SFogBlock {
    bool enable = false;
    int32_t mode = 0;
    float start = 0.0f;
    float end = 1.0f;
    float density = 1.0f;
    CColor color{0, 0, 0, 1};
};

struct SBlendBlock {
    bool enable = false;
    int32_t source = 0;
    int32_t op = 0;
    int32_t destination = 1;
};

struct SConstantColorBlock {
    bool enable = false;
    CColor color{1, 1, 1, 1};
    bool writeRed = true;
    bool writeGreen = true;
    bool writeBlue = true;
    bool writeAlpha = true;
};

struct SMaterialBlock {
    CColor ambient{0.2f, 0.2f, 0.2f, 1};
    CColor diffuse{0.8f, 0.8f, 0.8f, 1};
    CColor specular{0, 0, 0, 1};
    CColor emissive{0, 0, 0, 1};
    float shininess = 0.0f;
    CVector4 constants[4];
};

struct SLightingBlock {
    bool enable = false;
};

// Light kinds: the low three bits select 1 point, 4 spot, anything else
// directional; kLightAttenuated means the three attenuation terms are used.
enum : int32_t { kLightKindMask = 7, kLightPoint = 1, kLightSpot = 4, kLightAttenuated = 0x10 };

struct SLightBlock {
    bool enable = false;
    int32_t kind = 2;
    CColor ambient{0, 0, 0, 1};
    CColor diffuse{1, 1, 1, 1};
    CColor specular{1, 1, 1, 1};
    float attenuation[3] = {1, 0, 0};
    float range = 0;
    float falloff = 0;
    float innerCone = 0;
    float outerCone = 0;
    C3DVector position;
    C3DVector direction{0, 0, 1};
};

struct SStageBlock {
    int32_t combineMode = 1;
    int32_t colorArg1 = 3;
    int32_t colorOp = 0;
    int32_t colorArg2 = 0;
    int32_t alphaArg1 = 3;
    int32_t alphaOp = 0;
    int32_t alphaArg2 = 0;
    int32_t texCoordIndex = 0;
    int32_t transformFlags = 0;
    int32_t genMode = 0;
};

struct SSamplerBlock {
    CTexture* texture = nullptr;  // not counted
    int32_t addressU = 0;
    int32_t addressV = 0;
    int32_t addressW = 0;
    int32_t minFilter = 2;
    int32_t magFilter = 2;
    int32_t mipFilter = 0;
};

struct SViewportBlock {
    CViewport rect;
};

struct SDrawBlock {
    static constexpr int kStreams = 8;
    CVertexBuffer* streams[kStreams] = {};  // not counted
    CIndexBuffer* indices = nullptr;
    int32_t firstIndex = 0;
    CVertexShader* vertexShader = nullptr;
    CPixelShader* pixelShader = nullptr;
    CEffect* effect = nullptr;
    int32_t primitive = 1;
    int32_t vertexCount = 0;
    int32_t passCount = 1;
    CVector4 clipPlane;
    bool clipEnable = false;
};

struct SBlendMatrixCountBlock {
    int32_t count = 0;
};

struct SEffectConstantsBlock {
    float time = 0.0f;
    CVector4 user[16];
};

struct SMatrixBlock {
    CMatrix4 matrix;
};

// Every stack of the display, with push, pop and pass replay over the stacks
// that take part in them.
class CRenderStates {
public:
    static constexpr int kLights = 8;
    static constexpr int kStages = 8;
    static constexpr int kSamplers = 16;
    static constexpr int kMatrices = 275;
    // Matrix slots: model, projection, camera, the stage texture matrices,
    // further matrices, then the palette matrices of vertex blending, which
    // are never pushed or popped.
    static constexpr int kModelMatrix = 0;
    static constexpr int kProjectionMatrix = 1;
    static constexpr int kCameraMatrix = 2;
    static constexpr int kTextureMatrix0 = 3;
    static constexpr int kPaletteMatrix0 = 19;
    static constexpr int kPaletteMatrices = kMatrices - kPaletteMatrix0;

    CRenderStates() { Reset(); }

    // Start-up state: every stack on its base level with the defaults.
    void Reset();

    void Push(bool reset);
    // Leaves `levels` levels; false when a stack was already at its base level.
    bool Pop(int levels);
    void Rewind(int levels);
    void Advance();

    // The identity for an index outside 0..274.
    const CMatrix4& Matrix(int index) const;
    // Null for an index outside 0..274.
    CMatrix4* WriteMatrix(int index);

    CStateStack<SDepthBlock> depth;
    CStateStack<SRasterBlock> raster;
    CStateStack<SStencilBlock> stencil;
    CStateStack<SAlphaTestBlock> alphaTest;
    CStateStack<SFogBlock> fog;
    CStateStack<SBlendBlock> blend;
    CStateStack<SConstantColorBlock> constantColor;
    CStateStack<SMaterialBlock> material;
    CStateStack<SLightingBlock> lighting;
    std::array<CStateStack<SLightBlock>, kLights> lights;
    std::array<CStateStack<SStageBlock>, kStages> stages;
    std::array<CStateStack<SSamplerBlock>, kSamplers> samplers;
    // Whether each stage was last combined with a texture: a stage combines
    // differently without one, so a change of either sends it again.
    std::array<bool, kStages> stageTextured{};
    CStateStack<SViewportBlock> viewport;
    CStateStack<SDrawBlock> draw;
    CStateStack<SBlendMatrixCountBlock> blendMatrixCount;
    CStateStack<SEffectConstantsBlock> effectConstants;
    std::array<CStateStack<SMatrixBlock>, kPaletteMatrix0> matrices;
    std::array<CMatrix4, kPaletteMatrices> paletteMatrices;

private:
    // Calls f on every stack that push and pop move, the draw stack last.
    template <class F>
    void ForEachPushed(F&& f, bool withDraw);
};
