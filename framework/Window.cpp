/*
 * Creates and places the main window, pumps its messages and turns them into keyboard, mouse and
 * window state. Create makes the window current and starts a shared task whose steps call Pump on
 * it. Dispatched messages enter StaticWindowProc, which finds the object attached to the handle,
 * records input while that object is active, then passes the message to OnWindowMessage. What is
 * not fully handled there ends in the virtual WindowProc. A handle with no object attached gets
 * default handling, which Create and Destroy rely on while they change the window.
 */
#include "framework/Window.h"

#include "framework/Application.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/Task.h"
#include "framework/WindowDevice.h"

using namespace Platform;

namespace {

// Not owned: Create sets it, and the destructor clears it only if it still names the dying window.
CWindow* g_current = nullptr;

// The character of the last key message, as a value from 32 to 255.
int32_t MessageTranslator(const CKeyboard&)
{
    const uint8_t character = GetLastKeyCharacter();
    // Control characters such as Enter (13) come out as 0.
    return character >= 32 ? character : 0;
}

void PumpCurrentWindow(CTask&)
{
    // Looked up at each step, so the task may outlive the window it was started for.
    if (g_current)
        g_current->Pump();
}

bool IsKeyMessage(uint32_t message) { return message == WM_KEYDOWN || message == WM_KEYUP; }

bool IsMouseMessage(uint32_t message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL: return true;
    default: return false;
    }
}

// The button of a button message and whether it is a press; 0 for others.
uint32_t ButtonOf(uint32_t message, bool& press)
{
    press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return CMouse::kLeft;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return CMouse::kRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return CMouse::kMiddle;
    default: return 0;
    }
}

// System commands a full-screen window swallows.
bool IsSwallowedInFullScreen(uintptr_t command)
{
    // The system uses the low four bits of the command itself, so they are masked off before
    // comparing: 0xF012 is still SC_MOVE, 0xF010.
    switch (command & 0xFFF0) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MAXIMIZE:
    case SC_KEYMENU:
    case SC_MONITORPOWER: return true;
    default: return false;
    }
}

}  // namespace

CWindow::~CWindow()
{
    // The derived part is already gone here, so an override of Destroy cannot run; the call is
    // qualified to show it.
    CWindow::Destroy();
    if (g_current == this)
        g_current = nullptr;
}

CWindow* CWindow::GetCurrent() { return g_current; }

CTask& CWindow::GetPumpTask()
{
    // One task shared by all windows, built on the first call.
    static CTask task;
    return task;
}

void CWindow::Create(const CDisplaySettings& settings, const std::string& name)
{
    g_current = this;
    m_fullScreen = settings.IsFullScreen();
    m_inCreation = true;
    m_messageInput = true;
    m_name = name;
    // An existing window keeps its handle; only its placement, name and mouse range are renewed.
    const bool creating = !m_created;
    if (creating) {
        if (m_fullScreen)
            ShowCursor(false);
        m_handle = CreateWindow(name, &CWindow::StaticWindowProc);
    }
    CTask& pump = GetPumpTask();
    pump.SetStepCallback(&PumpCurrentWindow);
    pump.Start();
    GetKeyboard().InstallKeyTable(VirtualKeyTable(), &MessageTranslator);
    // The rectangle is inclusive, hence the - 1: a width of 800 gives x from 0 to 799.
    GetMouse().SetRange(CViewport(0, 0, settings.width - 1, settings.height - 1));
    // Detached while it is placed, so that size and move messages sent meanwhile do not reach this
    // half-prepared object. RefreshClientRect below makes up for the ones missed.
    SetWindowObject(m_handle, nullptr);
    SetWindowPlacement(m_handle, settings.width, settings.height, m_fullScreen);
    SetWindowObject(m_handle, this);
    if (creating)
        ShowWindow(m_handle);
    // After a failed creation this stays false, so the next Create tries to make a window again.
    m_created = m_handle != nullptr;
    RefreshClientRect();
    SetForegroundWindow(m_handle);
    m_inCreation = false;
}

void CWindow::Destroy()
{
    if (!m_handle)
        return;
    // Detached before destruction, so messages sent by DestroyWindow find no object. WM_DESTROY
    // still posts the quit message from StaticWindowProc.
    SetWindowObject(m_handle, nullptr);
    DestroyWindow(m_handle);
    m_handle = nullptr;
    m_created = false;
}

void CWindow::Pump()
{
    // Cleared before dispatching, so a step without mouse messages does not repeat the motion of
    // the step before.
    if (m_active && m_messageInput)
        GetMouse().ClearMotion();
    WindowMessage message;
    while (PeekMessage()) {
        // GetMessage returns false for WM_QUIT, whose wParam carries the exit code.
        if (!GetMessage(message))
            CApplication().TerminateApplication(int(message.wParam));
        DispatchMessage(message);
    }
    // In the background the program gives up its processor time between steps.
    if (!m_active)
        YieldProcessor();
}

intptr_t CWindow::WindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

void CWindow::RefreshClientRect() { m_clientRect = GetClientRectOnScreen(m_handle); }

void CWindow::OnKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CKeyboard& keyboard = GetKeyboard();
    const int32_t key = static_cast<int32_t>(wParam);
    // Releases are recorded unconditionally, but a key-down with the was-down bit is auto-repeat
    // and is skipped, so holding a key counts as one press.
    if (message == WM_KEYUP)
        keyboard.RecordKeyRelease(key);
    else if (!(lParam & kKeyWasDown))
        keyboard.RecordKeyPress(key);
}

void CWindow::OnMouseMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CMouse& mouse = GetMouse();
    const int32_t x = LowWord(static_cast<uintptr_t>(lParam));
    const int32_t y = HighWord(static_cast<uintptr_t>(lParam));
    if (message == WM_MOUSEWHEEL) {
        // The wheel delta is signed: a high word of 0xFF88 becomes -120.
        if (m_messageInput)
            mouse.SetWheel(static_cast<int16_t>(HighWord(wParam)));
        mouse.ReportMove();
        return;
    }
    // The movement must be taken before the new position is offered: from x 100 to a message at
    // 110 it is 10.
    if (m_messageInput)
        mouse.SetMovement(x - mouse.GetX(), y - mouse.GetY());
    mouse.OfferPosition(x, y);
    if (message == WM_MOUSEMOVE) {
        mouse.ReportMove();
        return;
    }
    // Without message input the position is still followed, but buttons are not recorded.
    if (!m_messageInput)
        return;
    bool press = false;
    const uint32_t button = ButtonOf(message, press);
    if (press)
        mouse.RecordButtonPress(button);
    else
        mouse.RecordButtonRelease(button);
}

intptr_t CWindow::StaticWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CWindow* object = static_cast<CWindow*>(GetWindowObject(window));
    // Recording does not consume the message; it continues to the handling below.
    if (object && object->m_active) {
        if (IsKeyMessage(message) && object->m_messageInput)
            object->OnKeyMessage(message, wParam, lParam);
        else if (IsMouseMessage(message))
            object->OnMouseMessage(message, wParam, lParam);
    }
    // Posting the quit message makes a later Pump end the program, whether or not an object is
    // still attached.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return object ? object->WindowProc(window, message, wParam, lParam)
                      : DefWindowProc(window, message, wParam, lParam);
    }
    if (!object) {
        if (message == WM_ERASEBKGND || message == WM_ENTERMENULOOP || message == WM_EXITMENULOOP ||
            message == WM_SETCURSOR)
            return 1;
        return DefWindowProc(window, message, wParam, lParam);
    }
    return object->OnWindowMessage(window, message, wParam, lParam);
}

intptr_t CWindow::OnWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_SIZE:
        // Other size codes leave the minimized flag as it is.
        if (wParam == SIZE_MINIMIZED)
            m_minimized = true;
        else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            m_minimized = false;
        // A new size also changes the client rectangle on screen, so it shares the refresh with
        // WM_MOVE.
        [[fallthrough]];
    case WM_MOVE:
        RefreshClientRect();
        return 0;
    case WM_PAINT:
        // Create may trigger painting before it is done; presenting waits until then.
        if (!m_inCreation)
            if (CWindowDevice* device = GetDevice())
                device->Present();
        break;
    case WM_CLOSE:
        Destroy();
        break;
    case WM_ERASEBKGND:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP: return 1;
    case WM_ACTIVATEAPP:
        // Only a real change counts, so OnActivate does not run twice for the same state.
        if ((wParam != 0) != m_active) {
            m_active = wParam != 0;
            OnActivate();
        }
        break;
    case WM_SETCURSOR:
        // Returning 1 keeps the default handling from setting a cursor image again.
        if (m_active)
            HideCursorImage();
        return 1;
    case WM_GETMINMAXINFO:
        // The window system keeps the window at its size; nothing to fill.
        if (!m_minimized)
            return 0;
        break;
    case WM_DISPLAYCHANGE:
        OnDisplayChange(wParam, lParam);
        break;
    case WM_SYSCOMMAND:
        // Returning here keeps the command from the default handling that would carry it out.
        if (m_fullScreen && IsSwallowedInFullScreen(wParam))
            return 1;
        break;
    default: break;
    }
    return WindowProc(window, message, wParam, lParam);
}
