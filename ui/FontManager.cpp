#include "ui/FontManager.h"

bool CFontManager::Init(uint8_t count, const FontRecord* records, int32_t characterSet)
{
    ReleaseFonts();
    m_characterSet = characterSet;
    for (uint8_t i = 0; i < count; ++i) {
        if (!records || !records[i].faceName)
            return false;
        Font& font = m_fonts.emplace_back(Font{records[i], records[i].faceName});
        font.record.faceName = font.faceName.c_str();
    }
    return true;
}

void CFontManager::ReleaseFonts() { m_fonts.clear(); }
