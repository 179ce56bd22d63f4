#pragma once
#include "items/Item.h"

#include <cstdint>

class CSprItem;
class CTxtItem;

// What the two button classes share: an optional sprite item and an optional
// label, both owned, the label's three colours, and a tooltip shown while the
// mouse rests over the button. Sprite frames: 0 normal, 1 mouse over, 2
// disabled, 3 pressed or checked; a frame the sprite does not have is not shown.
class CButtonBase : public CItem {
public:
    static constexpr uint32_t kNormalColour = 0xffffffff;
    static constexpr uint32_t kHighlightedColour = 0xffc4544b;
    static constexpr uint32_t kDisabledColour = 0xffc0c0c0;
    // The tooltip's limits, in screen fractions.
    static constexpr float kTipLeft = 0.0078125f;
    static constexpr float kTipRight = 0.95f;
    static constexpr float kTipTop = 0.001f;
    static constexpr float kTipBottom = 1.0f;
    // The tooltip is drawn this much above its place.
    static constexpr float kTipLift = 0.01f;

    explicit CButtonBase(int32_t kind) : CItem(kind) {}
    ~CButtonBase() override;

    // Sets, replaces or (null text) removes the tooltip.
    bool AddTips(const char* text);
    void SetColors(const uint32_t& normal, const uint32_t& highlighted, const uint32_t& disabled);
    void Release() override;
    void OnPaint() override;
    void Invalidate() override;
    void Refresh() override;

    CSprItem* GetSprite() const { return m_sprite; }
    CTxtItem* GetLabel() const { return m_label; }
    CTxtItem* GetTooltip() const { return m_tooltip; }
    bool IsTooltipShown() const { return m_tooltipShown; }
    uint32_t GetNormalColour() const { return m_normalColour; }
    uint32_t GetHighlightedColour() const { return m_highlightedColour; }
    uint32_t GetDisabledColour() const { return m_disabledColour; }

protected:
    // The messages of the derived class.
    virtual const char* TipsFailedMessage() const = 0;
    virtual const char* TipsAllocationMessage() const = 0;

    // The start of every button's frame: false, with the button drawn as it
    // then is, when it is hidden, disabled or input is off.
    bool BeginUpdate(int32_t time);
    // Shows the frame when the sprite has it.
    void ShowFrame(int32_t frame);
    int32_t SpriteFrameCount() const;
    void SetLabelColour(uint32_t colour);
    // Centred on the button's top edge, kept inside the screen's limits.
    void PlaceTooltip();
    // The mouse in screen fractions.
    static void MouseFraction(float& x, float& y);
    static bool LeftDown();
    static bool LeftPressed();
    // Clears the frame's three button flags so nothing else sees the press.
    static void TakePress();

    CSprItem* m_sprite = nullptr;
    CTxtItem* m_label = nullptr;
    uint32_t m_normalColour = kNormalColour;
    uint32_t m_highlightedColour = kHighlightedColour;
    uint32_t m_disabledColour = kDisabledColour;
    // CButtonItem2: the label hides while the button is held; CButtonItem:
    // the mouse is over the button.
    bool m_flag = false;
    CTxtItem* m_tooltip = nullptr;
    bool m_tooltipShown = false;
};
