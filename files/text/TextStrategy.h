#pragma once
// How a font's text is measured and drawn: per-character widths, character
// placement, or plain text extents. A strategy lives as long as the same font
// stays selected, so whatever Prepare reads of the font is read once.

#include "platform/TextDevice.h"

#include <vector>

class CTextFont;

class CTextStrategy {
public:
    explicit CTextStrategy(const CTextFont& font) : m_font(font) {}
    virtual ~CTextStrategy() = default;

    virtual void Prepare(Platform::CDeviceContext& dc) = 0;
    // Width and height of count characters (-1: all) from the byte firstByte,
    // with extra pixels spread over the separators. Count 0 leaves the
    // outputs alone. Returns 1, or 0 on failure.
    virtual int Measure(Platform::CDeviceContext& dc, const char* text, int length, int& width, int& height, int extra,
                        int firstByte, int count) = 0;
    virtual void ComputeAdvances(Platform::CDeviceContext& dc, const char* text, int length, int extra,
                                 bool rightToLeft, std::vector<int>& advances) = 0;
    virtual int Draw(Platform::CDeviceContext& dc, const char* text, int length, Platform::POINT point,
                     bool rightToLeft, int extra) = 0;

protected:
    // The pixels each separator gains, in text order: the share is rounded to
    // single precision and a running sum hands out its whole part.
    static std::vector<int> JustificationShares(int extra, int separators);
    int CountSeparators(const char* text, int length) const;
    // Byte offset after count characters from firstByte, never past length.
    static int SkipCharacters(const char* text, int length, int firstByte, int count);

    const CTextFont& m_font;
};
