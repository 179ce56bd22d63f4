/*
 * Each update turns the mouse position into screen fractions, tests it against the button, picks a
 * sprite frame and sends the notices. The owned sprite does the drawing, while the base item keeps
 * the position and size, so a move has to shift both. Create starts with Release, so a button can
 * be made again.
 */
#include "ui/BoxButton.h"

#include "core/Core.h"
#include "framework/Mouse.h"
#include "ui/SprItem.h"

CBoxButton::~CBoxButton() { CBoxButton::Release(); }

bool CBoxButton::Create(const char* name, const char* spriteFile, float x, float y, float referenceWidth,
                        float referenceHeight)
{
    Release();
    m_sprite = std::make_unique<CSprItem>();
    m_sprite->Create(name, spriteFile ? spriteFile : "", 0, x, y, referenceWidth, referenceHeight, 0, 0);
    // The sprite is created first because the button's size is read from it.
    return Init(name ? name : "", x, y, m_sprite->GetWidth(), m_sprite->GetHeight());
}

void CBoxButton::SetColors(uint32_t normal, uint32_t highlighted, uint32_t disabled)
{
    m_normal = normal;
    m_highlighted = highlighted;
    m_disabled = disabled;
}

void CBoxButton::Release()
{
    if (m_sprite) {
        m_sprite->Release();
        m_sprite.reset();
    }
    m_focus = false;
    CItem::Release();
}

void CBoxButton::ShowFrame(int32_t frame)
{
    // Frames count from 0, so a sprite with two frames asked for frame 2 keeps the one it shows.
    if (m_sprite && m_sprite->GetFrameCount() > frame)
        m_sprite->SetCurrentFrame(frame);
}

void CBoxButton::Update(int32_t time)
{
    CItem::Update(time);
    if (!m_visible)
        return;
    // This comes before the input test, so a disabled button shows its frame even while input is
    // off.
    if (!m_enabled) {
        ShowFrame(2);
        return;
    }
    CCore& core = *GetCore();
    if (!core.GetInputSwitch().IsOn())
        return;
    const float x = float(GetMouse().GetX()) / core.GetScreenWidth();
    const float y = float(GetMouse().GetY()) / core.GetScreenHeight();
    const auto& buttons = core.GetMouseButtons();
    const auto& last = core.GetLastMouseButtons();
    const int32_t value = int32_t(reinterpret_cast<intptr_t>(m_notifyValue));
    int32_t focus = -1;
    if (IsInside(x, y)) {
        if (!m_focus) {
            m_focus = true;
            focus = 1;
        }
        const bool held = buttons[0] != 0;
        ShowFrame(held && m_sprite && m_sprite->GetFrameCount() > 3 ? 3 : 1);
        // Only the change from up to down counts; dragging a held button onto the sprite shows it
        // pressed but sends no "Clic".
        if (held && last[0] == 0) {
            // The flags are cleared before the notice, so that items updated later in the frame do
            // not take the same press.
            core.ClearMouseButtons();
            Notify("Clic", value, 0);
        }
    } else {
        if (m_focus) {
            m_focus = false;
            focus = 0;
        }
        ShowFrame(0);
    }
    if (focus != -1)
        Notify("Focus", value, focus);
}

void CBoxButton::OnPaint()
{
    if (m_visible && m_sprite)
        m_sprite->OnPaint();
}

void CBoxButton::SetPosition(float x, float y)
{
    const float dx = x - m_x;
    const float dy = y - m_y;
    CItem::SetPosition(x, y);
    if (m_sprite)
        m_sprite->SetPosition(m_sprite->GetX() + dx, m_sprite->GetY() + dy);
}

void CBoxButton::Invalidate()
{
    if (m_sprite)
        m_sprite->Invalidate();
}

void CBoxButton::Refresh()
{
    if (m_sprite)
        m_sprite->Refresh();
}
