/*
 * Checks the row converters and the widening routines on small or single-coloured pictures. The
 * dithered converters add a table offset to each channel, subtract 3 and cut to the target's bits;
 * the others repack, copy or interpolate. Target pitches are counted in pixels, and a negative one
 * turns the picture upside down. Targets are often filled with a marker first, so that pixels left
 * unwritten show.
 */
#include "sound/PixelRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Solid32(int32_t count, uint8_t b, uint8_t g, uint8_t r)
{
    std::vector<uint8_t> pixels;
    // Bytes lie in the order blue, green, red. The fourth is an odd value, so a converter that
    // passes it on instead of writing its own gives itself away.
    for (int32_t i = 0; i < count; ++i)
        pixels.insert(pixels.end(), {b, g, r, 0x12});
    return pixels;
}

TEST(PixelRows, WhiteAndBlackTo555)
{
    struct Case {
        uint8_t value;
        uint16_t expect;
    };
    // Both ends need clamping: with offset 7, white reaches 255 + 7 - 3 = 259, and with offset 2,
    // black falls to 0 + 2 - 3 = -1. Without it the channels would wrap.
    for (const Case& c : {Case{255, 0x7FFF}, Case{0, 0}}) {
        const auto source = Solid32(4 * 4, c.value, c.value, c.value);
        std::vector<uint16_t> target(16, 0xAAAA);
        ConvertRows32To555Dithered(source.data(), target.data(), 4, 4, 4);
        for (uint16_t pixel : target)
            EXPECT_EQ(pixel, c.expect) << int(c.value);
    }
}

// The row index is the number of rows left modulo 4: 4 left gives 0, 3 left gives 3, 1 left gives
// 1. Converting a picture in bands therefore changes its dither unless the rows below each band
// are a multiple of 4.
TEST(PixelRows, DitherTakesRowIndexFromRowsLeft)
{
    // The first row of a 4-row call uses row index 0; its column 0 offsets are 2, 2, 5.
    const auto source = Solid32(4 * 4, 100, 100, 100);
    std::vector<uint16_t> target(16);
    ConvertRows32To555Dithered(source.data(), target.data(), 4, 4, 4);
    EXPECT_EQ(target[0], uint16_t(12 << 10 | 12 << 5 | 12));
    // The last row uses index 1: column 0 offsets 7, 6, 3 -> blue (100 + 7 - 3) >> 3 = 13.
    EXPECT_EQ(target[12] & 0x1F, 13);
    // A 3-row call starts at index 3: column 1 offsets 6, 3, 6 -> green (100 + 3 - 3) >> 3 = 12, blue 12.
    std::vector<uint16_t> three(12);
    ConvertRows32To565Dithered(source.data(), three.data(), 4, 3, 4);
    EXPECT_EQ(three[1], uint16_t(12 << 11 | ((100 + 3 - 3) >> 2) << 5 | 12));
}

TEST(PixelRows, DitherOf24To565UsesTwoColumns)
{
    const std::vector<uint8_t> source(4 * 3, 100);
    std::vector<uint16_t> target(4);
    ConvertRows24To565Dithered(source.data(), target.data(), 4, 1, 4);
    // One row: index 1. Columns 0, 1, 0, 1.
    EXPECT_EQ(target[0], target[2]);
    EXPECT_EQ(target[1], target[3]);
    // Offsets are listed blue, green, red: row 1, column 0 holds 7, 6, 3, which gives red 100 >> 3
    // = 12, green 103 >> 2 = 25 and blue 104 >> 3 = 13.
    EXPECT_EQ(target[0], uint16_t(((100 + 3 - 3) >> 3) << 11 | ((100 + 6 - 3) >> 2) << 5 | ((100 + 7 - 3) >> 3)));
}

TEST(PixelRows, Converts565To32WithZeroAlpha)
{
    const std::vector<uint16_t> source(4, 0xFFFF);
    std::vector<uint8_t> target(16, 0x55);
    ConvertRows565To32(source.data(), target.data(), 4, 1, 4);
    // Channels are only shifted up, 31 << 3 = 0xF8 and 63 << 2 = 0xFC, so white does not come back
    // as 0xFF.
    EXPECT_EQ(target[0], 0xF8);
    EXPECT_EQ(target[1], 0xFC);
    EXPECT_EQ(target[2], 0xF8);
    EXPECT_EQ(target[3], 0);
}

TEST(PixelRows, WholeGroupsOnlyAndPitch)
{
    // Width 6 with a 4-pixel routine: pixels 4 and 5 of each row stay; rows are 8 pixels apart.
    const auto source = Solid32(6 * 2, 1, 2, 3);
    std::vector<uint8_t> target(8 * 2 * 4, 0x77);
    ConvertRows32To32Opaque(source.data(), target.data(), 6, 2, 8);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = &target[(row * 8 + x) * 4];
            if (x < 4)
                EXPECT_EQ((std::vector<uint8_t>{p, p + 4}), (std::vector<uint8_t>{1, 2, 3, 0xFF})) << row << "," << x;
            else
                EXPECT_EQ(p[0], 0x77) << row << "," << x;
        }
}

TEST(PixelRows, NegativePitchWritesBottomUp)
{
    const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // two rows of two pixels
    std::vector<uint8_t> target(2 * 2 * 4);
    // The caller passes the start of the buffer even for a negative pitch. The routine itself
    // finds the bottom row, so the first source row lands at byte 8.
    ConvertRows24To32(source.data(), target.data(), 2, 2, -2);
    EXPECT_EQ(target, (std::vector<uint8_t>{7, 8, 9, 0xFF, 10, 11, 12, 0xFF, 1, 2, 3, 0xFF, 4, 5, 6, 0xFF}));

    const std::vector<uint16_t> words = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint16_t> copy(8);
    CopyPixelRows64(words.data(), copy.data(), 4, 2, -4);
    EXPECT_EQ(copy, (std::vector<uint16_t>{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(PixelRows, WideningKeepsAConstantColour)
{
    // Interpolation weights must add up to one, or a constant colour would drift; counting the
    // pixels also proves that the whole target is written.
    const std::vector<uint16_t> source555(kScaleSourceWidth * 480, 0x1234 & 0x7FFF);
    std::vector<uint16_t> target(800 * 600);
    Scale555To800x600(source555.data(), target.data(), 800);
    EXPECT_EQ(std::count(target.begin(), target.end(), uint16_t(0x1234)), 800 * 600);

    std::vector<uint16_t> big(1024 * 768);
    const std::vector<uint16_t> source565(kScaleSourceWidth * 480, 0xBEEF);
    Scale565To1024x768(source565.data(), big.data(), 1024);
    EXPECT_EQ(std::count(big.begin(), big.end(), uint16_t(0xBEEF)), 1024 * 768);

    const auto source32 = Solid32(kScaleSourceWidth * 5, 10, 20, 30);
    // Five source rows become eight, the same ratio as 480 to 768.
    std::vector<uint8_t> wide(1024 * 8 * 4);
    ScaleRows32To1024(source32.data(), wide.data(), 5, 1024);
    for (size_t i = 0; i < wide.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>{wide[i], wide[i + 1], wide[i + 2]}), (std::vector<uint8_t>{10, 20, 30})) << i;
}

TEST(PixelRows, WideningWeightsNeighbours)
{
    // A row ramp 0, 4, 8, 12 of blue in 5:6:5 widens to 0, (0 + 12) / 4, (4 + 8) / 2, (24 + 12) / 4, 12.
    std::vector<uint16_t> source(kScaleSourceWidth * 4, 0);
    // Only the first four columns are filled, because four source pixels yield five target pixels.
    // All four rows are alike, so blending between rows cannot alter the values, and blue stays at
    // 12 or below, clear of the green bits.
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x)
            source[row * kScaleSourceWidth + x] = uint16_t(x * 4);
    std::vector<uint16_t> target(800 * 5);
    ScaleRows565To800(source.data(), target.data(), 4, 800);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ((std::vector<uint16_t>(target.begin() + row * 800, target.begin() + row * 800 + 5)),
                  (std::vector<uint16_t>{0, 3, 6, 9, 12}))
            << row;

    // 24-bit to 5:6:5 truncates the channels.
    std::vector<uint8_t> bgr(kScaleSourceWidth * 4 * 3, 0xFF);
    std::vector<uint16_t> packed(800 * 5);
    ScaleRows24To565To800(bgr.data(), packed.data(), 4, 800);
    EXPECT_EQ(packed[0], 0xFFFF);
    // The very last pixel shows that four source rows fill all five target rows to their full
    // width.
    EXPECT_EQ(packed[800 * 5 - 1], 0xFFFF);
}

}  // namespace
