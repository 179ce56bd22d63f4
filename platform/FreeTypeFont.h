#pragma once
// Fonts of the text device: created from a Windows font description, found
// through fontconfig ("Times New Roman" resolves to its metric-compatible
// substitute), rendered with FreeType in greyscale. Fonts of the same file
// and size share one face and one glyph cache, so each glyph is rendered
// once per font and size.

#include "platform/TextDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// One rendered glyph: 8-bit coverage rows, placed from the pen position on
// the baseline.
struct SGlyph {
    int32_t left = 0;     // from the pen to the first column
    int32_t top = 0;      // from the baseline up to the first row
    int32_t width = 0;
    int32_t rows = 0;
    int32_t advance = 0;  // whole pixels
    std::vector<uint8_t> coverage;
};

class CFontFace;

class CFreeTypeFont : public CGdiFont {
public:
    CFreeTypeFont(std::shared_ptr<CFontFace> face, const TEXTMETRIC& metrics, int codePage, bool underline,
                  bool strikeOut);
    ~CFreeTypeFont() override;

    const TEXTMETRIC& Metrics() const { return m_metrics; }
    int CodePage() const { return m_codePage; }
    bool IsLeadByte(unsigned char byte) const;
    // The glyph index of a code of the font's code page (0: none).
    uint32_t GlyphOfCode(unsigned code);
    // Valid until the next Glyph of a font of the same face and size.
    const SGlyph& Glyph(uint32_t glyphIndex);
    // Glyphs the face's bounded cache holds now.
    size_t CachedGlyphs() const;
    // Widths of a code, kept per block of 256 codes once asked: layouts
    // re-read whole tables whenever the font is selected again.
    const ABC& Widths(unsigned code) { return WidthBlock(code >> 8)[code & 0xFF]; }
    // The widths of codes block * 256 to block * 256 + 255.
    const ABC* WidthBlock(unsigned block);
    bool Underline() const { return m_underline; }
    bool StrikeOut() const { return m_strikeOut; }
    int32_t UnderlinePosition() const;   // below the baseline
    int32_t StrikeOutPosition() const;   // above the baseline
    int32_t LineThickness() const;

private:
    std::shared_ptr<CFontFace> m_face;
    TEXTMETRIC m_metrics;
    int m_codePage;
    bool m_underline;
    bool m_strikeOut;
    std::vector<int64_t> m_glyphOfCode;  // -1 until asked
    std::vector<std::vector<ABC>> m_widthBlocks;
};

// CreateFontA: null when no font file can be found or opened. Delete the
// result with DeleteObject.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, uint32_t italic,
                  uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                  uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char* faceName);

inline void DeleteObject(HFONT font) { delete font; }

// The user's font folder, which fontconfig scans: $XDG_DATA_HOME/fonts, else
// ~/.local/share/fonts; created when missing, empty when neither is known.
std::string UserFontFolder();

// Makes an installed font file usable by this process at once; false for a
// file that holds no font.
bool AddFontResource(const std::string& path);

// The code page a font of a character set reads its bytes in; the default
// character set takes the process's.
int CodePageOfCharSet(uint8_t charSet);

}  // namespace Platform
