/*
 * Runs the display's window and feeds buffered key events and relative mouse movement from the
 * input devices into the keyboard and mouse objects. The first Create opens the window, then the
 * input devices, then sets up the display device; a later one changes the mode of a window that
 * stays. Pump reads the input before the base class does its own step, and OnActivate gives
 * devices and resources up or takes them back. The input devices, the current window and the
 * activation callback are shared by all windows of this class.
 */
#include "framework/Direct3DWindow.h"

#include "framework/DirectInput.h"
#include "framework/DirectInputDevice.h"
#include "framework/DirectXError.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/WindowDevice.h"

#include <array>

using namespace Platform;

namespace {

constexpr size_t kKeyboardEvents = 256;
// A device another program holds is asked again at the next pump step
// rather than in a loop that could never end.
constexpr int kAcquireAttempts = 3;

CDirect3DWindow* g_current = nullptr;
CDirectInputDevice g_keyboard;
CDirectInputDevice g_mouse;
CActivationCallback g_activationCallback;
void* g_activationArgument = nullptr;
// The character each key typed when it was last pressed.
std::array<uint8_t, CKeyboard::kKeyCount> g_keyCharacters{};

// The character of the last key, as a signed 8-bit value.
int32_t DeviceTranslator(const CKeyboard& keyboard)
{
    const int32_t key = keyboard.GetLastKey();
    // Keys outside the table and control characters below 32 count as typing nothing.
    if (key < 0 || key >= CKeyboard::kKeyCount || g_keyCharacters[key] < 32)
        return 0;
    // Characters from 128 up come out negative: 233 is returned as -23.
    return static_cast<int8_t>(g_keyCharacters[key]);
}

bool NeedsAcquiring(int32_t result) { return result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED; }

// Reads through read(), re-acquiring a lost device a bounded number of times.
// False when the device could not be had this time.
template <typename Read>
bool ReadAcquired(InputDevice& device, Read read, const char* acquireFailure, const char* readFailure)
{
    int32_t result = read();
    // The read is made at most four times, once at first and once after each of three attempts to
    // acquire. Another program's priority is no error here: the attempts run out and the caller
    // gets false.
    for (int attempt = 0; NeedsAcquiring(result) && attempt < kAcquireAttempts; ++attempt) {
        const int32_t acquired = device.Acquire();
        if (acquired != DI_OK && acquired != S_FALSE && acquired != DIERR_OTHERAPPHASPRIO)
            RaiseDirectXError(acquireFailure, acquired);
        result = read();
    }
    if (NeedsAcquiring(result))
        return false;
    // Only negative results are failures. A positive one, such as the notice that the event buffer
    // overflowed, still counts as a successful read.
    if (result < 0)
        RaiseDirectXError(readFailure, result);
    return true;
}

}  // namespace

CDirect3DWindow::~CDirect3DWindow()
{
    CDirect3DWindow::Destroy();
    // A newer window may have taken the place of the current one, which must then stay.
    if (g_current == this)
        g_current = nullptr;
}

CDirect3DWindow* CDirect3DWindow::GetCurrent() { return g_current; }

void CDirect3DWindow::SetActivationCallback(CActivationCallback callback, void* argument)
{
    g_activationCallback = std::move(callback);
    g_activationArgument = argument;
}

void CDirect3DWindow::Create(const CDisplaySettings& settings, const std::string& name)
{
    // While this is set, Pump reads no input and OnActivate leaves the display device and the
    // input devices alone, so activation during creation does not touch what is only half set up.
    m_inCreation = true;
    g_current = this;
    if (!IsCreated()) {
        CWindow::Create(settings, name);
        m_messageInput = false;
        CDirectInput::Initialize();
        StartKeyboard();
        StartMouse();
        if (m_device)
            m_device->Initialize(m_handle, settings);
    } else {
        // On a mode change the window handle already exists, so the display device is set up
        // before the window is changed; at first creation the handle has to come from
        // CWindow::Create.
        if (m_device)
            m_device->Initialize(m_handle, settings);
        CWindow::Create(settings, name);
        // The devices stay acquired across a mode change: keep reading them,
        // so key codes do not change with the display mode.
        UseDeviceInput();
    }
    m_inCreation = false;
    SetForegroundWindow(m_handle);
}

void CDirect3DWindow::StartKeyboard()
{
    const InputDeviceInstance* instance = CDirectInput::FindDevice(DI8DEVTYPE_KEYBOARD);
    // Without a keyboard the holder stays empty and the key table is not installed; ReadKeyboard
    // then returns at once.
    if (!instance)
        return;
    g_keyboard.Instance(*instance);
    g_keyboard.Get()->SetCooperativeLevel(m_handle, false);
    g_keyboard.Get()->SetBufferSize(kKeyboardEvents);
    g_keyboard.Get()->Acquire();
    GetKeyboard().InstallKeyTable(DirectInputKeyTable(), &DeviceTranslator);
}

void CDirect3DWindow::StartMouse()
{
    const InputDeviceInstance* instance = CDirectInput::FindDevice(DI8DEVTYPE_MOUSE);
    if (!instance)
        return;
    g_mouse.Instance(*instance);
    g_mouse.Get()->SetCooperativeLevel(m_handle, GetMouse().IsTracked());
    g_mouse.Get()->Acquire();
}

void CDirect3DWindow::UseDeviceInput()
{
    // With neither device there is nothing to read, so the input mode stays as CWindow::Create
    // left it.
    if (!g_keyboard && !g_mouse)
        return;
    m_messageInput = false;
    GetKeyboard().InstallKeyTable(DirectInputKeyTable(), &DeviceTranslator);
}

void CDirect3DWindow::Destroy()
{
    // The devices go before the DirectInput object they came from, and all of them before the
    // window they were bound to.
    if (!m_messageInput) {
        g_mouse.Release();
        g_keyboard.Release();
        CDirectInput::Release();
    }
    CWindow::Destroy();
}

void CDirect3DWindow::Pump()
{
    if (m_active && !m_minimized && !m_inCreation && !m_messageInput) {
        ReadKeyboard();
        ReadMouse();
    }
    CWindow::Pump();
}

void CDirect3DWindow::ReadKeyboard()
{
    InputDevice* device = g_keyboard.Get();
    if (!device)
        return;
    std::vector<KeyboardEvent> events;
    const auto read = [&] { return device->GetDeviceData(events, kKeyboardEvents); };
    if (!ReadAcquired(*device, read, "CDirect3DWindow::ReadKeyboard, cannot acquire keyboard",
                      "CDirect3DWindow::ReadKeyboard, keyboard handling"))
        return;
    CKeyboard& keyboard = GetKeyboard();
    for (const KeyboardEvent& event : events) {
        const int32_t key = static_cast<int32_t>(event.key);
        const bool down = event.data != 0;
        // The toggle flips on release, so repeated press events of a held key do not change it.
        if (!down)
            keyboard.FlipToggle(key);
        else if (key < CKeyboard::kKeyCount)
            g_keyCharacters[key] = event.character;
        // The character, the state and the last key are stored before the report, so a translation
        // made from then on finds this key and its character in DeviceTranslator.
        keyboard.SetKeyDown(key, down);
        keyboard.SetLastKey(key);
        if (event.data & 0x80)
            keyboard.ReportKeyPress();
        else
            keyboard.ReportKeyRelease();
    }
}

void CDirect3DWindow::ReadMouse()
{
    InputDevice* device = g_mouse.Get();
    if (!device)
        return;
    MouseState state;
    const auto read = [&] { return device->GetDeviceState(state); };
    if (!ReadAcquired(*device, read, "CDirect3DWindow::ReadMouse, cannot acquire mouse",
                      "CDirect3DWindow::ReadMouse, mouse handling"))
        return;
    CMouse& mouse = GetMouse();
    mouse.SetMovement(state.dx, state.dy);
    mouse.SetWheel(state.wheel);
    // The movement is recorded in either case, but the position follows it only while the mouse is
    // tracked.
    if (mouse.IsTracked())
        mouse.MoveBy(state.dx, state.dy);
    // Each button with its high bit set gives one bit: buttons 0 and 2 held give 5.
    uint8_t down = 0;
    for (int i = 0; i < 4; ++i)
        if (state.buttons[i] & 0x80)
            down |= static_cast<uint8_t>(1 << i);
    if (!mouse.AreDeviceButtonsIgnored())
        mouse.RecordButtons(down);
}

void CDirect3DWindow::OnActivate()
{
    // Create sets up the devices itself, so only the callback runs for a change of activation
    // during creation.
    if (!m_inCreation) {
        if (m_device) {
            if (m_active)
                m_device->RestoreResources();
            else
                m_device->ReleaseResources();
        }
        if (!m_messageInput)
            for (CDirectInputDevice* holder : {&g_keyboard, &g_mouse}) {
                // A holder is empty when no such device was found.
                if (!*holder)
                    continue;
                if (m_active)
                    holder->Get()->Acquire();
                else
                    holder->Get()->Unacquire();
            }
    }
    // The callback is called through a copy, so it may itself call SetActivationCallback without
    // destroying the function that is running. An empty one is skipped.
    if (const CActivationCallback callback = g_activationCallback)
        callback(g_activationArgument);
}
