/*
 * Gives a new state record the values a Direct3D 9 device starts with. The member initialisers in
 * the header run first and zero the arrays, so a state not named here stays 0. The constructor
 * then fills render states, samplers, stages, transforms, lights and viewport, none depending on
 * another.
 */
#include "framework/DeviceState.h"

#include <bit>

const CDeviceState::Matrix CDeviceState::kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

void SetRenderStateDefaults(std::array<uint32_t, D3DRS_COUNT>& rs)
{
    rs[D3DRS_ZENABLE] = D3DZB_TRUE;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    for (D3DRENDERSTATETYPE func : {D3DRS_STENCILFUNC, D3DRS_CCW_STENCILFUNC})
        rs[func] = D3DCMP_ALWAYS;
    for (D3DRENDERSTATETYPE op : {D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_CCW_STENCILFAIL,
                                  D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS})
        rs[op] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // The slot is an integer but holds a float's bits: 1.0f is stored as 0x3F800000, where a plain
    // conversion would store 1.
    rs[D3DRS_FOGEND] = std::bit_cast<uint32_t>(1.0f);
    rs[D3DRS_FOGDENSITY] = std::bit_cast<uint32_t>(1.0f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
}

}  // namespace

CDeviceState::CDeviceState(uint32_t width, uint32_t height)
{
    SetRenderStateDefaults(renderStates);
    for (auto& sampler : samplerStates) {
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        auto& stage = stageStates[i];
        // Only stage 0 starts active. A disabled colour operation at stage 1 ends the chain there.
        stage[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage[D3DTSS_COLORARG1] = stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_COLORARG2] = stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number, with no generation bits.
        stage[D3DTSS_TEXCOORDINDEX] = i;
        stage[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    }
    // Every slot needs this, as an all-zero matrix would collapse all points into one.
    transforms.fill(kIdentity);
    for (auto& light : lights) {
        light.diffuse = {1, 1, 1, 0};
        light.direction[2] = 1;
    }
    // The depth range of 0 to 1 comes from the viewport's own initialisers.
    viewport.width = width;
    viewport.height = height;
}
