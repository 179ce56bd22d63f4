#pragma once
#include <cstdint>
#include <istream>
#include <ostream>

#include "framework/MipSurface.h"
#include "framework/PixelFormat.h"
#include "framework/Surface.h"

// TGA pictures: types 1 (colour-mapped), 2 (true colour), 9 and 10 (the same,
// run-length encoded), 8 to 32 bits per pixel. Every read failure writes the
// engine's log line and returns false.

// The 18-byte file header, field by field.
struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;  // bit 0x20: the first stored row is the top row
};

constexpr int kTgaHeaderBytes = 18;
// Larger sides are refused rather than allocated.
constexpr int kTgaMaxSide = 8192;

// Reads the header and skips the identification field; for a true-colour image
// an announced colour map is skipped too, so the stream is left at the colour map
// of a colour-mapped image and at the pixels of any other.
bool TgaReadHeader(std::istream& in, TgaHeader& header);
// Pixel format of the image, by its depth; "unknown" for unsupported depths.
CPixelFormat TgaPixelFormat(const TgaHeader& header);
// Pixel format of one colour map entry, by the entry size.
CPixelFormat TgaColorMapFormat(const TgaHeader& header);
// For colour-mapped images: entry i goes to palette pixel (first entry index + i);
// entries past the palette's capacity are skipped. The palette must be locked and
// of an entry-sized format. Other image types read nothing.
bool TgaReadColorMap(std::istream& in, const TgaHeader& header, Ondrel::CSurface& palette);
// Reads the pixels into a locked surface at least the image's size, of a format
// with the file's bytes per pixel. A truncated file leaves the rest unread and fails.
bool TgaReadPixels(std::istream& in, const TgaHeader& header, Ondrel::CSurface& surface);
bool TgaRead(std::istream& in, Ondrel::CSurface& surface);
bool TgaReadWithColorMap(std::istream& in, Ondrel::CSurface& surface, Ondrel::CSurface& palette);

// The loaders' sequence: header, colour map (into a zero-filled palette of at
// least 256 entries) and pixels into a new image of the file's own format.
bool TgaLoad(std::istream& in, CMipSurface& image, CMipSurface& palette);

// Writes the surface as an uncompressed top-down true-colour file: 32-bit
// "a8r8g8b8" for surfaces of 24 bits or more, else 16-bit "x1r5g5b5".
bool TgaWrite(std::ostream& out, Ondrel::CSurface& surface);
