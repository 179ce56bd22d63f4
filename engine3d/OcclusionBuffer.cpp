/*
 * Answers whether a screen rectangle may show behind depths already drawn, using a square 16-bit
 * depth image and a pyramid of farthest and nearest values. Create allots and clears the levels,
 * and SetScreenSize then sets the scale from screen to buffer. For each new depth image
 * DownsampleDepth fills the 16-bit pixels, BuildPyramid derives the levels from them, and TestRect
 * reads both from coarse to fine.
 */
#include "engine3d/OcclusionBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "framework/FloatToInt.h"
#include "framework/Log.h"

namespace {

constexpr int32_t kDepthFormat = CPixelFormat::kZ16;
constexpr int32_t kPyramidFormat = CPixelFormat::kA8R8G8B8;
constexpr int32_t kFloatDepthFormat = CPixelFormat::kD32;
constexpr int32_t kIntegerDepthFormat = CPixelFormat::kZ32;

}  // namespace

COcclusionBuffer::COcclusionBuffer(int32_t size)
{
    Create(size);
}

bool COcclusionBuffer::Create(int32_t size)
{
    // Everything is reset first, so a refused size leaves no pointer into the released images.
    m_size = 0;
    m_levelCount = 0;
    std::fill(std::begin(m_levels), std::end(m_levels), nullptr);
    m_depthImage.Release();
    m_pyramid.Release();
    const bool powerOfTwo = size >= 2 && std::has_single_bit(uint32_t(size));
    // The pyramid halves down to a single texel: size 256 gives 8 levels, 128 to 1, and with the
    // depth image a level count of 9.
    const int pyramidLevels = powerOfTwo ? std::countr_zero(uint32_t(size)) : 0;
    if (!powerOfTwo || pyramidLevels + 1 > kMaxLevels) {
        LogMessage("Erreur( COcclusionBuffer \\ Create ) : taille %d refusee !\n", size);
        return false;
    }
    m_size = size;
    m_depthImage.Create(size, size, kDepthFormat, size, 1);
    m_pyramid.Create(size / 2, size / 2, kPyramidFormat, size / 2, pyramidLevels);
    std::memset(m_depthImage.AlignedStart(), 0, m_depthImage.LevelBytes(0));
    // A zeroed texel reads as a farthest depth of 0xFFFF, which hides whatever is tested against
    // it, so BuildPyramid has to run before TestRect.
    std::memset(m_pyramid.AlignedStart(), 0, m_pyramid.LevelOffset(pyramidLevels));
    m_levels[0] = m_depthImage.AlignedStart();
    m_rowLength[0] = size;
    for (int level = 1; level <= pyramidLevels; ++level) {
        m_levels[level] = m_pyramid.AlignedStart() + m_pyramid.LevelOffset(level - 1);
        m_rowLength[level] = size >> level;
    }
    // Row lengths are powers of two, so a texel's row is found by a shift.
    for (int level = 0; level <= pyramidLevels; ++level)
        m_rowShift[level] = uint8_t(std::countr_zero(uint32_t(m_rowLength[level])));
    m_levelCount = pyramidLevels + 1;
    return true;
}

void COcclusionBuffer::SetScreenSize(int32_t width, int32_t height)
{
    // Depends on m_size, so it has to be called again after Create changes the size. A scale of 0
    // maps every coordinate to pixel 0.
    m_scaleX = width > 0 ? float(m_size) / float(width) : 0.0f;
    m_scaleY = height > 0 ? float(m_size) / float(height) : 0.0f;
}

uint16_t COcclusionBuffer::Depth(int32_t x, int32_t y) const
{
    return reinterpret_cast<const uint16_t*>(m_levels[0])[(y << m_rowShift[0]) + x];
}

uint32_t COcclusionBuffer::PyramidTexel(int level, int32_t x, int32_t y) const
{
    return reinterpret_cast<const uint32_t*>(m_levels[level])[(y << m_rowShift[level]) + x];
}

// Reads no member: the result reaches BuildPyramid only if depthImage covers the memory of level
// 0.
void COcclusionBuffer::DownsampleDepth(Ondrel::CSurface& depthImage, Ondrel::CSurface& source)
{
    if (depthImage.format != kDepthFormat ||
        (source.format != kFloatDepthFormat && source.format != kIntegerDepthFormat))
        return;
    if (depthImage.width <= 0 || depthImage.height <= 0)
        return;
    // A 1024 x 768 source and a 256 x 256 image give blocks of 4 x 3. The division drops the
    // remainder: at 1000 wide, rx is 3 and columns from 768 on are not read.
    const int32_t rx = source.width / depthImage.width;
    const int32_t ry = source.height / depthImage.height;
    if (rx <= 0 || ry <= 0)
        return;
    Ondrel::CSurface::CScopedLock targetLock(depthImage, Ondrel::kSurfaceLockTarget);
    Ondrel::CSurface::CScopedLock sourceLock(source, Ondrel::kSurfaceLockSource);
    if (!depthImage.bits || !source.bits)
        return;
    const bool floats = source.format == kFloatDepthFormat;
    for (int32_t y = 0; y < depthImage.height; ++y) {
        uint16_t* out = reinterpret_cast<uint16_t*>(depthImage.Row(y));
        for (int32_t x = 0; x < depthImage.width; ++x) {
            // Larger is nearer, so the minimum is the farthest depth. One open pixel thus keeps
            // its whole block from hiding what lies behind.
            float leastFloat = 3.4028235e38f;
            uint32_t leastInteger = 0xFFFFFFFFu;
            for (int32_t sy = y * ry; sy < (y + 1) * ry; ++sy) {
                const uint8_t* row = source.Row(sy) + ptrdiff_t(x) * rx * 4;
                for (int32_t sx = 0; sx < rx; ++sx) {
                    if (floats) {
                        float value;
                        std::memcpy(&value, row + sx * 4, 4);
                        leastFloat = std::min(leastFloat, value);
                    } else {
                        uint32_t value;
                        std::memcpy(&value, row + sx * 4, 4);
                        leastInteger = std::min(leastInteger, value);
                    }
                }
            }
            // A float of 0.5 becomes 16384, on the scale TestRect uses for its depth; an integer
            // keeps its upper 16 bits.
            out[x] = floats ? uint16_t(FloatToInt<int32_t>(leastFloat * 32768.0f)) : uint16_t(leastInteger >> 16);
        }
    }
}

void COcclusionBuffer::BuildPyramid()
{
    if (m_levelCount < 2)
        return;
    const uint16_t* depth = reinterpret_cast<const uint16_t*>(m_levels[0]);
    uint32_t* first = reinterpret_cast<uint32_t*>(m_levels[1]);
    const int32_t side = m_rowLength[1];
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint16_t* top = depth + (2 * y) * m_size + 2 * x;
            const uint16_t* bottom = top + m_size;
            const uint16_t least = std::min({top[0], top[1], bottom[0], bottom[1]});
            const uint16_t most = std::max({top[0], top[1], bottom[0], bottom[1]});
            // Farthest is stored as its complement, so both halves grow by maximum. Depths 100,
            // 200, 300 and 400 give 65435 above and 400 below.
            first[y * side + x] = (uint32_t(0xFFFF - least) << 16) + most;
        }
    for (int level = 2; level < m_levelCount; ++level) {
        const uint32_t* below = reinterpret_cast<const uint32_t*>(m_levels[level - 1]);
        uint32_t* out = reinterpret_cast<uint32_t*>(m_levels[level]);
        const int32_t outSide = m_rowLength[level], belowSide = m_rowLength[level - 1];
        for (int32_t y = 0; y < outSide; ++y)
            for (int32_t x = 0; x < outSide; ++x) {
                const uint32_t* top = below + (2 * y) * belowSide + 2 * x;
                const uint32_t* bottom = top + belowSide;
                const uint32_t texels[4] = {top[0], top[1], bottom[0], bottom[1]};
                uint32_t upper = 0, lower = 0;
                for (uint32_t t : texels) {
                    // The largest complement belongs to the farthest depth: of 65435 and 65400 the
                    // first wins, which stands for 100.
                    upper = std::max(upper, t >> 16);
                    lower = std::max(lower, t & 0xFFFF);
                }
                out[y * outSide + x] = (upper << 16) | lower;
            }
    }
}

int COcclusionBuffer::TestRect(float x0, float y0, float x1, float y1, float depth) const
{
    // Nothing known (no buffer): nothing can be shown hidden.
    if (m_levelCount == 0)
        return 1;
    const uint32_t e = uint32_t(FloatToInt<int32_t>(depth * 32768.0f)) & 0xFFFF;
    const uint32_t ne = (0xFFFF - e) & 0xFFFF;
    const int32_t last = m_size - 1;
    const int32_t bx0 = std::max(FloatToInt<int32_t>(x0 * m_scaleX), 0);
    const int32_t by0 = std::max(FloatToInt<int32_t>(y0 * m_scaleY), 0);
    const int32_t bx1 = std::min(FloatToInt<int32_t>(x1 * m_scaleX), last);
    const int32_t by1 = std::min(FloatToInt<int32_t>(y1 * m_scaleY), last);
    // A rectangle wholly off the screen comes out empty after clamping and counts as hidden.
    if (bx0 > bx1 || by0 > by1)
        return 0;

    int coarsest = 0;
    // Finds the level where one texel covers the rectangle. Pixels 100 to 120 meet at level 5, as
    // both shift to 3, while level 4 still gives 6 and 7. It ends at the single-texel level at the
    // latest, where all shift to 0.
    while ((bx0 >> coarsest) != (bx1 >> coarsest) || (by0 >> coarsest) != (by1 >> coarsest))
        ++coarsest;
    bool candidate = false;
    for (int level = coarsest; level >= 1; --level) {
        bool found = false;
        for (int32_t y = by0 >> level; y <= (by1 >> level) && !found; ++y)
            for (int32_t x = bx0 >> level; x <= (bx1 >> level); ++x) {
                const uint32_t texel = PyramidTexel(level, x, y);
                // The farthest depth here is nearer than the rectangle, so the whole footprint
                // hides it.
                if ((texel >> 16) < ne)
                    continue;
                // Even the nearest depth is no nearer than the rectangle, so nothing in this
                // footprint covers it; equal depths count as visible.
                if ((texel & 0xFFFF) <= e)
                    return 1;
                // A mixed texel cannot decide, and one is enough to send the test to the next
                // finer level.
                found = true;
                break;
            }
        // Each texel touching the rectangle hides it, so finer levels could not change the answer.
        if (!found)
            return 0;
        candidate = true;
    }
    // A rectangle within one pixel has coarsest 0, skips the pyramid and is decided by that
    // pixel's depth alone.
    for (int32_t y = by0; y <= by1; ++y) {
        bool rowHit = false;
        for (int32_t x = bx0; x <= bx1 && !rowHit; ++x)
            rowHit = Depth(x, y) <= e;
        if (rowHit)
            return 1;
        if (candidate)
            return 1;
    }
    return 0;
}
