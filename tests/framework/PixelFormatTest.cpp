/*
 * Checks how pixel formats are described and how colours and pixel values move between them.
 * Masks, names and table rows come first, because a conversion needs the width and position of
 * each channel. The four masks act as slots: a value in slot 0 of one format is expected in slot 0
 * of the other, and so on up to slot 3. The tests share no state and can run in any order.
 */
#include "framework/PixelFormat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PixelFormat, MaskOperations) {
    EXPECT_EQ(MaskBitCount(0x7E0), 6);
    EXPECT_EQ(MaskShift(0x7E0), 5);
    // An empty mask has no lowest set bit to report, so both its count and its shift are fixed at
    // 0.
    EXPECT_EQ(MaskBitCount(0), 0);
    EXPECT_EQ(MaskShift(0), 0);
    EXPECT_EQ(MaskBitCount(0xFFFFFFFF), 32);
    EXPECT_EQ(MaskShift(0x80000000), 31);
}

TEST(PixelFormat, MasksFollowTheNames) {
    struct Case { const char* name; uint32_t m0, m1, m2, m3; };
    // Slots go by channel, not by position in the name. In d24s8 the stencil byte 0xFF is slot 0
    // and the depth bits 0xFFFFFF00 are slot 3, the slot that holds alpha in a8r8g8b8. The x bits
    // of x8l8v8u8 appear in no mask, and dxt3 is a known format with four zero masks because it
    // stores compressed blocks.
    const Case kCases[] = {
        {"a8r8g8b8", 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {"r5g6b5", 0xF800, 0x7E0, 0x1F, 0},
        {"d24s8", 0xFF, 0, 0, 0xFFFFFF00},
        {"x8l8v8u8", 0xFF, 0xFF00, 0xFF0000, 0},
        {"r4g4b4", 0xF00, 0xF0, 0xF, 0},
        {"s1d15", 0x8000, 0, 0, 0x7FFF},
        {"a8p8", 0xFF, 0, 0, 0xFF00},
        {"l6v5u5", 0x1F, 0x3E0, 0xFC00, 0},
        {"q8w8v8u8", 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        {"v16u16", 0xFFFF, 0xFFFF0000, 0, 0},
        {"linz24s8", 0xFF, 0, 0, 0xFFFFFF00},
        {"d32", 0, 0, 0, 0xFFFFFFFF},
        {"uyvy", 0, 0, 0, 0xFFFF},
        {"dxt3", 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        const CPixelFormat format = CPixelFormat::FromName(c.name);
        ASSERT_NE(format, CPixelFormat::kUnknown) << c.name;
        EXPECT_EQ(format.Mask(0), c.m0) << c.name;
        EXPECT_EQ(format.Mask(1), c.m1) << c.name;
        EXPECT_EQ(format.Mask(2), c.m2) << c.name;
        EXPECT_EQ(format.Mask(3), c.m3) << c.name;
    }
}

TEST(PixelFormat, TableRows) {
    std::set<std::string> names;
    for (int32_t code = 0; code < CPixelFormat::kCount; ++code) {
        const CPixelFormat format(code);
        EXPECT_EQ(format.Info().code, code);
        // insert reports false for a name already in the set. Names must be unique, since the next
        // check turns each name back into its one code.
        EXPECT_TRUE(names.insert(format.Name()).second) << format.Name();
        EXPECT_EQ(CPixelFormat::FromName(format.Name()), code);
    }
    EXPECT_EQ(CPixelFormat::kCount, 105);
    EXPECT_EQ(CPixelFormat(CPixelFormat::kLinD24S8).Name(), std::string("lind24s8"));
    EXPECT_EQ(CPixelFormat(CPixelFormat::kUnknown).FourCC(), 0xFFFFFFFFu);
    // The first character sits in the lowest byte: 0x44 'D', 0x58 'X', 0x54 'T', 0x31 '1'.
    EXPECT_EQ(CPixelFormat(CPixelFormat::kDxt1).FourCC(), 0x31545844u);
    EXPECT_EQ(CPixelFormat(CPixelFormat::kR4G4B4).BitsPerPixel(), 16);
    EXPECT_EQ(CPixelFormat(CPixelFormat::kP4).BytesPerPixel(), 0);
    EXPECT_EQ(CPixelFormat(CPixelFormat::kR8G8B8).BytesPerPixel(), 3);
    EXPECT_EQ(CPixelFormat(CPixelFormat::kLinZ16).Flags(), 0x808u);
    EXPECT_STREQ(CPixelFormat(500).Name(), "unknown");
    EXPECT_STREQ(CPixelFormat(-1).Name(), "unknown");
}

TEST(PixelFormat, ColorToPixel) {
    // Red FF becomes 1F << 11 = F800, green 80 becomes 20 << 5 = 400 and blue 40 becomes 8,
    // together FC08.
    EXPECT_EQ(ColorToPixel(CPixelFormat::kR5G6B5, 0x00FF8040), 0xFC08u);
    EXPECT_EQ(ColorToPixel(CPixelFormat::kA8R8G8B8, 0x80FF8040), 0x00FF8040u);
    EXPECT_EQ(ColorToPixel(CPixelFormat::kP8, 0x00000012), 0x12u);
    EXPECT_EQ(ColorToPixel(CPixelFormat::kL8, 0x00FFFFFF), 0xFFu);
    EXPECT_EQ(ColorToPixel(CPixelFormat::kL8, 0x00000000), 0u);
    EXPECT_EQ(ColorToPixel(CPixelFormat::kA8L8, 0xFF808080), 0x80u);
    EXPECT_EQ(ColorToPixel(CPixelFormat::kD16, 0xFFFFFFFF), 0u);
}

TEST(PixelFormat, LookUps) {
    EXPECT_EQ(CPixelFormat::FromName("a8r8g8b8"), 31);
    EXPECT_EQ(CPixelFormat::FromName("A8R8G8B8"), 0);
    EXPECT_EQ(CPixelFormat::FromName(nullptr), 0);
    EXPECT_EQ(CPixelFormat::Find(32, 0x5, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 31);
    EXPECT_EQ(CPixelFormat::Find(16, 0x1, 0, 0xF800, 0x7E0, 0x1F, 0), CPixelFormat::kR5G6B5);
    // Masks must match exactly: a blue mask of 0x1E instead of 0x1F finds nothing and gives 0.
    EXPECT_EQ(CPixelFormat::Find(16, 0x1, 0, 0xF800, 0x7E0, 0x1E, 0), 0);
}

TEST(PixelFormat, ConvertPixelValue) {
    struct Case { int32_t to, from; uint32_t value, expect; };
    // Narrow channels move to the top of wider ones and the low bits stay 0, so five set bits
    // become F8, not FF. Going down, 0x123456 keeps 2, 0xD and 0xA, which pack to 0x11AA. A slot
    // the source lacks gives 0, as alpha does for r5g6b5.
    const Case kCases[] = {
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kR5G6B5, 0xFFFF, 0x00F8FCF8},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kA1R5G5B5, 0x8000, 0x80000000},
        {CPixelFormat::kR5G6B5, CPixelFormat::kA8R8G8B8, 0xFF123456, 0x11AA},
        {CPixelFormat::kA8B8G8R8, CPixelFormat::kA8R8G8B8, 0x11223344, 0x11443322},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kD32, 0xFFFFFFFF, 0xFF000000},
        {CPixelFormat::kX8R8G8B8, CPixelFormat::kUnknown, 0x12345678, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ConvertPixelValue(c.to, c.from, c.value), c.expect) << CPixelFormat(c.from).Name() << " -> "
                                                                       << CPixelFormat(c.to).Name();
}
