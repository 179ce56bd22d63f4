/*
 * Checks viewport arithmetic and the surface base class: how pitch, flags and bits are set up,
 * cleared and locked, and how rows are addressed. Pixel memory is a local array or absent, so
 * addresses can be compared directly.
 */
#include "framework/Surface.h"

#include <gtest/gtest.h>

#include <vector>

using Ondrel::CSurface;

namespace {
// Records the virtual lock calls it receives.
class CCountingSurface : public CSurface {
public:
    void VirtualLock(int32_t level) override { locks.push_back(level); }
    void VirtualUnlock() override { ++unlocks; }
    std::vector<int32_t> locks;
    int unlocks = 0;
};
}  // namespace

TEST(Viewport, SizesAndIntersection) {
    // Right and bottom are inclusive, so the width is 9 - 0 + 1 = 10.
    const CViewport a(0, 0, 9, 4);
    EXPECT_EQ(a.Width(), 10);
    EXPECT_EQ(a.Height(), 5);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.bottom, 4);
    const auto [common, hit] = CViewport::Intersect(a, CViewport(5, 2, 20, 20));
    EXPECT_TRUE(hit);
    EXPECT_EQ(common, CViewport(5, 2, 9, 4));
    // Column 10 is one past the inclusive right edge 9, so the two only touch.
    EXPECT_FALSE(CViewport::Intersect(a, CViewport(10, 0, 12, 4)).second);
    EXPECT_TRUE(CViewport(3, 3, 2, 3).IsEmpty());
}

TEST(Surface, InitTakesPitchFromWidthWithLevelsOrZero) {
    struct Case { int32_t pitch, mips, expect; };
    // Pitch counts pixels. Zero means the width, and an explicit pitch counts only with a single
    // level: 48 with three levels gives 16.
    const Case kCases[] = {{0, 1, 16}, {48, 1, 48}, {-16, 1, -16}, {48, 3, 16}};
    for (const Case& c : kCases) {
        CSurface surface;
        // Stale flags that Init must replace, not merge with its own.
        surface.flags = 0x30000000;
        surface.Init(16, 8, CPixelFormat::kA8R8G8B8, c.pitch, 0x40000000, c.mips);
        EXPECT_EQ(surface.pitch, c.expect) << c.pitch << " " << c.mips;
        EXPECT_EQ(surface.flags, 0x40000000u);
        EXPECT_EQ(surface.bits, nullptr);
    }
}

TEST(Surface, ResetKeepsSizeAndFormat) {
    uint8_t pixels[16];
    CSurface surface;
    surface.InitWithBits(2, 2, CPixelFormat::kA8R8G8B8, 0, pixels, 0x40000000, 1);
    EXPECT_EQ(surface.bits, pixels);
    surface.Reset();
    EXPECT_EQ(surface.bits, nullptr);
    EXPECT_EQ(surface.pitch, 0);
    EXPECT_EQ(surface.flags, 0u);
    EXPECT_EQ(surface.width, 2);
    EXPECT_EQ(surface.format, CPixelFormat::kA8R8G8B8);
}

TEST(Surface, ScopedLockLeavesAnOuterLockAlone) {
    CCountingSurface surface;
    surface.flags = Ondrel::kSurfaceOwned;
    {
        CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockTarget);
        EXPECT_EQ(surface.flags, 0x60000000u);
    }
    EXPECT_EQ(surface.flags, Ondrel::kSurfaceOwned);
    EXPECT_EQ(surface.locks, std::vector<int32_t>{0});
    EXPECT_EQ(surface.unlocks, 1);

    // With a viewport lock already in place the scoped lock must neither call VirtualLock again
    // nor clear the flag when it ends.
    surface.flags |= Ondrel::kSurfaceViewportLock;
    { CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource); }
    EXPECT_EQ(surface.flags, 0xC0000000u);
    EXPECT_EQ(surface.locks.size(), 1u);
}

TEST(Surface, RowsOfBottomUpSurfaceGoDownInMemory) {
    uint8_t pixels[3 * 2 * 2];
    CSurface surface;
    // Row 0 starts at byte 6. A pitch of -3 pixels at two bytes each steps back 6, so row 1 starts
    // at byte 0 and its pixel 2 at byte 4.
    surface.InitWithBits(3, 2, CPixelFormat::kR5G6B5, -3, pixels + 6, 0, 1);
    EXPECT_EQ(surface.RowBytes(), -6);
    EXPECT_EQ(surface.Row(1), pixels);
    EXPECT_EQ(surface.PixelAt(2, 1), pixels + 4);
}
