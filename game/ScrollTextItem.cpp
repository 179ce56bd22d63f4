/*
 * Lays out a list of table strings as one column of wrapped lines and paints the part that starts
 * at the scroll position. Edits only mark the layout as stale; the next Update measures every text
 * again, takes the position from the slider if there is one, and resolves it into a first text and
 * an offset inside it. OnPaint relies on that result, so changes show only after an Update. The
 * slider belongs to this item, and the font manager's line settings are shared and must be reset
 * after use.
 */
#include "game/ScrollTextItem.h"

#include "core/Core.h"
#include "files/StringManager.h"
#include "ui/FontManager.h"
#include "ui/SliderItem.h"

#include <algorithm>
#include <cmath>

namespace {

const char kBlank[] = " ";
constexpr int32_t kHorizontalAlign = 4;
constexpr int32_t kVerticalAlign = 0;

// Rounds to the nearest pixel: 0.3 of 1024 is 307.2 and gives 307.
int32_t ToPixels(float fraction, int32_t size) { return static_cast<int32_t>(std::floor(fraction * size + 0.5f)); }

}  // namespace

CScrollTextItem::~CScrollTextItem()
{
    delete m_slider;
    m_slider = nullptr;
}

void CScrollTextItem::Release()
{
    delete m_slider;
    m_slider = nullptr;
    CItem::Release();
}

void CScrollTextItem::SetPosition(float x, float y)
{
    // The slider moves by the same distance as the text. This must come before the base call,
    // which changes the position the distance is measured from.
    if (m_slider)
        m_slider->SetPosition(m_slider->GetX() + (x - m_x), m_slider->GetY() + (y - m_y));
    CItem::SetPosition(x, y);
}

void CScrollTextItem::SetSlider(CSliderItem* slider)
{
    // Setting the same slider again must not delete it; a different one, or null, replaces and
    // deletes the old one.
    if (slider != m_slider)
        delete m_slider;
    m_slider = slider;
    UpdateSliderRange();
}

void CScrollTextItem::UpdateSliderRange()
{
    if (!m_slider)
        return;
    m_slider->SetRange(0, m_totalVisualLines);
    m_slider->SetValue(m_scroll);
}

void CScrollTextItem::AddLine(int32_t stringId, int32_t font, const uint32_t* colour)
{
    // A null colour is stored as 0. The two zero counts are filled in by the next Relayout.
    m_lines.push_back(Line{stringId, font, colour ? *colour : 0u, 0, 0});
    m_relayoutNeeded = true;
}

bool CScrollTextItem::ReplaceLine(int32_t oldId, int32_t newId, int32_t font)
{
    for (Line& line : m_lines) {
        if (line.stringId != oldId)
            continue;
        line.stringId = newId;
        // Here -1 keeps the line's present font, whereas SetLine stores whatever font it is given.
        if (font != -1)
            line.font = font;
        line.firstVisualLine = line.visualLineCount = 0;
        m_relayoutNeeded = true;
        return true;
    }
    return false;
}

bool CScrollTextItem::SetLine(int32_t oldId, int32_t newId, int32_t font, const uint32_t* colour)
{
    for (Line& line : m_lines) {
        if (line.stringId != oldId)
            continue;
        line.stringId = newId;
        line.font = font;
        line.colour = colour ? *colour : 0u;
        line.firstVisualLine = line.visualLineCount = 0;
        m_relayoutNeeded = true;
        return true;
    }
    return false;
}

void CScrollTextItem::Clear()
{
    m_lines.clear();
    m_totalVisualLines = m_scroll = m_previousScroll = m_firstLine = m_lineOffset = 0;
}

void CScrollTextItem::SetScroll(int32_t position)
{
    m_scroll = position;
    m_relayoutNeeded = true;
    // The slider must get the position too, because Update copies the slider's value back over
    // m_scroll.
    if (m_slider)
        m_slider->SetValue(position);
}

const char* CScrollTextItem::LineText(const Line& line) const
{
    if (line.stringId == -1)
        return kBlank;
    return GetCore()->GetStringManager().GetString(static_cast<uint32_t>(line.stringId)).c_str();
}

int32_t CScrollTextItem::PixelWidth() const { return ToPixels(m_width, GetCore()->GetScreenWidth()); }

int32_t CScrollTextItem::CountVisualLines(const Line& line, CTextZoneList* lines)
{
    CCore& core = *GetCore();
    CFontManager& fonts = core.GetFontManager();
    // The font manager may still hold the first line and line list of an earlier painting, which
    // must not affect this measurement.
    fonts.SetFirstVisibleLine(0);
    fonts.SetLineList(nullptr);
    lines->Clear();
    // The font is cut to 8 bits before the check, so -1 is tested as 255. A font that isn't loaded
    // gives no visual lines, and the text takes no room in the scroll range.
    if (static_cast<size_t>(static_cast<uint8_t>(line.font)) >= fonts.GetFontCount())
        return 0;
    ++m_measures;
    fonts.MeasureTextHeight(PixelWidth(), core.GetFrameSurface(), LineText(line), static_cast<uint8_t>(line.font),
                            kHorizontalAlign, kVerticalAlign, false, lines);
    // A text the font manager refuses adds no visual line.
    return std::max(fonts.GetLineCount(), 0);
}

void CScrollTextItem::Relayout()
{
    CTextZoneList fresh;
    m_totalVisualLines = 0;
    for (Line& line : m_lines) {
        // Each text starts where the one before it ended: texts of 3, 2 and 4 visual lines start
        // at 0, 3 and 5, for a total of 9.
        line.firstVisualLine = m_totalVisualLines;
        line.visualLineCount = CountVisualLines(line, &fresh);
        m_totalVisualLines += line.visualLineCount;
    }
    UpdateSliderRange();
}

void CScrollTextItem::ResolveScroll()
{
    m_previousScroll = m_scroll;
    int32_t remaining = m_scroll;
    size_t index = 0;
    for (; index < m_lines.size(); ++index) {
        // With texts of 3, 2 and 4 visual lines, position 4 passes the first text (1 left) and
        // stops in the second at offset 1. A text without visual lines is passed over.
        if (m_lines[index].visualLineCount > remaining)
            break;
        remaining -= m_lines[index].visualLineCount;
    }
    // A position at or beyond the last visual line leaves the first text and offset as they were.
    if (index >= m_lines.size())
        return;
    m_firstLine = static_cast<int32_t>(index);
    m_lineOffset = remaining;
    // Measured again to fill m_lineList, which OnPaint hands to the font manager for this partly
    // scrolled text.
    CountVisualLines(m_lines[index], &m_lineList);
}

void CScrollTextItem::Update(int32_t time)
{
    CItem::Update(time);
    const bool relayout = m_relayoutNeeded;
    if (m_relayoutNeeded) {
        // The relayout comes before the slider is read, so the slider already has the new range
        // and position when its value is taken back.
        Relayout();
        m_relayoutNeeded = false;
    }
    if (m_slider) {
        m_slider->Update(time);
        m_scroll = m_slider->GetValue();
    }
    // A relayout may have moved the first shown line's text under the same
    // position: it is resolved again.
    if (m_scroll != m_previousScroll || (relayout && !m_lines.empty()))
        ResolveScroll();
}

void CScrollTextItem::OnPaint()
{
    if (!m_visible)
        return;
    if (m_slider)
        m_slider->OnPaint();
    if (m_lines.empty() || m_firstLine < 0 || static_cast<size_t>(m_firstLine) >= m_lines.size())
        return;
    CCore& core = *GetCore();
    CFontManager& fonts = core.GetFontManager();
    const int32_t x = ToPixels(m_x, core.GetScreenWidth());
    int32_t y = ToPixels(m_y, core.GetScreenHeight());
    const int32_t width = PixelWidth();
    int32_t remaining = ToPixels(m_height, core.GetScreenHeight());
    for (size_t index = static_cast<size_t>(m_firstLine); index < m_lines.size() && remaining > 0; ++index) {
        const Line& line = m_lines[index];
        const bool first = index == static_cast<size_t>(m_firstLine);
        // Only the first text can begin partway through; those after it are drawn from their own
        // first line and have no stored line list.
        fonts.SetFirstVisibleLine(first ? m_lineOffset : 0);
        fonts.SetLineList(first ? &m_lineList : nullptr);
        const char* text = LineText(line);
        const auto font = static_cast<uint8_t>(line.font);
        fonts.DrawText(core.GetFrameSurface(), text, font, &line.colour, x, y, width, remaining, kHorizontalAlign,
                       kVerticalAlign, false);
        const CViewport bounds = fonts.MeasureTextRect(width, remaining, core.GetFrameSurface(), text, font,
                                                       kHorizontalAlign, kVerticalAlign, false, nullptr);
        // Counting at least one pixel keeps the remaining height shrinking even when the measured
        // rectangle is empty.
        const int32_t drawn = std::max(bounds.bottom - bounds.top + 1, 1);
        y += drawn;
        remaining -= drawn;
    }
    // The settings are put back so that the next user of the shared font manager doesn't inherit
    // this item's offset or a pointer to its list.
    fonts.SetFirstVisibleLine(0);
    fonts.SetLineList(nullptr);
}
