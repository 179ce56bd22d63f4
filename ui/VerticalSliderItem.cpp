/*
 * Keeps a value within a range and shows it as a thumb sprite placed down the height of the item's
 * box. Update does the work on each call: it reads the mouse, starts, follows or ends a drag, then
 * derives the thumb's place from the value. A drag hides the cursor, so its three ways out (button
 * up, Release and the destructor) go through StopDrag to show it again.
 */
#include "ui/VerticalSliderItem.h"

#include "core/Core.h"
#include "framework/Mouse.h"

#include <algorithm>

namespace {

constexpr int32_t kReferenceWidth = 640;
constexpr int32_t kReferenceHeight = 480;
constexpr int kLeftButton = 0;

}  // namespace

CVerticalSliderItem::~CVerticalSliderItem() { StopDrag(); }

bool CVerticalSliderItem::Create(const char* name, const char* thumbSprite, float x, float y, float width,
                                 float height)
{
    if (!Init(name ? name : "", x, y, width, height))
        return false;
    if (!m_thumb.Create(name, thumbSprite, 0, x, y, kReferenceWidth, kReferenceHeight, 0, false))
        return false;
    // Centres the thumb across the box: with x 0.5, width 0.1 and a thumb 0.04 wide, its left edge
    // lands at 0.53.
    m_thumb.SetPosition(x + width / 2 - m_thumb.GetWidth() / 2, y);
    return true;
}

// A slider released in the middle of a drag gives the cursor and the mouse back.
void CVerticalSliderItem::StopDrag()
{
    // Without this test, releasing an idle slider would show a cursor that something else had
    // hidden.
    if (!m_dragging)
        return;
    m_dragging = false;
    if (CCore* core = GetCore())
        core->ShowCursor(true);
}

void CVerticalSliderItem::Release()
{
    StopDrag();
    CItem::Release();
}

void CVerticalSliderItem::OnPaint()
{
    if (m_visible)
        m_thumb.OnPaint();
}

bool CVerticalSliderItem::IsInside(float x, float y) const { return m_thumb.IsInside(x, y); }

void CVerticalSliderItem::SetPosition(float x, float y)
{
    CItem::SetPosition(x, y);
    // This puts the thumb at the box's corner; the next Update centres it and moves it down to
    // match the value.
    m_thumb.SetPosition(x, y);
}

void CVerticalSliderItem::SetLevel(float value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    Notify("Scroll", 0, 0);
}

void CVerticalSliderItem::Update(int32_t time)
{
    CItem::Update(time);
    CCore& core = *GetCore();
    const CMouse& mouse = GetMouse();
    const float screenHeight = core.GetScreenHeight();
    const float mx = core.GetScreenWidth() > 0 ? float(mouse.GetX()) / float(core.GetScreenWidth()) : 0.0f;
    const float my = screenHeight > 0.0f ? float(mouse.GetY()) / screenHeight : 0.0f;
    const bool held = core.GetMouseButtons()[kLeftButton] != 0;
    if (m_dragging) {
        if (held) {
            // Measured from the grab point, not the last frame, so clamping adds no drift. Grabbed
            // at 40 and moved 25 pixels down, the value is 65.
            const float value = m_grabValue + (my - m_grabY) * screenHeight;
            m_value = value < m_minimum ? m_minimum : (value > m_maximum ? m_maximum : value);
            Notify("Scroll", 0, 0);
        } else {
            StopDrag();
        }
    } else if (held && m_thumb.IsInside(mx, my)) {
        m_grabY = my;
        m_grabValue = m_value;
        core.ShowCursor(false);
        m_dragging = true;
    }
    const float span = m_maximum - m_minimum;
    // An empty range gives level 0 instead of dividing by zero. For 25 in 0 to 100, a box at y 0.2
    // with height 0.4 puts the thumb's top at 0.3.
    const float level = span > 0.0f ? (m_value - m_minimum) / span : 0.0f;
    m_thumb.SetPosition(m_x + m_width / 2 - m_thumb.GetWidth() / 2, m_y + m_height * level);
}
