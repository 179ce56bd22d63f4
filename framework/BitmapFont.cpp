/*
 * Keeps one process-wide font for text drawing. It starts from the built-in glyphs at width 10 and
 * full height, built on first use, and SetBitmapFont then changes it in place, so references from
 * CurrentBitmapFont see the new font.
 */
#include "framework/BitmapFont.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

#include "framework/BitmapFontGlyphs.inc"

SBitmapFont& Font() {
    static SBitmapFont font = [] {
        SBitmapFont initial{};
        std::memcpy(initial.glyphs, kBuiltInGlyphs, kBitmapFontBytes);
        initial.width = 10;
        initial.height = kBitmapGlyphRows;
        return initial;
    }();
    return font;
}

}  // namespace

const SBitmapFont& CurrentBitmapFont() { return Font(); }

void SetBitmapFont(const uint8_t* glyphs, int32_t width, int32_t height) {
    SBitmapFont& font = Font();
    // Null glyphs keep the current shapes and change only the metrics. memmove also allows glyphs
    // to point into the font's own table.
    if (glyphs != nullptr) std::memmove(font.glyphs, glyphs, kBitmapFontBytes);
    font.width = width;
    font.height = std::clamp(height, 0, kBitmapGlyphRows);
}

bool LoadBitmapFontFile(const char* fileName, uint8_t* buffer) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    file.read(reinterpret_cast<char*>(buffer), kBitmapFontBytes);
    return true;
}
