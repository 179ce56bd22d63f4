/*
 * Checks blending and clipped copying on pictures of a few pixels whose results can be worked out
 * by hand. Weights come from run-length pairs, from one constant for the whole picture or from
 * each pixel's fourth byte. Pitches are counted in pixels, not bytes.
 */
#include "sound/PixelBlend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PixelBlend, AlphaRunsCrossRowsAndStopAtTheLastPixel)
{
    // 2 x 2 pixels, target rows 3 pixels apart: kept, kept | copied, half way; then a run past the end.
    const std::vector<uint8_t> source(4 * 4, 200);
    std::vector<uint8_t> target(3 * 2 * 4, 100);
    // Each pair is a run length minus one and a weight. (1, 0) keeps two pixels, (0, 31) copies
    // one, and (0, 16) gives 100 + (200 - 100) * 16 / 32 = 150. The pair (255, 31) would cover 256
    // more pixels, but the picture is already full.
    const std::vector<uint8_t> runs = {1, 0, 0, 31, 0, 16, 255, 31};
    BlendAlphaRle32(source.data(), target.data(), runs, 2, 2, 3);
    EXPECT_EQ(target[0], 100);
    EXPECT_EQ(target[4], 100);
    EXPECT_EQ(target[8], 100);  // outside the width: untouched
    EXPECT_EQ(target[12], 200);
    EXPECT_EQ(target[16], 150);
    EXPECT_EQ(target[20], 100);
}

TEST(PixelBlend, SixteenBitRunsUseTheTables)
{
    // The 16-bit blend reads these tables, so they have to be built before it runs.
    BuildAlphaTables(16);
    const std::vector<uint16_t> source = {0x1234, 0x1234, 0};
    std::vector<uint16_t> target = {0xFFFF, 0xFFFF, 0xFFFF};
    const std::vector<uint8_t> runs = {0, 0, 0, 31, 0, 15};
    BlendAlphaRle16(source.data(), target.data(), runs, 3, 1, 3);
    EXPECT_EQ(target[0], 0xFFFF);
    EXPECT_EQ(target[1], 0x1234);
    // White weighted by 16 / 32: channels 31 * 16 / 32 = 15, 63 * 16 / 32 = 31 (green split over the two bytes).
    EXPECT_EQ(target[2] >> 11, 15);
    EXPECT_EQ(target[2] & 0x1F, 15);
    EXPECT_NEAR((target[2] >> 5) & 0x3F, 31, 1);
    BuildAlphaTables(8);  // ignored
}

TEST(PixelBlend, ConstantAndPerPixelWeights)
{
    struct Case {
        int32_t weight;
        uint8_t expect;
    };
    // The weight runs from 0 to 256, not 255, so 256 replaces the target completely: 40 + (140 -
    // 40) * 128 / 256 = 90.
    for (const Case& c : {Case{0, 40}, Case{128, 90}, Case{256, 140}}) {
        const std::vector<uint8_t> source(8, 140);
        std::vector<uint8_t> target(8, 40);
        BlendRows32Const(source.data(), target.data(), 2, 1, 2, c.weight);
        EXPECT_EQ(target[0], c.expect) << c.weight;
    }
    const std::vector<uint16_t> white = {0x7FFF, 0x7FFF};
    std::vector<uint16_t> black = {0, 0};
    BlendRows555Const(white.data(), black.data(), 2, 1, 2, 256);
    EXPECT_EQ(black[0], 0x7FFF);
    const std::vector<uint16_t> white565 = {0xFFFF};
    std::vector<uint16_t> dark = {0};
    BlendRows565Const(white565.data(), dark.data(), 1, 1, 1, 128);
    EXPECT_EQ(dark[0], uint16_t(15 << 11 | 31 << 5 | 15));

    // The fourth byte is the weight: 128 brings 200 over black to 100, and 0 leaves the target as
    // it was.
    const std::vector<uint8_t> half = {200, 200, 200, 128, 200, 200, 200, 0};
    std::vector<uint8_t> base(8, 0);
    BlendRows32Alpha(half.data(), base.data(), 2, 1, 2);
    EXPECT_EQ(base[0], 100);
    EXPECT_EQ(base[4], 0);
    std::vector<uint16_t> screen = {0, 0};
    BlendRows32AlphaTo555(half.data(), screen.data(), 2, 1, 2);
    EXPECT_EQ(screen[0] & 0x1F, 100 >> 3);
}

TEST(PixelBlend, ClippedCopies)
{
    const std::vector<uint8_t> source(4 * 4 * 4, 9);
    std::vector<uint8_t> target(8 * 8 * 4, 0);
    // Placed at column 6, row -1, the picture loses its first row and its two right columns.
    // Source rows 1 to 3 land on rows 0 to 2, in columns 6 and 7; the viewport's right and bottom
    // edges are inclusive.
    CopyRectClipped32(source.data(), 4, target.data(), 8, 6, -1, 4, 4, CViewport(0, 0, 7, 7));
    EXPECT_EQ(target[(0 * 8 + 6) * 4], 9);
    EXPECT_EQ(target[(2 * 8 + 7) * 4], 9);
    EXPECT_EQ(target[(3 * 8 + 6) * 4], 0);  // the source's last row lands on row 2
    EXPECT_EQ(target[(0 * 8 + 5) * 4], 0);
    std::vector<uint16_t> words(16, 0);
    const std::vector<uint16_t> one(4, 7);
    // Unclipped, the first pixel would go to index 10 * 4 + 10 = 50 of a 16-word buffer, so the
    // copy has to drop everything.
    CopyRectClipped16(one.data(), 2, words.data(), 4, 10, 10, 2, 2, CViewport(0, 0, 3, 3));
    EXPECT_EQ(std::count(words.begin(), words.end(), 7), 0);
}

}  // namespace
