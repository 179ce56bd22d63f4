/*
 * Turns the engine's state stacks into device calls and issues the draws. CDisplay::DrawPrimitive
 * steps the stacks through their passes and hands each pass to Render, which picks the effect or
 * the fixed-function path; both have a CStateSender flush the pending blocks, then call Submit,
 * which checks the buffers and draws. A block is skipped while its stack counts as applied, so the
 * stacks in SDisplayData must go on mirroring what the device holds. The order inside Apply
 * matters, since later steps such as Stages and ConstantColor overwrite values that earlier ones
 * have set.
 */
#include <algorithm>
#include <bit>

#include "framework/Display.h"
#include "framework/DisplayData.h"
#include "framework/Effect.h"
#include "framework/FloatToInt.h"
#include "framework/IndexBuffer.h"
#include "framework/Log.h"
#include "framework/RenderDevice.h"
#include "framework/StateTables.h"
#include "framework/Texture.h"
#include "framework/VertexBuffer.h"

// The only place where render states reach the device: every changed block is
// sent in a fixed order before each draw, then recorded as applied.

namespace {

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Holds two references and nothing else, so it is built anew for each flush. What has been sent is
// remembered in the stacks, which is why a second sender does not repeat an applied block.
class CStateSender {
public:
    CStateSender(CRenderDevice& device, CRenderStates& states) : m_device(device), m_states(states) {}

    void Apply();
    void Viewport();

private:
    void Raster();
    void Depth();
    void Stencil();
    void AlphaTest();
    void Fog();
    void Blend();
    void Lighting();
    void Material();
    void Matrices();
    void Samplers();
    void Stages();
    void GenerateCoordinates(uint32_t stage, const SStageBlock& block);
    void Combine(uint32_t stage, const SStageBlock& block);
    void Draw();
    void ConstantColor();
    void BindTexture(uint32_t sampler, const CTexture& texture);
    void Rs(D3DRENDERSTATETYPE state, uint32_t value) { m_device.SetRenderState(state, value); }
    void Tss(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value)
    {
        m_device.SetTextureStageState(stage, state, value);
    }
    void Transform(D3DTRANSFORMSTATETYPE slot, const CMatrix4& matrix) { m_device.SetTransform(slot, matrix.Data()); }
    // The smaller of what the device offers and what the state arrays hold, so a loop over stages
    // neither addresses a missing stage nor runs past the arrays.
    uint32_t StageCount() const { return std::min<uint32_t>(m_device.TextureStageCount(), CRenderStates::kStages); }
    const SDrawBlock& DrawBlock() const { return m_states.draw.Current(); }

    CRenderDevice& m_device;
    CRenderStates& m_states;
};

void CStateSender::Apply()
{
    Raster();
    Depth();
    Stencil();
    AlphaTest();
    Fog();
    Blend();
    Viewport();
    Lighting();
    Material();
    // A vertex shader does its own transforms, so the matrix stacks are left unsent and unmarked.
    // They stay pending and go out with the next draw that has no vertex shader.
    if (DrawBlock().vertexShader == nullptr)
        Matrices();
    Samplers();
    Stages();
    Draw();
    // Must follow Stages, because it replaces the second argument of stage 0 that Stages may just
    // have set.
    ConstantColor();
}

void CStateSender::Raster()
{
    if (m_states.raster.IsApplied())
        return;
    const SRasterBlock& block = m_states.raster.Current();
    Rs(D3DRS_CULLMODE, ToDeviceCull(block.cull));
    Rs(D3DRS_FILLMODE, ToDeviceFill(block.fill));
    Rs(D3DRS_SHADEMODE, ToDeviceShade(block.shade));
    m_states.raster.MarkApplied();
}

void CStateSender::Depth()
{
    if (m_states.depth.IsApplied())
        return;
    const SDepthBlock& block = m_states.depth.Current();
    Rs(D3DRS_ZFUNC, ToDeviceCompare(block.func));
    // Mode 0 turns the depth test off; otherwise bit 2 chooses the W buffer. Mode 1 gives
    // D3DZB_TRUE, while modes 2 and 3 both give D3DZB_USEW.
    Rs(D3DRS_ZENABLE, block.mode == 0 ? D3DZB_FALSE : (block.mode & 2) ? D3DZB_USEW : D3DZB_TRUE);
    Rs(D3DRS_ZWRITEENABLE, block.write);
    Rs(D3DRS_DEPTHBIAS, Bits(block.bias));
    m_states.depth.MarkApplied();
}

void CStateSender::Stencil()
{
    if (m_states.stencil.IsApplied())
        return;
    const SStencilBlock& block = m_states.stencil.Current();
    // Marked before the branch so that the early return for a disabled stencil also counts as
    // applied; the remaining values are not needed while the test is off.
    m_states.stencil.MarkApplied();
    if (block.mode == 0) {
        Rs(D3DRS_STENCILENABLE, 0);
        return;
    }
    Rs(D3DRS_STENCILENABLE, 1);
    Rs(D3DRS_TWOSIDEDSTENCILMODE, block.mode == 2);
    Rs(D3DRS_STENCILREF, block.ref);
    Rs(D3DRS_STENCILMASK, block.readMask);
    Rs(D3DRS_STENCILWRITEMASK, block.writeMask);
    Rs(D3DRS_STENCILFUNC, ToDeviceCompare(block.func));
    Rs(D3DRS_STENCILFAIL, ToDeviceStencilOp(block.fail));
    Rs(D3DRS_STENCILZFAIL, ToDeviceStencilOp(block.depthFail));
    Rs(D3DRS_STENCILPASS, ToDeviceStencilOp(block.pass));
    // The counter-clockwise set is sent in mode 1 as well, but the device reads it only while
    // two-sided stencil is on, which is mode 2.
    Rs(D3DRS_CCW_STENCILFUNC, ToDeviceCompare(block.ccwFunc));
    Rs(D3DRS_CCW_STENCILFAIL, ToDeviceStencilOp(block.ccwFail));
    Rs(D3DRS_CCW_STENCILZFAIL, ToDeviceStencilOp(block.ccwDepthFail));
    Rs(D3DRS_CCW_STENCILPASS, ToDeviceStencilOp(block.ccwPass));
}

void CStateSender::AlphaTest()
{
    if (m_states.alphaTest.IsApplied())
        return;
    const SAlphaTestBlock& block = m_states.alphaTest.Current();
    Rs(D3DRS_ALPHATESTENABLE, block.enable);
    // With the test off, reference and function have no effect and are not sent. With it on, the
    // reference is scaled from 0..1 to the device's 0..255, so 1.0 becomes 255 and 2.0 becomes
    // 510.
    if (block.enable) {
        // Not clamped: a reference above 1 passes through as is.
        Rs(D3DRS_ALPHAREF, static_cast<uint32_t>(FloatToInt<int32_t>(block.ref * 255.0f)));
        Rs(D3DRS_ALPHAFUNC, ToDeviceCompare(block.func));
    }
    m_states.alphaTest.MarkApplied();
}

void CStateSender::Fog()
{
    if (m_states.fog.IsApplied())
        return;
    const SFogBlock& block = m_states.fog.Current();
    Rs(D3DRS_FOGENABLE, block.enable);
    if (block.enable) {
        // Fog is worked out per pixel through the table mode, so the vertex mode is set to none.
        // Start, end and density are all sent whatever the mode, and the device uses those that
        // its formula needs.
        Rs(D3DRS_FOGTABLEMODE, ToDeviceFog(block.mode));
        Rs(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        Rs(D3DRS_FOGSTART, Bits(block.start));
        Rs(D3DRS_FOGEND, Bits(block.end));
        Rs(D3DRS_FOGDENSITY, Bits(block.density));
        Rs(D3DRS_RANGEFOGENABLE, 0);
        Rs(D3DRS_FOGCOLOR, block.color.ToARGB());
    }
    m_states.fog.MarkApplied();
}

void CStateSender::Blend()
{
    if (m_states.blend.IsApplied())
        return;
    const SBlendBlock& block = m_states.blend.Current();
    Rs(D3DRS_ALPHABLENDENABLE, block.enable);
    if (block.enable) {
        Rs(D3DRS_BLENDOP, ToDeviceBlendOp(block.op));
        Rs(D3DRS_SRCBLEND, ToDeviceBlend(block.source));
        Rs(D3DRS_DESTBLEND, ToDeviceBlend(block.destination));
    }
    m_states.blend.MarkApplied();
}

// Keeps its own applied check because Clear calls it alone, outside the sequence in Apply.
void CStateSender::Viewport()
{
    if (m_states.viewport.IsApplied())
        return;
    const CViewport& rect = m_states.viewport.Current().rect;
    D3DVIEWPORT9 viewport;
    viewport.x = static_cast<uint32_t>(std::max(rect.left, 0));
    viewport.y = static_cast<uint32_t>(std::max(rect.top, 0));
    // An inverted rectangle is an empty viewport, not a huge one.
    viewport.width = static_cast<uint32_t>(std::max(rect.Width(), 0));
    viewport.height = static_cast<uint32_t>(std::max(rect.Height(), 0));
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    m_device.SetViewport(viewport);
    m_states.viewport.MarkApplied();
}

D3DLIGHTTYPE DeviceLightType(int32_t kind)
{
    // The kind holds the light type and the attenuation flag together, so the flag is masked off
    // before comparing. A value that is neither point nor spot becomes directional.
    switch (kind & kLightKindMask) {
    case kLightPoint: return D3DLIGHT_POINT;
    case kLightSpot: return D3DLIGHT_SPOT;
    default: return D3DLIGHT_DIRECTIONAL;
    }
}

D3DLIGHT9 DeviceLight(const SLightBlock& block)
{
    D3DLIGHT9 light;
    light.type = DeviceLightType(block.kind);
    light.diffuse = block.diffuse;
    light.specular = block.specular;
    light.ambient = block.ambient;
    light.position[0] = block.position.x;
    light.position[1] = block.position.y;
    light.position[2] = block.position.z;
    light.direction[0] = block.direction.x;
    light.direction[1] = block.direction.y;
    light.direction[2] = block.direction.z;
    light.range = block.range;
    light.falloff = block.falloff;
    // The device divides the light by a0 + a1*d + a2*d*d. Without the flag the factors are 1, 0,
    // 0, so the divisor is 1 at any distance and the light keeps its full strength up to its
    // range.
    const bool attenuated = (block.kind & kLightAttenuated) != 0;
    light.attenuation0 = attenuated ? block.attenuation[0] : 1.0f;
    light.attenuation1 = attenuated ? block.attenuation[1] : 0.0f;
    light.attenuation2 = attenuated ? block.attenuation[2] : 0.0f;
    light.theta = block.innerCone;
    light.phi = block.outerCone;
    return light;
}

void CStateSender::Lighting()
{
    // The lighting switch has no applied check here and is sent on every flush. Normals are
    // renormalised while lighting is on, since a scaled model matrix would otherwise change the
    // brightness.
    const bool lighting = m_states.lighting.Current().enable;
    Rs(D3DRS_LIGHTING, lighting);
    if (lighting)
        Rs(D3DRS_NORMALIZENORMALS, 1);
    // Each light has its own stack, so changing one resends that one alone. This runs even while
    // lighting is off. A disabled light sends only its switch, not its parameters.
    for (uint32_t i = 0; i < CRenderStates::kLights; ++i) {
        CStateStack<SLightBlock>& stack = m_states.lights[i];
        if (stack.IsApplied())
            continue;
        const SLightBlock& block = stack.Current();
        m_device.LightEnable(i, block.enable);
        if (block.enable)
            m_device.SetLight(i, DeviceLight(block));
        stack.MarkApplied();
    }
}

void CStateSender::Material()
{
    if (m_states.material.IsApplied())
        return;
    const SMaterialBlock& block = m_states.material.Current();
    D3DMATERIAL9 material;
    material.diffuse = block.diffuse;
    material.ambient = block.ambient;
    material.specular = block.specular;
    material.emissive = block.emissive;
    material.power = 8.0f;  // the block's shininess reaches only effects
    m_device.SetMaterial(material);
    m_states.material.MarkApplied();
}

void CStateSender::Matrices()
{
    // Ties each engine matrix to its device slot. The three have separate stacks, so moving a
    // model resends the world matrix but not the camera or the projection.
    const struct { int index; D3DTRANSFORMSTATETYPE slot; } kMatrices[] = {
        {CRenderStates::kModelMatrix, D3DTS_WORLD},
        {CRenderStates::kProjectionMatrix, D3DTS_PROJECTION},
        {CRenderStates::kCameraMatrix, D3DTS_VIEW},
    };
    for (const auto& entry : kMatrices) {
        CStateStack<SMatrixBlock>& stack = m_states.matrices[entry.index];
        if (stack.IsApplied())
            continue;
        Transform(entry.slot, stack.Current().matrix);
        stack.MarkApplied();
    }
    // A texture matrix is sent only while its stage transforms coordinates;
    // until then it stays pending.
    for (uint32_t stage = 0; stage < StageCount(); ++stage) {
        CStateStack<SMatrixBlock>& stack = m_states.matrices[CRenderStates::kTextureMatrix0 + stage];
        if (stack.IsApplied() || m_states.stages[stage].Current().transformFlags == 0)
            continue;
        Transform(D3DTS_TEXTURE(stage), stack.Current().matrix);
        stack.MarkApplied();
    }
}

void CStateSender::BindTexture(uint32_t sampler, const CTexture& texture)
{
    CDeviceTexture* deviceTexture = texture.DeviceTexture();
    if (deviceTexture == nullptr)
        return;
    // Direct3D 9 has one current palette for the whole device rather than one per sampler, so it
    // is selected just before the texture is bound. A negative number means that no palette is
    // selected.
    if (texture.PaletteNumber() >= 0)
        m_device.SetCurrentTexturePalette(static_cast<uint32_t>(texture.PaletteNumber()));
    m_device.SetTexture(sampler, deviceTexture);
}

void CStateSender::Samplers()
{
    const uint32_t count = std::min<uint32_t>(m_device.SamplerCount(), CRenderStates::kSamplers);
    for (uint32_t i = 0; i < count; ++i) {
        CStateStack<SSamplerBlock>& stack = m_states.samplers[i];
        if (stack.IsApplied())
            continue;
        // Marked before the null check so that an emptied sampler is unbound once and then
        // skipped. Without a texture, filters and addressing do not matter and are not sent.
        stack.MarkApplied();
        const SSamplerBlock& block = stack.Current();
        if (block.texture == nullptr) {
            m_device.SetTexture(i, nullptr);
            continue;
        }
        BindTexture(i, *block.texture);
        m_device.SetSamplerState(i, D3DSAMP_MINFILTER, ToDeviceFilter(block.minFilter));
        m_device.SetSamplerState(i, D3DSAMP_MAGFILTER, ToDeviceFilter(block.magFilter));
        // A texture with a single level has nothing to filter between, so the mip filter is forced
        // to none whatever the block asks for.
        const bool mipmapped = block.texture->MipLevels() > 1;
        m_device.SetSamplerState(i, D3DSAMP_MIPFILTER, mipmapped ? ToDeviceFilter(block.mipFilter) : D3DTEXF_NONE);
        m_device.SetSamplerState(i, D3DSAMP_ADDRESSU, ToDeviceAddress(block.addressU));
        m_device.SetSamplerState(i, D3DSAMP_ADDRESSV, ToDeviceAddress(block.addressV));
    }
}

void CStateSender::Stages()
{
    // A pixel shader takes the place of the texture combiners, so no combiner state is sent. Each
    // stage just passes on the coordinate set of its own number: stage 2 reads set 2.
    if (DrawBlock().pixelShader != nullptr) {
        for (uint32_t stage = 0; stage < StageCount(); ++stage)
            Tss(stage, D3DTSS_TEXCOORDINDEX, stage);
        return;
    }
    for (uint32_t stage = 0; stage < StageCount(); ++stage) {
        CStateStack<SStageBlock>& stack = m_states.stages[stage];
        // What a stage sends depends on its sampler as well as on its own block. Taking the
        // texture off sampler 1 leaves the block of stage 1 applied, yet the stage must now be
        // disabled; comparing with stageTextured catches that.
        const bool textured = m_states.samplers[stage].Current().texture != nullptr;
        if (stack.IsApplied() && m_states.stageTextured[stage] == textured)
            continue;
        stack.MarkApplied();
        m_states.stageTextured[stage] = textured;
        const SStageBlock& block = stack.Current();
        // These two are the defaults for coordinates taken from the vertex. GenerateCoordinates
        // overwrites them for some modes, so it has to run after them.
        Tss(stage, D3DTSS_TEXCOORDINDEX, static_cast<uint32_t>(block.texCoordIndex));
        Tss(stage, D3DTSS_TEXTURETRANSFORMFLAGS, ToDeviceTransformFlags(block.transformFlags));
        if (textured) {
            GenerateCoordinates(stage, block);
            Combine(stage, block);
        } else if (stage == 0) {
            // The vertex's or the constant colour alone, whatever the last
            // textured draw combined.
            Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
            Tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            Tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            Tss(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        } else {
            // The device stops combining at the first stage whose colour operation is disabled, so
            // an untextured stage also cuts off the stages above it.
            Tss(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            Tss(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
    }
}

void CStateSender::GenerateCoordinates(uint32_t stage, const SStageBlock& block)
{
    // The low half of TEXCOORDINDEX holds the set number and the high half the generation mode,
    // which is why the two are joined with OR in the cases below.
    const uint32_t index = static_cast<uint32_t>(block.texCoordIndex);
    const CMatrix4& texture = m_states.Matrix(CRenderStates::kTextureMatrix0 + static_cast<int>(stage));
    const CMatrix4& model = m_states.Matrix(CRenderStates::kModelMatrix);
    const CMatrix4& camera = m_states.Matrix(CRenderStates::kCameraMatrix);
    switch (block.genMode) {
    case 1: {
        CMatrix4 sphere;
        // Maps a camera-space normal from -1..1 to 0..1 as u = 0.5*x + 0.5 and likewise for v; the
        // offset stands in the fourth row because vectors multiply from the left. A normal with x
        // = -1 gives u = 0, x = 0 gives 0.5 and x = 1 gives 1.
        sphere.SetRows({0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1});
        Transform(D3DTS_TEXTURE(stage), sphere);
        Tss(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        Tss(stage, D3DTSS_TEXCOORDINDEX, index | D3DTSS_TCI_CAMERASPACENORMAL);
        break;
    }
    case 2:
        // The texture matrix acts directly on camera-space positions, so the pattern stays fixed
        // to the viewer.
        Transform(D3DTS_TEXTURE(stage), texture);
        Tss(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        Tss(stage, D3DTSS_TEXCOORDINDEX, index | D3DTSS_TCI_CAMERASPACEPOSITION);
        break;
    case 3:
        // The device supplies positions in camera space. The inverse of model times camera takes
        // them back to model space before the texture matrix applies, so the pattern sticks to the
        // object as it moves.
        Transform(D3DTS_TEXTURE(stage), (model * camera).Inverse() * texture);
        Tss(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        Tss(stage, D3DTSS_TEXCOORDINDEX, index | D3DTSS_TCI_CAMERASPACEPOSITION);
        break;
    case 4:
        // Undoing the camera alone leaves world-space positions, so an object moves through the
        // pattern. The transform flags are not set here: those of the block, sent by Stages,
        // remain in force.
        Transform(D3DTS_TEXTURE(stage), camera.Inverse() * texture);
        Tss(stage, D3DTSS_TEXCOORDINDEX, index | D3DTSS_TCI_CAMERASPACEPOSITION);
        break;
    case 5: Tss(stage, D3DTSS_TEXCOORDINDEX, index | D3DTSS_TCI_CAMERASPACEPOSITION); break;
    case 6:
        // A reflection vector is a direction with three components, as a cube map lookup needs, so
        // three coordinates are kept instead of two.
        Tss(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        Tss(stage, D3DTSS_TEXCOORDINDEX, index | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        break;
    default: break;  // coordinates come from the vertex
    }
}

void CStateSender::Combine(uint32_t stage, const SStageBlock& block)
{
    auto colour = [&](uint32_t arg1, uint32_t op, uint32_t arg2) {
        Tss(stage, D3DTSS_COLORARG1, arg1);
        Tss(stage, D3DTSS_COLOROP, op);
        Tss(stage, D3DTSS_COLORARG2, arg2);
    };
    auto alpha = [&](uint32_t arg1, uint32_t op, uint32_t arg2) {
        Tss(stage, D3DTSS_ALPHAOP, op);
        Tss(stage, D3DTSS_ALPHAARG1, arg1);
        Tss(stage, D3DTSS_ALPHAARG2, arg2);
    };
    // Mode 0 takes operations and arguments from the block; the others are presets. D3DTA_CURRENT
    // is the result of the stage before, and at stage 0 it stands for the diffuse colour.
    switch (block.combineMode) {
    case 0:
        colour(ToDeviceTextureArg(block.colorArg1), ToDeviceTextureOp(block.colorOp), ToDeviceTextureArg(block.colorArg2));
        alpha(ToDeviceTextureArg(block.alphaArg1), ToDeviceTextureOp(block.alphaOp), ToDeviceTextureArg(block.alphaArg2));
        break;
    case 1:
        Tss(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        Tss(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        break;
    case 2:
        colour(D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT);
        alpha(D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT);
        break;
    case 3:
        colour(D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT);
        alpha(D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT);
        break;
    case 4:
        // The texture's alpha weighs the two colours: an alpha of 0.25 gives a quarter of the
        // texture and three quarters of the current colour.
        colour(D3DTA_TEXTURE, D3DTOP_BLENDTEXTUREALPHA, D3DTA_CURRENT);
        alpha(D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE);
        break;
    case 6:
        colour(D3DTA_TEXTURE, D3DTOP_ADD, D3DTA_CURRENT);
        Tss(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        break;
    case 9:
        // Passes the second argument through without naming it, so the argument already set on the
        // stage is used; at stage 0 ConstantColor may still replace it.
        Tss(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        Tss(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        break;
    // Other modes send nothing, and the stage keeps the operations it had.
    default: break;
    }
}

void CStateSender::Draw()
{
    if (m_states.draw.IsApplied())
        return;
    const SDrawBlock& block = DrawBlock();
    for (uint32_t i = 0; i < SDrawBlock::kStreams; ++i) {
        const CVertexBuffer* buffer = block.streams[i];
        if (buffer == nullptr)
            continue;  // the device keeps its previous binding
        m_device.SetStreamSource(i, buffer->DeviceBuffer(), 0, buffer->VertexSize());
        // The vertex layout comes from the buffer's FVF code only for fixed-function vertex
        // processing.
        if (block.vertexShader == nullptr)
            m_device.SetFVF(buffer->FVF());
    }
    // A null index buffer is not sent. The old binding does no harm, because Submit then takes the
    // path without indices.
    if (block.indices != nullptr)
        m_device.SetIndices(block.indices->DeviceBuffer());
    if (block.clipEnable) {
        const float plane[4] = {block.clipPlane.x, block.clipPlane.y, block.clipPlane.z, block.clipPlane.w};
        m_device.SetClipPlane(0, plane);
    }
    // The state is a bit mask with one bit per plane. Only plane 0 is used, so the value is 1 or
    // 0.
    Rs(D3DRS_CLIPPLANEENABLE, block.clipEnable ? 1 : 0);
    m_states.draw.MarkApplied();
}

void CStateSender::ConstantColor()
{
    CStateStack<SConstantColorBlock>& stack = m_states.constantColor;
    const SConstantColorBlock& block = stack.Current();
    if (!stack.IsApplied()) {
        // One bit per channel: red 1, green 2, blue 4, alpha 8. Writing red and alpha alone gives
        // 9, and all four give 15.
        Rs(D3DRS_COLORWRITEENABLE, (block.writeRed ? 1 : 0) | (block.writeGreen ? 2 : 0) | (block.writeBlue ? 4 : 0) |
                                       (block.writeAlpha ? 8 : 0));
        stack.MarkApplied();
    }
    const CVertexBuffer* stream0 = DrawBlock().streams[0];
    const bool vertexColours = stream0 != nullptr && stream0->Format().Has(kVertexDiffuse);
    // The constant colour is used when it is switched on, and also as a fallback when neither
    // lighting nor the vertices supply a colour. This depends on three blocks, so it is decided on
    // each flush and not remembered.
    if (!block.enable && (m_states.lighting.Current().enable || vertexColours))
        return;
    Rs(D3DRS_TEXTUREFACTOR, block.color.ToARGB());
    Tss(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    Tss(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
}

struct SPrimitive {
    D3DPRIMITIVETYPE type;
    int32_t count;
};

// Engine kind and vertex count to the device's primitive; count 0 or less draws nothing.
SPrimitive DevicePrimitive(int32_t kind, int32_t vertices)
{
    // Leftover vertices of a list are dropped by the division: 7 vertices make 2 triangles. Strips
    // and fans share vertices, so 5 make 3 triangles, while a single one gives -1, which Submit
    // turns away. A loop is drawn as an open strip here; its closing vertex has to be in the
    // buffer already.
    switch (kind) {
    case CDisplay::kPoints: return {D3DPT_POINTLIST, vertices};
    case CDisplay::kLines: return {D3DPT_LINELIST, vertices / 2};
    case CDisplay::kLineStrip:
    case CDisplay::kLineLoop: return {D3DPT_LINESTRIP, vertices - 1};
    case CDisplay::kTriangles: return {D3DPT_TRIANGLELIST, vertices / 3};
    case CDisplay::kTriangleStrip: return {D3DPT_TRIANGLESTRIP, vertices - 2};
    case CDisplay::kTriangleFan: return {D3DPT_TRIANGLEFAN, vertices - 2};
    default: return {D3DPT_POINTLIST, 0};
    }
}

// The vertices or indices a draw reads must lie inside its buffers.
bool FitsBuffers(const SDrawBlock& block)
{
    // Submit calls this only after finding at least one primitive, so the count is positive and
    // the cast cannot wrap.
    const uint32_t needed = static_cast<uint32_t>(block.vertexCount);
    if (block.indices != nullptr) {
        const uint32_t available = block.indices->IndexCount();
        // The start is checked first so that the subtraction cannot go below zero, and subtracting
        // avoids the overflow that a sum could have. With 100 indices and a start of 90, 10 are
        // left: a draw of 10 passes and one of 12 is refused.
        return block.firstIndex >= 0 && static_cast<uint32_t>(block.firstIndex) <= available &&
               needed <= available - static_cast<uint32_t>(block.firstIndex);
    }
    return block.streams[0] == nullptr || needed <= block.streams[0]->VertexCount();
}

void Submit(CRenderDevice& device, const SDrawBlock& block)
{
    const SPrimitive primitive = DevicePrimitive(block.primitive, block.vertexCount);
    if (primitive.count <= 0)
        return;
    if (!FitsBuffers(block)) {
        LogMessage("Erreur( CDisplay \\ DrawPrimitive ) : %d sommets hors des tampons !\n", block.vertexCount);
        return;
    }
    const uint32_t count = static_cast<uint32_t>(primitive.count);
    if (block.indices == nullptr) {
        device.DrawPrimitive(primitive.type, 0, count);
        return;
    }
    // The indices may refer to any vertex, so the whole of stream 0 is given as the range.
    const uint32_t vertices = block.streams[0] != nullptr ? block.streams[0]->VertexCount() : 0;
    device.DrawIndexedPrimitive(primitive.type, 0, 0, vertices, static_cast<uint32_t>(block.firstIndex), count);
}

void RenderFixedFunction(CRenderDevice& device, CRenderStates& states)
{
    const SDrawBlock& block = states.draw.Current();
    const int32_t blendMatrices = std::min(states.blendMatrixCount.Current().count, CRenderStates::kPaletteMatrices);
    const int blendCount = block.streams[0] != nullptr ? block.streams[0]->Format().BlendCount() : 0;
    // Skinning needs both weights in the vertex format and at least one palette matrix; if either
    // is missing the draw uses the model matrix alone.
    const bool blending = blendCount > 0 && blendMatrices > 0;
    if (blending) {
        device.SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1);
        // The last weight is implied as 1 minus the others, so the device counts one fewer than
        // the format: 4 blend entries give 3 weights.
        device.SetRenderState(D3DRS_VERTEXBLEND, static_cast<uint32_t>(blendCount - 1));
    }
    CStateSender(device, states).Apply();
    // Must come after Apply: the world slot is the same as world matrix 0, so a pending model
    // matrix sent later would overwrite the first palette entry.
    for (int32_t i = 0; blending && i < blendMatrices; ++i)
        device.SetTransform(D3DTS_WORLDMATRIX(i), states.paletteMatrices[i].Data());
    Submit(device, block);
    // Blending is not part of any block, so it is switched off here, or the next draw without
    // weights would inherit it.
    if (blending) {
        device.SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
        device.SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
    }
}

void RenderEffect(CRenderDevice& device, CRenderStates& states, const CEffect& effect)
{
    // Without a device effect nothing is drawn and no block is sent, so the changes stay pending.
    CDeviceEffect* deviceEffect = effect.DeviceEffect();
    if (deviceEffect == nullptr)
        return;
    CStateSender(device, states).Apply();
    uint32_t passes = 0;
    if (deviceEffect->Begin(&passes) != D3D_OK)
        return;
    // The effect decides how many passes it needs, and each one submits the same geometry. These
    // passes are separate from the passCount loop in DrawPrimitive, so the two multiply.
    for (uint32_t pass = 0; pass < passes; ++pass) {
        deviceEffect->BeginPass(pass);
        deviceEffect->CommitChanges();
        Submit(device, states.draw.Current());
        deviceEffect->EndPass();
    }
    deviceEffect->End();
}

void Render(CRenderDevice& device, CRenderStates& states)
{
    const SDrawBlock& block = states.draw.Current();
    // An empty draw returns before any state is sent; pending blocks wait for the next real one.
    if (block.vertexCount == 0)
        return;
    if (block.effect != nullptr)
        RenderEffect(device, states, *block.effect);
    else
        RenderFixedFunction(device, states);
}

}  // namespace

void CDisplay::ApplyStates()
{
    SDisplayData& data = DisplayData();
    if (data.device != nullptr)
        CStateSender(*data.device, data.states).Apply();
}

void CDisplay::DrawPrimitive()
{
    SDisplayData& data = DisplayData();
    if (data.device == nullptr)
        return;
    CRenderStates& states = data.states;
    // Copied before the stacks are rewound, so the number of turns is fixed for the whole loop.
    const int32_t passes = states.draw.Current().passCount;
    if (passes <= 1) {
        Render(*data.device, states);
        return;
    }
    // Every pass draws the same geometry: the draw stack is not replayed.
    states.Rewind(passes);
    for (int32_t pass = 0; pass < passes; ++pass) {
        // Steps the stacks before drawing, in the first pass too, so each pass renders with its
        // own entries.
        states.Advance();
        Render(*data.device, states);
    }
}

int32_t CDisplay::Clear(uint32_t flags, const uint32_t* color, float depth, uint32_t stencil)
{
    SDisplayData& data = DisplayData();
    if (data.device == nullptr)
        return D3DERR_INVALIDCALL;
    // The device clears only inside its current viewport, so a pending change has to reach it
    // first.
    CStateSender(*data.device, data.states).Viewport();
    uint32_t targets = 0;
    // Flags 1 and 8 both select the colour target, 2 depth and 4 stencil; 7 clears all three.
    if (flags & (1 | 8))
        targets |= D3DCLEAR_TARGET;
    if (flags & 2)
        targets |= D3DCLEAR_ZBUFFER;
    if (flags & 4)
        targets |= D3DCLEAR_STENCIL;
    // The colour is read whatever the flags, so the pointer must be valid even for a clear of
    // depth alone.
    return data.device->Clear(targets, *color, depth, stencil);
}
