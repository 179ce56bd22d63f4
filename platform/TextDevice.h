#pragma once
// The text device: what the text library sees of a device context. Its
// semantics are those of the Windows text functions it stands for (state
// kept per context, the selected font, widths and extents of the selected
// font, drawing at a point with optional per-byte advances), so the layout
// code reads as it would on that system. Strings are bytes in the process's
// code page (platform/CodePage.h).

#include <cstdint>
#include <vector>

namespace Platform {

using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr COLORREF Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }
constexpr uint8_t RedOf(COLORREF c) { return c & 0xFF; }
constexpr uint8_t GreenOf(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(COLORREF c) { return (c >> 16) & 0xFF; }

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct ABC {
    int32_t abcA = 0;
    uint32_t abcB = 0;
    int32_t abcC = 0;
};

struct TEXTMETRIC {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    uint8_t tmBreakChar = ' ';
    uint8_t tmCharSet = 0;
};

// Results of GetCharacterPlacement, one entry per byte of the string.
struct GCP_RESULTS {
    std::vector<char> outString;
    std::vector<uint32_t> order;  // byte -> glyph slot
    std::vector<int32_t> dx;      // advance per glyph slot
    std::vector<uint8_t> classes;
    std::vector<uint16_t> glyphs;
    int32_t glyphCount = 0;
    int32_t maxFit = 0;
};

constexpr int MM_TEXT = 1;
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_TOP = 0;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr uint32_t ETO_GLYPH_INDEX = 0x10;
constexpr uint32_t ETO_RTLREADING = 0x80;
constexpr uint32_t GCP_GLYPHSHAPE = 0x10;
constexpr uint32_t GCP_CLASSIN = 0x80000;
constexpr uint8_t GCPCLASS_POSTBOUNDRTL = 0x10;

// Character sets of a font description.
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr uint8_t HANGUL_CHARSET = 129;
constexpr uint8_t JOHAB_CHARSET = 130;
constexpr uint8_t GB2312_CHARSET = 134;
constexpr uint8_t CHINESEBIG5_CHARSET = 136;
constexpr uint8_t GREEK_CHARSET = 161;
constexpr uint8_t TURKISH_CHARSET = 162;
constexpr uint8_t VIETNAMESE_CHARSET = 163;
constexpr uint8_t HEBREW_CHARSET = 177;
constexpr uint8_t ARABIC_CHARSET = 178;
constexpr uint8_t BALTIC_CHARSET = 186;
constexpr uint8_t RUSSIAN_CHARSET = 204;
constexpr uint8_t THAI_CHARSET = 222;
constexpr uint8_t EASTEUROPE_CHARSET = 238;

// A font made by a font factory; which device draws it is the factory's
// business. Deleting the object is DeleteObject.
class CGdiFont {
public:
    virtual ~CGdiFont() = default;
};
using HFONT = CGdiFont*;

class CDeviceContext {
public:
    virtual ~CDeviceContext() = default;

    // Returns the previously selected font.
    HFONT SelectObject(HFONT font);
    HFONT GetCurrentFont() const { return m_font; }

    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const { return m_textAlign; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }

    // Extra pixels shared among the break characters of the next extents and
    // drawings without advances; (0, 0) switches it off.
    bool SetTextJustification(int extra, int breakCount);

    virtual bool GetTextMetrics(TEXTMETRIC& out) = 0;
    // Widths of the codes first..last (a double-byte code is lead * 256 + trail).
    virtual bool GetCharABCWidths(uint32_t first, uint32_t last, ABC* out) = 0;
    virtual bool GetTextExtentPoint32(const char* text, int length, SIZE& out) = 0;
    // dx, when given, holds one advance per byte; a character advances by the
    // sum of its bytes' entries. The point is the top-left of the text cell.
    virtual bool ExtTextOut(int x, int y, uint32_t options, const char* text, int length, const int* dx) = 0;
    virtual bool ExtTextOutGlyphs(int x, int y, uint32_t options, const uint16_t* glyphs, int count,
                                  const int* dx) = 0;
    virtual uint32_t GetFontLanguageInfo() = 0;
    // Fills results for the string; returns the extent (height << 16 | width)
    // or 0 on failure.
    virtual uint32_t GetCharacterPlacement(const char* text, int length, int maxExtent, GCP_RESULTS& results,
                                           uint32_t flags) = 0;

protected:
    int JustificationExtra() const { return m_justifyExtra; }
    int JustificationBreaks() const { return m_justifyBreaks; }

private:
    HFONT m_font = nullptr;
    int m_mapMode = MM_TEXT;
    uint32_t m_textAlign = TA_LEFT | TA_TOP;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    int m_justifyExtra = 0;
    int m_justifyBreaks = 0;
};

}  // namespace Platform
