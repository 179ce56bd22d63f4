/*
 * Checks a square depth buffer that decides whether a screen rectangle is hidden. Depths are
 * written straight into the image, BuildPyramid condenses them into coarser levels, and TestRect
 * answers 1 for visible and 0 for hidden. The pyramid has to be built after the last depth is
 * written and before a rectangle is tested. Depths are 16-bit nearness values, where larger is
 * nearer and 0x8000 stands for 1.0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine3d/OcclusionBuffer.h"

namespace {

// Rows follow one another without padding, Size() values each. Only the image changes; the pyramid
// keeps its old contents until BuildPyramid runs.
void SetDepth(COcclusionBuffer& buffer, int32_t x, int32_t y, uint16_t depth)
{
    reinterpret_cast<uint16_t*>(buffer.DepthImage().AlignedStart())[y * buffer.Size() + x] = depth;
}

void FillDepth(COcclusionBuffer& buffer, uint16_t depth)
{
    for (int32_t y = 0; y < buffer.Size(); ++y)
        for (int32_t x = 0; x < buffer.Size(); ++x)
            SetDepth(buffer, x, y, depth);
}

TEST(OcclusionBuffer, RefusedSizes)
{
    for (int32_t size : {0, -4, 1, 3, 12, 65536}) {
        COcclusionBuffer buffer(size);
        EXPECT_EQ(buffer.Size(), 0) << size;
        EXPECT_EQ(buffer.TestRect(0, 0, 10, 10, 0.0f), 1) << size;  // nothing known, nothing hidden
    }
    COcclusionBuffer buffer(16);
    // Sides 16, 8, 4, 2 and 1 make five levels, counting the image itself as level 0.
    EXPECT_EQ(buffer.LevelCount(), 5);
    // A refused Create also gives up the old size, and a later valid one makes the buffer usable
    // again.
    EXPECT_FALSE(buffer.Create(24));
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_TRUE(buffer.Create(8));
    EXPECT_EQ(buffer.LevelCount(), 4);
}

TEST(OcclusionBuffer, PyramidHoldsTheFarthestAndNearestOfEachFootprint)
{
    COcclusionBuffer buffer(16);
    std::mt19937 random(2);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            SetDepth(buffer, x, y, uint16_t(random() & 0xFFFF));
    buffer.BuildPyramid();
    for (int level = 1; level < buffer.LevelCount(); ++level) {
        // At level 2, for example, the side is 4 texels and each covers 4 x 4 image pixels.
        const int32_t side = 16 >> level, span = 1 << level;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                uint16_t least = 0xFFFF, most = 0;
                for (int32_t sy = y * span; sy < (y + 1) * span; ++sy)
                    for (int32_t sx = x * span; sx < (x + 1) * span; ++sx) {
                        least = std::min(least, buffer.Depth(sx, sy));
                        most = std::max(most, buffer.Depth(sx, sy));
                    }
                const uint32_t texel = buffer.PyramidTexel(level, x, y);
                // The upper half holds the complement of the smallest nearness, so 0x1000 is
                // stored as 0xEFFF. Both halves therefore grow when a footprint gains a more
                // extreme pixel.
                EXPECT_EQ(texel >> 16, 0xFFFFu - least) << level << " " << x << " " << y;
                EXPECT_EQ(texel & 0xFFFF, most) << level << " " << x << " " << y;
            }
    }
}

TEST(OcclusionBuffer, TestRect)
{
    COcclusionBuffer buffer(16);
    // With the screen as large as the buffer, rectangle coordinates are buffer pixels.
    buffer.SetScreenSize(16, 16);
    // A wall at nearness 0x4000 (depth 0.5) with one hole of nearness 0x1000 at (5, 6).
    FillDepth(buffer, 0x4000);
    SetDepth(buffer, 5, 6, 0x1000);
    buffer.BuildPyramid();
    const float behind = float(0x2000) / 32768.0f;  // farther than the wall, nearer than the hole
    const float before = float(0x5000) / 32768.0f;  // nearer than the wall

    struct Case {
        const char* what;
        float x0, y0, x1, y1, depth;
        int visible;
    };
    // Both corners belong to the rectangle, so equal corners mean one pixel and a first corner
    // past the second means none. The hole at (5, 6) lies inside 4 to 7 but outside 8 to 15, which
    // separates the two larger tests at the same depth.
    const Case cases[] = {
        {"one pixel behind the wall", 2, 2, 2, 2, behind, 0},
        {"one pixel through the hole", 5, 6, 5, 6, behind, 1},
        {"one pixel in front", 2, 2, 2, 2, before, 1},
        {"coarse accept: all in front", 0, 0, 15, 15, before, 1},
        {"coarse reject: all behind, far from the hole", 8, 8, 15, 15, behind, 0},
        {"down to the hole", 4, 4, 7, 7, behind, 1},
        {"empty rectangle", 6, 6, 5, 5, before, 0},
        {"clamped to the buffer", -40, -40, 400, 400, before, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buffer.TestRect(c.x0, c.y0, c.x1, c.y1, c.depth), c.visible) << c.what;
}

TEST(OcclusionBuffer, ScreenScale)
{
    COcclusionBuffer buffer(16);
    buffer.SetScreenSize(640, 480);
    FillDepth(buffer, 0x4000);
    SetDepth(buffer, 15, 15, 0);
    buffer.BuildPyramid();
    EXPECT_EQ(buffer.TestRect(0, 0, 100, 100, 0.25f), 0);
    // One buffer pixel covers 40 x 30 screen pixels, so 620 to 639 and 470 to 479 both fall on
    // pixel 15, where the hole is.
    EXPECT_EQ(buffer.TestRect(620, 470, 639, 479, 0.25f), 1);
}

TEST(OcclusionBuffer, DownsampleDepth)
{
    COcclusionBuffer buffer(4);
    // An integer source of 8 x 8: each image pixel keeps the smallest of its 2 x 2 block, upper half.
    CMipSurface integers(8, 8, CPixelFormat::kZ32, 8, 1);
    uint32_t* values = reinterpret_cast<uint32_t*>(integers.AlignedStart());
    for (int i = 0; i < 64; ++i)
        values[i] = 0xF0000000u;
    // The first block holds 0x1234ABCD, 0x2000FFFF and two values of 0xF0000000; the smallest wins
    // and its upper half is 0x1234.
    values[0 * 8 + 1] = 0x1234ABCDu;
    values[1 * 8 + 0] = 0x2000FFFFu;
    buffer.DownsampleDepth(buffer.DepthImage(), integers);
    EXPECT_EQ(buffer.Depth(0, 0), 0x1234);
    EXPECT_EQ(buffer.Depth(1, 0), 0xF000);

    CMipSurface floats(4, 4, CPixelFormat::kD32, 4, 1);
    float* depths = reinterpret_cast<float*>(floats.AlignedStart());
    for (int i = 0; i < 16; ++i)
        depths[i] = 0.5f;
    // Value 5 is pixel (1, 1) of a source as large as the image, so nothing is merged: 0.25 x
    // 32768 = 0x2000.
    depths[5] = 0.25f;
    buffer.DownsampleDepth(buffer.DepthImage(), floats);
    EXPECT_EQ(buffer.Depth(1, 1), 0x2000);
    EXPECT_EQ(buffer.Depth(0, 0), 0x4000);

    // Too small a source, or another format: nothing changes.
    CMipSurface small(2, 2, CPixelFormat::kD32, 2, 1);
    // Zeros are smaller than anything stored so far, so the image would change visibly if this
    // source were read.
    std::memset(small.AlignedStart(), 0, 16);
    buffer.DownsampleDepth(buffer.DepthImage(), small);
    EXPECT_EQ(buffer.Depth(1, 1), 0x2000);
    CMipSurface colours(4, 4, CPixelFormat::kA8R8G8B8, 4, 1);
    std::memset(colours.AlignedStart(), 0, 64);
    buffer.DownsampleDepth(buffer.DepthImage(), colours);
    EXPECT_EQ(buffer.Depth(0, 0), 0x4000);
}

}  // namespace
