#pragma once
#include "framework/Viewport.h"

#include <cstdint>
#include <span>

// Blending of pictures through alpha values, for the movie player's window
// output and alpha plane. Arguments as for the row converters: source rows
// packed, target rows pitch pixels apart; 32-bit pixels are blue, green, red,
// alpha bytes.

// "AL" runs (count - 1, level 0..31) over width x rows pixels, across row
// ends: level 0 keeps the target, 31 takes the source, other levels move each
// channel of the target towards the source by level / 32. Runs past the last
// pixel are dropped.
void BlendAlphaRle32(const uint8_t* source, uint8_t* target, std::span<const uint8_t> runs, int32_t width,
                     int32_t rows, int32_t pitch);
// The same for 16-bit pixels of the tables' layout (BuildAlphaTables): the
// source is taken as already weighted by its level, the target's channels are
// weighted by (31 - level) / 32 and added.
void BlendAlphaRle16(const uint16_t* source, uint16_t* target, std::span<const uint8_t> runs, int32_t width,
                     int32_t rows, int32_t pitch);
// Builds the 16-bit tables for 15 (5:5:5) or 16 (5:6:5) bits; other values
// leave them as they are.
void BuildAlphaTables(int32_t bits);

// Each target channel moves towards the source by the source pixel's alpha / 256.
void BlendRows32Alpha(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch);
void BlendRows32AlphaTo555(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch);
// Each target channel moves towards the source by weight / 256.
void BlendRows32Const(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch,
                      int32_t weight);
void BlendRows555Const(const uint16_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch,
                       int32_t weight);
void BlendRows565Const(const uint16_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch,
                       int32_t weight);

// Copies the width x height rectangle of the source (rows sourcePitch pixels
// apart) to (x, y) of the target, the part outside clip (bounds included)
// left out.
void CopyRectClipped32(const uint8_t* source, int32_t sourcePitch, uint8_t* target, int32_t targetPitch, int32_t x,
                       int32_t y, int32_t width, int32_t height, const CViewport& clip);
void CopyRectClipped16(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t targetPitch,
                       int32_t x, int32_t y, int32_t width, int32_t height, const CViewport& clip);
