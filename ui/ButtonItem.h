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
    void Update(int32_t time) override;
    bool IsInside(float x, float y) const override;
    void SetPosition(float x, float y) override;

    bool HasFocus() const { return m_flag; }

protected:
    const char* TipsFailedMessage() const override { return "Erreur( CButtonItem \\ AddTips ) : Erreur creations tips !"; }
    const char* TipsAllocationMessage() const override { return "Erreur( CButtonItem \\ AddTips ) : Erreur allocation tips !"; }
};
