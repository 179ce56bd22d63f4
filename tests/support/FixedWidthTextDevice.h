#pragma once
// A text device whose characters have fixed advances (per code when asked),
// recording what it is told to draw: layout tests assert on widths and on
// the recorded drawing, independently of any real font.

#include "platform/TextDevice.h"

#include <map>
#include <string>
#include <vector>

class CFixedWidthFont : public Platform::CGdiFont {
public:
    Platform::ABC WidthsOf(unsigned code) const;

    int32_t height = 10;
    int32_t averageWidth = 10;
    uint8_t charSet = Platform::ANSI_CHARSET;
    uint8_t breakChar = ' ';
    int32_t advance = 10;            // single-byte codes
    int32_t doubleByteAdvance = 20;  // lead * 256 + trail codes
    std::map<unsigned, Platform::ABC> widths;  // codes that differ
    uint32_t languageInfo = 0;
};

class CFixedWidthTextDevice : public Platform::CDeviceContext {
public:
    struct DrawCall {
        int x = 0;
        int y = 0;
        uint32_t options = 0;
        std::string text;
        std::vector<uint16_t> glyphs;
        std::vector<int> dx;
        Platform::COLORREF textColor = 0;
        Platform::COLORREF backgroundColor = 0;
        int backgroundMode = 0;
        int justifyExtra = 0;
        int justifyBreaks = 0;
    };

    bool GetTextMetrics(Platform::TEXTMETRIC& out) override;
    bool GetCharABCWidths(uint32_t first, uint32_t last, Platform::ABC* out) override;
    bool GetTextExtentPoint32(const char* text, int length, Platform::SIZE& out) override;
    bool ExtTextOut(int x, int y, uint32_t options, const char* text, int length, const int* dx) override;
    bool ExtTextOutGlyphs(int x, int y, uint32_t options, const uint16_t* glyphs, int count, const int* dx) override;
    uint32_t GetFontLanguageInfo() override;
    uint32_t GetCharacterPlacement(const char* text, int length, int maxExtent, Platform::GCP_RESULTS& results,
                                   uint32_t flags) override;

    std::vector<DrawCall> draws;
    int widthQueries = 0;

private:
    const CFixedWidthFont& Font() const;
    DrawCall Recorded(int x, int y, uint32_t options) const;
    template <class Visit>
    void ForEachCharacter(const char* text, int length, Visit visit) const;
};
