#pragma once
#include <cstdint>
#include <string>

// The generic vertex: one fixed, generous record through which every caller
// exchanges vertices with a vertex buffer, whatever the buffer's packed layout.
struct CVertex {
    float position[4] = {};  // x, y, z, w
    float normal[3] = {};
    float binormal[3] = {};
    float tangent[3] = {};
    uint32_t diffuse = 0;  // 0xAARRGGBB
    uint32_t specular = 0;
    float texCoords[8][4] = {};
    float blendWeights[4] = {};
    uint8_t paletteIndices[4] = {};

    bool operator==(const CVertex&) const = default;
};

// Component flags of a vertex format.
enum : uint32_t {
    kVertexPosition = 0x1,
    kVertexHomogeneous = 0x2,  // x, y, z, w; only without kVertexPosition
    kVertexNormal = 0x10,
    kVertexTangent = 0x20,
    kVertexBinormal = 0x40,
    kVertexBlendMask = 0x700,  // blend count n: n - 1 weights and one word of palette indices
    kVertexPointSize = 0x1000,  // named only: neither counted nor packed
    kVertexDiffuse = 0x2000,
    kVertexSpecular = 0x4000,
};

// The packed layout of the vertices of a buffer: component flags and eight
// 3-bit texture-set sizes (set i in bits 3i..3i+2, 1 to 4 coordinates, 0 ends
// the list). Packed order: position, blend weights and palette-index word,
// normal, diffuse, specular, texture sets, then binormal and tangent as two
// further sets of three coordinates.
struct CVertexFormat {
    static constexpr int kMaxTextureSets = 8;

    uint32_t flags = 0;
    uint32_t textureSizes = 0;

    constexpr CVertexFormat() = default;
    constexpr CVertexFormat(uint32_t componentFlags, uint32_t sizes) : flags(componentFlags), textureSizes(sizes) {}

    bool operator==(const CVertexFormat&) const = default;

    void Clear() { flags = textureSizes = 0; }
    bool Has(uint32_t component) const { return (flags & component) != 0; }
    int BlendCount() const { return static_cast<int>((flags & kVertexBlendMask) >> 8); }
    // Coordinates of texture set i, 1 to 4; 0 for a set past the end of the
    // list or with a field that is not a coordinate count.
    int TextureSize(int set) const;
    // Texture sets in use: the sets before the first empty field.
    int TextureSetCount() const;
    // The blend weights packed ahead of the palette-index word.
    int PackedWeightCount() const { return BlendCount() > 0 ? BlendCount() - 1 : 0; }
    // Binormal, then tangent, travel as extra sets of three coordinates while
    // fewer than eight sets come before them.
    bool PacksBinormal() const { return Has(kVertexBinormal) && TextureSetCount() < kMaxTextureSets; }
    bool PacksTangent() const
    {
        return Has(kVertexTangent) && TextureSetCount() + (PacksBinormal() ? 1 : 0) < kMaxTextureSets;
    }

    // Bytes of one packed vertex: exactly what Pack writes.
    uint32_t VertexSize() const;
    // "vertex normal diffuse texture2d0 ": one blank after every word.
    std::string ToString() const;

    // Writes the components this format has; VertexSize bytes at target.
    void Pack(const CVertex& vertex, void* target) const;
    // Reads the components this format has; the others, and the palette
    // indices, come back as 0.
    CVertex Unpack(const void* source) const;
};
