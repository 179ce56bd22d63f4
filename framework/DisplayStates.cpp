/*
 * Turns CDisplay's state calls into writes to the state blocks held in the shared DisplayData().
 * The setters only record values; none of them calls the device here. Each takes its block through
 * Write() and assigns its own fields, so the other fields of that block keep what they held.
 * Setters that take an index check it first and drop the call with a log line when it is out of
 * range. PushStates and PopStates bracket temporary changes, and PushPass also raises a pass count
 * in the draw block that PopStates hands to Pop.
 */
#include "framework/Display.h"
#include "framework/DisplayData.h"
#include "framework/Log.h"

namespace {

// Gives a reference, not a copy, so writes through it reach the shared states.
CRenderStates& Stacks() { return DisplayData().states; }

}  // namespace

SDisplayData& DisplayData()
{
    // Built on the first call, so code that runs during static initialisation can use it whatever
    // the order of the units. The same object is returned from then on.
    static SDisplayData data;
    return data;
}

// Accepts 0 up to count - 1. With a count of 4, index 3 passes, while 4 and -1 are logged under
// the given method name and refused. Callers must skip their write on false, because the index
// goes straight into an array.
bool CheckDisplayIndex(int32_t index, int32_t count, const char* method)
{
    if (index >= 0 && index < count)
        return true;
    LogMessage("Erreur( CDisplay \\ %s ) : indice %d hors limites !\n", method, index);
    return false;
}

// The four depth settings share one block, and each call replaces a single field of it. Culling,
// filling and shading share the raster block in the same way.
void CDisplay::SetDepthTest(int32_t mode) { Stacks().depth.Write().mode = mode; }
void CDisplay::SetDepthWrite(bool enable) { Stacks().depth.Write().write = enable; }
void CDisplay::SetDepthFunc(int32_t func) { Stacks().depth.Write().func = func; }
void CDisplay::SetDepthBias(float bias) { Stacks().depth.Write().bias = bias; }
void CDisplay::SetCullMode(int32_t mode) { Stacks().raster.Write().cull = mode; }
void CDisplay::SetFillMode(int32_t mode) { Stacks().raster.Write().fill = mode; }
void CDisplay::SetShadeMode(int32_t mode) { Stacks().raster.Write().shade = mode; }
void CDisplay::SetStencilMode(int32_t mode) { Stacks().stencil.Write().mode = mode; }
void CDisplay::SetStencilFunc(int32_t func) { Stacks().stencil.Write().func = func; }

void CDisplay::SetStencilOps(int32_t fail, int32_t depthFail, int32_t pass)
{
    // The block is fetched once and its reference reused, so the three operations land in the same
    // block. The mode and the comparison function are left alone.
    SStencilBlock& block = Stacks().stencil.Write();
    block.fail = fail;
    block.depthFail = depthFail;
    block.pass = pass;
}

// The counter-clockwise function and operations are separate fields, so setting the ordinary ones
// does not change these, nor the reverse. A caller that wants both sides alike must make both
// calls.
void CDisplay::SetStencilCcwFunc(int32_t func) { Stacks().stencil.Write().ccwFunc = func; }

void CDisplay::SetStencilCcwOps(int32_t fail, int32_t depthFail, int32_t pass)
{
    SStencilBlock& block = Stacks().stencil.Write();
    block.ccwFail = fail;
    block.ccwDepthFail = depthFail;
    block.ccwPass = pass;
}

void CDisplay::SetStencilRef(uint32_t ref, uint32_t readMask, uint32_t writeMask)
{
    // The reference and the two masks are replaced together, so a caller changing one of them must
    // pass the other two again.
    SStencilBlock& block = Stacks().stencil.Write();
    block.ref = ref;
    block.readMask = readMask;
    block.writeMask = writeMask;
}

void CDisplay::SetAlphaTest(bool enable) { Stacks().alphaTest.Write().enable = enable; }

void CDisplay::SetAlphaFunc(int32_t func, float ref)
{
    // Setting the function does not switch the test on; SetAlphaTest holds that flag in the same
    // block.
    SAlphaTestBlock& block = Stacks().alphaTest.Write();
    block.func = func;
    block.ref = ref;
}

void CDisplay::SetFogEnable(bool enable) { Stacks().fog.Write().enable = enable; }

void CDisplay::SetFog(int32_t mode, float start, float end, float density)
{
    // Enabling and colour are set by their own calls and survive this one, so the fog parameters
    // can be changed while fog is off.
    SFogBlock& block = Stacks().fog.Write();
    block.mode = mode;
    block.start = start;
    block.end = end;
    block.density = density;
}

void CDisplay::SetFogColor(const CColor& color) { Stacks().fog.Write().color = color; }
void CDisplay::SetBlendEnable(bool enable) { Stacks().blend.Write().enable = enable; }

void CDisplay::SetBlendFunc(int32_t source, int32_t op, int32_t destination)
{
    SBlendBlock& block = Stacks().blend.Write();
    block.source = source;
    block.op = op;
    block.destination = destination;
}

void CDisplay::SetBlendFuncSeparate(int32_t source, int32_t destination, int32_t, int32_t)
{
    SBlendBlock& block = Stacks().blend.Write();
    block.source = source;
    block.destination = destination;
}

void CDisplay::EnableConstantColor(bool enable) { Stacks().constantColor.Write().enable = enable; }
void CDisplay::SetConstantColor(const CColor& color) { Stacks().constantColor.Write().color = color; }

void CDisplay::SetColorWriteMask(bool red, bool green, bool blue, bool alpha)
{
    // The write mask lives in the constant colour block, next to the fields set by
    // EnableConstantColor and SetConstantColor. Whatever handles that block as a unit therefore
    // handles the mask with it.
    SConstantColorBlock& block = Stacks().constantColor.Write();
    block.writeRed = red;
    block.writeGreen = green;
    block.writeBlue = blue;
    block.writeAlpha = alpha;
}

void CDisplay::SetMaterial(const CColor& ambient, const CColor& diffuse, const CColor& specular,
                           const CColor& emissive, float shininess)
{
    SMaterialBlock& block = Stacks().material.Write();
    block.ambient = ambient;
    block.diffuse = diffuse;
    block.specular = specular;
    block.emissive = emissive;
    block.shininess = shininess;
}

void CDisplay::SetMaterialConstant(int32_t index, const CVector4& value)
{
    // The limit of 4 admits indices 0 to 3 and must not exceed the size of the constants array in
    // SMaterialBlock.
    if (CheckDisplayIndex(index, 4, "SetMaterialConstant"))
        Stacks().material.Write().constants[index] = value;
}

void CDisplay::SetLighting(bool enable) { Stacks().lighting.Write().enable = enable; }

void CDisplay::SetLightEnable(int32_t light, bool enable)
{
    // Each light has its own entry, so enabling one leaves the others untouched.
    if (CheckDisplayIndex(light, CRenderStates::kLights, "SetLightEnable"))
        Stacks().lights[light].Write().enable = enable;
}

void CDisplay::SetLight(int32_t light, int32_t kind, const CColor& ambient, const CColor& diffuse,
                        const CColor& specular, float attenuation0, float attenuation1, float attenuation2,
                        float range, float falloff, float innerCone, float outerCone)
{
    if (!CheckDisplayIndex(light, CRenderStates::kLights, "SetLight"))
        return;
    // Covers the light's kind, colours, attenuation, range and cone only. Its enable flag,
    // position and direction come from their own setters and keep their values, so these calls can
    // be made in any order.
    SLightBlock& block = Stacks().lights[light].Write();
    block.kind = kind;
    block.ambient = ambient;
    block.diffuse = diffuse;
    block.specular = specular;
    block.attenuation[0] = attenuation0;
    block.attenuation[1] = attenuation1;
    block.attenuation[2] = attenuation2;
    block.range = range;
    block.falloff = falloff;
    block.innerCone = innerCone;
    block.outerCone = outerCone;
}

void CDisplay::SetLightPosition(int32_t light, const C3DVector& position)
{
    if (CheckDisplayIndex(light, CRenderStates::kLights, "SetLightPosition"))
        Stacks().lights[light].Write().position = position;
}

void CDisplay::SetLightDirection(int32_t light, const C3DVector& direction)
{
    if (CheckDisplayIndex(light, CRenderStates::kLights, "SetLightDirection"))
        Stacks().lights[light].Write().direction = direction;
}

void CDisplay::SetStageMode(int32_t stage, int32_t combineMode)
{
    // Stages and samplers are checked against separate limits, kStages here and kSamplers in the
    // texture calls, so an index good for one need not be good for the other.
    if (CheckDisplayIndex(stage, CRenderStates::kStages, "SetStageMode"))
        Stacks().stages[stage].Write().combineMode = combineMode;
}

void CDisplay::SetStageOps(int32_t stage, int32_t colorArg1, int32_t colorOp, int32_t colorArg2, int32_t alphaArg1,
                           int32_t alphaOp, int32_t alphaArg2)
{
    if (!CheckDisplayIndex(stage, CRenderStates::kStages, "SetStageOps"))
        return;
    SStageBlock& block = Stacks().stages[stage].Write();
    // Explicit operations cancel a combine mode stored earlier. SetStageMode(0, 3) followed by
    // this call on stage 0 leaves mode 0; in the reverse order mode 3 stands, with these
    // operations still stored beside it.
    block.combineMode = 0;
    block.colorArg1 = colorArg1;
    block.colorOp = colorOp;
    block.colorArg2 = colorArg2;
    block.alphaArg1 = alphaArg1;
    block.alphaOp = alphaOp;
    block.alphaArg2 = alphaArg2;
}

void CDisplay::SetTexCoordIndex(int32_t stage, int32_t index)
{
    if (CheckDisplayIndex(stage, CRenderStates::kStages, "SetTexCoordIndex"))
        Stacks().stages[stage].Write().texCoordIndex = index;
}

void CDisplay::SetTextureTransformFlags(int32_t stage, int32_t flags)
{
    if (CheckDisplayIndex(stage, CRenderStates::kStages, "SetTextureTransformFlags"))
        Stacks().stages[stage].Write().transformFlags = flags;
}

void CDisplay::SetTexGenMode(int32_t stage, int32_t mode)
{
    if (CheckDisplayIndex(stage, CRenderStates::kStages, "SetTexGenMode"))
        Stacks().stages[stage].Write().genMode = mode;
}

void CDisplay::SetTexture(int32_t sampler, CTexture* texture)
{
    // Only the texture field is replaced; the filters and address modes of the sampler stay, so
    // changing textures does not require setting them again.
    if (CheckDisplayIndex(sampler, CRenderStates::kSamplers, "SetTexture"))
        Stacks().samplers[sampler].Write().texture = texture;
}

void CDisplay::SetTextureFilter(int32_t sampler, int32_t minFilter, int32_t magFilter, int32_t mipFilter)
{
    if (!CheckDisplayIndex(sampler, CRenderStates::kSamplers, "SetTextureFilter"))
        return;
    SSamplerBlock& block = Stacks().samplers[sampler].Write();
    block.minFilter = minFilter;
    block.magFilter = magFilter;
    block.mipFilter = mipFilter;
}

void CDisplay::SetTextureAddress(int32_t sampler, int32_t u, int32_t v, int32_t w)
{
    if (!CheckDisplayIndex(sampler, CRenderStates::kSamplers, "SetTextureAddress"))
        return;
    SSamplerBlock& block = Stacks().samplers[sampler].Write();
    block.addressU = u;
    block.addressV = v;
    block.addressW = w;
}

void CDisplay::SetViewport(const CViewport& viewport) { Stacks().viewport.Write().rect = viewport; }
// Reads through Current() rather than Write(), as a query has nothing to change. The result is a
// reference into the state, so copy it if the value must outlive later state changes.
const CViewport& CDisplay::GetViewport() { return Stacks().viewport.Current().rect; }

void CDisplay::SetStreamSource(int32_t stream, CVertexBuffer* buffer)
{
    // All streams sit in the one draw block, together with the indices, shaders, effect,
    // primitive, clip plane and pass count.
    if (CheckDisplayIndex(stream, SDrawBlock::kStreams, "SetStreamSource"))
        Stacks().draw.Write().streams[stream] = buffer;
}

void CDisplay::SetIndices(CIndexBuffer* buffer, int32_t firstIndex)
{
    SDrawBlock& block = Stacks().draw.Write();
    // The buffer and its first index are set as a pair, so a new buffer cannot inherit the offset
    // meant for the previous one.
    block.indices = buffer;
    block.firstIndex = firstIndex;
}

void CDisplay::SetVertexShader(CVertexShader* shader) { Stacks().draw.Write().vertexShader = shader; }
void CDisplay::SetPixelShader(CPixelShader* shader) { Stacks().draw.Write().pixelShader = shader; }
void CDisplay::SetEffect(CEffect* effect) { Stacks().draw.Write().effect = effect; }

void CDisplay::SetPrimitive(int32_t kind, int32_t vertexCount)
{
    SDrawBlock& block = Stacks().draw.Write();
    block.primitive = kind;
    block.vertexCount = vertexCount;
}

void CDisplay::SetClipPlane(bool enable, const CVector4& plane)
{
    // The plane is stored even when enable is false, so disabling also replaces the stored plane.
    SDrawBlock& block = Stacks().draw.Write();
    block.clipEnable = enable;
    block.clipPlane = plane;
}

void CDisplay::SetBlendMatrixCount(int32_t count) { Stacks().blendMatrixCount.Write().count = count; }
void CDisplay::SetEffectTime(float time) { Stacks().effectConstants.Write().time = time; }

void CDisplay::SetUserConstant(int32_t index, const CVector4& value)
{
    // Valid indices are 0 to 15; 16 is logged and ignored. The time set by SetEffectTime lives in
    // the same block and is not affected.
    if (CheckDisplayIndex(index, 16, "SetUserConstant"))
        Stacks().effectConstants.Write().user[index] = value;
}

void CDisplay::SetTransform(int32_t index, const CMatrix4& matrix)
{
    // The check must come before WriteMatrix, whose result is dereferenced at once.
    if (!CheckDisplayIndex(index, CRenderStates::kMatrices, "SetTransform"))
        return;
    *Stacks().WriteMatrix(index) = matrix;
}

const CMatrix4& CDisplay::GetTransform(int32_t index) { return Stacks().Matrix(index); }

void CDisplay::PushStates(bool reset) { Stacks().Push(reset); }

// Opens a state level that counts as one pass deeper than the current one.
void CDisplay::PushPass(bool reset)
{
    // Read before the push, so the count continues from the enclosing pass whatever the push does
    // to the current draw block. An enclosing count of 2 gives 3 in the new level, even with
    // reset.
    const int32_t passes = Stacks().draw.Current().passCount;
    PushStates(reset);
    Stacks().draw.Write().passCount = passes + 1;
}

void CDisplay::PopStates()
{
    // The pass count is read from the current draw block before Pop runs, since afterwards another
    // level may be current. When Pop refuses, the call only logs and the caller is not told.
    if (!Stacks().Pop(Stacks().draw.Current().passCount))
        LogMessage("Erreur( CDisplay \\ PopStates ) : plus de niveaux d'etats que de PushStates !\n");
}

void CDisplay::ResetStates() { Stacks().Reset(); }
const CRenderStates& CDisplay::States() { return DisplayData().states; }
