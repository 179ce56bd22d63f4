/*
 * Checks pixel conversion between surface formats: plain, colour-keyed, through a palette, for
 * depth, and as keyed rectangle copies, plus handing a surface to a window. Small tables pin down
 * exact results, and two sweeps over the format pairs compare the converters with the single-pixel
 * rule. Targets are filled with a known pattern first, so pixels that must stay untouched can be
 * told from converted ones. Pixel lists are read row by row from the top left.
 */
#include "framework/PixelConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/MipSurface.h"
#include "tests/framework/SurfacePixels.h"

using Ondrel::CSurface;

namespace {

// One source pixel converted onto a 1x1 target.
uint32_t ConvertOne(int32_t to, int32_t from, uint32_t value, bool keyed = false, uint32_t key = 0) {
    CMipSurface source(1, 1, from, 0, 1), target(1, 1, to, 0, 1);
    PutPixel(source, 0, 0, value);
    // The pattern shows when no conversion took place: the target then still holds it, cut to its
    // own width, which is 0xEF for an 8-bit format.
    PutPixel(target, 0, 0, 0xDEADBEEF);
    if (keyed)
        CSurface::ConvertKeyed(target, source, key);
    else
        CSurface::Convert(target, source);
    return GetPixel(target, 0, 0);
}

}  // namespace

TEST(PixelConversion, ColorCases) {
    struct Case { int32_t to, from; uint32_t value; bool keyed; uint32_t key, expect; };
    // Widened channels are shifted up without filling the low bits, so 31 in five bits becomes
    // 0xF8 and 63 in six becomes 0xFC. Narrowing cuts the low bits: 0xFF123456 gives 0xF135. A
    // source without alpha yields full alpha in a target that has it. The key matters just for
    // sources without alpha, so 0x12345678 passes through although it equals its key.
    const Case kCases[] = {
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kR5G6B5, 0xFFFF, false, 0, 0xFFF8FCF8},
        {CPixelFormat::kX8R8G8B8, CPixelFormat::kR5G6B5, 0xFFFF, false, 0, 0x00F8FCF8},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kA1R5G5B5, 0xFC00, false, 0, 0x80F80000},
        {CPixelFormat::kA4R4G4B4, CPixelFormat::kA8R8G8B8, 0xFF123456, false, 0, 0xF135},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kX1R5G5B5, 0x0000, true, 0, 0x00000000},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kX1R5G5B5, 0x0001, true, 0, 0xFF000008},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kA8R8G8B8, 0x00000000, true, 0, 0x00000000},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kA8R8G8B8, 0x12345678, true, 0x12345678, 0x12345678},
        // Alpha dropped going to a format without it, the key then unused.
        {CPixelFormat::kR5G6B5, CPixelFormat::kA8R8G8B8, 0x00000000, true, 0, 0x0000},
        {CPixelFormat::kR8G8B8, CPixelFormat::kA8R8G8B8, 0x80102030, false, 0, 0x102030},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kR8G8B8, 0x102030, false, 0, 0xFF102030},
        {CPixelFormat::kR3G3B2, CPixelFormat::kX8R8G8B8, 0x00FFFFFF, false, 0, 0xFF},
        {CPixelFormat::kA8B8G8R8, CPixelFormat::kR3G3B2, 0xE0, false, 0, 0xFF0000E0},
        // A key makes a same-format copy a conversion: the rest turns opaque.
        {CPixelFormat::kR5G6B5, CPixelFormat::kR5G6B5, 0x1234, true, 0, 0x1234},
        {CPixelFormat::kX8R8G8B8, CPixelFormat::kX8R8G8B8, 0xFF123456, true, 0, 0x00123456},
        // No rule: the target keeps what it held.
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kP8, 0x12, false, 0, 0xDEADBEEF},
        {CPixelFormat::kP8, CPixelFormat::kP8, 0x12, true, 0, 0xEF},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kV8U8, 0x1234, false, 0, 0xDEADBEEF},
        {CPixelFormat::kA8R8G8B8, CPixelFormat::kR4G4B4, 0x0FFF, false, 0, 0xFFF0F0F0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ConvertOne(c.to, c.from, c.value, c.keyed, c.key), c.expect)
            << CPixelFormat(c.from).Name() << " -> " << CPixelFormat(c.to).Name() << " " << std::hex << c.value;
}

TEST(PixelConversion, EveryColorPairAgreesWithThePixelRule) {
    for (int32_t from = 0; from < CPixelFormat::kCount; ++from) {
        for (int32_t to = 0; to < CPixelFormat::kCount; ++to) {
            const CPixelFormat source(from), target(to);
            // Equal formats are left out because a plain conversion between them is a straight
            // copy and does not follow the pixel rule.
            if (!source.Has(kPixelColor) || !target.Has(kPixelColor) || from == to) continue;
            // The shift is done in 64 bits, since shifting a 32-bit 1 by 32 is undefined. A 16-bit
            // format keeps 0xE17B of the pattern.
            const uint32_t value = 0xA5C3E17B & uint32_t((uint64_t(1) << source.BitsPerPixel()) - 1);
            uint32_t expect = ConvertPixelValue(target, source, value);
            // Alpha is settled apart from the colour channels: filled when the source has none,
            // cleared when the target has none.
            if (!source.Has(kPixelAlpha)) expect |= target.Mask(3);
            if (source.Has(kPixelAlpha) && !target.Has(kPixelAlpha)) expect &= ~target.Mask(3);
            EXPECT_EQ(ConvertOne(to, from, value), expect) << source.Name() << " -> " << target.Name();
        }
    }
}

namespace {

// What one pixel becomes by the pixel rule: the converters' expectation,
// worked out without them.
uint32_t ExpectedPixel(CPixelFormat target, CPixelFormat source, uint32_t value, bool keyed, uint32_t key) {
    const bool alphaToAlpha = source.Has(kPixelAlpha) && target.Has(kPixelAlpha);
    // The key is compared with the raw source value, before conversion. Returning here skips the
    // alpha fill below, which would otherwise turn a clear pixel opaque.
    if (keyed && !source.Has(kPixelAlpha) && value == key) return 0;
    uint32_t expect = ConvertPixelValue(target, source, value);
    if (!source.Has(kPixelAlpha)) expect |= target.Mask(3);
    if (source.Has(kPixelAlpha) && !alphaToAlpha) expect &= ~target.Mask(3);
    return expect;
}

}  // namespace

// Rows long enough for whole blocks of pixels and a few more, with bytes
// between the rows that stay as they were, in every pair of colour formats,
// plain and keyed.
TEST(PixelConversion, WideRowsFollowThePixelRuleInEveryPair) {
    // A width of 37 is no multiple of 4, 8 or 16, so a converter working in blocks has pixels left
    // over. The pitch of 40 leaves three spare pixels after a row.
    constexpr int32_t kWidth = 37, kHeight = 3, kPitch = 40;
    for (int32_t from = 0; from < CPixelFormat::kCount; ++from) {
        for (int32_t to = 0; to < CPixelFormat::kCount; ++to) {
            const CPixelFormat source(from), target(to);
            if (!source.Has(kPixelColor) || !target.Has(kPixelColor)) continue;
            const uint32_t sourceMask = uint32_t((uint64_t(1) << source.BitsPerPixel()) - 1);
            std::vector<uint32_t> values;
            // The multiplication wraps in unsigned arithmetic and scatters the bits, so
            // neighbouring pixels differ widely. The mask keeps the value within what a source
            // pixel can hold.
            for (uint32_t i = 0; i < kWidth * kHeight; ++i) values.push_back((i * 0x9E3779B9u) & sourceMask);
            // Taking the key from the image guarantees at least one match, well inside the first
            // row. In narrow formats the same value may turn up at other pixels too.
            const uint32_t key = values[20];
            for (const bool keyed : {false, true}) {
                CMipSurface in(kWidth, kHeight, from, kPitch, 1), out(kWidth, kHeight, to, kPitch, 1);
                PutPixels(in, values);
                // The fill covers the spare pixels as well, since the row size follows the pitch.
                std::memset(out.bits, 0xA5, size_t(out.RowBytes()) * kHeight);
                if (keyed)
                    CSurface::ConvertKeyed(out, in, key);
                else
                    CSurface::Convert(out, in);
                // A plain conversion to the same format must keep the bits as they are, unused
                // ones included. With a key it goes through the pixel rule instead.
                const bool copied = from == to && !keyed;
                for (int32_t y = 0; y < kHeight; ++y) {
                    for (int32_t x = 0; x < kWidth; ++x) {
                        const uint32_t value = values[size_t(y * kWidth + x)];
                        const uint32_t expect = copied ? value : ExpectedPixel(target, source, value, keyed, key);
                        ASSERT_EQ(GetPixel(out, x, y), expect)
                            << source.Name() << " -> " << target.Name() << (keyed ? " keyed" : "") << " at " << x
                            << ", " << y;
                    }
                    // The spare bytes start right after pixel 36, and for a 32-bit target there
                    // are 3 * 4 = 12 of them. A block write running past the row's end would
                    // change them.
                    const uint8_t* gap = out.Row(y) + kWidth * out.BytesPerPixel();
                    for (int32_t i = 0; i < (kPitch - kWidth) * out.BytesPerPixel(); ++i)
                        ASSERT_EQ(gap[i], 0xA5) << source.Name() << " -> " << target.Name() << " row " << y;
                }
            }
        }
    }
}

TEST(PixelConversion, OnlyTheOverlapFromTheCornerIsConverted) {
    CMipSurface source(3, 1, CPixelFormat::kR5G6B5, 0, 1), target(2, 2, CPixelFormat::kA8R8G8B8, 0, 1);
    PutPixels(source, {0xFFFF, 0x0000, 0xF800});
    PutPixels(target, {0x11111111});
    CSurface::Convert(target, source);
    // The overlap of 3 x 1 and 2 x 2 is 2 x 1. The third source pixel is dropped and the second
    // target row keeps its fill.
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0xFFF8FCF8, 0xFF000000, 0x11111111, 0x11111111}));
}

TEST(PixelConversion, SameFormatCopiesRowsWithTheirPitch) {
    // Source rows lie 5 pixels apart though just 3 are used, and the target takes 2 of them. Pixel
    // 4 must therefore be found through the source's pitch, not straight after pixel 3.
    CMipSurface source(3, 2, CPixelFormat::kR8G8B8, 5, 1), target(2, 2, CPixelFormat::kR8G8B8, 0, 1);
    PutPixels(source, {1, 2, 3, 4, 5, 6});
    CSurface::Convert(target, source);
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{1, 2, 4, 5}));
}

namespace {
// A four-entry palette and one row of indices that uses each entry once, then an index of 200 that
// has no entry.
struct SPaletteImage {
    CMipSurface palette{4, 1, CPixelFormat::kR8G8B8, 0, 1};
    CMipSurface indices{5, 1, CPixelFormat::kP8, 0, 1};
    SPaletteImage() {
        PutPixels(palette, {0x0A0B0C, 0x102030, 0xFFFFFF, 0x000000});
        PutPixels(indices, {0, 1, 2, 3, 200});
    }
};
}  // namespace

TEST(PixelConversion, PaletteIntoAnotherFormatTurnsTheKeyIndexClear) {
    SPaletteImage image;
    CMipSurface target(5, 1, CPixelFormat::kA8R8G8B8, 0, 1);
    // With no key given, index 0 is the clear one. The key is an index, not a colour: black at
    // index 3 stays opaque.
    CSurface::ConvertWithPalette(target, image.indices, image.palette);
    // Index 200 lies past the four entries the palette holds.
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0, 0xFF102030, 0xFFFFFFFF, 0xFF000000, 0}));
    // Once index 2 is the key, index 0 turns into an ordinary opaque entry, while the index past
    // the palette still gives 0.
    CSurface::ConvertWithPaletteKeyed(target, image.indices, image.palette, 2);
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0xFF0A0B0C, 0xFF102030, 0, 0xFF000000, 0}));
}

TEST(PixelConversion, PaletteIntoItsOwnFormatCopiesEntries) {
    SPaletteImage image;
    CMipSurface target(5, 1, CPixelFormat::kR8G8B8, 0, 1);
    CSurface::ConvertWithPalette(target, image.indices, image.palette);
    // When the target shares the palette's format no key applies, so index 0 yields its entry.
    // Index 200 still reads nothing from beyond the palette and gives 0.
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0x0A0B0C, 0x102030, 0xFFFFFF, 0, 0}));
    CMipSurface small(5, 1, CPixelFormat::kR5G6B5, 0, 1);
    CSurface::ConvertWithPalette(small, image.indices, image.palette);
    // Another format brings the key back, so index 0 becomes 0. Entry 0x102030 packs as red 2,
    // green 8 and blue 6: 0x1000 + 0x0100 + 0x0006 = 0x1106.
    EXPECT_EQ(GetPixels(small), (std::vector<uint32_t>{0, 0x1106, 0xFFFF, 0, 0}));
}

TEST(PixelConversion, DepthFormats) {
    struct Case { int32_t to, from; float depth; uint32_t expect; };
    // The kD16 results are not linear in depth: halving 1.0 takes 0x800 off, and 0.75 lies midway
    // between the codes for 0.5 and 1.0, as in a small floating-point format. The kZ32 codes scale
    // by 2^31, so 0.5 gives 0x40000000. The kZ16 codes scale by 65535 and truncate: 32767.5
    // becomes 0x7FFF.
    const Case kCases[] = {
        {CPixelFormat::kD16, CPixelFormat::kD32, 1.0f, 0xF800},
        {CPixelFormat::kD16, CPixelFormat::kD32, 0.5f, 0xF000},
        {CPixelFormat::kD16, CPixelFormat::kD32, 0.0f, 0},
        {CPixelFormat::kD16, CPixelFormat::kD32, 0.75f, 0xF400},
        {CPixelFormat::kZ32, CPixelFormat::kD32, 0.5f, 0x40000000},
        {CPixelFormat::kZ32, CPixelFormat::kD32, 1.0f, 0x80000000},
        {CPixelFormat::kZ16, CPixelFormat::kD32, 1.0f, 0xFFFF},
        {CPixelFormat::kZ16, CPixelFormat::kD32, 0.5f, 0x7FFF},
        // Values no depth buffer holds are clamped, never undefined.
        {CPixelFormat::kZ32, CPixelFormat::kD32, -1.0f, 0x80000000},
        {CPixelFormat::kZ32, CPixelFormat::kD32, 1e30f, 0xFFFFFFFF},
        {CPixelFormat::kZ32, CPixelFormat::kD32, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : kCases) {
        CMipSurface source(1, 1, c.from, 0, 1), target(1, 1, c.to, 0, 1);
        // A kD32 pixel holds the float's own four bytes, so they are copied in without conversion.
        std::memcpy(source.bits, &c.depth, 4);
        CSurface::Convert(target, source);
        EXPECT_EQ(GetPixel(target, 0, 0), c.expect) << CPixelFormat(c.to).Name() << " " << c.depth;
    }
    CMipSurface integer(1, 1, CPixelFormat::kZ32, 0, 1), target(1, 1, CPixelFormat::kZ16, 0, 1);
    PutPixel(integer, 0, 0, 0x12345678);
    PutPixel(target, 0, 0, 0x4321);
    CSurface::Convert(target, integer);
    // There is no rule between these two integer depth formats, so the target keeps its old value
    // instead of a shifted one.
    EXPECT_EQ(GetPixel(target, 0, 0), 0x4321u);
}

TEST(PixelConversion, CopyRectKeyedSkipsTheKeyColour) {
    // Both keys must give the same result, as if the key's alpha were dropped before the
    // comparison while the pixel kept its own. The clear pixel is skipped, and opaque black is
    // copied even when the key is written as 0xFF000000.
    for (uint32_t keyColor : {0x00000000u, 0xFF000000u}) {
        CMipSurface source(2, 1, CPixelFormat::kA8R8G8B8, 0, 1), target(2, 1, CPixelFormat::kA8R8G8B8, 0, 1);
        PutPixels(source, {0x00000000, 0xFF000000});
        PutPixels(target, {0x12345678});
        CSurface::CopyRectKeyed(target, target.Bounds(), source, source.Bounds(), keyColor);
        EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0x12345678, 0xFF000000})) << std::hex << keyColor;
    }
}

TEST(PixelConversion, CopyRectKeyedClipsBothRectanglesTogether) {
    CMipSurface source(4, 4, CPixelFormat::kR5G6B5, 0, 1), target(4, 4, CPixelFormat::kR5G6B5, 0, 1);
    // Numbering the pixels from 1 lets the expected lists show where a copied pixel came from: the
    // one at x, y holds 4 * y + x + 1.
    PutPixels(source, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    PutPixels(target, {0});
    // Target corner one pixel off the surface: both rectangles lose that pixel.
    CSurface::CopyRectKeyed(target, CViewport(-1, -1, 1, 1), source, CViewport(0, 0, 2, 2), 0xFFFFFFFF);
    // Rectangle corners are inclusive, so both start as 3 x 3. Losing the first row and column
    // leaves 2 x 2, and target 0, 0 receives source 1, 1, which holds 6. The key 0xFFFFFFFF
    // matches none of these pixels.
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{6, 7, 0, 0, 10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A source beyond its surface copies only what exists.
    PutPixels(target, {0});
    CSurface::CopyRectKeyed(target, CViewport(0, 0, 3, 3), source, CViewport(2, 2, 5, 5), 0xFFFFFFFF);
    // The source surface ends at 3, so 2 to 5 shrinks to 2 to 3 and the target rectangle shrinks
    // along with it.
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{11, 12, 0, 0, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Formats that differ copy nothing.
    CMipSurface wide(4, 4, CPixelFormat::kA8R8G8B8, 0, 1);
    PutPixels(wide, {7});
    CSurface::CopyRectKeyed(wide, wide.Bounds(), source, source.Bounds(), 0);
    EXPECT_EQ(GetPixel(wide, 0, 0), 7u);
}

TEST(PixelConversion, PresentSurfaceHandsTheBitmapToTheWindow) {
    CMipSurface surface(3, 2, CPixelFormat::kA8R8G8B8, 0, 1);
    SBitmapInfoHeader seen;
    const void* pixels = nullptr;
    // The handler stands in for the window and records what it is given, which is why a null
    // window handle will do.
    SetWindowBitmapHandler([&](WindowHandle, const SBitmapInfoHeader& header, const void* bits) {
        seen = header;
        pixels = bits;
        return true;
    });
    PresentSurface(nullptr, surface);
    // The handler refers to local variables, so it has to be removed before they go out of scope.
    SetWindowBitmapHandler(nullptr);
    EXPECT_EQ(seen.size, 40u);
    EXPECT_EQ(seen.width, 3);
    // A negative height marks a Windows bitmap whose rows run from the top down, matching the
    // surface's memory order.
    EXPECT_EQ(seen.height, -2);
    EXPECT_EQ(seen.bitCount, 32);
    EXPECT_EQ(seen.planes, 1);
    EXPECT_EQ(pixels, surface.bits);
    // Presenting must leave no lock flag behind.
    EXPECT_EQ(surface.flags, Ondrel::kSurfaceOwned);
}
