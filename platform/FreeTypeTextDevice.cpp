/*
 * Text calls become lists of glyphs with advances, which are then measured or blended into the
 * target pixels. Place decodes the bytes by the font's code page and fills m_placed;
 * GetTextExtentPoint32 sums that list, while ExtTextOut and ExtTextOutGlyphs pass it to
 * DrawPlaced. The list is one shared buffer that each of these calls clears first, so its contents
 * last only until the next one. Calls that need a font return false or 0 when the selected font is
 * not a CFreeTypeFont.
 */
#include "platform/FreeTypeTextDevice.h"

#include "platform/FreeTypeFont.h"

#include <algorithm>

namespace Platform {

namespace {

// Moves each colour channel from the pixel towards the text colour by coverage / 255 and keeps the
// pixel's own alpha byte. The arithmetic is signed because the source may be darker: target 200,
// source 100 and coverage 128 give 200 - 50 = 150. Coverage 255 gives the source exactly.
uint32_t Blend(uint32_t pixel, COLORREF color, unsigned coverage)
{
    const auto mix = [&](unsigned shift, unsigned source) {
        const unsigned target = (pixel >> shift) & 0xFF;
        const int value = static_cast<int>(target) +
                          (static_cast<int>(source) - static_cast<int>(target)) * static_cast<int>(coverage) / 255;
        return static_cast<uint32_t>(value) << shift;
    };
    return (pixel & 0xFF000000u) | mix(16, RedOf(color)) | mix(8, GreenOf(color)) | mix(0, BlueOf(color));
}

}  // namespace

// Null when no font is selected or the selected one is of another class; callers test for it
// before using the result.
CFreeTypeFont* CFreeTypeTextDevice::Font() const { return dynamic_cast<CFreeTypeFont*>(GetCurrentFont()); }

bool CFreeTypeTextDevice::GetTextMetrics(TEXTMETRIC& out)
{
    const CFreeTypeFont* font = Font();
    if (!font)
        return false;
    out = font->Metrics();
    return true;
}

bool CFreeTypeTextDevice::GetCharABCWidths(uint32_t first, uint32_t last, ABC* out)
{
    CFreeTypeFont* font = Font();
    if (!font || !out || last < first)
        return false;
    // The loop has no step of its own: codes 250 to 600 are copied as 250-255, 256-511 and
    // 512-600.
    for (uint32_t code = first; code <= last;) {
        // Whole blocks at a time: layouts ask for every code of a font.
        const uint32_t blockEnd = std::min(last, code | 0xFF);
        const ABC* block = font->WidthBlock(code >> 8);
        std::copy(block + (code & 0xFF), block + (blockEnd & 0xFF) + 1, out + (code - first));
        // Leaving here rather than by the loop condition keeps code from wrapping to 0 when last
        // is the largest 32-bit value.
        if (blockEnd == last)
            break;
        code = blockEnd + 1;
    }
    return true;
}

void CFreeTypeTextDevice::Place(CFreeTypeFont& font, const char* text, int length, const int* dx)
{
    m_placed.clear();
    int breaks = 0;
    for (int i = 0; i < length;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A lead byte that ends the string has no trail byte to join, so it is read as a
        // single-byte code.
        const int bytes = (font.IsLeadByte(lead) && i + 1 < length) ? 2 : 1;
        const unsigned code = bytes == 2 ? lead * 256u + static_cast<unsigned char>(text[i + 1]) : lead;
        SPlaced placed;
        placed.glyph = font.GlyphOfCode(code);
        if (dx) {
            // dx has an entry for each byte, so a two-byte character takes the sum of both of its
            // entries.
            placed.advance = dx[i] + (bytes == 2 ? dx[i + 1] : 0);
        } else {
            // Only the advance is copied out, since the glyph reference lasts just until the next
            // Glyph call.
            placed.advance = font.Glyph(placed.glyph).advance;
            if (code == font.Metrics().tmBreakChar && breaks < JustificationBreaks()) {
                // The first breaks take the remainder, one pixel each.
                const int extra = JustificationExtra();
                // With 7 extra pixels over 3 breaks the advances grow by 3, 2 and 2. Breaks beyond
                // the announced number get nothing, and the test above also keeps a count of zero
                // from reaching the division.
                placed.advance += extra / JustificationBreaks() + (breaks < extra % JustificationBreaks() ? 1 : 0);
                ++breaks;
            }
        }
        m_placed.push_back(placed);
        i += bytes;
    }
}

bool CFreeTypeTextDevice::GetTextExtentPoint32(const char* text, int length, SIZE& out)
{
    CFreeTypeFont* font = Font();
    if (!font || length < 0)
        return false;
    Place(*font, text, length, nullptr);
    int width = 0;
    for (const SPlaced& placed : m_placed)
        width += placed.advance;
    out = {width, font->Metrics().tmHeight};
    return true;
}

bool CFreeTypeTextDevice::ExtTextOut(int x, int y, uint32_t options, const char* text, int length, const int* dx)
{
    CFreeTypeFont* font = Font();
    if (!font || length < 0)
        return false;
    Place(*font, text, length, dx);
    DrawPlaced(*font, x, y, options);
    return true;
}

// Takes glyph indices directly, so no code page is involved and dx has one entry per glyph instead
// of one per byte. Justification is not added here.
bool CFreeTypeTextDevice::ExtTextOutGlyphs(int x, int y, uint32_t options, const uint16_t* glyphs, int count,
                                           const int* dx)
{
    CFreeTypeFont* font = Font();
    if (!font || count < 0)
        return false;
    m_placed.clear();
    for (int i = 0; i < count; ++i)
        m_placed.push_back({glyphs[i], dx ? dx[i] : font->Glyph(glyphs[i]).advance});
    DrawPlaced(*font, x, y, options);
    return true;
}

void CFreeTypeTextDevice::DrawPlaced(CFreeTypeFont& font, int x, int y, uint32_t options)
{
    // The full width is needed before the first glyph is drawn: the background is filled
    // underneath the text, and right-to-left text starts from the far end.
    int total = 0;
    for (const SPlaced& placed : m_placed)
        total += placed.advance;
    const TEXTMETRIC& metrics = font.Metrics();
    if (GetBkMode() == OPAQUE)
        FillRect(x, y, x + total, y + metrics.tmHeight, GetBkColor());
    const int baseline = y + metrics.tmAscent;
    // Right-to-left reading puts the first character at the right end.
    const bool rightToLeft = (options & ETO_RTLREADING) != 0;
    // Right to left the pen steps back before drawing. With x = 10 and advances 10 and 20, the
    // first glyph is drawn at 30 and the second at 10.
    int pen = rightToLeft ? x + total : x;
    for (const SPlaced& placed : m_placed) {
        if (rightToLeft)
            pen -= placed.advance;
        DrawGlyph(font.Glyph(placed.glyph), pen, baseline, GetTextColor());
        if (!rightToLeft)
            pen += placed.advance;
    }
    const int thickness = font.LineThickness();
    if (font.Underline()) {
        const int top = baseline + font.UnderlinePosition();
        FillRect(x, top, x + total, top + thickness, GetTextColor());
    }
    if (font.StrikeOut()) {
        const int top = baseline - font.StrikeOutPosition();
        FillRect(x, top, x + total, top + thickness, GetTextColor());
    }
}

// The right and bottom edges are exclusive. Clipping to the target can leave an empty or inverted
// rectangle, which draws nothing.
void CFreeTypeTextDevice::FillRect(int left, int top, int right, int bottom, COLORREF color)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_target.width);
    bottom = std::min(bottom, m_target.height);
    for (int row = top; row < bottom; ++row) {
        uint32_t* line = m_target.bits + static_cast<ptrdiff_t>(row) * m_target.pitch;
        for (int column = left; column < right; ++column)
            line[column] = Blend(line[column], color, 255);
    }
}

void CFreeTypeTextDevice::DrawGlyph(const SGlyph& glyph, int penX, int baseline, COLORREF color)
{
    const int originX = penX + glyph.left;
    const int originY = baseline - glyph.top;
    // The bounds are in the glyph's own rows and columns: an origin 3 pixels left of the target
    // starts at column 3, and a glyph wholly outside gives an empty range.
    const int firstRow = std::max(0, -originY);
    const int lastRow = std::min(glyph.rows, m_target.height - originY);
    const int firstColumn = std::max(0, -originX);
    const int lastColumn = std::min(glyph.width, m_target.width - originX);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint8_t* coverage = glyph.coverage.data() + static_cast<ptrdiff_t>(row) * glyph.width;
        uint32_t* line = m_target.bits + static_cast<ptrdiff_t>(originY + row) * m_target.pitch + originX;
        for (int column = firstColumn; column < lastColumn; ++column) {
            if (coverage[column] != 0)
                line[column] = Blend(line[column], color, coverage[column]);
        }
    }
}

// Fills the results by glyph slot, except order, which maps each byte to its slot. A two-byte
// character followed by a single byte gives order 0, 0, 1 and glyphCount 2; the arrays keep length
// entries, so those from glyphCount on carry no glyph.
uint32_t CFreeTypeTextDevice::GetCharacterPlacement(const char* text, int length, int maxExtent,
                                                    GCP_RESULTS& results, uint32_t flags)
{
    CFreeTypeFont* font = Font();
    if (!font || length < 0)
        return 0;
    const auto n = static_cast<size_t>(length);
    results.order.resize(n);
    results.dx.resize(n);
    results.glyphs.resize(n);
    int slot = 0;
    int width = 0;
    for (int i = 0; i < length; ++slot) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int bytes = (font->IsLeadByte(lead) && i + 1 < length) ? 2 : 1;
        const unsigned code = bytes == 2 ? lead * 256u + static_cast<unsigned char>(text[i + 1]) : lead;
        const uint32_t glyph = font->GlyphOfCode(code);
        results.glyphs[slot] = static_cast<uint16_t>(glyph);
        results.dx[slot] = font->Glyph(glyph).advance;
        width += results.dx[slot];
        for (int b = 0; b < bytes; ++b)
            results.order[i + b] = static_cast<uint32_t>(slot);
        i += bytes;
    }
    results.glyphCount = slot;
    // Height goes in the upper 16 bits and width in the lower 16; the mask keeps a wide string
    // from spilling into the height.
    return (static_cast<uint32_t>(font->Metrics().tmHeight) << 16) | static_cast<uint32_t>(width & 0xFFFF);
}

}  // namespace Platform
