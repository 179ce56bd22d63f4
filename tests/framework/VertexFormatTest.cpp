/*
 * Checks how a vertex format, a flags word plus a word of texture set sizes, determines the size,
 * text form and packed layout of a vertex. Size and text come from tables. For packing, a sample
 * vertex with recognisable values is written into a word buffer with marked spare space, then
 * compared word by word or unpacked again.
 */
#include "framework/VertexFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(VertexFormat, SizesAndTextForms)
{
    struct Case { uint32_t flags, sizes, bytes; const char* text; };
    // Each set takes three bits of the sizes word. The first row adds up as position 12, normal
    // 12, diffuse 4 and two coordinates 8, 36 bytes in all. With both position flags set, as in
    // the second row, only the 12-byte position is stored. A blend count of 3 adds two weights and
    // one word of palette indices, so 12 + 12 = 24.
    const Case kCases[] = {
        {0x2011, 2, 36, "vertex normal diffuse texture2d0 "},
        {0x3, 0, 12, "vertex homogeneousVertex "},
        {0x2, 0, 16, "homogeneousVertex "},
        {0x301, 0, 24, "vertex blend3 "},
        {0x61, 2, 44, "vertex tangent binormal texture2d0 "},
        {0x7011, 2 | 3 << 3 | 4 << 6, 68, "vertex normal pointSize diffuse specular texture2d0 texture3d1 texture4d2 "},
        {0x6001, 1, 24, "vertex diffuse specular texture1d0 "},
        {0x1, 2 | 0 << 3 | 3 << 6, 20, "vertex texture2d0 "},  // the list ends at the first empty set
        {0x1, 5, 12, "vertex "},                               // 5 is not a coordinate count
        {0x0, 0, 0, ""},
    };
    for (const Case& c : kCases) {
        const CVertexFormat format(c.flags, c.sizes);
        EXPECT_EQ(format.VertexSize(), c.bytes) << std::hex << c.flags << " " << c.sizes;
        EXPECT_EQ(format.ToString(), c.text) << std::hex << c.flags << " " << c.sizes;
    }
}

TEST(VertexFormat, TheTangentFrameTakesOnlyTheSetsLeft)
{
    // The sizes are octal, so each digit after the leading 0 is one set, here eight sets of one
    // coordinate. Binormal and tangent are stored as further sets; with all eight taken neither
    // adds to the size.
    const CVertexFormat full(kVertexPosition | kVertexTangent | kVertexBinormal, 011111111);
    EXPECT_EQ(full.TextureSetCount(), 8);
    EXPECT_EQ(full.VertexSize(), 12u + 8 * 4);
    // Seven sets leave one free. The binormal takes it with 12 bytes and the tangent is left out.
    const CVertexFormat seven(kVertexPosition | kVertexTangent | kVertexBinormal, 01111111);
    EXPECT_TRUE(seven.PacksBinormal());
    EXPECT_FALSE(seven.PacksTangent());
    EXPECT_EQ(seven.VertexSize(), 12u + 7 * 4 + 12);
}

TEST(VertexFormat, ClearEmptiesBothWords)
{
    CVertexFormat format(0x2011, 2);
    format.Clear();
    EXPECT_EQ(format, CVertexFormat());
}

namespace {

// Gives each vector field its own range of values, so a word in the wrong place tells where it
// came from: set 1, coordinate 3 is 100 + 10 + 3 = 113. The palette indices run from 19 to 22,
// which packs as 0x16151413.
CVertex SampleVertex()
{
    CVertex v;
    for (int i = 0; i < 4; ++i)
        v.position[i] = 1.0f + i;
    for (int i = 0; i < 3; ++i) {
        v.normal[i] = 10.0f + i;
        v.binormal[i] = 20.0f + i;
        v.tangent[i] = 30.0f + i;
    }
    v.diffuse = 0x80FF4020;
    v.specular = 0x11223344;
    for (int s = 0; s < 8; ++s)
        for (int k = 0; k < 4; ++k)
            v.texCoords[s][k] = 100.0f + 10 * s + k;
    for (int i = 0; i < 4; ++i) {
        v.blendWeights[i] = 0.25f * (i + 1);
        v.paletteIndices[i] = static_cast<uint8_t>(19 + i);
    }
    return v;
}

std::vector<uint32_t> PackWords(const CVertexFormat& format, const CVertex& vertex)
{
    // Four words beyond the vertex keep the marker value, so that a write past the end can be
    // seen.
    std::vector<uint32_t> words(format.VertexSize() / 4 + 4, 0xDEADBEEF);
    format.Pack(vertex, words.data());
    return words;
}

// Compares floats by their exact bits, which lets them share one word list with colours and
// indices. memcpy reads the bits without breaking the aliasing rules.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

TEST(VertexFormat, PacksInLayoutOrderAndNoFurther)
{
    const CVertex v = SampleVertex();
    // 0x300 is a blend count of 3. The final 2 gives set 0 two coordinates, so binormal and
    // tangent follow as sets 1 and 2.
    const CVertexFormat format(kVertexPosition | 0x300 | kVertexNormal | kVertexDiffuse | kVertexBinormal | kVertexTangent,
                               2);
    const std::vector<uint32_t> words = PackWords(format, v);
    const std::vector<uint32_t> expected = {
        Bits(1), Bits(2), Bits(3),           // position
        Bits(0.25f), Bits(0.5f),             // two weights for blend count 3
        0x16151413,                          // palette indices, first byte lowest
        Bits(10), Bits(11), Bits(12),        // normal
        0x80FF4020,                          // diffuse
        Bits(100), Bits(101),                // set 0
        Bits(20), Bits(21), Bits(22),        // binormal as the second set
        Bits(30), Bits(31), Bits(32),        // tangent as the third
    };
    // Checked first because the loops below index both lists by the expected length; 18 words make
    // 72 bytes.
    ASSERT_EQ(format.VertexSize(), expected.size() * 4);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(words[i], expected[i]) << "word " << i;
    for (size_t i = expected.size(); i < words.size(); ++i)
        EXPECT_EQ(words[i], 0xDEADBEEF) << "overrun at word " << i;
}

TEST(VertexFormat, UnpackRestoresWhatTheFormatHoldsAndZeroesTheRest)
{
    const CVertex v = SampleVertex();
    // Set 0 has two coordinates and set 1 has four, so the tangent is packed as the third set. It
    // must come back as the tangent and leave texCoords[2] at zero.
    const CVertexFormat format(kVertexPosition | 0x300 | kVertexDiffuse | kVertexSpecular | kVertexTangent, 2 | 4 << 3);
    const std::vector<uint32_t> words = PackWords(format, v);
    const CVertex back = format.Unpack(words.data());

    EXPECT_EQ(back.position[2], 3.0f);
    // The sample has 4.0 here, but a plain position stores three components.
    EXPECT_EQ(back.position[3], 0.0f);
    EXPECT_EQ(back.normal[0], 0.0f);  // no normal in the format
    EXPECT_EQ(back.binormal[0], 0.0f);
    EXPECT_EQ(back.tangent[1], 31.0f);
    EXPECT_EQ(back.diffuse, v.diffuse);
    EXPECT_EQ(back.specular, v.specular);
    EXPECT_EQ(back.texCoords[0][1], 101.0f);
    EXPECT_EQ(back.texCoords[0][2], 0.0f);
    EXPECT_EQ(back.texCoords[1][3], 113.0f);
    EXPECT_EQ(back.texCoords[2][0], 0.0f);
    EXPECT_EQ(back.blendWeights[1], 0.5f);
    EXPECT_EQ(back.blendWeights[2], 0.0f);
    // Packing writes the indices for this blend count, yet unpacking is expected to leave them
    // zero.
    for (uint8_t index : back.paletteIndices)
        EXPECT_EQ(index, 0);
}

TEST(VertexFormat, HomogeneousPositionRoundTrip)
{
    const CVertex v = SampleVertex();
    const CVertexFormat format(kVertexHomogeneous, 0);
    // The temporary word list lives until the end of this statement, long enough for Unpack, which
    // returns its vertex by value.
    const CVertex back = format.Unpack(PackWords(format, v).data());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.position[i], v.position[i]);
}

TEST(VertexFormat, LargeBlendCountsPadMissingWeights)
{
    const CVertex v = SampleVertex();
    // A blend count of 7 takes seven words after the position: six weights and the indices.
    const CVertexFormat format(kVertexPosition | 0x700, 0);  // six weights, the record holds four
    ASSERT_EQ(format.VertexSize(), 12u + 7 * 4);
    const std::vector<uint32_t> words = PackWords(format, v);
    // Word 6 is the fourth and last weight of the record, 0.25 * 4 = 1. The two weights it lacks
    // are written as zero, so the indices still land in word 9, and word 10 must keep the marker.
    EXPECT_EQ(words[3 + 3], Bits(1.0f));
    EXPECT_EQ(words[3 + 4], 0u);
    EXPECT_EQ(words[3 + 5], 0u);
    EXPECT_EQ(words[3 + 6], 0x16151413u);
    EXPECT_EQ(words[3 + 7], 0xDEADBEEF);
}
