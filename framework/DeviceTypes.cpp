/*
 * Turns state enumerators into their spelling for logs by using the value as an index into a table
 * of names. Each public function keeps its own table, and NameOf does the bounds check for all
 * three. The results are string literals, so callers may keep them and must not free them.
 */
#include "framework/DeviceTypes.h"

#include <iterator>

namespace {

template <size_t N>
const char* NameOf(const char* const (&names)[N], uint32_t value)
{
    // The value is unsigned, so one comparison covers every bad input. D3DRS_COUNT, which is 42,
    // and anything above it give "?".
    return value < N ? names[value] : "?";
}

}  // namespace

const char* RenderStateName(D3DRENDERSTATETYPE state)
{
    // The order must match the enum exactly, because position is the only link between the two. A
    // state inserted in the enum needs its name at the same place here.
    static const char* const kNames[] = {
        "D3DRS_ZENABLE",
        "D3DRS_ZWRITEENABLE",
        "D3DRS_ZFUNC",
        "D3DRS_DEPTHBIAS",
        "D3DRS_CULLMODE",
        "D3DRS_FILLMODE",
        "D3DRS_SHADEMODE",
        "D3DRS_STENCILENABLE",
        "D3DRS_TWOSIDEDSTENCILMODE",
        "D3DRS_STENCILREF",
        "D3DRS_STENCILMASK",
        "D3DRS_STENCILWRITEMASK",
        "D3DRS_STENCILFUNC",
        "D3DRS_STENCILFAIL",
        "D3DRS_STENCILZFAIL",
        "D3DRS_STENCILPASS",
        "D3DRS_CCW_STENCILFUNC",
        "D3DRS_CCW_STENCILFAIL",
        "D3DRS_CCW_STENCILZFAIL",
        "D3DRS_CCW_STENCILPASS",
        "D3DRS_ALPHATESTENABLE",
        "D3DRS_ALPHAREF",
        "D3DRS_ALPHAFUNC",
        "D3DRS_FOGENABLE",
        "D3DRS_FOGTABLEMODE",
        "D3DRS_FOGVERTEXMODE",
        "D3DRS_FOGSTART",
        "D3DRS_FOGEND",
        "D3DRS_FOGDENSITY",
        "D3DRS_RANGEFOGENABLE",
        "D3DRS_FOGCOLOR",
        "D3DRS_ALPHABLENDENABLE",
        "D3DRS_BLENDOP",
        "D3DRS_SRCBLEND",
        "D3DRS_DESTBLEND",
        "D3DRS_LIGHTING",
        "D3DRS_NORMALIZENORMALS",
        "D3DRS_CLIPPLANEENABLE",
        "D3DRS_COLORWRITEENABLE",
        "D3DRS_TEXTUREFACTOR",
        "D3DRS_INDEXEDVERTEXBLENDENABLE",
        "D3DRS_VERTEXBLEND",
    };
    // This catches a missing or extra name at compile time, but not two names that have changed
    // places.
    static_assert(std::size(kNames) == D3DRS_COUNT);
    return NameOf(kNames, state);
}

const char* SamplerStateName(D3DSAMPLERSTATETYPE state)
{
    static const char* const kNames[] = {
        "D3DSAMP_ADDRESSU",
        "D3DSAMP_ADDRESSV",
        "D3DSAMP_ADDRESSW",
        "D3DSAMP_MAGFILTER",
        "D3DSAMP_MINFILTER",
        "D3DSAMP_MIPFILTER",
    };
    static_assert(std::size(kNames) == D3DSAMP_COUNT);
    return NameOf(kNames, state);
}

const char* TextureStageStateName(D3DTEXTURESTAGESTATETYPE state)
{
    static const char* const kNames[] = {
        "D3DTSS_COLOROP",
        "D3DTSS_COLORARG1",
        "D3DTSS_COLORARG2",
        "D3DTSS_ALPHAOP",
        "D3DTSS_ALPHAARG1",
        "D3DTSS_ALPHAARG2",
        "D3DTSS_TEXCOORDINDEX",
        "D3DTSS_TEXTURETRANSFORMFLAGS",
    };
    // The table has eight entries, so valid values run from 0 to 7.
    static_assert(std::size(kNames) == D3DTSS_COUNT);
    return NameOf(kNames, state);
}
