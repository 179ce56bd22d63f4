/*
 * Runs a vertical slider whose integer value is changed by two arrows, a dragged thumb or the
 * mouse wheel. Update adds the time since the last slider update to the item's repeat time, then
 * HandleMouse turns the mouse state into a new value and UpdateThumb places the thumb from it.
 * Positions and sizes are screen fractions, so sprites, mouse and track can be compared directly.
 * Call SetRange before SetValue, because SetValue clamps to the range in force.
 */
#include "ui/SliderItem.h"

#include "core/Core.h"
#include "framework/Mouse.h"
#include "ui/SprItem.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Sprite pixels are divided by these to give screen fractions: a 16 pixel wide arrow is 0.02 wide
// on every screen.
constexpr int32_t kReferenceWidth = 800;
constexpr int32_t kReferenceHeight = 600;
// The repeat time while the left button is up: the next press steps at once.
constexpr int32_t kRepeatReady = 201;

// The time of the last update of any slider.
int32_t g_lastSliderUpdate = -1;

void ShowFrame(CSprItem* sprite, int32_t frame)
{
    if (sprite && sprite->GetFrameCount() > frame)
        sprite->SetCurrentFrame(frame);
}

float Height(const CSprItem* sprite) { return sprite ? sprite->GetHeight() : 0.0f; }

CSprItem* MakeSprite(const char* name, const char* file, float x, float y)
{
    auto* sprite = new (std::nothrow) CSprItem;
    if (!sprite)
        return nullptr;
    if (!sprite->Create(name, file, 1, x, y, kReferenceWidth, kReferenceHeight, 0, false)) {
        delete sprite;
        return nullptr;
    }
    // The period of 1 starts a sprite of several frames animated; here the frames mean idle, hover
    // and pressed, so ShowFrame picks them instead.
    sprite->SetAnimated(false);
    sprite->SetCurrentFrame(0);
    return sprite;
}

void Delete(CSprItem*& sprite)
{
    if (!sprite)
        return;
    sprite->Release();
    delete sprite;
    sprite = nullptr;
}

}  // namespace

void CSliderItem::ResetSharedClock() { g_lastSliderUpdate = -1; }

CSliderItem::~CSliderItem() { CSliderItem::Release(); }

bool CSliderItem::Create(const char* name, float x, float y, float width, float height, const char* upSprite,
                         const char* downSprite, const char* thumbSprite)
{
    if (!Init(name ? name : "", x, y, width, height))
        return false;
    if (!(m_up = MakeSprite(name, upSprite, x, y)))
        return false;
    if (!(m_down = MakeSprite(name, downSprite, x, y)))
        return false;
    // The arrow's height is known once it is loaded, so it is made at the top and then moved to
    // the bottom edge.
    m_down->SetPosition(x, y + height - Height(m_down));
    if (!(m_thumb = MakeSprite(name, thumbSprite, x, y + Height(m_up))))
        return false;
    m_value = 0;
    return true;
}

void CSliderItem::Release()
{
    CItem::Release();
    Delete(m_up);
    Delete(m_down);
    Delete(m_thumb);
    m_dragging = false;
}

// Negative when the sprites are taller than the item: UpdateThumb then uses 0 and HandleMouse
// leaves the thumb alone.
float CSliderItem::Track() const { return m_height - Height(m_up) - Height(m_down) - Height(m_thumb); }

float CSliderItem::GetLevel() const
{
    if (IsInert())
        return 0.0f;
    return float(m_value - m_minimum) / float(m_maximum - m_minimum);
}

void CSliderItem::SetRange(int32_t minimum, int32_t maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(maximum, minimum);
    if (IsInert()) {
        m_dragging = false;
        ShowFrame(m_thumb, 0);
    }
}

void CSliderItem::SetValue(int32_t value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    UpdateThumb();
}

void CSliderItem::UpdateThumb()
{
    if (IsInert() || !m_thumb)
        return;
    // With height 0.5, arrows of 0.05 and a thumb of 0.1 the track is 0.3, so level 0.5 puts the
    // thumb 0.2 below the item's top.
    const float track = std::max(Track(), 0.0f);
    m_thumb->SetPosition(m_x, m_y + Height(m_up) + GetLevel() * track);
}

void CSliderItem::SetPosition(float x, float y)
{
    // Taken from the old position, before the base call; moving the sprites by the difference
    // keeps the thumb's place on the track.
    const float dx = x - m_x, dy = y - m_y;
    for (CSprItem* sprite : {m_up, m_down, m_thumb})
        if (sprite)
            sprite->SetPosition(sprite->GetX() + dx, sprite->GetY() + dy);
    CItem::SetPosition(x, y);
}

void CSliderItem::SetSize(float width, float height)
{
    CItem::SetSize(width, height);
    if (m_down)
        m_down->SetPosition(m_x, m_y + height - Height(m_down));
    UpdateThumb();
}

void CSliderItem::OnPaint()
{
    if (!m_visible)
        return;
    if (m_up)
        m_up->OnPaint();
    if (m_down)
        m_down->OnPaint();
    if (m_thumb && !IsInert())
        m_thumb->OnPaint();
}

void CSliderItem::Update(int32_t time)
{
    if (!m_enabled)
        return;
    CItem::Update(time);
    // A clock stepping back counts as no time.
    if (g_lastSliderUpdate != -1)
        m_repeatTime += std::max(0, int32_t(uint32_t(time) - uint32_t(g_lastSliderUpdate)));
    g_lastSliderUpdate = time;
    HandleMouse();
}

void CSliderItem::HandleMouse()
{
    CCore& core = *GetCore();
    const CMouse& mouse = GetMouse();
    const bool leftDown = mouse.IsButtonDown(CMouse::kLeft);
    // Done before the input switch is tested, so a release while input is off still readies the
    // next press.
    if (!leftDown)
        m_repeatTime = kRepeatReady;
    if (!core.GetInputSwitch().IsOn())
        return;
    if (mouse.GetWheel() != 0)
        SetValue(m_value - mouse.GetWheel());
    const float mx = core.GetScreenWidth() > 0 ? float(mouse.GetX()) / float(core.GetScreenWidth()) : 0.0f;
    const float my = core.GetScreenHeight() > 0 ? float(mouse.GetY()) / float(core.GetScreenHeight()) : 0.0f;
    const float track = Track();
    if (m_thumb && !IsInert() && track > 0.0f) {
        if (m_dragging && leftDown) {
            const float top = my - m_grabOffset;
            const float t = std::clamp((top - m_y - Height(m_up)) / track, 0.0f, 1.0f);
            // Rounds to the nearest value: on a range of 0 to 10, t = 0.26 gives 3, and
            // UpdateThumb then snaps the thumb to level 0.3.
            m_value = m_minimum + int32_t(std::trunc(float(m_maximum - m_minimum) * t + 0.5f));
            UpdateThumb();
        } else if (m_dragging) {
            m_dragging = false;
            ShowFrame(m_thumb, m_thumb->IsInside(mx, my) ? 1 : 0);
        } else if (m_thumb->IsInside(mx, my)) {
            if (leftDown) {
                ShowFrame(m_thumb, 2);
                m_dragging = true;
                // Remembers where the thumb was gripped, so it does not jump to the mouse when the
                // drag begins.
                m_grabOffset = my - m_thumb->GetY();
            } else {
                ShowFrame(m_thumb, 1);
            }
        } else {
            ShowFrame(m_thumb, 0);
        }
    }
    // A drag that passes over an arrow must not step the value as well.
    if (!m_dragging) {
        Arrow(m_up, -1, mx, my, leftDown);
        Arrow(m_down, 1, mx, my, leftDown);
    }
}

void CSliderItem::Arrow(CSprItem* arrow, int32_t step, float mx, float my, bool leftDown)
{
    if (!arrow)
        return;
    if (!arrow->IsInside(mx, my)) {
        ShowFrame(arrow, 0);
        return;
    }
    if (!leftDown) {
        ShowFrame(arrow, 1);
        return;
    }
    ShowFrame(arrow, 2);
    // With one slider updated every 16 ms, a held arrow steps again on the 13th update (208 ms),
    // as 192 ms is not enough. What exceeds the delay is dropped by the reset below.
    if (m_repeatTime <= kRepeatDelay)
        return;
    m_repeatTime = 0;
    const bool room = step < 0 ? m_value > m_minimum : m_value < m_maximum;
    if (room) {
        m_value += step;
        UpdateThumb();
    }
}
