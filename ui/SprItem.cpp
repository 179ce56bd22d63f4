#include "ui/SprItem.h"

#include "framework/Surface.h"

#include <algorithm>

bool CSprItem::Create(const char* name, const char* spriteFile, int32_t framePeriod, float x, float y,
                      float referenceWidth, float referenceHeight, int32_t, int32_t)
{
    if (!Init(name ? name : "", x, y, 0.0f, 0.0f) || !m_spr.Load(spriteFile))
        return false;
    m_period = framePeriod;
    m_animated = framePeriod >= 1 && m_spr.GetNb() >= 2;
    if (referenceWidth > 0.0f && referenceHeight > 0.0f && m_target) {
        const CViewport zone = BuildZone();
        SetSize(zone.Width() / referenceWidth, zone.Height() / referenceHeight);
    }
    RestartAnimation();
    return true;
}

void CSprItem::Release()
{
    m_spr.Release();
    CItem::Release();
}

void CSprItem::SetCurrentFrame(int32_t frame)
{
    if (frame >= 0 && frame < m_spr.GetNb())
        m_frame = frame;
}

void CSprItem::SetAnimated(bool animated)
{
    if (m_period >= 1 && m_spr.GetNb() >= 2)
        m_animated = animated;
}

void CSprItem::RestartAnimation()
{
    m_frame = 0;
    m_frameStart = -1;
}

void CSprItem::Update(int32_t time)
{
    CItem::Update(time);
    if (!m_animated)
        return;
    if (m_frameStart < 0 || time < m_frameStart) {
        m_frameStart = time;
        return;
    }
    const int32_t steps = (time - m_frameStart) / m_period;
    if (steps == 0)
        return;
    m_frameStart += steps * m_period;
    const int32_t count = m_spr.GetNb();
    m_frame = m_loop ? (m_frame + steps) % count : std::min(m_frame + steps, count - 1);
}

int32_t CSprItem::PixelX() const { return m_target ? int32_t(m_x * m_target->width) : 0; }

int32_t CSprItem::PixelY() const { return m_target ? int32_t(m_y * m_target->height) : 0; }

void CSprItem::OnPaint()
{
    if (m_visible && m_target)
        m_spr.Draw(*m_target, PixelX(), PixelY(), m_frame, false, 0.0f);
}

CViewport CSprItem::BuildZone()
{
    SprZone zone;
    zone.x = PixelX();
    zone.y = PixelY();
    if (m_target)
        m_spr.GetZone(*m_target, PixelX(), PixelY(), m_frame, zone);
    return CViewport(zone.x, zone.y, zone.x + zone.width - 1, zone.y + zone.height - 1);
}
