#pragma once
#include <cstdint>

// Row converters between the pixel layouts of decoded pictures and surfaces.
// 32-bit pixels are bytes blue, green, red, alpha; 24-bit pixels blue, green,
// red; 5:5:5 and 5:6:5 pixels are 16-bit words with blue in the low bits.
//
// Common arguments: source, target, width in pixels, row count, target pitch in
// pixels. Source rows are packed back to back. A negative pitch writes the rows
// bottom-up: the first source row lands |pitch| x (rows - 1) pixels after
// target. Pixels are taken in whole groups (4, or 2 where said); pixels after
// the last whole group of a row are not written.
//
// The converters to 16 bits add an ordered dither before dropping the low bits.

void ConvertRows32To32Opaque(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch);
void CopyPixelRows64(const uint16_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch);
void ConvertRows32To555Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch);
void ConvertRows32To565Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch);
void ConvertRows565To32(const uint16_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch);
// Groups of 2.
void ConvertRows24To32(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch);
void ConvertRows24To555Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch);
// Groups of 2.
void ConvertRows24To565Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch);

// Scalers of 640-pixel pictures (source rows packed) to 800 or 1024 pixels
// wide: 4 pixels and rows become 5 towards 800, 5 become 8 towards 1024.
// rows counts source rows, taken in whole groups; the fixed forms do 480.
constexpr int32_t kScaleSourceWidth = 640;
void ScaleRows555To800(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch);
void ScaleRows565To800(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch);
void ScaleRows555To1024(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch);
void ScaleRows565To1024(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch);
void ScaleRows32To800(const uint8_t* source, uint8_t* target, int32_t rows, int32_t pitch);
void ScaleRows32To1024(const uint8_t* source, uint8_t* target, int32_t rows, int32_t pitch);
// Channels truncated to 5, 6 and 5 bits, without dither.
void ScaleRows24To565To800(const uint8_t* source, uint16_t* target, int32_t rows, int32_t pitch);
// Alpha 0xFF.
void ScaleRows24To32To800(const uint8_t* source, uint8_t* target, int32_t rows, int32_t pitch);
void Scale555To800x600(const uint16_t* source, uint16_t* target, int32_t pitch);
void Scale565To800x600(const uint16_t* source, uint16_t* target, int32_t pitch);
void Scale555To1024x768(const uint16_t* source, uint16_t* target, int32_t pitch);
void Scale565To1024x768(const uint16_t* source, uint16_t* target, int32_t pitch);
