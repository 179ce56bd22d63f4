/*
 * Measures and records text from fixed per-code widths, so results can be worked out by hand.
 * Extents and placement walk the string through ForEachCharacter and take each width from the
 * selected font, which keeps them in agreement. Drawing calls render nothing: each is appended to
 * draws with the device's settings at that moment.
 */
#include "tests/support/FixedWidthTextDevice.h"

#include "platform/CodePage.h"

// An entry in widths wins. Otherwise the whole advance sits in the B width with A and C at 0, and
// a code above 0xFF counts as double-byte.
Platform::ABC CFixedWidthFont::WidthsOf(unsigned code) const
{
    if (const auto found = widths.find(code); found != widths.end())
        return found->second;
    return {0, static_cast<uint32_t>(code > 0xFF ? doubleByteAdvance : advance), 0};
}

const CFixedWidthFont& CFixedWidthTextDevice::Font() const
{
    static const CFixedWidthFont fallback;
    // The cast gives null both without a font and with one of another class; the default metrics
    // then apply.
    const auto* font = dynamic_cast<const CFixedWidthFont*>(GetCurrentFont());
    return font ? *font : fallback;
}

// length is in bytes. Bytes 0x82 0xA0 are visited once as 0x82A0 when 0x82 is a lead byte; a lead
// byte at the very end is visited alone, so nothing past length is read.
template <class Visit>
void CFixedWidthTextDevice::ForEachCharacter(const char* text, int length, Visit visit) const
{
    for (int i = 0; i < length;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (Platform::IsLeadByte(lead) && i + 1 < length) {
            visit(i, 2, lead * 256u + static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            visit(i, 1, unsigned{lead});
            i += 1;
        }
    }
}

bool CFixedWidthTextDevice::GetTextMetrics(Platform::TEXTMETRIC& out)
{
    const CFixedWidthFont& font = Font();
    out.tmHeight = font.height;
    out.tmAscent = font.height * 4 / 5;
    // Taken as the remainder, so ascent and descent add up to the height despite integer division.
    out.tmDescent = font.height - out.tmAscent;
    out.tmAveCharWidth = font.averageWidth;
    out.tmMaxCharWidth = font.doubleByteAdvance;
    out.tmBreakChar = font.breakChar;
    out.tmCharSet = font.charSet;
    return true;
}

bool CFixedWidthTextDevice::GetCharABCWidths(uint32_t first, uint32_t last, Platform::ABC* out)
{
    // Counts calls, not codes. last is inclusive, so out needs last - first + 1 entries.
    ++widthQueries;
    for (uint32_t code = first; code <= last; ++code)
        out[code - first] = Font().WidthsOf(code);
    return true;
}

bool CFixedWidthTextDevice::GetTextExtentPoint32(const char* text, int length, Platform::SIZE& out)
{
    const CFixedWidthFont& font = Font();
    int width = 0;
    int breaks = 0;
    ForEachCharacter(text, length, [&](int, int, unsigned code) {
        const Platform::ABC abc = font.WidthsOf(code);
        width += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
        // The first breaks take the remainder: 7 extra over 3 breaks adds 3, 2 and 2. Later breaks
        // get nothing, and a count of 0 never reaches the division.
        if (code == font.breakChar && breaks < JustificationBreaks()) {
            const int extra = JustificationExtra();
            width += extra / JustificationBreaks() + (breaks < extra % JustificationBreaks() ? 1 : 0);
            ++breaks;
        }
    });
    out = {width, font.height};
    return true;
}

CFixedWidthTextDevice::DrawCall CFixedWidthTextDevice::Recorded(int x, int y, uint32_t options) const
{
    DrawCall call;
    call.x = x;
    call.y = y;
    call.options = options;
    call.textColor = GetTextColor();
    call.backgroundColor = GetBkColor();
    call.backgroundMode = GetBkMode();
    call.justifyExtra = JustificationExtra();
    call.justifyBreaks = JustificationBreaks();
    return call;
}

bool CFixedWidthTextDevice::ExtTextOut(int x, int y, uint32_t options, const char* text, int length, const int* dx)
{
    DrawCall call = Recorded(x, y, options);
    call.text.assign(text, length);
    // One advance per byte of text here, but per glyph in ExtTextOutGlyphs. Without dx the
    // recorded list stays empty.
    if (dx)
        call.dx.assign(dx, dx + length);
    draws.push_back(std::move(call));
    return true;
}

bool CFixedWidthTextDevice::ExtTextOutGlyphs(int x, int y, uint32_t options, const uint16_t* glyphs, int count,
                                             const int* dx)
{
    DrawCall call = Recorded(x, y, options);
    call.glyphs.assign(glyphs, glyphs + count);
    if (dx)
        call.dx.assign(dx, dx + count);
    draws.push_back(std::move(call));
    return true;
}

uint32_t CFixedWidthTextDevice::GetFontLanguageInfo() { return Font().languageInfo; }

// Both bytes of a double-byte character map to one slot. A single-byte and then a double-byte
// character give order 0, 1, 1 and, by default, dx 10, 20. The extent limit and flags are ignored.
uint32_t CFixedWidthTextDevice::GetCharacterPlacement(const char* text, int length, int, Platform::GCP_RESULTS& results,
                                                      uint32_t)
{
    const CFixedWidthFont& font = Font();
    int slot = 0;
    int width = 0;
    ForEachCharacter(text, length, [&](int at, int bytes, unsigned code) {
        const Platform::ABC abc = font.WidthsOf(code);
        const int advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
        for (int b = 0; b < bytes; ++b)
            results.order[at + b] = slot;
        results.dx[slot] = advance;
        results.glyphs[slot] = static_cast<uint16_t>(code);
        width += advance;
        ++slot;
    });
    results.glyphCount = slot;
    // Height goes in the high word; the mask keeps a wide or negative width from spilling into it.
    return (static_cast<uint32_t>(font.height) << 16) | static_cast<uint32_t>(width & 0xFFFF);
}
