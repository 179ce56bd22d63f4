/*
 * Checks how a surface lays out its mip levels in one aligned allocation, and what its public
 * size, pitch and pixel pointer show while a level is locked. Locking a level rewrites those
 * fields in place and unlocking puts them back, so the tests compare them before, during and
 * after. The rest covers ownership: allocated, released, recreated and borrowed pixel memory.
 */
#include "framework/MipSurface.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/BufferSurface.h"

TEST(MipSurface, LevelLayout) {
    CMipSurface surface(256, 256, CPixelFormat::kA8R8G8B8, 0, 3);
    // Level 0 takes 256 * 256 * 4 bytes and a further level a quarter of the one before. Level 2
    // therefore starts at 262144 + 65536 = 327680.
    EXPECT_EQ(surface.LevelBytes(0), 262144u);
    EXPECT_EQ(surface.LevelBytes(1), 65536u);
    EXPECT_EQ(surface.LevelBytes(2), 16384u);
    EXPECT_EQ(surface.LevelOffset(2), 327680u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(surface.bits) % 64, 0u);
    EXPECT_EQ(surface.flags, Ondrel::kSurfaceOwned);

    uint8_t* const start = surface.bits;
    surface.Lock(Ondrel::kSurfaceLockTarget);
    EXPECT_EQ(surface.bits, start);
    surface.Unlock();
    // The flag is set by hand here. Unlock must clear it as well as restore the level 0 view,
    // leaving just the ownership flag.
    surface.flags |= Ondrel::kSurfaceLockTarget;
    surface.VirtualLock(2);
    EXPECT_EQ(surface.width, 64);
    EXPECT_EQ(surface.height, 64);
    // Pitch counts pixels, not bytes: a row of level 2 is 64 pixels, or 256 bytes.
    EXPECT_EQ(surface.pitch, 64);
    EXPECT_EQ(surface.bits, start + 327680);
    surface.Unlock();
    EXPECT_EQ(surface.width, 256);
    EXPECT_EQ(surface.height, 256);
    EXPECT_EQ(surface.pitch, 256);
    EXPECT_EQ(surface.bits, start);
    EXPECT_EQ(surface.flags, Ondrel::kSurfaceOwned);
}

TEST(MipSurface, OddSizesShrinkByShifts) {
    CMipSurface surface(10, 6, CPixelFormat::kR5G6B5, 0, 3);
    EXPECT_EQ(surface.LevelBytes(0), 120u);
    EXPECT_EQ(surface.LevelBytes(1), 30u);
    // Sizes come from shifting the level 0 byte count, 120 >> 4 = 7, not from the level's own 2 x
    // 1 pixels, which would give 4. Level 2 begins at 120 + 30 = 150.
    EXPECT_EQ(surface.LevelBytes(2), 7u);
    surface.VirtualLock(2);
    EXPECT_EQ(surface.width, 2);
    EXPECT_EQ(surface.height, 1);
    EXPECT_EQ(surface.bits, surface.AlignedStart() + 150);
    surface.VirtualUnlock();
}

TEST(MipSurface, OneLevelIgnoresTheLevelAndKeepsItsPitch) {
    // The pitch of 96 is wider than the image and must survive the lock, not be replaced by the
    // width.
    CMipSurface surface(64, 32, CPixelFormat::kR8G8B8, 96, 1);
    uint8_t* const start = surface.bits;
    surface.VirtualLock(3);
    EXPECT_EQ(surface.bits, start);
    EXPECT_EQ(surface.width, 64);
    EXPECT_EQ(surface.pitch, 96);
    surface.VirtualUnlock();
    EXPECT_EQ(surface.pitch, 96);
    // A level past the chain is refused rather than addressed.
    CMipSurface chain(8, 8, CPixelFormat::kA8R8G8B8, 0, 2);
    chain.VirtualLock(5);
    EXPECT_EQ(chain.width, 8);
    chain.VirtualUnlock();
}

TEST(MipSurface, NegativePitchPointsAtTheLastRowInMemory) {
    CMipSurface surface(4, 3, CPixelFormat::kA8R8G8B8, -4, 1);
    // Rows run backwards through memory, 4 pixels or 16 bytes apart. Row 0 is the last of three in
    // memory and row 2 sits at the start.
    EXPECT_EQ(surface.bits, surface.AlignedStart() + 2 * 16);
    EXPECT_EQ(surface.Row(2), surface.AlignedStart());
}

TEST(MipSurface, ReleaseKeepsSizeAndFormat) {
    CMipSurface surface(32, 16, CPixelFormat::kX8R8G8B8, 0, 1);
    surface.Release();
    EXPECT_EQ(surface.width, 32);
    EXPECT_EQ(surface.height, 16);
    EXPECT_EQ(surface.format, CPixelFormat::kX8R8G8B8);
    EXPECT_EQ(surface.pitch, 0);
    EXPECT_EQ(surface.bits, nullptr);
    // A second release must do nothing, and the surface can still be created anew afterwards.
    surface.Release();
    surface.Create(8, 8, CPixelFormat::kP8, 0, 1);
    EXPECT_NE(surface.bits, nullptr);
}

TEST(MipSurface, SideImageLiesInFrontOfTheMainImage) {
    CMipSurface surface(4, 4, CPixelFormat::kA8R8G8B8, 16, 1, CPixelFormat::kR8G8B8);
    EXPECT_EQ(surface.Side().width, 16);
    // The side image's 16 pixels of 3 bytes fill the 48 bytes before the main image. It shares the
    // allocation, so it must not carry the ownership flag.
    EXPECT_EQ(surface.Side().bits + 48, surface.bits);
    EXPECT_EQ(surface.Side().flags & Ondrel::kSurfaceOwned, 0u);
}

TEST(BufferSurface, BorrowedBufferIsNeverFreed) {
    uint8_t buffer[4 * 4 * 4] = {};
    {
        CBufferSurface surface(4, 4, CPixelFormat::kA8R8G8B8, buffer);
        EXPECT_EQ(surface.bits, buffer);
        EXPECT_EQ(surface.flags, 0u);
        surface.Create(2, 2, CPixelFormat::kA8R8G8B8);
        EXPECT_NE(surface.bits, buffer);
        EXPECT_EQ(surface.flags, Ondrel::kSurfaceOwned);
        // Attaching while the surface owns memory goes back to the borrowed buffer, which the
        // destructor must then leave alone.
        surface.Attach(4, 4, CPixelFormat::kA8R8G8B8, buffer);
        EXPECT_EQ(surface.bits, buffer);
    }
    buffer[0] = 1;  // still ours: the address sanitizer would object otherwise
    CBufferSurface owned(3, 3, CPixelFormat::kR8G8B8);
    owned.Release();
    EXPECT_EQ(owned.bits, nullptr);
    EXPECT_EQ(owned.width, 3);
}

TEST(MipSurface, EmptyOrNegativeSizesAllocateNoPixels) {
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{-3, 4}, std::pair{4, -70000}}) {
        CMipSurface surface(width, height, CPixelFormat::kA8R8G8B8, 0, 2);
        EXPECT_EQ(surface.LevelBytes(0), 0u) << width << "x" << height;
        // With no pixels to write, the fill must touch no memory, even for negative sizes.
        Ondrel::CSurface::Fill(surface, 0xFFFFFFFF);
    }
}

TEST(MipSurface, UnlockWithoutALockKeepsThePixels) {
    CMipSurface surface(4, 4, CPixelFormat::kA8R8G8B8, 0, 2);
    uint8_t* const start = surface.bits;
    // No level was locked, so there is no earlier view to restore and the current one must stay.
    surface.Unlock();
    EXPECT_EQ(surface.bits, start);
    EXPECT_EQ(surface.width, 4);
}
