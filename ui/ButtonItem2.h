#pragma once
#include "ui/ButtonBase.h"

#include <cstdint>

// The buttons of the game's screens and pages: a sprite centred on the
// button's point with its label placed around it. A press (the left button
// going down over it) sends "Clic"; entering and leaving send "Focus" 1 and
// 0, after the frame's "Clic". A toggle button stays checked (frame 3) once
// pressed until its owner unchecks it.
class CButtonItem2 : public CButtonBase {
public:
    // Label placements around the sprite.
    enum Placement : int32_t { kRight = 0, kLeft = 1, kAbove = 2, kBelow = 3, kCentred = 4 };

    CButtonItem2() : CButtonBase(kButton2) {}

    // x, y: the sprite's centre (screen fractions); labelWidth below 0 is
    // measured; gap in screen fractions. alignment 0 centres the label along
    // the sprite's side, 2 aligns its far edges, any other value the near
    // ones. Without sprite and text the button cannot be made.
    bool Create(const char* name, float x, float y, const char* spriteFile, const char* text, uint8_t font,
                float labelWidth, int32_t placement, int32_t alignment, float gap, bool pixelPrecise,
                bool hideLabelWhenHeld, bool spriteFollows);
    void Update(int32_t time) override;
    bool IsInside(float x, float y) const override;
    void SetPosition(float x, float y) override;
    void SetButtonState(bool checked);

    bool IsChecked() const { return m_checked; }
    bool HasFocus() const { return m_focus; }
    // 1: a toggle button.
    void SetButtonType(int32_t type) { m_buttonType = type; }
    int32_t GetButtonType() const { return m_buttonType; }

protected:
    const char* TipsFailedMessage() const override { return "Erreur( CButtonItem2 \\ AddTips ) : Erreur creations tooltip."; }
    const char* TipsAllocationMessage() const override { return "Erreur( CButtonItem2 \\ AddTips ) : Erreur allocation tips !"; }

private:
    bool IsToggle() const { return m_buttonType == 1; }
    void PlaceLabel(int32_t placement, int32_t alignment, float gap);

    bool m_spriteFollows = false;
    bool m_focus = false;
    bool m_checked = false;
    int32_t m_buttonType = 0;
};
