/*
 * Builds buttons from a sprite, a label or both, and turns the mouse over them into notices. One
 * Create measures its items and derives the box from them; the other is given the box and fits the
 * items into it. In both, the items must exist before they are placed, because their sizes are
 * known only then. Update and SetPosition afterwards treat the two kinds alike, and m_flag carries
 * the hover state from one frame to the next.
 */
#include "ui/ButtonItem.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

const char* const kNoContent =
    "Erreur( CButtonItem \\ Create ) : Erreur vous ne pouvez pas créer de bouton sans texte ni sprite !";
const char* const kCreationFailed = "Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !";
const char* const kBaseFailed = "Erreur( CButtonItem \\ Create ) : Erreur appel fonction de base !";

bool Given(const char* text) { return text && *text; }

// Where an alignment code puts a thing in a box: the share of the free room
// on its left and above it (0, 0.5 or 1); false for an unknown code.
bool AlignmentShares(int32_t code, float& fx, float& fy)
{
    struct Share {
        float fx, fy;
    };
    // No share is negative, so this value can mark the codes 7 and 8, which have no placement.
    constexpr float kNone = -1.0f;
    static constexpr Share kShares[] = {
        {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.0f},
        {0.0f, 0.0f}, {kNone, kNone}, {kNone, kNone}, {0.0f, 1.0f}, {1.0f, 1.0f},
    };
    // The range is tested before the table is read, and on failure fx and fy keep the caller's
    // values.
    if (code < 0 || code >= int32_t(std::size(kShares)) || kShares[code].fx == kNone)
        return false;
    fx = kShares[code].fx;
    fy = kShares[code].fy;
    return true;
}

// A text item's alignment number for a share: left or top 0, right or
// bottom 1, centre 2.
int32_t TextAlignment(float share) { return share == 0.0f ? 0 : share == 1.0f ? 1 : 2; }

}  // namespace

bool CButtonItem::Create(const char* name, const char* spriteFile, const char* text, uint8_t font, float gap, float x,
                         float y, int32_t referenceWidth, int32_t referenceHeight, float labelOffsetY, int32_t layout)
{
    // Tested before Release, so a refused call leaves an existing button as it was. The other
    // Create releases first.
    if (!Given(spriteFile) && !Given(text)) {
        LogMessage(kNoContent);
        return false;
    }
    Release();
    float width = 0.0f, height = 0.0f;
    if (Given(spriteFile)) {
        m_sprite = new (std::nothrow) CSprItem;
        if (!m_sprite) {
            LogMessage(kCreationFailed);
            return false;
        }
        m_sprite->Create(name, spriteFile, 0, x, y, referenceWidth, referenceHeight, 0, false);
        width = m_sprite->GetWidth();
        height = m_sprite->GetHeight();
    }
    if (Given(text)) {
        m_label = new (std::nothrow) CTxtItem;
        if (!m_label) {
            LogMessage(kCreationFailed);
            return false;
        }
        m_label->Create(name, text, font, &m_normalColour, x, y + labelOffsetY, 4, 0, -1.0f, -1.0f);
        // A sprite 0.1 wide, a gap of 0.02 and a label 0.2 wide make a box 0.32 wide, as high as
        // the taller of the two.
        width += m_label->GetWidth() + gap;
        height = std::max(height, m_label->GetHeight());
    }
    const float spriteWidth = m_sprite ? m_sprite->GetWidth() : 0.0f;
    const float spriteHeight = m_sprite ? m_sprite->GetHeight() : 0.0f;
    // The sprite is placed again because the common height was not known when it was created. With
    // a height of 0.05 beside a label of 0.07 it moves down by 0.01.
    if (m_sprite)
        m_sprite->SetPosition(x, y + (height - spriteHeight) / 2);
    if (m_label) {
        const float labelWidth = m_label->GetWidth(), labelHeight = m_label->GetHeight();
        if (!m_sprite)
            m_label->SetPosition(x, y);
        else if (layout == kLabelRight)
            m_label->SetPosition(x + spriteWidth + gap, y + labelOffsetY);
        else if (layout == kLabelCentred)
            m_label->SetPosition(x + gap + (spriteWidth - labelWidth) / 2,
                                 y + labelOffsetY - (spriteHeight - labelHeight) / 2);
        else
            m_label->SetPosition(x + gap, y + labelOffsetY);
    }
    // Init waits until here because the box size comes from the items.
    if (!Init(name ? name : "", x, y, width, height)) {
        LogMessage(kBaseFailed);
        return false;
    }
    return true;
}

bool CButtonItem::Create(const char* name, const char* spriteFile, int32_t alignment, const char* text, uint8_t font,
                         int32_t textAlignment, float x, float y, float width, float height, bool pixelPrecise)
{
    constexpr int32_t kReferenceWidth = 640;
    constexpr int32_t kReferenceHeight = 480;
    Release();
    // The caller gives the box, so the base can be set up before there are any items.
    if (!Init(name ? name : "", x, y, width, height)) {
        LogMessage(kBaseFailed);
        return false;
    }
    if (!Given(spriteFile) && !Given(text)) {
        LogMessage(kNoContent);
        return false;
    }
    if (Given(spriteFile)) {
        m_sprite = new (std::nothrow) CSprItem;
        if (!m_sprite) {
            LogMessage(kCreationFailed);
            return false;
        }
        m_sprite->Create(name, spriteFile, 0, x, y, kReferenceWidth, kReferenceHeight, 0, false);
        m_sprite->SetPixelHitTest(pixelPrecise);
    }
    float textFx = 0.0f, textFy = 0.0f;
    // Worked out early because the label's Create needs the alignment. A bad code is only
    // remembered here, and matters below only if there is a label.
    const bool textAligned = AlignmentShares(textAlignment, textFx, textFy);
    if (Given(text)) {
        m_label = new (std::nothrow) CTxtItem;
        if (!m_label) {
            LogMessage(kCreationFailed);
            return false;
        }
        m_label->Create(name, text, font, &m_normalColour, x, y, TextAlignment(textFx), TextAlignment(textFy), -1.0f,
                        -1.0f);
    }
    float fx = 0.0f, fy = 0.0f;
    // Only codes that are used can fail: a button without a label accepts any text alignment. The
    // first test also fills fx and fy for the sprite. Items made so far stay owned by the button
    // until Release.
    if ((m_sprite && !AlignmentShares(alignment, fx, fy)) || (m_label && !textAligned)) {
        LogMessage(kCreationFailed);
        return false;
    }
    // The share is applied to the free room. In a box of 0.4 by 0.2, a sprite of 0.1 by 0.1 with
    // code 3 has shares 1 and 0.5, so it moves 0.3 right and 0.05 down.
    if (m_sprite)
        m_sprite->SetPosition(x + (width - m_sprite->GetWidth()) * fx, y + (height - m_sprite->GetHeight()) * fy);
    if (m_label)
        m_label->SetSize(width, height);
    return true;
}

void CButtonItem::Update(int32_t time)
{
    if (!BeginUpdate(time))
        return;
    float mx = 0.0f, my = 0.0f;
    MouseFraction(mx, my);
    int32_t focusNotice = -1;
    if (IsInside(mx, my)) {
        if (!m_flag) {
            m_flag = true;
            focusNotice = 1;
        }
        // The conditional takes the whole "and" as its test: frame 3 needs both a held button and
        // a fourth frame. The press need not have started on this button.
        ShowFrame(LeftDown() && SpriteFrameCount() > 3 ? 3 : 1);
        SetLabelColour(m_highlightedColour);
        // The press is read before TakePress clears the flags, and they are cleared before the
        // notice goes out.
        if (LeftPressed()) {
            m_tooltipShown = false;
            TakePress();
            Notify("Clic", 0, 0);
        } else {
            m_tooltipShown = true;
        }
    } else {
        m_tooltipShown = false;
        if (m_flag) {
            m_flag = false;
            focusNotice = 0;
        }
        ShowFrame(0);
        SetLabelColour(m_normalColour);
    }
    // Sent last, so when the pointer arrives and presses in one frame, "Clic" goes out before
    // "Focus" 1.
    if (focusNotice != -1)
        Notify("Focus", 0, focusNotice);
}

bool CButtonItem::IsInside(float x, float y) const
{
    // The box is only a first filter. The point must also lie on the sprite or the label, so the
    // gap between them does not react.
    if (!CItem::IsInside(x, y))
        return false;
    return (m_sprite && m_sprite->IsInside(x, y)) || (m_label && m_label->IsInside(x, y));
}

void CButtonItem::SetPosition(float x, float y)
{
    // The shift is worked out before the base takes the new position. Moving the items by it keeps
    // their offsets within the button.
    const float dx = x - m_x, dy = y - m_y;
    CItem::SetPosition(x, y);
    if (m_label)
        m_label->SetPosition(m_label->GetX() + dx, m_label->GetY() + dy);
    if (m_sprite)
        m_sprite->SetPosition(m_sprite->GetX() + dx, m_sprite->GetY() + dy);
    if (m_tooltip && m_tooltipShown)
        PlaceTooltip();
}
