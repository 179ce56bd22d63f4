/*
 * Selects a font into a device context and fits the text code to it. Select reads the font's
 * metrics, turns the character set into a small code and the code into a script, and
 * ChooseCompanions then picks the line-break rules, the measuring strategy and the flags for that
 * script. A new strategy is prepared last, when the flags are known. The layout reads all of this
 * back through the font's accessors.
 */
#include "files/text/TextFont.h"

#include "files/text/TextAbcStrategy.h"
#include "files/text/TextEastAsianRules.h"
#include "files/text/TextExtentStrategy.h"
#include "files/text/TextManager.h"
#include "files/text/TextPlacementStrategy.h"
#include "files/text/TextWesternRules.h"
#include "platform/FreeTypeFont.h"

namespace {

// Codes 1 to 7 are positions in kByCode in ScriptOf; 0 and the codes from 8 up all end as Western
// there.
uint8_t CharSetCodeOf(uint8_t charSet)
{
    switch (charSet) {
    case Platform::ANSI_CHARSET: return 8;
    case Platform::SHIFTJIS_CHARSET: return 1;
    case Platform::HANGUL_CHARSET: return 4;
    case Platform::JOHAB_CHARSET: return 9;
    case Platform::GB2312_CHARSET: return 2;
    case Platform::CHINESEBIG5_CHARSET: return 3;
    case Platform::GREEK_CHARSET: return 10;
    case Platform::TURKISH_CHARSET: return 11;
    case Platform::VIETNAMESE_CHARSET: return 12;
    case Platform::HEBREW_CHARSET: return 5;
    case Platform::ARABIC_CHARSET: return 6;
    case Platform::BALTIC_CHARSET: return 15;
    case Platform::RUSSIAN_CHARSET: return 14;
    case Platform::THAI_CHARSET: return 7;
    case Platform::EASTEUROPE_CHARSET: return 13;
    default: return 0;
    }
}

// TraditionalChinesePlaced differs from TraditionalChinese only in its strategy and is reached
// only through scriptOverride 4.
enum class Script { Japanese, SimplifiedChinese, TraditionalChinese, TraditionalChinesePlaced, Korean, Hebrew,
                    Arabic, Thai, Western };

// An override from 2 to 8 is one higher than the matching character set code: Japanese is code 1
// but override 2. Any other nonzero override gives Western, whatever the character set.
Script ScriptOf(int32_t scriptOverride, uint8_t charSetCode)
{
    if (scriptOverride == 0) {
        constexpr Script kByCode[] = {Script::Western, Script::Japanese, Script::SimplifiedChinese,
                                      Script::TraditionalChinese, Script::Korean, Script::Hebrew, Script::Arabic,
                                      Script::Thai};
        return charSetCode < std::size(kByCode) ? kByCode[charSetCode] : Script::Western;
    }
    switch (scriptOverride) {
    case 2: return Script::Japanese;
    case 3: return Script::SimplifiedChinese;
    case 4: return Script::TraditionalChinesePlaced;
    case 5: return Script::Korean;
    case 6: return Script::Hebrew;
    case 7: return Script::Arabic;
    case 8: return Script::Thai;
    default: return Script::Western;
    }
}

}  // namespace

CTextFont::CTextFont() = default;
CTextFont::~CTextFont() = default;

Platform::HFONT CTextFont::CreateFont() const
{
    const CTextFontDescription& d = description;
    return Platform::CreateFontA(d.height, d.width, d.escapement, d.orientation, d.weight, d.italic, d.underline,
                                 d.strikeOut, d.charSet, d.outPrecision, d.clipPrecision, d.quality, d.pitchAndFamily,
                                 d.faceName.c_str());
}

void CTextFont::CopyDescription(CTextFontDescription& target, const CTextFontDescription& source) { target = source; }

Platform::HFONT CTextFont::Select(Platform::CDeviceContext& dc, Platform::HFONT font)
{
    Platform::HFONT previous = dc.SelectObject(font);
    // ChooseCompanions only ever sets the flags to true, so they are cleared here and below, or
    // they would carry over from the font before.
    m_doubleByte = false;
    const bool changed = font != m_selectedFont;
    // A strategy may hold widths read for one font, so a different font must not inherit it.
    if (changed)
        m_strategy.reset();
    m_selectedFont = font;

    // The metrics describe the font now selected in dc, so they are read after SelectObject.
    Platform::TEXTMETRIC metrics;
    dc.GetTextMetrics(metrics);
    separator = static_cast<char>(metrics.tmBreakChar);
    m_lineHeight = metrics.tmHeight;
    m_averageCharWidth = metrics.tmAveCharWidth;
    m_charSetCode = CharSetCodeOf(metrics.tmCharSet);

    m_rightToLeft = false;
    m_thai = false;
    m_rules.reset();
    ChooseCompanions();
    // Prepare comes after ChooseCompanions because CTextAbcStrategy sizes its table by the
    // double-byte flag set there.
    if (changed)
        m_strategy->Prepare(dc);
    return previous;
}

// Creates a strategy only when there is none, which lets Select keep the prepared one while the
// font stays the same.
template <class Strategy>
void CTextFont::UseStrategy()
{
    if (!m_strategy)
        m_strategy = std::make_unique<Strategy>(*this);
}

// Expects the flags cleared and m_charSetCode up to date; a nonzero scriptOverride outweighs the
// character set.
void CTextFont::ChooseCompanions()
{
    switch (ScriptOf(scriptOverride, m_charSetCode)) {
    case Script::Japanese:
        m_rules = std::make_unique<CTextJapaneseRules>(*this);
        UseStrategy<CTextAbcStrategy>();
        m_doubleByte = true;
        break;
    case Script::SimplifiedChinese:
        m_rules = std::make_unique<CTextSimplifiedChineseRules>(*this);
        UseStrategy<CTextPlacementStrategy>();
        m_doubleByte = true;
        break;
    case Script::TraditionalChinese:
        m_rules = std::make_unique<CTextTraditionalChineseRules>(*this);
        UseStrategy<CTextExtentStrategy>();
        m_doubleByte = true;
        break;
    case Script::TraditionalChinesePlaced:
        m_rules = std::make_unique<CTextTraditionalChineseRules>(*this);
        UseStrategy<CTextPlacementStrategy>();
        m_doubleByte = true;
        break;
    case Script::Korean:
        m_rules = std::make_unique<CTextKoreanRules>(*this);
        UseStrategy<CTextPlacementStrategy>();
        m_doubleByte = true;
        break;
    case Script::Hebrew:
        m_rules = std::make_unique<CTextWesternRules>(*this);
        // IsWindowsNt is false until CTextManager::Initialize has run, so a Hebrew font selected
        // earlier gets the extent strategy.
        if (CTextManager::IsWindowsNt())
            UseStrategy<CTextAbcStrategy>();
        else
            UseStrategy<CTextExtentStrategy>();
        m_rightToLeft = true;
        break;
    case Script::Arabic:
        m_rules = std::make_unique<CTextWesternRules>(*this);
        UseStrategy<CTextPlacementStrategy>();
        m_rightToLeft = true;
        break;
    case Script::Thai:
        m_rules = std::make_unique<CTextWesternRules>(*this);
        UseStrategy<CTextPlacementStrategy>();
        // The flag makes CTextManager drop separators before it measures and draws, and align
        // justified text to the left.
        m_thai = true;
        break;
    case Script::Western:
        m_rules = std::make_unique<CTextWesternRules>(*this);
        UseStrategy<CTextAbcStrategy>();
        break;
    }
}
