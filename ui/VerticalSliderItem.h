#pragma once
#include "items/Item.h"
#include "ui/SprItem.h"

#include <cstdint>

// A value from 0 to 100 shown by one thumb placed along the item's box.
// Dragging the thumb changes the value by one unit per pixel the mouse moves
// and sends "Scroll" every frame of the drag; the cursor is hidden and the
// other items ignore the mouse until the button is released (or the item is
// released in the middle of the drag).
class CVerticalSliderItem : public CItem {
public:
    CVerticalSliderItem() : CItem(kVerticalSlider) {}
    ~CVerticalSliderItem() override;

    // The thumb is drawn for 640 x 480.
    bool Create(const char* name, const char* thumbSprite, float x, float y, float width, float height);
    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    // Only the thumb can be grabbed.
    bool IsInside(float x, float y) const override;
    void SetPosition(float x, float y) override;

    float GetValue() const { return m_value; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    // Clamped to the range; sends "Scroll".
    void SetLevel(float value);
    bool IsDragging() const { return m_dragging; }
    const CSprItem& GetThumb() const { return m_thumb; }

private:
    void StopDrag();

    float m_value = 100.0f;
    float m_minimum = 0.0f;
    float m_maximum = 100.0f;
    bool m_dragging = false;
    float m_grabY = -1.0f;
    float m_grabValue = 0.0f;
    CSprItem m_thumb;
};
