#pragma once
#include "items/Item.h"

#include <cstdint>
#include <memory>

class CSprItem;

// A sprite button of the message box: the sprite shows frame 0 at rest,
// 1 under the pointer, 3 while pressed (when it has that many frames) and 2
// when disabled. A press inside sends "Clic" (with the notify value), and
// entering and leaving send "Focus" 1 and 0, after the frame's "Clic".
class CBoxButton : public CItem {
public:
    CBoxButton() : CItem(kButton) {}
    ~CBoxButton() override;

    // The sprite at (x, y) for a reference screen in pixels; the button
    // takes its size. A sprite that cannot be read leaves a button without
    // frames.
    bool Create(const char* name, const char* spriteFile, float x, float y, float referenceWidth,
                float referenceHeight);
    void SetColors(uint32_t normal, uint32_t highlighted, uint32_t disabled);
    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    void SetPosition(float x, float y) override;
    void Invalidate() override;
    void Refresh() override;

    CSprItem* GetSprite() const { return m_sprite.get(); }
    bool HasFocus() const { return m_focus; }
    uint32_t GetNormalColour() const { return m_normal; }
    uint32_t GetHighlightedColour() const { return m_highlighted; }
    uint32_t GetDisabledColour() const { return m_disabled; }

private:
    void ShowFrame(int32_t frame);

    std::unique_ptr<CSprItem> m_sprite;
    uint32_t m_normal = 0xFFFFFFFFu;
    uint32_t m_highlighted = 0xFFC4544Bu;
    uint32_t m_disabled = 0xFFC0C0C0u;
    bool m_focus = false;
};
