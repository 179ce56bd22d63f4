/*
 * Keeps marked spans of the caller's text and works out which rectangles they cover in the drawn
 * runs. The layout calls Collect for a run; it passes over the spans that miss the run and hands
 * the others to CollectSpan, which turns text positions into character offsets, measures them and
 * files a rectangle under the line's number. GetFirstRect and GetNextRect then walk those
 * rectangles with a cursor held in m_line and m_rect. Spans and runs are compared by address, so
 * both must point into the same text.
 */
#include "files/text/TextSpanList.h"

#include "files/text/TextFont.h"
#include "platform/CodePage.h"

#include <algorithm>

using Platform::CharNext;

namespace {

const char* EndOf(const char* text, int count)
{
    // Steps by whole characters, so a double-byte character counts as one, and stops at the
    // terminator if count reaches beyond the text.
    for (int i = 0; i < count && *text != 0; ++i)
        text = CharNext(text);
    return text;
}

// Characters from `from` up to `to`, separators left out when asked;
// -1 when the terminator comes first.
int CountUpTo(const char* from, const char* to, char separator, bool withoutSeparators)
{
    int count = 0;
    for (const char* p = from; p < to; p = CharNext(p)) {
        if (*p == 0)
            return -1;
        count += !(withoutSeparators && *p == separator);
    }
    return count;
}

// Characters of a span, separators left out when asked.
int CountWithin(const char* text, int count, char separator, bool withoutSeparators)
{
    int kept = 0;
    for (int i = 0; i < count && *text != 0; ++i, text = CharNext(text))
        kept += !(withoutSeparators && *text == separator);
    return kept;
}

// Walks over `count` kept characters from `from`; *passed counts every
// character walked over, separators included.
const char* Walk(const char* from, int count, char separator, bool withoutSeparators, int* passed)
{
    const char* p = from;
    *passed = 0;
    while (*p != 0 && count > 0) {
        // A left-out separator is walked over without using up count, though it still shows in
        // *passed.
        if (!(withoutSeparators && *p == separator))
            --count;
        ++*passed;
        p = CharNext(p);
    }
    return p;
}

// Just past the run's last character in the caller's text.
const char* RunEnd(const CTextFont& font, const CTextRun& run)
{
    // The run's own text gives the length in characters; for Thai, separators met in the caller's
    // text do not count towards it.
    const int runLength = CountWithin(run.text.c_str(), static_cast<int>(run.text.size()), font.separator, false);
    int passed = 0;
    return Walk(run.source, runLength, font.separator, font.IsThai(), &passed);
}

}  // namespace

bool CTextSpanList::AddSpan(const char* text, int count, int value)
{
    const char* end = EndOf(text, count);
    for (const auto& span : m_spans) {
        const char* spanEnd = EndOf(span->text, span->count);
        // Both ends are inclusive, so a span that starts exactly where another ends is refused
        // too.
        const auto within = [&](const char* p) { return p >= span->text && p <= spanEnd; };
        if (within(text) || within(end))
            return false;
    }
    // Each span has its own allocation, so the span pointers kept in the rectangles stay valid
    // while the vector grows, until Clear.
    m_spans.push_back(std::make_unique<CTextSpan>(CTextSpan{text, count, value}));
    return true;
}

void CTextSpanList::Clear()
{
    m_spans.clear();
    m_rects.clear();
    m_line = 0;
    m_rect = 0;
}

void CTextSpanList::Collect(Platform::CDeviceContext& dc, const CTextFont& font, int line, const CTextRun& run,
                            Platform::POINT point, int extra)
{
    // Finding where a span falls in the run walks the text between them, so
    // spans that end before the run or begin after it are passed over: they
    // cover none of it.
    const char* runEnd = RunEnd(font, run);
    for (const auto& span : m_spans) {
        if (span->text >= runEnd || EndOf(span->text, span->count) <= run.source)
            continue;
        CollectSpan(dc, font, line, run, point, extra, *span);
    }
}

void CTextSpanList::CollectSpan(Platform::CDeviceContext& dc, const CTextFont& font, int line, const CTextRun& run,
                                Platform::POINT point, int extra, const CTextSpan& span)
{
    const bool thai = font.IsThai();
    const char separator = font.separator;
    // CountUpTo only walks forward, so the lower address goes first and the sign is put back
    // below.
    int offset = span.text >= run.source ? CountUpTo(run.source, span.text, separator, thai)
                                         : CountUpTo(span.text, run.source, separator, thai);
    // A terminator lies between the span and the run, so they have no text in common.
    if (offset < 0)
        return;
    if (span.text < run.source)
        offset = -offset;
    int count = CountWithin(span.text, span.count, separator, thai);
    // The span began in an earlier run, so the part before this one is cut off: 8 characters
    // starting 3 before the run give offset -3, then count 5 and offset 0. This also keeps a
    // negative count, which would mean all characters, out of the first Measure call.
    if (offset < 0) {
        count += offset;
        offset = 0;
    }
    const int runLength = CountWithin(run.text.c_str(), static_cast<int>(run.text.size()), separator, false);
    // The rest of the span belongs to a later run: with offset 0, count 5 and a run of 4
    // characters, 4 remain.
    if (offset + count > runLength)
        count = runLength - offset;
    if (count < 1)
        return;

    CTextStrategy* strategy = font.Strategy();
    const int bytes = static_cast<int>(run.text.size());
    // Measuring 0 characters leaves its outputs alone, so this 0 is the distance for a span that
    // starts with the run.
    int before = 0;
    int covered = 0;
    int height = 0;
    strategy->Measure(dc, run.text.c_str(), bytes, before, height, extra, 0, offset);
    const int firstByte = static_cast<int>(EndOf(run.text.c_str(), offset) - run.text.c_str());
    strategy->Measure(dc, run.text.c_str(), bytes, covered, height, extra, firstByte, count);
    // Right-to-left text grows leftwards from point.x: with x 200, before 30 and covered 50 the
    // edges are 170 and 120, which min and max put in order for the rectangle.
    const int direction = font.IsRightToLeft() ? -1 : 1;
    const int nearEdge = point.x + direction * before;
    const int farEdge = nearEdge + direction * covered;

    CTextSpanRect rect;
    rect.rect = {std::min(nearEdge, farEdge), point.y, std::max(nearEdge, farEdge), point.y + run.height};
    rect.line = line;
    int passed = 0;
    rect.start = Walk(run.source, offset, separator, thai, &passed);
    // Walk stops right after the last counted character, possibly on a separator; the covered part
    // should start on a character that counts.
    while (thai && *rect.start == separator)
        rect.start = CharNext(rect.start);
    // passed starts again at 0 and includes the separators in between, so rect.count can be larger
    // than count and fits the caller's text.
    Walk(rect.start, count, separator, thai, &passed);
    rect.count = passed;
    rect.span = &span;
    // Lines without a marked span get an empty entry, which Current steps over.
    if (m_rects.size() <= static_cast<size_t>(line))
        m_rects.resize(line + 1);
    m_rects[line].push_back(rect);
}

const CTextSpanRect* CTextSpanList::Current()
{
    // Moves the cursor past exhausted and empty lines, so afterwards it is either on a rectangle
    // or behind the last line.
    while (m_line < m_rects.size() && m_rect >= m_rects[m_line].size()) {
        ++m_line;
        m_rect = 0;
    }
    return m_line < m_rects.size() ? &m_rects[m_line][m_rect] : nullptr;
}

const CTextSpanRect* CTextSpanList::GetFirstRect()
{
    m_line = 0;
    m_rect = 0;
    return Current();
}

const CTextSpanRect* CTextSpanList::GetNextRect()
{
    // At the end the cursor stays put, so further calls keep returning null.
    if (!Current())
        return nullptr;
    ++m_rect;
    return Current();
}
