/*
 * Moves an alpha between 0 and 128 by elapsed game time, hiding the text item while a fade runs.
 * FadeTo only arms a fade; Update steps it and settles the final state, and Draw passes the alpha
 * to the backdrop before the widget's own drawing.
 */
#include "game/FadingPanel.h"

#include "game/GameClock.h"
#include "items/Item.h"

void CFadingPanel::ShowItem(bool show)
{
    if (m_item)
        m_item->SetVisible(show);
}

void CFadingPanel::SetVisible(bool visible)
{
    m_visible = visible;
    m_done = true;
    m_lastUpdate = 0;
    m_fadingIn = visible;
    m_alpha = visible ? kOpaque : 0.0f;
    ShowItem(visible);
}

void CFadingPanel::FadeTo(bool in)
{
    m_done = false;
    m_fadingIn = in;
    m_lastUpdate = 0;
    if (in)
        m_visible = true;
    if (in && m_alpha == kOpaque) {
        m_done = true;
        ShowItem(true);
        return;
    }
    ShowItem(false);
}

void CFadingPanel::Update(int32_t time)
{
    if (m_item)
        m_item->Update(time);
    if (m_done)
        return;
    // Zero marks a fade just armed: this update only records the time, so nothing before it
    // counts.
    if (m_lastUpdate == 0) {
        m_lastUpdate = time;
        return;
    }
    // 50 ms give 50 * 128 / 200 = 32; the 64-bit product cannot overflow.
    const uint32_t step = static_cast<uint32_t>(
        static_cast<uint64_t>(ElapsedSince(m_lastUpdate, time)) * 128u / static_cast<uint32_t>(kFadeTime));
    m_lastUpdate = time;
    if (m_fadingIn) {
        m_alpha += static_cast<float>(step);
        if (m_alpha >= kOpaque) {
            m_alpha = kOpaque;
            m_done = true;
            ShowItem(true);
        }
        return;
    }
    m_alpha -= static_cast<float>(step);
    if (m_alpha <= 0.0f)
        SetVisible(false);
}

void CFadingPanel::Draw()
{
    if (m_visible && m_backdrop)
        m_backdrop->DrawTextBackdrop(static_cast<int32_t>(m_alpha));
    CWidget::Draw();
}
