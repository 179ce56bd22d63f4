/*
 * Leaves widths and justification to the device instead of keeping tables: Measure asks for text
 * extents, and Draw sets the device's justification around one output call.
 */
#include "files/text/TextExtentStrategy.h"

#include "files/text/TextFont.h"

#include <algorithm>
#include <cmath>

int CTextExtentStrategy::Measure(Platform::CDeviceContext& dc, const char* text, int length, int& width, int& height,
                                 int extra, int firstByte, int count)
{
    if (count == 0)
        return 1;
    // A negative count measures the whole text and ignores firstByte and extra.
    if (count < 0) {
        Platform::SIZE extent;
        dc.GetTextExtentPoint32(text, length, extent);
        width = extent.cx;
        height = extent.cy;
        Platform::ABC last;
        const unsigned code = length > 0 ? static_cast<unsigned char>(text[length - 1]) : 0;
        if (dc.GetCharABCWidths(code, code, &last) && last.abcC < 0)
            width -= last.abcC;
        return 1;
    }
    const int end = SkipCharacters(text, length, firstByte, count);
    // A part's width is the difference of two extents, both taken from the start of the text.
    Platform::SIZE upToEnd;
    Platform::SIZE before;
    dc.GetTextExtentPoint32(text, end, upToEnd);
    dc.GetTextExtentPoint32(text, firstByte, before);
    width = upToEnd.cx - before.cx;
    height = std::max(upToEnd.cy, before.cy);
    const int separators = CountSeparators(text, length);
    if (separators > 0) {
        const int counted = CountSeparators(text + firstByte, end - firstByte);
        // The part gets its proportion of extra: 10 over 4 separators, 1 of them counted, adds
        // 2.5, rounded to 3.
        width += static_cast<int>(std::lround(static_cast<double>(extra) * counted / separators));
    }
    return 1;
}

int CTextExtentStrategy::Draw(Platform::CDeviceContext& dc, const char* text, int length, Platform::POINT point,
                              bool rightToLeft, int extra)
{
    const int separators = CountSeparators(text, length);
    const bool justify = extra != 0 && separators > 0;
    if (justify)
        dc.SetTextJustification(extra, separators);
    dc.ExtTextOut(point.x, point.y, rightToLeft ? Platform::ETO_RTLREADING : 0, text, length, nullptr);
    // Justification stays set in the device context and would stretch later text if it were not
    // cleared.
    if (justify)
        dc.SetTextJustification(0, 0);
    return 1;
}
