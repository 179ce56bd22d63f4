#pragma once
#include <cstdint>

#include "framework/MipSurface.h"

// A square depth image and a pyramid of half-size levels holding, per texel,
// the farthest and the nearest depth of its footprint, to ask whether a
// screen rectangle at a depth may still be visible behind what was drawn.
// Depths are nearness values (32768 times a reciprocal depth): larger is
// nearer.
class COcclusionBuffer {
public:
    // At most this many level tables: the depth image and 15 pyramid levels.
    static constexpr int kMaxLevels = 16;

    explicit COcclusionBuffer(int32_t size);

    // size: a power of two from 2 to 2^15. Any other size is refused with a
    // log line and leaves the buffer empty (every rectangle visible). True
    // when made.
    bool Create(int32_t size);
    void SetScreenSize(int32_t width, int32_t height);

    // Reduces a rendered depth surface (one float or one 32-bit integer per
    // pixel) into the 16-bit depth image: each pixel keeps the farthest depth
    // of its block. Other formats, or a source smaller than the image, change
    // nothing.
    void DownsampleDepth(Ondrel::CSurface& depthImage, Ondrel::CSurface& source);
    void BuildPyramid();

    // 1 when some part of the screen rectangle (corners included) may be
    // visible at nearness depth, 0 when it is hidden.
    int TestRect(float x0, float y0, float x1, float y1, float depth) const;

    int32_t Size() const { return m_size; }
    int32_t LevelCount() const { return m_levelCount; }
    CMipSurface& DepthImage() { return m_depthImage; }
    CMipSurface& Pyramid() { return m_pyramid; }
    // A texel of pyramid level (1 and up): upper half 0xFFFF - farthest depth,
    // lower half the nearest depth.
    uint32_t PyramidTexel(int level, int32_t x, int32_t y) const;
    uint16_t Depth(int32_t x, int32_t y) const;

private:
    float m_scaleX = 0.0f, m_scaleY = 0.0f;
    int32_t m_size = 0;
    int32_t m_levelCount = 0;  // the depth image and the pyramid levels
    uint8_t* m_levels[kMaxLevels] = {};
    int32_t m_rowLength[kMaxLevels] = {};
    uint8_t m_rowShift[kMaxLevels] = {};
    CMipSurface m_depthImage;
    CMipSurface m_pyramid;
};
