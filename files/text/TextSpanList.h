#pragma once
// Spans of the caller's text (the words of a link, say) and the rectangles a
// layout drew them in, line by line.

#include "files/text/TextLine.h"
#include "platform/TextDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTextFont;

struct CTextSpan {
    const char* text = nullptr;  // first character in the caller's text
    int32_t count = 0;           // characters
    int32_t value = 0;           // the caller's
};

struct CTextSpanRect {
    Platform::RECT rect;
    int32_t line = 0;
    const char* start = nullptr;  // where the covered part begins in the caller's text
    int32_t count = 0;            // covered characters
    const CTextSpan* span = nullptr;
};

class CTextSpanList {
public:
    // Refuses a span whose start or end falls within an existing span.
    bool AddSpan(const char* text, int count, int value);
    // Deletes the spans and the collected rectangles.
    void Clear();
    void ClearRects() { m_rects.clear(); }

    // Called by the layout for every drawn run.
    void Collect(Platform::CDeviceContext& dc, const CTextFont& font, int line, const CTextRun& run,
                 Platform::POINT point, int extra);

    // Rectangles in line order; null at the end.
    const CTextSpanRect* GetFirstRect();
    const CTextSpanRect* GetNextRect();

private:
    void CollectSpan(Platform::CDeviceContext& dc, const CTextFont& font, int line, const CTextRun& run,
                     Platform::POINT point, int extra, const CTextSpan& span);
    const CTextSpanRect* Current();

    std::vector<std::unique_ptr<CTextSpan>> m_spans;
    std::vector<std::vector<CTextSpanRect>> m_rects;
    size_t m_line = 0;
    size_t m_rect = 0;
};
