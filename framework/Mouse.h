#pragma once
#include "framework/Viewport.h"

#include <cstdint>
#include <functional>

class CMouse;
using CMouseCallback = std::function<void(CMouse&)>;

// Told of every move and button change before the callbacks.
class CMouseListener {
public:
    virtual ~CMouseListener() = default;
    virtual void OnMove(CMouse&) {}
    virtual void OnButtonDown(CMouse&) {}
    virtual void OnButtonUp(CMouse&) {}
};

// The mouse state the input paths fill and the engine reads.
class CMouse {
public:
    static constexpr uint32_t kLeft = 1;
    static constexpr uint32_t kRight = 2;
    static constexpr uint32_t kMiddle = 4;
    static constexpr uint32_t kFourth = 8;
    static constexpr int32_t kWheelDelta = 120;

    void SetRange(const CViewport& range) { m_range = range; }
    const CViewport& GetRange() const { return m_range; }

    // A position from window messages: taken only when the framework does not
    // track the mouse itself.
    void OfferPosition(int32_t x, int32_t y);
    // Moves a tracked mouse by a relative movement, kept inside the range.
    void MoveBy(int32_t dx, int32_t dy);
    void SetPosition(int32_t x, int32_t y) { m_x = x, m_y = y; }
    void SetMovement(int32_t dx, int32_t dy) { m_dx = dx, m_dy = dy; }
    // Wheel delta in 120ths of a notch, truncated toward zero.
    void SetWheel(int32_t delta) { m_wheel = delta / kWheelDelta; }
    // Clears the movement and wheel of the last reading.
    void ClearMotion() { m_dx = m_dy = m_wheel = 0; }

    // Message input records one button change at a time.
    void RecordButtonPress(uint32_t bit);
    void RecordButtonRelease(uint32_t bit);
    // Device input records the whole set; changes are reported in the order
    // 1, 2, 4, 8.
    void RecordButtons(uint8_t down);
    // Sets the button byte alone, reporting nothing (input replay).
    void SetButtons(uint8_t down) { m_buttons = down; }

    void ReportMove();
    void ReportButtonDown();
    void ReportButtonUp();

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetDX() const { return m_dx; }
    int32_t GetDY() const { return m_dy; }
    int32_t GetWheel() const { return m_wheel; }
    uint8_t GetButtons() const { return m_buttons; }
    // While an input replay drives the buttons, the device's readings leave
    // them alone (the replayed click would be lost at the next pump).
    void SetDeviceButtonsIgnored(bool ignored) { m_deviceButtonsIgnored = ignored; }
    bool AreDeviceButtonsIgnored() const { return m_deviceButtonsIgnored; }
    bool IsButtonDown(uint32_t bit) const { return (m_buttons & bit) != 0; }
    uint32_t GetToggles() const { return m_toggles; }
    uint32_t GetLastButton() const { return m_lastButton; }
    bool IsTracked() const { return m_tracked; }

    void SetListener(CMouseListener* listener) { m_listener = listener; }
    void SetMoveCallback(CMouseCallback callback) { m_onMove = std::move(callback); }
    void SetButtonDownCallback(CMouseCallback callback) { m_onButtonDown = std::move(callback); }
    void SetButtonUpCallback(CMouseCallback callback) { m_onButtonUp = std::move(callback); }

private:
    void Invoke(const CMouseCallback& slot);

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    int32_t m_wheel = 0;
    CViewport m_range;
    uint8_t m_buttons = 0;
    uint32_t m_toggles = 0;
    uint32_t m_lastButton = 0;
    CMouseListener* m_listener = nullptr;
    CMouseCallback m_onMove;
    CMouseCallback m_onButtonDown;
    CMouseCallback m_onButtonUp;
    bool m_tracked = true;
    bool m_deviceButtonsIgnored = false;
};

// The one mouse of the program.
CMouse& GetMouse();
