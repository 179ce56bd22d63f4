/*
 * Translates the engine's integer render-state codes into Direct3D 9 values. Most functions own a
 * constant table whose array order is the mapping and read it through Look, which also settles
 * codes outside the table. Texture operations are computed as an offset instead, and transform
 * flags are decoded bit by bit. Nothing here changes shared state, so the functions can be called
 * in any order.
 */
#include "framework/StateTables.h"

#include <iterator>

namespace {

// N is deduced from the array, so the bound follows when a table grows. The sign test comes before
// the cast, because a negative value cast to size_t would be huge. With the three cull entries, 2
// gives D3DCULL_CW, while 3 and -1 give D3DCULL_NONE.
template <class T, size_t N>
T Look(const T (&table)[N], int32_t value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? table[value] : table[0];
}

}  // namespace

D3DCMPFUNC ToDeviceCompare(int32_t func)
{
    // The order differs from Direct3D's own numbering, so adding an offset would not do: code 2 is
    // D3DCMP_LESSEQUAL, which the device numbers 4.
    static const D3DCMPFUNC kTable[] = {D3DCMP_NEVER,   D3DCMP_LESS,         D3DCMP_LESSEQUAL, D3DCMP_GREATER,
                                        D3DCMP_GREATEREQUAL, D3DCMP_EQUAL, D3DCMP_NOTEQUAL,  D3DCMP_ALWAYS};
    return Look(kTable, func);
}

D3DSTENCILOP ToDeviceStencilOp(int32_t op)
{
    static const D3DSTENCILOP kTable[] = {D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE,
                                          D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, D3DSTENCILOP_INVERT};
    return Look(kTable, op);
}

D3DBLEND ToDeviceBlend(int32_t factor)
{
    static const D3DBLEND kTable[] = {
        D3DBLEND_ZERO,      D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,    D3DBLEND_SRCCOLOR,
        D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTALPHA,  D3DBLEND_SRCALPHA,
        D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHASAT,
    };
    return Look(kTable, factor);
}

D3DBLENDOP ToDeviceBlendOp(int32_t op)
{
    static const D3DBLENDOP kTable[] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN,
                                        D3DBLENDOP_MAX};
    return Look(kTable, op);
}

D3DCULL ToDeviceCull(int32_t mode)
{
    static const D3DCULL kTable[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
    return Look(kTable, mode);
}

D3DFILLMODE ToDeviceFill(int32_t mode)
{
    static const D3DFILLMODE kTable[] = {D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID};
    return Look(kTable, mode);
}

D3DSHADEMODE ToDeviceShade(int32_t mode)
{
    static const D3DSHADEMODE kTable[] = {D3DSHADE_FLAT, D3DSHADE_GOURAUD, D3DSHADE_PHONG};
    return Look(kTable, mode);
}

D3DFOGMODE ToDeviceFog(int32_t mode)
{
    // D3DFOG_NONE has no entry, so this function cannot express disabled fog.
    static const D3DFOGMODE kTable[] = {D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR};
    return Look(kTable, mode);
}

D3DTEXTUREFILTERTYPE ToDeviceFilter(int32_t filter)
{
    static const D3DTEXTUREFILTERTYPE kTable[] = {D3DTEXF_NONE,        D3DTEXF_POINT,         D3DTEXF_LINEAR,
                                                  D3DTEXF_ANISOTROPIC, D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD};
    return Look(kTable, filter);
}

D3DTEXTUREADDRESS ToDeviceAddress(int32_t mode)
{
    static const D3DTEXTUREADDRESS kTable[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP,
                                               D3DTADDRESS_BORDER, D3DTADDRESS_MIRRORONCE};
    return Look(kTable, mode);
}

D3DTEXTUREOP ToDeviceTextureOp(int32_t op)
{
    // The range is 24 - 1 + 1 = 24 operations. Code 3 becomes 1 + 3 = 4, D3DTOP_MODULATE; code 24
    // falls back to D3DTOP_DISABLE.
    constexpr int32_t kOps = D3DTOP_DOTPRODUCT3 - D3DTOP_DISABLE + 1;
    return op >= 0 && op < kOps ? static_cast<D3DTEXTUREOP>(D3DTOP_DISABLE + op) : D3DTOP_DISABLE;
}

uint32_t ToDeviceTextureArg(int32_t arg)
{
    static const uint32_t kTable[] = {
        D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTA_SPECULAR, D3DTA_TEXTURE, D3DTA_TEMP,
        D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
    };
    return Look(kTable, arg);
}

uint32_t ToDeviceTransformFlags(int32_t flags)
{
    uint32_t count = D3DTTFF_DISABLE;
    // The highest set bit decides, so 0x13 gives D3DTTFF_COUNT2 with D3DTTFF_PROJECTED added.
    if (flags & 8)
        count = D3DTTFF_COUNT4;
    else if (flags & 4)
        count = D3DTTFF_COUNT3;
    else if (flags & 2)
        count = D3DTTFF_COUNT2;
    else if (flags & 1)
        count = D3DTTFF_COUNT1;
    return (flags & 0x10) ? count | D3DTTFF_PROJECTED : count;
}
