#pragma once
#include "platform/WindowMessages.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Keyboard and mouse read as devices: a buffered keyboard (one event per key
// change, numbered by the buffered-keyboard key codes) and a mouse read as
// relative state, fed from the window system's events while acquired.
namespace Platform {

constexpr int32_t DI_OK = 0;
constexpr int32_t S_FALSE = 1;
constexpr int32_t DI_BUFFEROVERFLOW = 1;
constexpr int32_t DIERR_OTHERAPPHASPRIO = static_cast<int32_t>(0x80070005u);
constexpr int32_t DIERR_NOTACQUIRED = static_cast<int32_t>(0x8007000Cu);
constexpr int32_t DIERR_INPUTLOST = static_cast<int32_t>(0x8007001Eu);

// Low byte of a device instance's type.
constexpr uint32_t DI8DEVTYPE_MOUSE = 0x12;
constexpr uint32_t DI8DEVTYPE_KEYBOARD = 0x13;

struct InputDeviceInstance {
    uint32_t deviceType = 0;
    std::string name;
};

// One buffered keyboard event: data 0x80 for a press, 0 for a release.
struct KeyboardEvent {
    uint32_t key = 0;
    uint32_t data = 0;
    // The character a press typed (text code page); 0 for none.
    uint8_t character = 0;
};

// Movement since the last reading; wheel in 120ths of a notch; button bytes
// have bit 0x80 while down (left, right, middle, fourth).
struct MouseState {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    uint8_t buttons[4] = {};
};

// The attached keyboard and mouse, in that order.
std::vector<InputDeviceInstance> EnumerateInputDevices();

class InputDevice {
public:
    explicit InputDevice(const InputDeviceInstance& instance);
    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    uint32_t GetDeviceType() const { return m_type; }
    // Foreground level: acquisition needs the window to have the focus and is
    // lost with it. An exclusive mouse is captured (relative motion, no
    // system cursor) while acquired.
    void SetCooperativeLevel(WindowHandle window, bool exclusive);
    void SetBufferSize(size_t events) { m_bufferSize = events; }

    int32_t Acquire();
    int32_t Unacquire();
    bool IsAcquired() const { return m_acquired; }

    // Takes up to maxEvents buffered events, oldest first. DI_BUFFEROVERFLOW
    // when events were dropped since the last reading.
    int32_t GetDeviceData(std::vector<KeyboardEvent>& events, size_t maxEvents);
    // The movement since the last reading and the buttons now; a button
    // pressed since the last reading reads as down even if already released.
    int32_t GetDeviceState(MouseState& state);

    // Fed by the event intake.
    void OnKey(uint32_t key, bool down);
    void OnCharacter(uint8_t character);
    void OnMotion(int32_t dx, int32_t dy);
    void OnWheel(int32_t delta);
    void OnButton(int index, bool down);
    void OnFocus(WindowHandle window, bool focused);

private:
    int32_t ReadResult() const;
    void SetCaptured(bool captured);

    uint32_t m_type;
    WindowHandle m_window = nullptr;
    bool m_exclusive = false;
    bool m_acquired = false;
    bool m_lost = false;
    size_t m_bufferSize = 0;
    std::deque<KeyboardEvent> m_events;
    bool m_overflow = false;
    MouseState m_state;
    uint8_t m_pressedSinceReading[4] = {};
};

}  // namespace Platform

namespace Platform {

// The event intake hands every input event to each live device.
template <typename Visit>
void ForEachInputDevice(Visit visit);
std::vector<InputDevice*>& LiveInputDevices();

template <typename Visit>
void ForEachInputDevice(Visit visit)
{
    for (InputDevice* device : LiveInputDevices())
        visit(*device);
}

}  // namespace Platform
