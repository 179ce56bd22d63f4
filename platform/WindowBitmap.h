#pragma once
#include <cstdint>
#include <functional>

// Drawing a block of pixels into a window's client area, shaped like a device-
// independent bitmap copy. The window system installs the handler that does the
// drawing; until then nothing is drawn.

using WindowHandle = void*;

// The 40-byte bitmap header; a negative height means rows stored top-down.
struct SBitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;  // uncompressed
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 1;
    int32_t yPelsPerMeter = 1;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

using WindowBitmapHandler =
    std::function<bool(WindowHandle window, const SBitmapInfoHeader& header, const void* pixels)>;

void SetWindowBitmapHandler(WindowBitmapHandler handler);

// Copies the whole bitmap 1:1 to (0, 0) of the window's client area. False when
// no window system is there to draw it.
bool DrawBitmapToWindow(WindowHandle window, const SBitmapInfoHeader& header, const void* pixels);
