/*
 * Moves pixel values between memory surfaces and plain integers, lowest byte first, so the same
 * calls serve every pixel size. The whole-surface functions go row by row from y = 0, left to
 * right, and rely on the single-pixel ones.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "framework/MipSurface.h"

// Reading and writing single pixels of memory surfaces in tests.
inline uint32_t GetPixel(const Ondrel::CSurface& surface, int32_t x, int32_t y) {
    const uint8_t* p = surface.PixelAt(x, y);
    uint32_t value = 0;
    // Bytes 0x34 0x12 of a two-byte pixel read as 0x1234; bits above the pixel size stay zero.
    for (int i = 0; i < surface.BytesPerPixel(); ++i) value |= uint32_t(p[i]) << (8 * i);
    return value;
}

inline void PutPixel(Ondrel::CSurface& surface, int32_t x, int32_t y, uint32_t value) {
    uint8_t* p = surface.PixelAt(x, y);
    for (int i = 0; i < surface.BytesPerPixel(); ++i) p[i] = uint8_t(value >> (8 * i));
}

// Fills the surface row by row from values (repeated when shorter).
inline void PutPixels(Ondrel::CSurface& surface, const std::vector<uint32_t>& values) {
    // The list must not be empty, because its size is the divisor below.
    for (int32_t y = 0; y < surface.height; ++y)
        for (int32_t x = 0; x < surface.width; ++x)
            PutPixel(surface, x, y, values[size_t(y * surface.width + x) % values.size()]);
}

inline std::vector<uint32_t> GetPixels(const Ondrel::CSurface& surface) {
    std::vector<uint32_t> values;
    for (int32_t y = 0; y < surface.height; ++y)
        for (int32_t x = 0; x < surface.width; ++x) values.push_back(GetPixel(surface, x, y));
    return values;
}
