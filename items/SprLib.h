#pragma once
#include "framework/PixelFormat.h"
#include "items/spr/SprLibrary.h"

// The sprite library, started once for the whole engine with the display's
// pixel layout and the file manager's callbacks; the core stops and starts it
// again around a display reset.
void InitializeSprLib();
void ReleaseSprLib();
bool IsSprLibStarted();
// Bytes of the display pixels the library draws: 4 for 32-bit displays, 2
// otherwise, 0 when the library did not start.
int32_t SprLibBytesPerPixel();

// The layout of the library's pixels for a display format.
SprPixelLayout BuildSprPixelLayout(CPixelFormat format);
