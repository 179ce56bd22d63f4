/*
 * Translates an engine vertex format into the device's flexible vertex format word. ToFVF joins
 * the position and weight bits, one flag per further component, two bits per texture set from bit
 * 16 upwards, and the number of sets.
 */
#include "framework/Direct3DVertexBuffer.h"

#include "framework/DeviceTypes.h"

ONDREL_DEFINE_CLASS(CDirect3DVertexBuffer, CVertexBuffer);

// A pure virtual destructor still needs a body, because the destructors of derived classes call
// it.
CDirect3DVertexBuffer::~CDirect3DVertexBuffer() = default;

namespace {

uint32_t PositionBits(const CVertexFormat& format)
{
    static const uint32_t kWeighted[] = {D3DFVF_XYZB1, D3DFVF_XYZB2, D3DFVF_XYZB3, D3DFVF_XYZB4};
    const int blend = format.BlendCount();
    if (blend >= 1 && blend <= 4)
        return kWeighted[blend - 1] | D3DFVF_LASTBETA_UBYTE4;
    if (blend > 4)
        return D3DFVF_XYZ | D3DFVF_LASTBETA_UBYTE4;
    if (format.Has(kVertexPosition))
        return D3DFVF_XYZ;
    return format.Has(kVertexHomogeneous) ? uint32_t{D3DFVF_XYZW} : 0u;
}

uint32_t TextureFormatBits(int coordinates)
{
    // A table is needed because the device's codes do not follow the number of coordinates: 1 to 4
    // coordinates have the codes 3, 0, 1 and 2. The argument must lie in 1 to 4.
    static const uint32_t kBits[] = {D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2, D3DFVF_TEXTUREFORMAT3,
                                     D3DFVF_TEXTUREFORMAT4};
    return kBits[coordinates - 1];
}

}  // namespace

uint32_t ToFVF(const CVertexFormat& format)
{
    uint32_t fvf = PositionBits(format);
    if (format.Has(kVertexNormal))
        fvf |= D3DFVF_NORMAL;
    if (format.Has(kVertexPointSize))
        fvf |= D3DFVF_PSIZE;
    if (format.Has(kVertexDiffuse))
        fvf |= D3DFVF_DIFFUSE;
    if (format.Has(kVertexSpecular))
        fvf |= D3DFVF_SPECULAR;
    int sets = format.TextureSetCount();
    for (int set = 0; set < sets; ++set)
        fvf |= TextureFormatBits(format.TextureSize(set)) << (16 + 2 * set);
    // Binormal, then tangent, as sets of three coordinates while there is room.
    for (uint32_t flag : {uint32_t{kVertexBinormal}, uint32_t{kVertexTangent}}) {
        // With two texture sets, the binormal becomes set 2 at bit 20 and the tangent set 3 at bit
        // 22, and the count written below is 4.
        if (format.Has(flag) && sets < CVertexFormat::kMaxTextureSets) {
            fvf |= D3DFVF_TEXTUREFORMAT3 << (16 + 2 * sets);
            ++sets;
        }
    }
    return fvf | static_cast<uint32_t>(sets) << D3DFVF_TEXCOUNT_SHIFT;
}
