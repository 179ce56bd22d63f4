/*
 * Turns a stream of input events into devices that are polled. The On... methods store what
 * arrives while a device is acquired; GetDeviceData and GetDeviceState first collect waiting
 * events, then hand out what was stored and reset it. Losing the window's focus ends the
 * acquisition, and reads fail until the owner calls Acquire again. Live devices register
 * themselves in a shared list for the event intake to visit.
 */
#include "platform/InputDevices.h"

#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <iterator>

namespace Platform {

std::vector<InputDevice*>& LiveInputDevices()
{
    // Never destroyed: devices held by static objects leave it during exit,
    // in whatever order the statics go.
    static auto* devices = new std::vector<InputDevice*>;
    return *devices;
}

std::vector<InputDeviceInstance> EnumerateInputDevices()
{
    return {{DI8DEVTYPE_KEYBOARD, "Keyboard"}, {DI8DEVTYPE_MOUSE, "Mouse"}};
}

InputDevice::InputDevice(const InputDeviceInstance& instance) : m_type(instance.deviceType & 0xFF)
{
    LiveInputDevices().push_back(this);
}

InputDevice::~InputDevice()
{
    // Gives back a captured mouse before the device disappears.
    Unacquire();
    std::erase(LiveInputDevices(), this);
}

void InputDevice::SetCooperativeLevel(WindowHandle window, bool exclusive)
{
    m_window = window;
    m_exclusive = exclusive;
}

int32_t InputDevice::Acquire()
{
    if (m_acquired)
        return S_FALSE;
    // Without a window there is no focus condition, and the device can be acquired at any time.
    if (m_window && !HasFocus(m_window))
        return DIERR_OTHERAPPHASPRIO;
    m_acquired = true;
    m_lost = false;
    SetCaptured(true);
    return DI_OK;
}

int32_t InputDevice::Unacquire()
{
    if (!m_acquired)
        return S_FALSE;
    m_acquired = false;
    SetCaptured(false);
    // Unread input is dropped, so keys from before a focus loss do not turn up after the next
    // Acquire.
    m_events.clear();
    m_overflow = false;
    m_state = MouseState{};
    return DI_OK;
}

int32_t InputDevice::ReadResult() const
{
    if (m_acquired)
        return DI_OK;
    return m_lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
}

int32_t InputDevice::GetDeviceData(std::vector<KeyboardEvent>& events, size_t maxEvents)
{
    events.clear();
    CollectEvents();
    // Checked after collecting, so a focus loss arriving with those events already shows in this
    // reading.
    if (const int32_t result = ReadResult(); result != DI_OK)
        return result;
    const size_t count = std::min(maxEvents, m_events.size());
    events.assign(m_events.begin(), m_events.begin() + count);
    m_events.erase(m_events.begin(), m_events.begin() + count);
    const bool overflow = m_overflow;
    m_overflow = false;
    return overflow ? DI_BUFFEROVERFLOW : DI_OK;
}

int32_t InputDevice::GetDeviceState(MouseState& state)
{
    CollectEvents();
    if (const int32_t result = ReadResult(); result != DI_OK)
        return result;
    state = m_state;
    // A press released before this reading is still seen once, so a click
    // shorter than a frame is not lost.
    for (size_t i = 0; i < std::size(state.buttons); ++i)
        state.buttons[i] |= m_pressedSinceReading[i];
    // Movement is relative and starts again from zero; button bytes stay, since they describe what
    // is held now.
    m_state.dx = m_state.dy = m_state.wheel = 0;
    std::fill(std::begin(m_pressedSinceReading), std::end(m_pressedSinceReading), uint8_t{0});
    return DI_OK;
}

void InputDevice::OnKey(uint32_t key, bool down)
{
    if (!m_acquired || m_type != DI8DEVTYPE_KEYBOARD)
        return;
    // A full buffer drops the new event and keeps the old ones. With a size of 2, a third key is
    // lost and the next reading returns two events with DI_BUFFEROVERFLOW. The size starts at 0,
    // so nothing is stored until SetBufferSize is called.
    if (m_events.size() >= m_bufferSize) {
        m_overflow = true;
        return;
    }
    m_events.push_back({key, down ? 0x80u : 0u, 0});
}

void InputDevice::OnCharacter(uint8_t character)
{
    if (!m_acquired || m_events.empty())
        return;
    KeyboardEvent& last = m_events.back();
    // A character joins the newest event only if that is a press without one; after a release, or
    // as a second character, it is ignored.
    if (last.data && !last.character)
        last.character = character;
}

void InputDevice::OnMotion(int32_t dx, int32_t dy)
{
    if (!m_acquired || m_type != DI8DEVTYPE_MOUSE)
        return;
    m_state.dx += dx;
    m_state.dy += dy;
}

void InputDevice::OnWheel(int32_t delta)
{
    if (m_acquired && m_type == DI8DEVTYPE_MOUSE)
        m_state.wheel += delta;
}

void InputDevice::OnButton(int index, bool down)
{
    if (!m_acquired || m_type != DI8DEVTYPE_MOUSE || index < 0 || index >= 4)
        return;
    m_state.buttons[index] = down ? 0x80 : 0;
    if (down)
        m_pressedSinceReading[index] = 0x80;
}

void InputDevice::OnFocus(WindowHandle window, bool focused)
{
    if (focused || window != m_window || !m_acquired)
        return;
    Unacquire();
    // Lets reads answer DIERR_INPUTLOST instead of DIERR_NOTACQUIRED until Acquire succeeds.
    m_lost = true;
}

void InputDevice::SetCaptured(bool captured)
{
    // Relative mode is a setting of SDL as a whole, so only an exclusive mouse may touch it.
    if (m_type == DI8DEVTYPE_MOUSE && m_exclusive)
        SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

}  // namespace Platform
