#pragma once
#include "platform/Jpeg.h"

#include <cstdint>
#include <vector>

// A JPEG whose left half is one colour and right half another (0xRRGGBB):
// which way round it prints shows at a glance.
inline std::vector<uint8_t> TwoColourJpeg(int32_t width, int32_t height, uint32_t left, uint32_t right)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = x < width / 2 ? left : right;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = colour & 0xFF;
            p[1] = (colour >> 8) & 0xFF;
            p[2] = (colour >> 16) & 0xFF;
        }
    std::vector<uint8_t> jpeg;
    Platform::EncodeJpegBgr(pixels.data(), width, height, static_cast<size_t>(width) * 3, 95, jpeg);
    return jpeg;
}
