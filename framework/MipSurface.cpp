/*
 * Manages one memory block that holds either an image with its mip chain or a side image followed
 * by a main image. Creation sets up the surface fields first, because the size calculations read
 * them, then allocates the block and points bits into it. VirtualLock redirects those fields to
 * one level, and VirtualUnlock puts them back.
 */
#include "framework/MipSurface.h"

#include <algorithm>
#include <cstdlib>

CMipSurface::CMipSurface(int32_t width, int32_t height, CPixelFormat format, int32_t pitch, int32_t mipCount) {
    Create(width, height, format, pitch, mipCount);
}

CMipSurface::CMipSurface(int32_t width, int32_t height, CPixelFormat format, int32_t sideWidth, int32_t sideHeight,
                         CPixelFormat sideFormat) {
    CreateWithSide(width, height, format, sideWidth, sideHeight, sideFormat);
}

void CMipSurface::Create(int32_t width_, int32_t height_, CPixelFormat format_, int32_t pitch_, int32_t mipCount_) {
    m_levelSaved = false;
    m_block.reset();
    m_alignedStart = nullptr;
    Init(width_, height_, format_, pitch_, Ondrel::kSurfaceOwned, mipCount_);
    Allocate();
}

// Pitch counts pixels and may be negative, hence the absolute value. Each level shifts by two more
// bits: 262144 bytes at level 0 give 65536 at level 1 and 16384 at level 2. From level 32 the
// shift would reach 64 bits, which is undefined for a 64-bit size.
size_t CMipSurface::LevelBytes(int32_t level) const {
    if (height <= 0 || width <= 0) return 0;
    const size_t level0 = size_t(std::abs(pitch)) * size_t(BytesPerPixel()) * size_t(height);
    return level < 32 ? level0 >> (2 * level) : 0;
}

size_t CMipSurface::LevelOffset(int32_t level) const {
    size_t offset = 0;
    for (int32_t k = 0; k < level; ++k) offset += LevelBytes(k);
    return offset;
}

void CMipSurface::Allocate() {
    const size_t size = LevelOffset(std::max(mipCount, 1)) + kAlignment - 1;
    m_block.reset(new uint8_t[size]);
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_block.get());
    // An address 16 bytes past a boundary moves on by 48. The outer remainder turns 64 into 0 for
    // an address already aligned; the 63 spare bytes cover the largest move.
    m_alignedStart = m_block.get() + ((kAlignment - address % kAlignment) % kAlignment);
    bits = m_alignedStart;
    // With a negative pitch bits starts at the last row in memory: pitch -100, 4 bytes per pixel
    // and 10 rows give an offset of 3600 bytes.
    if (pitch < 0 && height > 0) bits += ptrdiff_t(-pitch) * BytesPerPixel() * (height - 1);
}

void CMipSurface::CreateWithSide(int32_t width_, int32_t height_, CPixelFormat format_, int32_t sideWidth,
                                 int32_t sideHeight, CPixelFormat sideFormat) {
    m_block.reset();
    Init(width_, height_, format_, 0, Ondrel::kSurfaceOwned, 1);
    const size_t sideBytes = size_t(sideWidth) * size_t(sideFormat.BytesPerPixel()) * size_t(sideHeight);
    m_block.reset(new uint8_t[sideBytes + LevelBytes(0)]);
    m_alignedStart = m_block.get() + sideBytes;
    bits = m_alignedStart;
    m_side.Attach(sideWidth, sideHeight, sideFormat, m_block.get());
}

void CMipSurface::Release() {
    m_levelSaved = false;
    // The side image was attached to memory inside the block, so it is released before the block
    // is freed.
    m_side.Release();
    m_block.reset();
    m_alignedStart = nullptr;
    Reset();
}

void CMipSurface::VirtualLock(int32_t level) {
    // Saved even when the level is refused below, so the matching unlock restores unchanged
    // values. There is one set of saved values, so locks must not nest.
    m_levelSaved = true;
    m_savedBits = bits;
    m_savedWidth = width;
    m_savedHeight = height;
    if (mipCount <= 1 || level <= 0 || level >= mipCount || m_alignedStart == nullptr) return;
    bits = m_alignedStart + LevelOffset(level);
    width >>= level;
    height >>= level;
    pitch = width;
}

void CMipSurface::VirtualUnlock() {
    // An unlock without a lock has nothing to restore.
    if (!m_levelSaved) return;
    m_levelSaved = false;
    bits = m_savedBits;
    width = m_savedWidth;
    height = m_savedHeight;
    // A single level keeps its pitch through a lock, so a negative one must not be overwritten
    // here.
    if (mipCount > 1) pitch = width;
}
