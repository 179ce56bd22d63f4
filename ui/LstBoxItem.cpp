/*
 * Keeps a list of strings with a selection and a scrolling window, and draws the rows that fit.
 * Positions and sizes are fractions of the screen, and UpdateTextArea derives the text rectangle
 * and the visible row count from them. Update takes the scroll bar's value first, then handles the
 * mouse, then the keys if the list has focus. Key and mouse choices change m_selection and notify
 * the script. Scrolling goes through SetFirstVisible, which also moves the bar, so the next Update
 * reads back the same position.
 */
#include "ui/LstBoxItem.h"

#include "core/Core.h"
#include "framework/Mouse.h"
#include "ui/FontManager.h"
#include "ui/KeyboardQueue.h"
#include "ui/SliderItem.h"

#include <algorithm>

CLstBoxItem::~CLstBoxItem() { CLstBoxItem::Release(); }

bool CLstBoxItem::Create(const char* name, float x, float y, float width, float height, uint8_t font,
                         float lineHeight, uint32_t active, uint32_t inactive, uint32_t disabled, int32_t maximum,
                         uint32_t focus)
{
    // If Init fails, the font, colours and limits keep their previous values.
    if (!Init(name ? name : "", x, y, width, height))
        return false;
    m_font = font;
    m_lineHeight = lineHeight;
    m_active = active;
    m_inactive = inactive;
    m_disabled = disabled;
    m_maximum = maximum;
    m_focusColour = focus;
    // The visible count comes from the line height and the rectangle set above, and the scroll
    // range needs that count, so the order of these two calls is fixed.
    UpdateTextArea();
    UpdateScrollRange();
    if (CKeyboardQueue* queue = CKeyboardQueue::Get())
        queue->Clear();
    return true;
}

void CLstBoxItem::Release()
{
    CKeyboardReceiverItem::Release();
    // Done while the scroll bar still exists, because ClearLines resets its range and value too.
    ClearLines();
    if (m_background) {
        m_background->Release();
        m_background.reset();
    }
    if (m_scrollBar) {
        m_scrollBar->Release();
        m_scrollBar.reset();
    }
}

// Must run after any change of position, size, margins or line height. Only whole rows count: an
// area 0.45 high with lines of 0.1 shows 4. A line height of zero or less gives 1 instead of a
// division by zero.
void CLstBoxItem::UpdateTextArea()
{
    m_textLeft = m_left + m_marginLeft;
    m_textRight = m_right - m_marginRight;
    m_textTop = m_top + m_marginTop;
    m_textBottom = m_bottom - m_marginBottom;
    m_visibleCount = m_lineHeight > 0.0f ? int32_t((m_textBottom - m_textTop) / m_lineHeight) : 1;
}

void CLstBoxItem::UpdateScrollRange()
{
    if (!m_scrollBar)
        return;
    const int32_t count = GetLineCount();
    // The highest value puts the last line on the bottom row: 10 lines with 4 visible give a range
    // of 0 to 6. A list that fits entirely gets 0 to 0.
    m_scrollBar->SetRange(0, count > m_visibleCount ? count - m_visibleCount : 0);
}

void CLstBoxItem::SetPosition(float x, float y)
{
    // The sprite and the bar move by the same distance as the list, keeping their offsets from it.
    // The distance is taken from the old m_x and m_y, so it has to be worked out before the base
    // class moves the list.
    const float dx = x - m_x;
    const float dy = y - m_y;
    if (m_background)
        m_background->SetPosition(m_background->GetX() + dx, m_background->GetY() + dy);
    if (m_scrollBar)
        m_scrollBar->SetPosition(m_scrollBar->GetX() + dx, m_scrollBar->GetY() + dy);
    CItem::SetPosition(x, y);
    UpdateTextArea();
}

void CLstBoxItem::SetSize(float width, float height)
{
    CItem::SetSize(width, height);
    UpdateTextArea();
    UpdateScrollRange();
}

void CLstBoxItem::SetMargins(float left, float top, float right, float bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    UpdateTextArea();
    UpdateScrollRange();
}

// ---- Lines -----------------------------------------------------------------

int32_t CLstBoxItem::InsertLine(int32_t index, const std::string& text)
{
    const int32_t count = GetLineCount();
    // A full list answers its unchanged count, so a caller can detect a refusal by comparing
    // counts.
    if (m_maximum != -1 && count >= m_maximum)
        return count;
    // Out of range positions go to the nearest end: with 3 lines, 9 appends and -2 inserts at the
    // front.
    const int32_t at = std::clamp(index, 0, count);
    m_lines.insert(m_lines.begin() + at, text);
    UpdateScrollRange();
    return GetLineCount();
}

int32_t CLstBoxItem::AddLine(const std::string& text) { return InsertLine(GetLineCount(), text); }

int32_t CLstBoxItem::InsertFirstLine(const std::string& text) { return InsertLine(0, text); }

int32_t CLstBoxItem::InsertLines(int32_t count, const char* const* texts)
{
    // A null array adds nothing, and a null entry in it becomes an empty line.
    for (int32_t i = 0; i < count && texts; ++i) {
        if (m_maximum != -1 && GetLineCount() >= m_maximum)
            break;
        InsertFirstLine(texts[i] ? texts[i] : "");
    }
    return GetLineCount();
}

void CLstBoxItem::ClearLines()
{
    m_lines.clear();
    // The selection is 0 even though no line exists, so code using it must check the line count,
    // as GetLine and the Enter key do.
    m_selection = 0;
    if (m_scrollBar)
        m_scrollBar->SetRange(0, 0);
    SetFirstVisible(0);
}

void CLstBoxItem::SetFirstVisible(int32_t line)
{
    // With 10 lines and 4 visible the upper bound is 7. For a short list the bound can be
    // negative, as with 2 lines and 4 visible, and the outer max then brings it back to 0.
    m_firstVisible = std::max(0, std::min(line, GetLineCount() - m_visibleCount + 1));
    // Update copies the bar's value into m_firstVisible, so a change not passed on here would be
    // lost at the next update.
    if (m_scrollBar)
        m_scrollBar->SetValue(m_firstVisible);
}

std::string CLstBoxItem::GetLine(int32_t index) const
{
    return index >= 0 && index < GetLineCount() ? m_lines[size_t(index)] : std::string();
}

std::string CLstBoxItem::GetSelectedLine() const { return GetLine(m_selection); }

void CLstBoxItem::SetBackgroundSprite(CItem* sprite)
{
    // Takes ownership and deletes the sprite held before; null simply removes it.
    m_background.reset(sprite);
    if (m_background)
        m_background->SetPosition(m_left, m_top);
}

void CLstBoxItem::FitToBackground()
{
    if (m_background)
        SetSize(m_background->GetWidth(), m_background->GetHeight());
}

void CLstBoxItem::SetScrollBar(CSliderItem* scrollBar)
{
    m_scrollBar.reset(scrollBar);
    // The new bar needs the range for the current lines. From the next Update on, its value
    // decides the first visible line.
    UpdateScrollRange();
}

// ---- Choosing lines ----------------------------------------------------------

// The owner's value goes with every notification; the line is the value.
int32_t CLstBoxItem::NotifyArgument() const { return int32_t(reinterpret_cast<intptr_t>(m_notifyValue)); }

void CLstBoxItem::Select(int32_t line, bool notify)
{
    m_selection = line;
    if (line < m_firstVisible)
        SetFirstVisible(line);
    else if (line > m_firstVisible + m_visibleCount - 1)
        SetFirstVisible(line - m_visibleCount + 1);
    if (notify)
        Notify("Clic", NotifyArgument(), line);
}

void CLstBoxItem::SetLstPos(int32_t line)
{
    const int32_t count = GetLineCount();
    // An empty list has no valid line, so the selection becomes -1; this also avoids a clamp whose
    // upper bound is below its lower one.
    Select(count == 0 ? -1 : std::clamp(line, 0, count - 1), false);
}

// One navigation code; false once an Enter ends the reading.
bool CLstBoxItem::OnKey(int32_t code)
{
    const int32_t count = GetLineCount();
    const int32_t last = count - 1;
    switch (code) {
    case CKeyboardQueue::kEnter:
    case CKeyboardQueue::kNumpadEnter:
        // Enter notifies even if the selection has not moved, and may pass -1 when no line is
        // chosen.
        Notify("Clic", NotifyArgument(), m_selection);
        // Without a chosen line there is no text to hand over.
        if (m_callback && m_selection >= 0 && m_selection < count)
            m_callback(m_selection, m_lines[size_t(m_selection)]);
        return false;
    case CKeyboardQueue::kHome:
        if (count > 0) {
            // The script hears of Home and End only when they move the selection, but the view
            // scrolls in either case.
            if (m_selection != 0)
                Notify("Clic", NotifyArgument(), 0);
            m_selection = 0;
            SetFirstVisible(0);
        }
        break;
    case CKeyboardQueue::kEnd:
        if (count > 0) {
            if (m_selection < last)
                Notify("Clic", NotifyArgument(), last);
            m_selection = last;
            SetFirstVisible(count - m_visibleCount);
        }
        break;
    case CKeyboardQueue::kUp:
        if (m_selection >= 1)
            Select(m_selection - 1, true);
        break;
    case CKeyboardQueue::kDown:
        if (m_selection < last)
            Select(m_selection + 1, true);
        break;
    case CKeyboardQueue::kPageUp:
        if (count > 0) {
            const int32_t old = m_selection;
            m_selection = std::max(m_selection - m_visibleCount + 1, 0);
            SetFirstVisible(m_selection - m_visibleCount + 1);
            if (old != 0)
                Notify("Clic", NotifyArgument(), m_selection);
        }
        break;
    case CKeyboardQueue::kPageDown:
        if (count > 0) {
            const int32_t old = m_selection;
            m_selection = std::min(m_selection + m_visibleCount - 1, last);
            SetFirstVisible(m_selection);
            if (old != last)
                Notify("Clic", NotifyArgument(), m_selection);
        }
        break;
    default:
        break;
    }
    return true;
}

int32_t CLstBoxItem::OnKeys(int32_t time)
{
    CKeyboardReceiverItem::OnKeys(time);
    CKeyboardQueue* queue = CKeyboardQueue::Get();
    if (!queue)
        return 0;
    // A code of 0 marks the empty queue.
    for (int32_t code = queue->Pop(); code != 0; code = queue->Pop())
        if (!OnKey(code))
            break;
    return 0;
}

// ---- Mouse -------------------------------------------------------------------

int32_t CLstBoxItem::RowHeight() const { return int32_t(float(GetCore()->GetScreenHeight()) * m_lineHeight); }

int32_t CLstBoxItem::PointerRow() const
{
    CCore& core = *GetCore();
    const float x = float(GetMouse().GetX()) / core.GetScreenWidth();
    const float y = float(GetMouse().GetY()) / core.GetScreenHeight();
    if (x < m_textLeft || x > m_textRight || y < m_textTop || y > m_textBottom)
        return -1;
    const int32_t rowHeight = RowHeight();
    // Very small line heights round down to 0 pixels, which would divide by zero below.
    if (rowHeight <= 0)
        return -1;
    // The row is counted in pixels from the top of the text: at 0.25 of a 600 pixel high screen
    // the text starts at 150, so a pointer at 200 with rows of 24 is in row 50 / 24 = 2.
    const int32_t offset = GetMouse().GetY() - int32_t(m_textTop * float(core.GetScreenHeight()));
    return offset < 0 ? -1 : offset / rowHeight;
}

void CLstBoxItem::OnMouse()
{
    CCore& core = *GetCore();
    if (!core.GetInputSwitch().IsOn())
        return;
    const int32_t row = PointerRow();
    if (row < 0)
        return;
    // Reacts to the moment of the press; a button held since the previous state does not select
    // again.
    if (core.GetMouseButtons()[0] == 0 || core.GetLastMouseButtons()[0] != 0)
        return;
    if (!HasFocus()) {
        SetFocus(true);
        // Keys queued before the list had the focus were not meant for it, so they are dropped.
        if (CKeyboardQueue* queue = CKeyboardQueue::Get())
            queue->Clear();
    }
    // A press on an empty row below the last line clears the selection without notifying the
    // script.
    m_selection = -1;
    const int32_t line = m_firstVisible + row;
    if (line < GetLineCount()) {
        m_selection = line;
        Notify("Clic", NotifyArgument(), line);
    }
}

void CLstBoxItem::Update(int32_t time)
{
    if (!m_enabled)
        return;
    UpdateReceiver(time);
    if (m_background)
        m_background->Update(time);
    if (m_scrollBar) {
        m_scrollBar->Update(time);
        // Read before OnMouse, which adds the pointer's row to m_firstVisible and would otherwise
        // pick a line from the old scroll position.
        m_firstVisible = m_scrollBar->GetValue();
    }
    // While the bar is being dragged the pointer may cross the text, and that must not select
    // lines.
    if (!m_scrollBar || !m_scrollBar->IsDragging())
        OnMouse();
    if (HasFocus())
        OnKeys(time);
}

// ---- Drawing -----------------------------------------------------------------

uint32_t CLstBoxItem::LineColour(int32_t line) const
{
    // Disabled wins over selected, and selected wins over the line under the pointer.
    if (!m_enabled)
        return m_disabled;
    if (line == m_selection)
        return m_active;
    const int32_t row = PointerRow();
    return row >= 0 && m_firstVisible + row == line ? m_focusColour : m_inactive;
}

void CLstBoxItem::OnPaint()
{
    if (!m_visible)
        return;
    // Painted from back to front: background, scroll bar, then the text.
    if (m_background)
        m_background->OnPaint();
    if (m_scrollBar)
        m_scrollBar->OnPaint();
    CCore& core = *GetCore();
    CFontManager& fonts = core.GetFontManager();
    const float width = core.GetScreenWidth();
    const float height = core.GetScreenHeight();
    const int32_t left = int32_t(m_textLeft * width);
    const int32_t textWidth = int32_t((m_textRight - m_textLeft) * width);
    const int32_t rowHeight = RowHeight();
    int32_t top = int32_t(m_textTop * height);
    // The window can reach past the last line, so the loop stops at whichever comes first.
    const int32_t end = std::min(GetLineCount(), m_firstVisible + m_visibleCount);
    for (int32_t line = m_firstVisible; line < end; ++line, top += rowHeight) {
        const uint32_t colour = LineColour(line);
        fonts.DrawText(core.GetFrameSurface(), m_lines[size_t(line)].c_str(), m_font, &colour, left, top, textWidth,
                       rowHeight, 4, 0, false);
    }
}
