#pragma once
#include <cstdint>

// 0xAARRGGBB from four components of 0..255; each is taken as unsigned, so
// one above 255 or below 0 gives 255. Callers holding floats convert them
// with FloatToInt first.
uint32_t PackColor(int32_t r, int32_t g, int32_t b, int32_t a);
