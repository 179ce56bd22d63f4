#pragma once
#include <cstdint>

// The bitmap font of the software text: 256 glyphs of 16 rows, one byte per row,
// the most significant bit leftmost. Width is the advance, height the rows drawn.

constexpr int kBitmapFontBytes = 4096;
constexpr int kBitmapGlyphRows = 16;

struct SBitmapFont {
    uint8_t glyphs[kBitmapFontBytes];
    int32_t width;
    int32_t height;
};

const SBitmapFont& CurrentBitmapFont();

// Replaces the font with a copy of 4096 bytes of glyphs; the height is kept
// within the 16 rows a glyph holds.
void SetBitmapFont(const uint8_t* glyphs, int32_t width, int32_t height);

// Reads up to 4096 bytes of glyphs from a file into buffer. False when the file
// cannot be opened; a short file fills only the start of the buffer.
bool LoadBitmapFontFile(const char* fileName, uint8_t* buffer);
