#pragma once
#include <cstdint>
#include <span>

namespace Ondrel {
class CSurface;
}

// One JPEG picture held in memory, decoded into 24-bit blue-green-red images
// or opaque 32-bit ones.
class CJpegStream {
public:
    // Takes the picture's size; false (and "Jpg %d" in the log) when the data
    // is not a JPEG.
    bool ReadHeader(std::span<const uint8_t> data);
    // Decodes the picture read by ReadHeader into image (24 bits per pixel, or
    // A8R8G8B8 / X8R8G8B8 with alpha 0xFF, of the picture's size). The decoder's result; anything else than 0 is logged
    // as "Jpg %d". A picture of another size than the image is refused whole.
    int Decode(Ondrel::CSurface& image);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

private:
    std::span<const uint8_t> m_data;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
