/*
 * Describes packed vertex layouts and converts between them and the generic CVertex. Pack and
 * Unpack walk the same fields in the same order: position, weights, palette indices, normal,
 * colours, texture coordinates, binormal, tangent. No offsets are stored, so a change to one walk
 * must be made in the other and in VertexSize too, or later fields are read from the wrong bytes.
 */
#include "framework/VertexFormat.h"

#include <cstring>

namespace {

constexpr int kMaxCoordinates = 4;
constexpr int kBlendWeightSlots = 4;

// Each set has 3 bits, set 0 lowest: with sizes 0x11, set 0 gives 1 and set 1 gives 2.
int RawTextureField(uint32_t sizes, int set) { return static_cast<int>((sizes >> (3 * set)) & 7); }

// Packing and unpacking walk the same layout; the cursor moves over floats and
// words of 4 bytes.
class CPackCursor {
public:
    explicit CPackCursor(uint8_t* bytes) : m_bytes(bytes) {}
    void Put(const float* values, int count)
    {
        // memcpy lets fields lie at addresses that are not aligned for float.
        std::memcpy(m_bytes, values, count * sizeof(float));
        m_bytes += count * sizeof(float);
    }
    void Put(uint32_t word)
    {
        std::memcpy(m_bytes, &word, sizeof word);
        m_bytes += sizeof word;
    }
    void Get(float* values, int count)
    {
        std::memcpy(values, m_bytes, count * sizeof(float));
        m_bytes += count * sizeof(float);
    }
    uint32_t Get()
    {
        uint32_t word;
        std::memcpy(&word, m_bytes, sizeof word);
        m_bytes += sizeof word;
        return word;
    }
    void Skip(int words) { m_bytes += words * 4; }

private:
    uint8_t* m_bytes;
};

int PositionSize(const CVertexFormat& format)
{
    // With both flags set, the three-float position wins.
    if (format.Has(kVertexPosition))
        return 3;
    return format.Has(kVertexHomogeneous) ? 4 : 0;
}

}  // namespace

int CVertexFormat::TextureSize(int set) const { return set < TextureSetCount() ? RawTextureField(textureSizes, set) : 0; }

int CVertexFormat::TextureSetCount() const
{
    int count = 0;
    while (count < kMaxTextureSets) {
        const int field = RawTextureField(textureSizes, count);
        // The first field outside 1 to 4 ends the list, even when later ones are filled: 0x82
        // holds 2, 0, 2 and counts as one set.
        if (field < 1 || field > kMaxCoordinates)
            break;
        ++count;
    }
    return count;
}

uint32_t CVertexFormat::VertexSize() const
{
    // Counted in units of 4 bytes: without blending, position 3, normal 3, diffuse 1 and one 2D
    // texture set make 9, so 36 bytes.
    int floats = PositionSize(*this) + BlendCount();
    if (Has(kVertexNormal))
        floats += 3;
    floats += Has(kVertexDiffuse) + Has(kVertexSpecular);
    for (int set = 0; set < TextureSetCount(); ++set)
        floats += TextureSize(set);
    floats += 3 * (PacksBinormal() + PacksTangent());
    return static_cast<uint32_t>(floats) * 4;
}

std::string CVertexFormat::ToString() const
{
    std::string text;
    if (Has(kVertexPosition))
        text += "vertex ";
    if (Has(kVertexHomogeneous))
        text += "homogeneousVertex ";
    if (BlendCount() != 0)
        text += "blend" + std::to_string(BlendCount()) + " ";
    // The table's order sets the order of the words, and each word ends in a space, as in "vertex
    // normal diffuse texture2d0 ".
    const struct { uint32_t flag; const char* word; } kWords[] = {
        {kVertexNormal, "normal "},   {kVertexPointSize, "pointSize "}, {kVertexDiffuse, "diffuse "},
        {kVertexSpecular, "specular "}, {kVertexTangent, "tangent "},     {kVertexBinormal, "binormal "},
    };
    for (const auto& word : kWords)
        if (Has(word.flag))
            text += word.word;
    for (int set = 0; set < TextureSetCount(); ++set)
        text += "texture" + std::to_string(TextureSize(set)) + "d" + std::to_string(set) + " ";
    return text;
}

void CVertexFormat::Pack(const CVertex& vertex, void* target) const
{
    CPackCursor out(static_cast<uint8_t*>(target));
    out.Put(vertex.position, PositionSize(*this));
    for (int i = 0; i < PackedWeightCount(); ++i) {
        // Weights beyond the four taken from a CVertex go out as zero, so the fields behind them
        // keep their places.
        const float weight = i < kBlendWeightSlots ? vertex.blendWeights[i] : 0.0f;
        out.Put(&weight, 1);
    }
    if (BlendCount() > 0) {
        uint32_t indices;
        std::memcpy(&indices, vertex.paletteIndices, sizeof indices);
        out.Put(indices);
    }
    if (Has(kVertexNormal))
        out.Put(vertex.normal, 3);
    if (Has(kVertexDiffuse))
        out.Put(vertex.diffuse);
    if (Has(kVertexSpecular))
        out.Put(vertex.specular);
    for (int set = 0; set < TextureSetCount(); ++set)
        out.Put(vertex.texCoords[set], TextureSize(set));
    if (PacksBinormal())
        out.Put(vertex.binormal, 3);
    if (PacksTangent())
        out.Put(vertex.tangent, 3);
}

CVertex CVertexFormat::Unpack(const void* source) const
{
    CVertex vertex;
    // The cursor is shared with Pack and takes a writable pointer; only Get and Skip are used
    // here, so the source is not changed.
    CPackCursor in(static_cast<uint8_t*>(const_cast<void*>(source)));
    in.Get(vertex.position, PositionSize(*this));
    for (int i = 0; i < PackedWeightCount(); ++i) {
        float weight;
        in.Get(&weight, 1);
        // Further weights are read and dropped, since the cursor must pass them anyway.
        if (i < kBlendWeightSlots)
            vertex.blendWeights[i] = weight;
    }
    // The palette indices fill one word, passed over to reach the fields behind it.
    if (BlendCount() > 0)
        in.Skip(1);
    if (Has(kVertexNormal))
        in.Get(vertex.normal, 3);
    if (Has(kVertexDiffuse))
        vertex.diffuse = in.Get();
    if (Has(kVertexSpecular))
        vertex.specular = in.Get();
    for (int set = 0; set < TextureSetCount(); ++set)
        in.Get(vertex.texCoords[set], TextureSize(set));
    if (PacksBinormal())
        in.Get(vertex.binormal, 3);
    if (PacksTangent())
        in.Get(vertex.tangent, 3);
    return vertex;
}
