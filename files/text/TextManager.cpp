/*
 * Lays a text out in a rectangle. DrawText splits it into paragraphs, breaks each into lines that
 * fit between the left and right limits, aligns the lines, then draws them and reports them to the
 * zone and span lists. The selected font's strategy supplies the widths and its rules the break
 * points, so CTextFont::Select has to come first. The steps pass data on through m_paragraphs and
 * m_lines and share the device context in m_dc. A step that fails records its code with Fail and
 * ends the layout.
 */
#include "files/text/TextManager.h"

#include "files/text/TextSpanList.h"
#include "files/text/TextZoneList.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>

using Platform::CharNext;
using Platform::CharPrev;

namespace {

// Has to change together with kDudiriVersion in Dudiri.h, or Initialize shows its warning to
// callers that pass that constant.
constexpr int kLibraryVersion = 25803;
const char kBanner[] = "Vexa Text Library Version 2.58.03";
bool g_windowsNt = false;

}  // namespace

bool CTextManager::IsWindowsNt() { return g_windowsNt; }

bool CTextManager::Initialize(int headerVersion)
{
    // A mismatch only warns; initialization goes on and still returns true.
    if (headerVersion != kLibraryVersion) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "DUDIRI.H reports to be at version %d\nand LIBRARY indicates version %d.\n"
                      "Check out for updated library\nat technical direction offices.\n",
                      headerVersion, kLibraryVersion);
        Platform::MessageBoxA(message, "WARNING...", Platform::MB_OK);
    }
    m_banner = kBanner;
    // Every platform this runs on has the wide-character font functions.
    g_windowsNt = true;
    return true;
}

const char* CTextManager::GetErrorText() const
{
    // The buffer is shared by all managers, so the returned text holds only until the next call.
    static char buffer[256];
    const char* text = "Undefined error.";
    switch (m_errorCode) {
    case kNoText: text = "No text is defined to be displayed."; break;
    case kRunLength: text = "Problem with hline adding. Contact ZK"; break;
    case kRangeLength: text = "Problem with cap computing. Contact ZK."; break;
    case kMeasureFailed: text = "Problem with line size computaing. Contact ZK."; break;
    default: break;
    }
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "VexaText Manager Error %4d\t", m_errorCode);
    std::snprintf(buffer, sizeof buffer, "%s%s", prefix, text);
    return buffer;
}

// Takes the first stop beyond x, so tabStops has to be in ascending order. With stops 40 and 80, x
// 40 gives 80; past the last stop, x 90 with an increment of 20 gives 110.
int32_t CTextManager::NextTabStop(int32_t x) const
{
    for (const int32_t stop : tabStops) {
        if (stop > x)
            return stop;
    }
    return x + tabIncrement;
}

const CTextParagraph* CTextManager::FirstParagraph()
{
    m_paragraphPosition = 0;
    return NextParagraph();
}

// Returns null after the last paragraph. The pointers lead into m_paragraphs, which the next
// DrawText clears.
const CTextParagraph* CTextManager::NextParagraph()
{
    return m_paragraphPosition < m_paragraphs.size() ? &m_paragraphs[m_paragraphPosition++] : nullptr;
}

bool CTextManager::Fail(int32_t code)
{
    m_errorCode = code;
    return false;
}

bool CTextManager::DrawText(Platform::CDeviceContext& dc, CTextZoneList* zones, CTextSpanList* spans)
{
    m_errorCode = kNoError;
    m_errorDetail = 0;
    m_dc = &dc;
    const bool done = Layout(zones, spans);
    // Only the lines are dropped; the paragraphs stay for FirstParagraph and NextParagraph.
    m_lines.clear();
    if (done && saveState) {
        dc.SetBkMode(m_saved.backgroundMode);
        dc.SetBkColor(m_saved.backgroundColor);
        dc.SetTextColor(m_saved.textColor);
        dc.SetTextAlign(m_saved.textAlign);
        dc.SetMapMode(m_saved.mapMode);
        dc.SelectObject(m_saved.font);
    }
    return done;
}

bool CTextManager::Layout(CTextZoneList* zones, CTextSpanList* spans)
{
    Platform::CDeviceContext& dc = *m_dc;
    m_paragraphs.clear();
    if (saveState) {
        m_saved.mapMode = dc.GetMapMode();
        m_saved.textAlign = dc.GetTextAlign();
        m_saved.textColor = dc.GetTextColor();
        m_saved.backgroundColor = dc.GetBkColor();
        m_saved.backgroundMode = dc.GetBkMode();
        // Selecting the layout font is what yields the previous one, which DrawText selects again
        // at the end.
        m_saved.font = dc.SelectObject(font.SelectedFont());
    }
    // One unit is one pixel and text hangs from its upper left corner, as the positions in
    // DrawLines assume.
    dc.SetMapMode(Platform::MM_TEXT);
    dc.SetTextAlign(Platform::TA_LEFT | Platform::TA_TOP);
    dc.SelectObject(font.SelectedFont());

    if (!SplitParagraphs())
        return false;
    if (spans)
        spans->ClearRects();
    for (const CTextParagraph& paragraph : m_paragraphs) {
        if (!BreakParagraph(paragraph))
            return false;
    }
    // Vertical alignment needs the height of all lines, so nothing is drawn until every paragraph
    // is broken.
    AlignHorizontally();
    AlignVertically();
    DrawLines(zones, spans);
    return true;
}

bool CTextManager::SplitParagraphs()
{
    // textLength is only tested for zero; the end is found by the terminator or a null byte, so
    // the text must contain one.
    if (!text || textLength == 0)
        return Fail(kNoText);
    const char* start = text;
    for (const char* p = text;;) {
        const bool ends = *p == font.terminator || *p == 0;
        const bool lineEnd = (font.lineEnd == CTextFont::kLineEndCr && *p == '\r') ||
                             (font.lineEnd == CTextFont::kLineEndLf && *p == '\n') ||
                             (font.lineEnd == CTextFont::kLineEndCrLf && p[0] == '\r' && p[1] == '\n');
        if (!ends && !lineEnd) {
            // Steps by whole characters, so a trail byte is not taken for a line end.
            p = CharNext(p);
            continue;
        }
        // The rest before the end is a paragraph even when empty: with line feeds, "a\nb\n" gives
        // "a", "b" and an empty one.
        m_paragraphs.push_back({start, std::string(start, p)});
        if (ends)
            return true;
        p += font.lineEnd == CTextFont::kLineEndCrLf ? 2 : 1;
        start = p;
    }
}

// An empty range succeeds with zero width and height; a failure has already been recorded when
// this returns false.
bool CTextManager::Measure(const char* begin, const char* end, int& width, int& height)
{
    width = 0;
    height = 0;
    if (end <= begin)
        return true;
    const char* measured = begin;
    int length = static_cast<int>(end - begin);
    // AddRun strips the separators from a Thai run too, so the width measured here is that of the
    // text drawn.
    if (font.IsThai()) {
        m_scratch.assign(begin, end);
        std::erase(m_scratch, font.separator);
        measured = m_scratch.c_str();
        length = static_cast<int>(m_scratch.size());
    }
    CTextStrategy* strategy = font.Strategy();
    if (!strategy || !strategy->Measure(*m_dc, measured, length, width, height, 0, 0, -1))
        return Fail(kMeasureFailed);
    return true;
}

// Builds the paragraph's lines one by one. Each round guesses how many characters fit, moves pos
// to just past the first character that does not, and asks the rules for a break before it.
// Without a break the line is cut at that character or, when breakAnywhere is off, after the whole
// word. Every round moves lineStart forward, which is what ends the loop.
bool CTextManager::BreakParagraph(const CTextParagraph& paragraph)
{
    const char* start = paragraph.copy.c_str();
    const char* end = start + paragraph.copy.size();
    const int32_t available = RightLimit() - LeftLimit();
    // A starting guess that saves measuring from the first character: 200 available at an average
    // of 8 gives 25. With no average known, the search starts from nothing.
    const int estimate = font.AverageCharWidth() > 0 ? available / font.AverageCharWidth() : 0;
    const auto fits = [&](int width) { return LeftLimit() + width <= RightLimit(); };
    const CTextRules* rules = font.Rules();
    if (!rules)
        return Fail(kMeasureFailed);

    for (const char* lineStart = start;;) {
        const char* pos = lineStart;
        for (int i = 0; i < estimate && pos < end; ++i)
            pos = CharNext(pos);
        int width = 0;
        int height = 0;
        if (!Measure(lineStart, pos, width, height))
            return false;
        if (fits(width)) {
            while (pos < end && fits(width)) {
                pos = CharNext(pos);
                if (!Measure(lineStart, pos, width, height))
                    return false;
            }
            // Still fitting means pos has reached the end, so the rest is the last line. An empty
            // paragraph also gets its line here.
            if (fits(width))
                return AddRun(paragraph, lineStart, end, true);
        } else {
            while (pos > lineStart && !fits(width)) {
                pos = CharPrev(start, pos);
                if (!Measure(lineStart, pos, width, height))
                    return false;
            }
            // Steps back over the overflowing character, so pos means the same as after the
            // growing loop above.
            pos = CharNext(pos);
        }

        int skipCount = 0;
        const char* breakAt = rules->FindBreak(start, pos, skipCount);
        // A break at or before lineStart would give an empty line and no progress, so it counts as
        // none.
        if (breakAt > lineStart) {
            // A line whose break leaves only separators, or nothing (a mark
            // hanging at the very end), ends the paragraph: no empty line follows.
            const char* next = NextLineStart(breakAt, skipCount, end);
            if (!AddRun(paragraph, lineStart, breakAt, next >= end))
                return false;
            if (next >= end)
                return true;
            lineStart = next;
            continue;
        }
        // No break point. A line always takes at least one character, so a
        // character wider than the whole line still moves the layout on.
        const char* overflowing = CharPrev(start, pos);
        // If ten characters fit and the eleventh overflows, the cut comes after the tenth; if the
        // first one overflows, it is taken alone.
        const char* cut = overflowing > lineStart ? overflowing : CharNext(lineStart);
        if (!breakAnywhere) {
            // Keep the word whole: the line runs on to the next blank.
            cut = pos;
            while (cut < end && *cut != font.separator && *cut != font.tab)
                cut = CharNext(cut);
        }
        const char* next = breakAnywhere ? cut : NextLineStart(cut, 0, end);
        if (!AddRun(paragraph, lineStart, cut, next >= end))
            return false;
        if (next >= end)
            return true;
        lineStart = next;
    }
}

// Passes skipCount characters and then any separators, without going beyond end: for "ab  cd"
// broken after "ab" with no skip, the next line starts at "c".
const char* CTextManager::NextLineStart(const char* breakAt, int skipCount, const char* end) const
{
    const char* p = breakAt;
    for (int i = 0; i < skipCount && p < end; ++i)
        p = CharNext(p);
    while (p < end && *p == font.separator)
        p = CharNext(p);
    return p;
}

bool CTextManager::AddRun(const CTextParagraph& paragraph, const char* begin, const char* end, bool last)
{
    CTextRun run;
    int height = 0;
    if (!Measure(begin, end, run.width, height))
        return false;
    run.x = LeftLimit();
    // An empty run measures as zero high, so it takes the font's line height and a blank paragraph
    // still fills a line.
    run.height = end > begin ? height : font.LineHeight();
    run.text.assign(begin, end);
    if (font.IsThai())
        std::erase(run.text, font.separator);
    run.textColor = textColor;
    run.backgroundColor = backgroundColor;
    run.transparent = (transparent & 0xFF) != 0;
    // The copy matches the caller's text byte for byte, so an offset in one is valid in the other.
    run.source = paragraph.source + (begin - paragraph.copy.c_str());

    CTextLine& line = m_lines.emplace_back();
    line.width += run.width;
    line.height = std::max(line.height, run.height);
    line.source = run.source;
    line.lastOfParagraph = last;
    line.runs.push_back(std::move(run));
    return true;
}

void CTextManager::AlignHorizontally()
{
    const int32_t available = RightLimit() - LeftLimit();
    const int32_t natural = font.IsRightToLeft() ? kRight : kLeft;
    int32_t effective = horizontalAlign == kNatural ? natural : horizontalAlign;
    // Thai runs have lost their separators, which leaves nothing to spread the extra width over.
    if (effective == kJustified && font.IsThai())
        effective = kLeft;
    for (CTextLine& line : m_lines) {
        int32_t align = effective;
        // The last line of a paragraph would be stretched across the full width, so it falls back
        // to the natural side unless justifyLastLines is set.
        if (align == kJustified && line.lastOfParagraph && !justifyLastLines)
            align = natural;
        line.xOffset = 0;
        line.extra = 0;
        if (align == kRight)
            line.xOffset = available - line.width;
        else if (align == kCentred)
            line.xOffset = (available - line.width) / 2;
        else if (align == kJustified)
            line.extra = available - line.width;
    }
}

void CTextManager::AlignVertically()
{
    int64_t total = 0;
    int64_t scaledSum = 0;
    for (const CTextLine& line : m_lines) {
        const int64_t h = line.height + lineSpacingAdd;
        total += h;
        scaledSum += lineSpacingPercent * h / 100;
    }
    const int64_t scaledTotal = lineSpacingPercent * total / 100;
    // Scaling line by line loses fractions that scaling the total keeps. Three lines of 15 at 110
    // percent give 16 each, 48 together, while the total gives 49, so one pixel is left to hand
    // out.
    const auto rounding = static_cast<int32_t>(scaledTotal - scaledSum);
    const auto free = static_cast<int32_t>(BottomLimit() - TopLimit() - scaledTotal);
    const auto count = static_cast<int32_t>(m_lines.size());

    int32_t yOffset = 0;
    int32_t gap = 0;
    int32_t remainder = rounding;
    if (verticalAlign == kBottom) {
        yOffset = free;
    } else if (verticalAlign == kMiddle) {
        yOffset = free / 2;
    } else if (verticalAlign == kSpread && count >= 2) {
        // Free space of 10 over the 3 gaps between 4 lines gives a gap of 3 and leaves 1 pixel. A
        // single line has no gap to widen and stays at the top.
        gap = free / (count - 1);
        remainder = free % (count - 1) + rounding;
    }
    // Every line gets the same values; DrawLines takes the offset and remainder from the first and
    // the gap from each.
    for (CTextLine& line : m_lines) {
        line.yOffset = yOffset;
        line.gap = gap;
        line.remainder = remainder;
    }
}

void CTextManager::DrawLines(CTextZoneList* zones, CTextSpanList* spans)
{
    if (m_lines.empty())
        return;
    Platform::CDeviceContext& dc = *m_dc;
    CTextStrategy* strategy = font.Strategy();
    const bool rightToLeft = font.IsRightToLeft();
    int32_t y = TopLimit() + m_lines.front().yOffset;
    int32_t remainder = m_lines.front().remainder;
    for (size_t index = 0; index < m_lines.size(); ++index) {
        const CTextLine& line = m_lines[index];
        bool zoned = false;
        for (const CTextRun& run : line.runs) {
            const int32_t x = line.xOffset + run.x;
            // With strictBottom the whole run has to lie above the bottom limit; otherwise it is
            // enough that its top does.
            bool visible = strictBottom ? y + run.height <= BottomLimit() : y < BottomLimit();
            if (clipToRectangle)
                visible = visible && x >= LeftLimit() && x + (line.width + line.extra) - 1 <= RightLimit() &&
                          y >= TopLimit() && y + line.height - 1 <= BottomLimit();
            if (!visible)
                continue;
            if (draw) {
                dc.SetTextColor(run.textColor);
                dc.SetBkColor(run.backgroundColor);
                dc.SetBkMode(run.transparent ? Platform::TRANSPARENT : Platform::OPAQUE);
                strategy->Draw(dc, run.text.c_str(), static_cast<int>(run.text.size()), {x, y}, rightToLeft,
                               line.extra);
            }
            // A line reports one zone, at its first visible run; zones and spans are filled even
            // when draw is off.
            if (zones && !zoned) {
                zones->Add(x, y, line.width + line.extra, line.height, line.source);
                zoned = true;
            }
            if (spans) {
                // For right-to-left text the span point is the right edge of the justified run,
                // otherwise the left.
                const int32_t pointX = rightToLeft ? x + line.extra + run.width : x;
                spans->Collect(dc, font, static_cast<int>(index), run, {pointX, y}, line.extra);
            }
        }
        // Uses the same scaling as AlignVertically, so the lines fill the height computed there.
        // Hidden lines move y as well.
        y += (line.height + lineSpacingAdd) * lineSpacingPercent / 100 + line.gap;
        // Hands the leftover pixels out one per line, from the top.
        if (remainder > 0) {
            ++y;
            --remainder;
        }
    }
}
