#pragma once
#include <cstdint>

#include "framework/Surface.h"
#include "platform/WindowBitmap.h"

// Moves the overlap of two locked surfaces (from pixel (0, 0), the smaller width by
// the smaller height) from the source format into the target format: a plain copy,
// a colour conversion, a palette look-up or a depth conversion. Combinations
// that no conversion covers leave the target unchanged. A palette index past
// the palette's entries gives 0.
void ConvertPixels(Ondrel::CSurface& target, Ondrel::CSurface& source, Ondrel::CSurface* palette, bool keyed,
                   uint32_t key);

// Entries a palette surface holds: its whole block when the rows are contiguous,
// else its first row.
int32_t PaletteEntryCount(const Ondrel::CSurface& palette);

// Depth-buffer formats: float depth to integer depth, or float to a 16-bit float
// (5 bits of exponent, 11 of mantissa).
void ConvertDepth(Ondrel::CSurface& target, Ondrel::CSurface& source);

// Draws the surface into the window's client area at (0, 0).
void PresentSurface(WindowHandle window, Ondrel::CSurface& surface);
