#pragma once
#include "items/Item.h"

#include <cstdint>

class CSprItem;

// An integer value between a minimum and a maximum, shown by a thumb that
// runs between an up arrow and a down arrow. The arrows step the value at
// once and again each time more than 200 ms have gathered while held (one
// clock for every slider), the thumb can be dragged, and the mouse wheel
// scrolls every slider that is updated wherever the mouse is. A slider whose
// minimum equals its maximum, or whose track has no length, is inert.
class CSliderItem : public CItem {
public:
    static constexpr int32_t kRepeatDelay = 200;

    CSliderItem() : CItem(kSlider) {}
    ~CSliderItem() override;

    // The sprites are drawn for 800 x 600; false when one cannot be loaded
    // (the ones made so far stay with the item).
    bool Create(const char* name, float x, float y, float width, float height, const char* upSprite,
                const char* downSprite, const char* thumbSprite);
    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    void SetPosition(float x, float y) override;
    void SetSize(float width, float height) override;

    // 0 at the minimum, 1 at the maximum; 0 when they are equal.
    float GetLevel() const;
    int32_t GetValue() const { return m_value; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    // A maximum below the minimum is raised to it; the value is not clamped.
    void SetRange(int32_t minimum, int32_t maximum);
    void SetValue(int32_t value);
    bool IsDragging() const { return m_dragging; }
    CSprItem* GetUpArrow() const { return m_up; }
    CSprItem* GetDownArrow() const { return m_down; }
    CSprItem* GetThumb() const { return m_thumb; }
    // Forgets the clock the sliders share (a new game, a test).
    static void ResetSharedClock();

private:
    bool IsInert() const { return m_minimum == m_maximum; }
    // The thumb's travel: the height less the arrows and the thumb.
    float Track() const;
    void HandleMouse();
    void UpdateThumb();
    void Arrow(CSprItem* arrow, int32_t step, float mx, float my, bool leftDown);

    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_value = 0;
    int32_t m_repeatTime = 0;
    bool m_dragging = false;
    float m_grabOffset = 0.0f;
    CSprItem* m_up = nullptr;
    CSprItem* m_down = nullptr;
    CSprItem* m_thumb = nullptr;
};
