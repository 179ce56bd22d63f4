#pragma once
// The font part of the text manager: the font description fonts are created
// from, and, for the selected font, its metrics, the line-break rules and the
// measuring strategy that suit its character set.

#include "files/text/TextRules.h"
#include "files/text/TextStrategy.h"
#include "platform/TextDevice.h"

#include <cstdint>
#include <memory>
#include <string>

// The fourteen arguments a font is created from, in their order.
struct CTextFontDescription {
    int32_t height = 12;
    int32_t width = 9;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t strikeOut = 0;
    int32_t charSet = Platform::DEFAULT_CHARSET;
    int32_t outPrecision = 0;
    int32_t clipPrecision = 0;
    int32_t quality = 4;         // antialiased
    int32_t pitchAndFamily = 2;  // variable pitch
    std::string faceName = "Arial";
};

class CTextFont {
public:
    enum LineEnd : int32_t { kLineEndCr = 0, kLineEndLf = 1, kLineEndCrLf = 2 };

    CTextFont();
    ~CTextFont();
    CTextFont(const CTextFont&) = delete;
    CTextFont& operator=(const CTextFont&) = delete;

    // A font made from the description (null on failure); the caller owns it
    // and deletes it with Platform::DeleteObject.
    Platform::HFONT CreateFont() const;
    // Selects font into dc and returns the previous font; the strategy is
    // kept while the same font is selected again.
    Platform::HFONT Select(Platform::CDeviceContext& dc, Platform::HFONT font);
    static void CopyDescription(CTextFontDescription& target, const CTextFontDescription& source);

    CTextFontDescription description;
    char separator = ' ';  // the selected font's break character
    char tab = '\t';
    char terminator = 0;
    int32_t lineEnd = kLineEndLf;
    int32_t scriptOverride = 0;  // 0: by character set; 2 to 8 force a script

    uint8_t CharSetCode() const { return m_charSetCode; }
    int32_t LineHeight() const { return m_lineHeight; }
    int32_t AverageCharWidth() const { return m_averageCharWidth; }
    bool IsRightToLeft() const { return m_rightToLeft; }
    bool IsThai() const { return m_thai; }
    bool IsDoubleByte() const { return m_doubleByte; }
    Platform::HFONT SelectedFont() const { return m_selectedFont; }
    const CTextRules* Rules() const { return m_rules.get(); }
    CTextStrategy* Strategy() const { return m_strategy.get(); }

private:
    void ChooseCompanions();
    template <class Strategy>
    void UseStrategy();

    uint8_t m_charSetCode = 0;
    int32_t m_lineHeight = 0;
    std::unique_ptr<CTextRules> m_rules;
    bool m_rightToLeft = false;
    bool m_thai = false;
    bool m_doubleByte = false;
    Platform::HFONT m_selectedFont = nullptr;
    int32_t m_averageCharWidth = 0;
    std::unique_ptr<CTextStrategy> m_strategy;
};
