/*
 * Builds a button around a sprite's centre point, puts the label beside, above, below or over it,
 * and runs hover, press and toggle states. Create makes the sprite, then the label at the sprite's
 * top left corner, lets PlaceLabel shift it, and only then computes the box for the base. The
 * sprite's position is its centre while the label's is its corner, so the sums here subtract half
 * the sprite's size. Whether the sprite follows the button decides both how it moves and how the
 * mouse is tested.
 */
#include "ui/ButtonItem2.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <algorithm>
#include <new>

bool CButtonItem2::Create(const char* name, float x, float y, const char* spriteFile, const char* text, uint8_t font,
                          float labelWidth, int32_t placement, int32_t alignment, float gap, bool pixelPrecise,
                          bool hideLabelWhenHeld, bool spriteFollows)
{
    // Only null counts as absent here, so an empty string still creates its item.
    if (!spriteFile && !text) {
        LogMessage("Erreur( CButtonItem2 \\ Create ) : Erreur, vous ne pouvez pas créer de bouton sans texte et sans "
                   "sprite.");
        return false;
    }
    Release();
    m_flag = hideLabelWhenHeld;
    m_spriteFollows = spriteFollows;
    const CCore& core = *GetCore();
    if (spriteFile) {
        m_sprite = new (std::nothrow) CSprItem;
        if (!m_sprite) {
            LogMessage("Erreur( CButtonItem2 \\ Create ) : Erreur creation du bouton.");
            return false;
        }
        // A sprite that does not follow is created at (0, 0) whatever x and y are, and SetPosition
        // leaves it there.
        m_sprite->Create(name, spriteFile, 0, spriteFollows ? x : 0.0f, spriteFollows ? y : 0.0f,
                         core.GetScreenWidth(), core.GetScreenHeight(), 0, true);
        m_sprite->SetPixelHitTest(pixelPrecise);
    }
    const float spriteWidth = m_sprite ? m_sprite->GetWidth() : 0.0f;
    const float spriteHeight = m_sprite ? m_sprite->GetHeight() : 0.0f;
    if (text) {
        m_label = new (std::nothrow) CTxtItem;
        if (!m_label) {
            LogMessage("Erreur( CButtonItem2 \\ Create ) : Erreur creation du bouton.");
            return false;
        }
        // The starting point for PlaceLabel: with x 0.5 and a sprite 0.2 wide, the label begins at
        // 0.4, the left edge of a sprite centred there.
        const float labelX = m_sprite ? x - spriteWidth / 2 : x;
        const float labelY = m_sprite ? y - spriteHeight / 2 : y;
        m_label->Create(name, text, font, &m_normalColour, labelX, labelY, 0, 0, labelWidth, -1.0f);
    }
    float left = x, top = y, width = 0.0f, height = 0.0f;
    if (m_sprite && m_label) {
        PlaceLabel(placement, alignment, gap);
        const CTxtItem& label = *m_label;
        // Both corners must be compared after PlaceLabel, since a label on the left or above
        // reaches past the sprite.
        left = std::min(m_sprite->GetX() - spriteWidth / 2, label.GetX());
        top = std::min(m_sprite->GetY() - spriteHeight / 2, label.GetY());
        switch (placement) {
        case kRight:
        case kLeft:
            width = spriteWidth + label.GetWidth();
            height = std::max(spriteHeight, label.GetHeight());
            break;
        case kAbove:
        case kBelow:
            width = std::max(spriteWidth, label.GetWidth());
            height = spriteHeight + label.GetHeight();
            break;
        case kCentred:
            width = std::max(spriteWidth, label.GetWidth());
            height = std::max(spriteHeight, label.GetHeight());
            break;
        default:
            // PlaceLabel does not move the label for an unknown placement, and Init is handed -1
            // for both sizes.
            width = height = -1.0f;
            break;
        }
    } else if (m_sprite) {
        left = m_sprite->GetX() - spriteWidth / 2;
        top = m_sprite->GetY() - spriteHeight / 2;
        width = spriteWidth;
        height = spriteHeight;
    } else {
        // The label exists here, because a call with neither sprite nor text was refused at the
        // start.
        width = m_label->GetWidth();
        height = m_label->GetHeight();
    }
    if (!Init(name ? name : "", left, top, width, height)) {
        LogMessage("Erreur( CButtonItem2 \\ Create ) : Erreur appel fonction de base.");
        return false;
    }
    return true;
}

// Needs both the sprite and the label, which Create checks. The label must still be at the
// sprite's top left corner, as each shift counts from there.
void CButtonItem2::PlaceLabel(int32_t placement, int32_t alignment, float gap)
{
    CTxtItem& label = *m_label;
    const float sw = m_sprite->GetWidth(), sh = m_sprite->GetHeight();
    const float tw = label.GetWidth(), th = label.GetHeight();
    float x = label.GetX(), y = label.GetY();
    switch (placement) {
    case kRight:
    case kLeft:
        // From 0.4 with a sprite 0.2 wide, a label 0.1 wide and a gap of 0.01, right gives 0.61
        // and left gives 0.29.
        x += placement == kRight ? sw + gap : -(tw + gap);
        // For a sprite 0.1 high and a label 0.04 high, alignment 0 moves the label down 0.03 and 2
        // moves it 0.06; other values keep the top edges level.
        if (alignment == 0)
            y += (sh - th) / 2;
        else if (alignment == 2)
            y += sh - th;
        break;
    case kAbove:
    case kBelow:
        y += placement == kBelow ? sh + gap : -(th + gap);
        if (alignment == 0)
            x += (sw - tw) / 2;
        else if (alignment == 2)
            x += sw - tw;
        break;
    case kCentred:
        // A label larger than the sprite gets a negative shift and sticks out equally on both
        // sides.
        x += (sw - tw) / 2;
        y += (sh - th) / 2;
        break;
    default:
        return;
    }
    label.SetPosition(x, y);
}

void CButtonItem2::Update(int32_t time)
{
    if (!BeginUpdate(time))
        return;
    float mx = 0.0f, my = 0.0f;
    MouseFraction(mx, my);
    int32_t focusNotice = -1;
    if (IsInside(mx, my)) {
        if (!m_focus) {
            m_focus = true;
            focusNotice = 1;
        }
        if (LeftPressed()) {
            m_tooltipShown = false;
            TakePress();
            // Without a fourth frame a press neither checks a toggle nor changes the picture, but
            // "Clic" is still sent.
            if (SpriteFrameCount() > 3) {
                // Set before the notice, so IsChecked is already true when "Clic" goes out.
                if (IsToggle())
                    m_checked = true;
                ShowFrame(3);
            }
            Notify("Clic", 0, 0);
        } else {
            m_tooltipShown = true;
            // A checked toggle keeps frame 3 under the mouse; other buttons go to frame 1 even
            // while held.
            if (!(IsToggle() && m_checked))
                ShowFrame(1);
            if (m_label) {
                // Any held button hides the label, even one pressed elsewhere and dragged here.
                // The frame of the press itself leaves the label alone.
                const bool hide = m_flag && LeftDown();
                m_label->SetVisible(!hide);
                if (!hide)
                    m_label->SetColour(m_highlightedColour);
            }
        }
    } else {
        m_tooltipShown = false;
        if (m_focus) {
            m_focus = false;
            focusNotice = 0;
        }
        ShowFrame(IsToggle() && m_checked ? 3 : 0);
        if (m_label) {
            // Restores a label hidden while held if the mouse leaves before the button is let go.
            // Without that option its visibility is not touched.
            if (m_flag)
                m_label->SetVisible(true);
            m_label->SetColour(m_normalColour);
        }
    }
    if (focusNotice != -1)
        Notify("Focus", 0, focusNotice);
}

bool CButtonItem2::IsInside(float x, float y) const
{
    // A sprite that does not follow stays put while the box moves, so the box may no longer cover
    // it. In that case the items alone decide.
    if (m_spriteFollows && !CItem::IsInside(x, y))
        return false;
    return (m_sprite && m_sprite->IsInside(x, y)) || (m_label && m_label->IsInside(x, y));
}

void CButtonItem2::SetPosition(float x, float y)
{
    const float dx = x - m_x, dy = y - m_y;
    CItem::SetPosition(x, y);
    if (m_label)
        m_label->SetPosition(m_label->GetX() + dx, m_label->GetY() + dy);
    if (m_sprite && m_spriteFollows)
        m_sprite->SetPosition(m_sprite->GetX() + dx, m_sprite->GetY() + dy);
    if (m_tooltip && m_tooltipShown)
        PlaceTooltip();
}

void CButtonItem2::SetButtonState(bool checked)
{
    // Sends no notice and does not ask whether the button is a toggle. A sprite without frame 3
    // keeps its picture, though the state is stored.
    m_checked = checked;
    ShowFrame(checked ? 3 : 0);
}
