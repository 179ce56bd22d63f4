#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One font slot of the font manager, as the game's start-up gives them.
struct FontRecord {
    const char* faceName = nullptr;
    int32_t height = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t strikeOut = 0;
    uint8_t underline = 0;
};

// The engine's one text renderer, embedded in the core and started with the
// core's font table. Until text drawing is built it keeps the font slots.
class CFontManager {
public:
    // Creates one font per record, in order; false at the first record that
    // cannot give a font (the fonts made so far stay).
    bool Init(uint8_t count, const FontRecord* records, int32_t characterSet);
    void ReleaseFonts();

    size_t GetFontCount() const { return m_fonts.size(); }
    const FontRecord& GetFont(size_t index) const { return m_fonts[index].record; }
    int32_t GetCharacterSet() const { return m_characterSet; }

private:
    struct Font {
        FontRecord record;
        std::string faceName;
    };
    std::vector<Font> m_fonts;
    int32_t m_characterSet = 0;
};
