#pragma once
#include "ui/ButtonBase.h"

#include <cstdint>

// The buttons of scripts and of the engine's message box: the sprite at the
// button's left edge, centred vertically in its box, the label after it. The
// sprite shows frame 3 while held over (when it has one), else frame 1; a
// press sends "Clic", entering and leaving "Focus" 1 and 0.
class CButtonItem : public CButtonBase {
public:
    // Label layouts: right of the sprite, or centred on it.
    static constexpr int32_t kLabelRight = 3;
    static constexpr int32_t kLabelCentred = 4;

    CButtonItem() : CButtonBase(kButton) {}

    // A null or empty sprite file or text counts as absent; without both the
    // button cannot be made. gap, x, y and labelOffsetY are screen fractions.
    bool Create(const char* name, const char* spriteFile, const char* text, uint8_t font, float gap, float x, float y,
                int32_t referenceWidth, int32_t referenceHeight, float labelOffsetY, int32_t layout);
    // A button in a box of its own: the sprite (drawn for 640 x 480) and the
    // label are placed in the box by alignment codes: 0 top centre, 1 bottom
    // centre, 2 middle left, 3 middle right, 4 centre, 5 top right, 6 top
    // left, 9 bottom left, 10 bottom right; any other code fails once the
    // items exist. The label fills the box, aligned inside it.
    bool Create(const char* name, const char* spriteFile, int32_t alignment, const char* text, uint8_t font,
                int32_t textAlignment, float x, float y, float width, float height, bool pixelPrecise);
    void Update(int32_t time) override;
    bool IsInside(float x, float y) const override;
    void SetPosition(float x, float y) override;

    bool HasFocus() const { return m_flag; }

protected:
    const char* TipsFailedMessage() const override { return "Erreur( CButtonItem \\ AddTips ) : Erreur creations tips !"; }
    const char* TipsAllocationMessage() const override { return "Erreur( CButtonItem \\ AddTips ) : Erreur allocation tips !"; }
};
