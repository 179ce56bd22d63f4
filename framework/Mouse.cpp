/*
 * Holds the mouse position, buttons and toggles, and reports changes to the listener and then the
 * callback. Button records update the state before they report, so receivers see the new values.
 * Position changes report nothing themselves; ReportMove is a separate call.
 */
#include "framework/Mouse.h"

#include <algorithm>

void CMouse::OfferPosition(int32_t x, int32_t y)
{
    if (!m_tracked)
        SetPosition(x, y);
}

void CMouse::MoveBy(int32_t dx, int32_t dy)
{
    // Sums in 64 bits: a huge movement must not wrap past the range.
    const auto clamp = [](int64_t value, int32_t low, int32_t high) {
        return static_cast<int32_t>(std::max<int64_t>(low, std::min<int64_t>(high, value)));
    };
    // Both limits are included: 630 moved by 50 with a right limit of 640 stops at 640.
    m_x = clamp(int64_t{m_x} + dx, m_range.left, m_range.right);
    m_y = clamp(int64_t{m_y} + dy, m_range.top, m_range.bottom);
}

void CMouse::RecordButtonPress(uint32_t bit)
{
    m_buttons |= bit;
    m_lastButton = bit;
    ReportButtonDown();
}

void CMouse::RecordButtonRelease(uint32_t bit)
{
    m_toggles ^= bit;
    m_buttons &= ~bit;
    m_lastButton = bit;
    ReportButtonUp();
}

void CMouse::RecordButtons(uint8_t down)
{
    const uint8_t before = m_buttons;
    // Picks the buttons that were down and no longer are: going from 3 to 6 flips the toggle of
    // button 1, then reports 1 as released and 4 as pressed.
    m_toggles ^= before & ~down;
    // The whole new set is stored before the first report, and the loop compares local copies, so
    // a callback that changes the buttons does not disturb the remaining reports.
    m_buttons = down;
    for (uint32_t bit : {kLeft, kRight, kMiddle, kFourth}) {
        const bool was = before & bit;
        const bool is = down & bit;
        if (was == is)
            continue;
        m_lastButton = bit;
        if (is)
            ReportButtonDown();
        else
            ReportButtonUp();
    }
}

void CMouse::Invoke(const CMouseCallback& slot)
{
    // A copy: the callback may replace itself.
    if (const CMouseCallback callback = slot)
        callback(*this);
}

void CMouse::ReportMove()
{
    if (m_listener)
        m_listener->OnMove(*this);
    Invoke(m_onMove);
}

void CMouse::ReportButtonDown()
{
    if (m_listener)
        m_listener->OnButtonDown(*this);
    Invoke(m_onButtonDown);
}

void CMouse::ReportButtonUp()
{
    if (m_listener)
        m_listener->OnButtonUp(*this);
    Invoke(m_onButtonUp);
}

CMouse& GetMouse()
{
    static CMouse mouse;
    return mouse;
}
