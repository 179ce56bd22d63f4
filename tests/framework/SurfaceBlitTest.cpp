/*
 * Checks copying between surfaces: whole, clipped, stretched and raw. A blit is set up from a
 * target and a source, each with an optional rectangle, and Run does the copy. Rectangles include
 * their right and bottom edges, so {0, 0, 3, 0} is four pixels wide and one high. Pixels are put
 * in and read back as flat lists, row by row, which lets each test compare the entire target.
 */
#include "framework/SurfaceBlit.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/MipSurface.h"
#include "tests/framework/SurfacePixels.h"

namespace {

// A 4x4 source numbered 1..16 row by row, a 4x4 target of zeros.
struct SBlitPair {
    CMipSurface source{4, 4, CPixelFormat::kA8R8G8B8, 0, 1};
    CMipSurface target{4, 4, CPixelFormat::kA8R8G8B8, 0, 1};
    SBlitPair() {
        PutPixels(source, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        PutPixels(target, {0});
    }
    // Returns the full target and not just the rectangle, so a write outside the clipped area
    // shows up as well.
    std::vector<uint32_t> Blit(const CViewport& targetRect, const CViewport& sourceRect) {
        CSurfaceBlit(target, targetRect, source, sourceRect, 0).Run();
        return GetPixels(target);
    }
};

}  // namespace

TEST(SurfaceBlit, WholeSurfaceCopy) {
    SBlitPair pair;
    CSurfaceBlit(pair.target, pair.source, 0).Run();
    EXPECT_EQ(GetPixels(pair.target), GetPixels(pair.source));
}

TEST(SurfaceBlit, OneToOneClipsAtEveryEdge) {
    struct Case { const char* what; CViewport target, source; std::vector<uint32_t> expect; };
    // Cutting one rectangle moves the other by the same amount. In "left" the target loses columns
    // -2 and -1, so the source starts at column 2 and delivers 3, 4 and 7, 8. In "source left" the
    // source loses column -1, so pixel 1 lands in target column 1. Rectangles that are inverted or
    // fully outside copy nothing.
    const Case kCases[] = {
        {"left", {-2, 0, 1, 1}, {0, 0, 3, 1}, {3, 4, 0, 0, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"right", {2, 0, 5, 0}, {0, 0, 3, 0}, {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"top", {0, -3, 0, 0}, {0, 0, 0, 3}, {13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bottom", {3, 2, 3, 5}, {0, 0, 0, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5}},
        {"source left", {0, 0, 1, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"source bottom", {0, 0, 0, 1}, {1, 3, 1, 4}, {14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"outside", {4, 0, 5, 1}, {0, 0, 1, 1}, std::vector<uint32_t>(16, 0)},
        {"source outside", {0, 0, 1, 1}, {10, 10, 11, 11}, std::vector<uint32_t>(16, 0)},
        {"inverted", {2, 2, 1, 1}, {2, 2, 1, 1}, std::vector<uint32_t>(16, 0)},
    };
    // A fresh pair for each case keeps pixels of an earlier blit out of the next result.
    for (const Case& c : kCases) EXPECT_EQ(SBlitPair().Blit(c.target, c.source), c.expect) << c.what;
}

TEST(SurfaceBlit, StretchTwoToFourRepeatsColumns) {
    SBlitPair pair;
    CSurfaceBlit blit(pair.target, CViewport(0, 0, 3, 0), pair.source, CViewport(0, 0, 1, 0), 0);
    blit.Run();
    // Steps are 16.16 fixed point: two source columns over four target columns is 0.5, or 0x8000.
    // The positions 0, 0.5, 1 and 1.5 round down to columns 0, 0, 1 and 1.
    EXPECT_EQ(blit.StepX(), 0x8000u);
    EXPECT_EQ(blit.StepY(), 0x10000u);
    EXPECT_EQ(GetPixels(pair.target), (std::vector<uint32_t>{1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SurfaceBlit, StretchShrinksAndClipsTheTarget) {
    SBlitPair pair;
    // 4x4 onto 2x2 placed half off the left edge.
    EXPECT_EQ(pair.Blit({-1, 0, 0, 1}, {0, 0, 3, 3}),
              (std::vector<uint32_t>{3, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A source running off its surface samples its last pixels instead of reading past it.
    EXPECT_EQ(SBlitPair().Blit({0, 0, 1, 0}, {2, 3, 5, 3}),
              (std::vector<uint32_t>{15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SurfaceBlit, FormatsThatDifferCopyOnlyRaw) {
    CMipSurface source(2, 1, CPixelFormat::kA8R8G8B8, 0, 1), target(2, 1, CPixelFormat::kX8R8G8B8, 0, 1);
    PutPixels(source, {0x11223344, 0x55667788});
    PutPixels(target, {0});
    CSurfaceBlit(target, source, 0).Run();
    // Both formats have 32 bits, but without the raw flag a difference in format is enough to
    // leave the target untouched.
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0, 0}));
    CSurfaceBlit(target, source, CSurfaceBlit::kRawCopy).Run();
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0x11223344, 0x55667788}));
}

TEST(SurfaceBlit, RawCopyNeverOverrunsANarrowerTarget) {
    CMipSurface source(2, 1, CPixelFormat::kA8R8G8B8, 0, 1), target(2, 1, CPixelFormat::kR5G6B5, 0, 1);
    PutPixels(source, {0x11223344, 0x55667788});
    CSurfaceBlit(target, source, CSurfaceBlit::kRawCopy).Run();
    // The target row has room for four bytes, which is the first source pixel alone. Its bytes 44
    // 33 22 11 read as two 16-bit pixels, 0x3344 and 0x1122.
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0x3344, 0x1122}));
}
