/*
 * SDL events go in at one end and Windows-shaped messages come out at the other. CollectEvents
 * drains SDL, tells the input devices at once and queues messages for the windows; GetMessage
 * takes them out and DispatchMessage hands them to the window's procedure. Video starts on the
 * first request for a window or a screen size. A window's record outlives the window, so handles
 * are tested with IsWindow before use. The quit flag sits beside the queue, so a quit is delivered
 * after the messages already waiting. No lock guards the queue or the records.
 */
#include "platform/Window.h"

#include "platform/DebuggerLink.h"
#include "platform/LeakSuppressions.h"

#include "platform/CodePage.h"
#include "platform/DebugOutput.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "platform/NativeWindow.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <unistd.h>
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace Platform {

namespace {

// Handles stay valid for the whole run: a destroyed window keeps its record
// with no window-system window, so stale handles are recognised.
std::vector<std::unique_ptr<NativeWindow>> g_windows;
// Oldest message first. Entries point at window records, and DestroyWindow removes those of its
// window.
std::deque<WindowMessage> g_queue;
// Kept apart from the queue so that GetMessage can hold WM_QUIT back until the queue is empty.
bool g_quitPosted = false;
int g_quitCode = 0;
// SIGTERM or SIGINT, once one has come: the game closes as through its
// window's close box, and its quit code says it was stopped.
volatile std::sig_atomic_t g_stopSignal = 0;
// Makes the stop act once; g_stopSignal itself stays set because PostQuitMessage needs its number
// later.
bool g_stopTaken = false;
uint8_t g_lastKeyCharacter = 0;

// The drivers that draw to no screen are taken only when asked for by name:
// without a display the game must say so rather than run unseen.
bool DriverWasAskedFor(const char* driver)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && strcasecmp(asked, driver) == 0;
}

// The last start's error text; StartVideo empties it on success.
std::string g_videoFailure;

// Xlib ends the process through exit() when the display connection is lost,
// and the exit handlers then wait on the dead connection for ever. The game
// says so and ends at once instead.
int OnDisplayConnectionLost(void*)
{
    static const char kText[] = "The game's display connection was lost.\n";
    // Plain write and _exit run no exit handlers and flush no streams. The length leaves out the
    // text's closing zero byte.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
    _exit(1);
}

void WatchDisplayConnection()
{
    using Handler = int (*)(void*);
    // RTLD_NOLOAD finds the library only if the process already has it, so nothing new is loaded.
    // The dlclose below gives back the reference taken here.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return;
    if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetIOErrorHandler")))
        set(OnDisplayConnectionLost);
    dlclose(x11);
}

// The result is false in every case, so StartVideo can record the reason and return in one
// statement.
bool VideoFailed(const std::string& why)
{
    g_videoFailure = why;
    DebugOutput(("Video start failed: " + why + "\n").c_str());
    return false;
}

// Only stores the number, as little else is allowed inside a signal handler; TakeStopSignal does
// the work on the next CollectEvents.
void OnStopSignal(int signal) { g_stopSignal = signal; }

// In place of the window system's own handlers, which would make a stopped
// game look like one the player closed. The handler is one-shot: a second
// signal ends a game that does not close.
void WatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Can be called repeatedly: a running video system returns true at once, and a failed start is
// tried again on the next call.
bool StartVideo()
{
    // The static makes this run once. It comes before SDL starts because SDL installs its own
    // handlers only where the default ones are still in place.
    [[maybe_unused]] static const bool watching = (WatchStopSignals(), true);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return VideoFailed(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) &&
        !DriverWasAskedFor(driver)) {
        // Without this, SDL_WasInit would report video as running and the next call would succeed
        // on the unseen driver.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return VideoFailed("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY names one)");
    }
    InstallWindowBitmapHandler();
    if (driver && std::strcmp(driver, "x11") == 0)
        WatchDisplayConnection();
    g_videoFailure.clear();
    return true;
}

// A destroyed window's record keeps its old id, so the sdl test is what stops it from matching.
NativeWindow* FromId(uint32_t id)
{
    for (const auto& window : g_windows)
        if (window->sdl && window->id == id)
            return window.get();
    return nullptr;
}

// Events without a window of their own go to the focused window, else the
// first live one.
NativeWindow* Target(uint32_t id)
{
    if (NativeWindow* window = FromId(id))
        return window;
    for (const auto& window : g_windows)
        if (window->sdl && window->focused)
            return window.get();
    for (const auto& window : g_windows)
        if (window->sdl)
            return window.get();
    return nullptr;
}

// A null window is dropped silently; callers rely on this to pass the result of Target or to skip
// destroyed records.
void Post(NativeWindow* window, uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0)
{
    if (window)
        g_queue.push_back({window, id, wParam, lParam, 0});
}

// Window pixels to the pixels of the picture shown in it.
intptr_t ClientPoint(NativeWindow* window, int32_t x, int32_t y)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    // With a 1920 x 1080 window showing a 640 x 480 picture, (960, 540) becomes (320, 240). The
    // product is 64-bit so that it cannot overflow, and the point stays as it is when a size is
    // not positive.
    if (width > 0 && height > 0 && window->logicalWidth > 0 && window->logicalHeight > 0) {
        x = static_cast<int32_t>(int64_t{x} * window->logicalWidth / width);
        y = static_cast<int32_t>(int64_t{y} * window->logicalHeight / height);
    }
    return MakeLParam(x, y);
}

// The first character of a UTF-8 text in the code page of the game's
// language; 0 when it has none there or needs two bytes.
uint8_t TextCharacter(const char* text)
{
    const unsigned code = FromUtf8Character(GetCodePage(), text);
    return code <= 0xFF ? static_cast<uint8_t>(code) : 0;
}

void OnWindowEvent(const SDL_WindowEvent& event)
{
    // Uses FromId rather than Target: a window's own event must not be passed on to another
    // window.
    NativeWindow* window = FromId(event.windowID);
    if (!window)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        const bool focused = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // The flag and the devices change while events are collected, but WM_ACTIVATEAPP waits in
        // the queue, so HasFocus can be ahead of what the procedure has been told.
        window->focused = focused;
        ForEachInputDevice([&](InputDevice& device) { device.OnFocus(window, focused); });
        Post(window, WM_ACTIVATEAPP, focused ? 1 : 0);
        break;
    }
    case SDL_WINDOWEVENT_MOVED:
        Post(window, WM_MOVE, 0, MakeLParam(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        Post(window, WM_SIZE, SIZE_RESTORED, MakeLParam(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(window, WM_SIZE, SIZE_MINIMIZED);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        Post(window, WM_SIZE, SIZE_MAXIMIZED);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Post(window, WM_PAINT);
        break;
    default:
        break;
    }
}

void OnKeyEvent(const SDL_KeyboardEvent& event)
{
    const bool down = event.type == SDL_KEYDOWN;
    const int32_t scancode = event.keysym.scancode;
    const int32_t key = DirectInputKeyOfScancode(scancode);
    // Devices get only real changes of a key, so auto-repeat is left out here; the window message
    // below still goes out for repeats.
    if (key && !event.repeat)
        ForEachInputDevice([&](InputDevice& device) { device.OnKey(key, down); });
    const int32_t virtualKey = VirtualKeyOfScancode(scancode);
    if (!virtualKey)
        return;
    // Windows layout: repeat count 1, the key's low seven bits from bit 16, and bit 24 for keys
    // with 0x80 set. Key 0x1C gives 0x001C0001, key 0x9C gives 0x011C0001.
    intptr_t lParam = 1 | ((key & 0x7F) << 16) | ((key & 0x80) ? (1 << 24) : 0);
    // A release also counts as "was down", so a key up carries both bit 30 and bit 31.
    if (!down || event.repeat)
        lParam |= kKeyWasDown;
    if (!down)
        lParam |= kKeyReleased;
    Post(Target(event.windowID), down ? WM_KEYDOWN : WM_KEYUP, virtualKey, lParam);
}

void OnTextEvent(const SDL_TextInputEvent& event)
{
    const uint8_t character = TextCharacter(event.text);
    if (!character)
        return;
    ForEachInputDevice([&](InputDevice& device) { device.OnCharacter(character); });
    // Text arrives after the key press that typed it, so the newest queued key down gets the
    // character. The search ends there even if that one already has a character, so an older press
    // is never given it.
    for (auto it = g_queue.rbegin(); it != g_queue.rend(); ++it)
        if (it->id == WM_KEYDOWN) {
            if (!it->character)
                it->character = character;
            break;
        }
}

void OnMotionEvent(const SDL_MouseMotionEvent& event)
{
    // Devices get the relative movement even when no window is there to take the message.
    ForEachInputDevice([&](InputDevice& device) { device.OnMotion(event.xrel, event.yrel); });
    NativeWindow* window = Target(event.windowID);
    if (!window)
        return;
    // Queued ahead of the move, so the procedure can set the cursor before it handles the new
    // position.
    Post(window, WM_SETCURSOR, 0, MakeLParam(1, WM_MOUSEMOVE));
    Post(window, WM_MOUSEMOVE, 0, ClientPoint(window, event.x, event.y));
}

// Window-system button numbers to left, right, middle, fourth.
int ButtonIndex(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

void OnButtonEvent(const SDL_MouseButtonEvent& event)
{
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    const int index = ButtonIndex(event.button);
    // Devices are told of every button, with -1 for one that ButtonIndex does not name; window
    // messages exist for the first three only.
    ForEachInputDevice([&](InputDevice& device) { device.OnButton(index, down); });
    // The second index is the down flag: 0 picks the release, 1 the press.
    static constexpr uint32_t kMessages[3][2] = {
        {WM_LBUTTONUP, WM_LBUTTONDOWN}, {WM_RBUTTONUP, WM_RBUTTONDOWN}, {WM_MBUTTONUP, WM_MBUTTONDOWN}};
    NativeWindow* window = Target(event.windowID);
    if (window && index >= 0 && index < 3)
        Post(window, kMessages[index][down], 0, ClientPoint(window, event.x, event.y));
}

void OnWheelEvent(const SDL_MouseWheelEvent& event)
{
    float notches = event.preciseY != 0.0f ? event.preciseY : static_cast<float>(event.y);
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    // One notch is 120, as in Windows, so half a notch is 60. Movements that round to 0 are
    // dropped.
    const int32_t delta = static_cast<int32_t>(std::lround(notches * 120.0f));
    if (delta == 0)
        return;
    ForEachInputDevice([&](InputDevice& device) { device.OnWheel(delta); });
    NativeWindow* window = Target(event.windowID);
    // The delta goes in the high word; -120 becomes 0xFF880000, which the receiver must read as a
    // signed 16-bit value.
    if (window)
        Post(window, WM_MOUSEWHEEL, static_cast<uintptr_t>(MakeLParam(0, delta)),
             ClientPoint(window, event.mouseX, event.mouseY));
}

void CloseAllWindows()
{
    for (const auto& window : g_windows)
        Post(window->sdl ? window.get() : nullptr, WM_CLOSE);
}

// A stop signal closes the windows; with none open the loop quits at once.
void TakeStopSignal()
{
    if (g_stopSignal == 0 || g_stopTaken)
        return;
    g_stopTaken = true;
    // With no window nothing would answer WM_CLOSE, so the quit is posted here. The 0 is replaced
    // by the stop code, 143 for SIGTERM or 130 for SIGINT.
    if (std::any_of(g_windows.begin(), g_windows.end(), [](const auto& window) { return window->sdl != nullptr; }))
        CloseAllWindows();
    else
        PostQuitMessage(0);
}

void Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: CloseAllWindows(); break;
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
    case SDL_DISPLAYEVENT:
        for (const auto& window : g_windows)
            Post(window->sdl ? window.get() : nullptr, WM_DISPLAYCHANGE, 32,
                 MakeLParam(GetScreenWidth(), GetScreenHeight()));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKeyEvent(event.key); break;
    case SDL_TEXTINPUT: OnTextEvent(event.text); break;
    case SDL_MOUSEMOTION: OnMotionEvent(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnButtonEvent(event.button); break;
    case SDL_MOUSEWHEEL: OnWheelEvent(event.wheel); break;
    default: break;
    }
}

// Window-system drivers without a window manager never give the focus;
// there the raised window is the foreground one.
bool DriverGivesFocus()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0);
}

// SDL positions the client area, so the borders are taken off for the comparison and added back.
// At (0, 0) with a left border of 4, a top border of 30 and a work area starting at (0, 0), the
// window moves to (4, 30).
void KeepInsideWorkArea(NativeWindow* window)
{
    SDL_Rect area;
    // The display index is negative on failure; the first display is used then.
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window->sdl)), &area) != 0)
        return;
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(window->sdl, &top, &left, nullptr, nullptr);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_SetWindowPosition(window->sdl, std::max(x - left, area.x) + left, std::max(y - top, area.y) + top);
}

}  // namespace

WindowHandle CreateWindow(const std::string& caption, WindowProcedure procedure)
{
    if (!StartVideo())
        return nullptr;
    const int32_t width = GetScreenWidth(), height = GetScreenHeight();
    const uint32_t flags = SDL_WINDOW_HIDDEN;
    SDL_Window* sdl = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                       height, flags | SDL_WINDOW_OPENGL);
    // Drivers without OpenGL still get a window for input.
    if (!sdl)
        sdl = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               flags);
    if (!sdl) {
        DebugOutput((std::string("Window creation failed: ") + SDL_GetError() + "\n").c_str());
        return nullptr;
    }
    return AdoptWindow(sdl, procedure);
}

// Takes over the SDL window, which DestroyWindow or QuitWindowSystem later destroys. The vector
// holds pointers, so the returned handle stays good when more windows are added.
NativeWindow* AdoptWindow(SDL_Window* sdl, WindowProcedure procedure)
{
    auto window = std::make_unique<NativeWindow>();
    window->sdl = sdl;
    window->id = SDL_GetWindowID(sdl);
    window->procedure = procedure;
    g_windows.push_back(std::move(window));
    return g_windows.back().get();
}

void DestroyWindow(WindowHandle window)
{
    if (!IsWindow(window))
        return;
    // Sent while the window is still live, so the procedure can still use the handle and its
    // object.
    CallWindowProcedure(window->procedure, window, WM_DESTROY, 0, 0);
    window->focused = false;
    ForEachInputDevice([&](InputDevice& device) { device.OnFocus(window, false); });
    ForgetWindowBitmap(window);
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
    window->procedure = nullptr;
    window->object = nullptr;
    // Done last so that messages posted during WM_DESTROY go too.
    std::erase_if(g_queue, [&](const WindowMessage& message) { return message.window == window; });
}

// The records themselves stay, so handles still held elsewhere fail IsWindow instead of dangling.
void QuitWindowSystem()
{
    for (const auto& window : g_windows) {
        ForgetWindowBitmap(window.get());
        if (window->sdl)
            SDL_DestroyWindow(window->sdl);
        window->sdl = nullptr;
        window->procedure = nullptr;
        window->object = nullptr;
    }
    g_queue.clear();
    SDL_Quit();
}

std::string GetVideoStartFailure() { return g_videoFailure; }

bool IsWindow(WindowHandle window)
{
    // The pointer is compared before it is read, so null or an unknown handle gives false without
    // being dereferenced.
    for (const auto& known : g_windows)
        if (known.get() == window)
            return window->sdl != nullptr;
    return false;
}

void SetWindowPlacement(WindowHandle window, int32_t width, int32_t height, bool fullScreen)
{
    if (!IsWindow(window))
        return;
    // ClientPoint scales the mouse to this size, which matters in full screen, where the window is
    // as large as the desktop.
    window->logicalWidth = width;
    window->logicalHeight = height;
    SDL_SetWindowResizable(window->sdl, SDL_FALSE);
    if (fullScreen) {
        SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Full screen is left before sizing, and the position is checked last because it must apply to
    // the final window.
    SDL_SetWindowFullscreen(window->sdl, 0);
    SDL_SetWindowAlwaysOnTop(window->sdl, SDL_FALSE);
    SDL_SetWindowSize(window->sdl, width, height);
    KeepInsideWorkArea(window);
}

void ShowWindow(WindowHandle window)
{
    if (IsWindow(window))
        SDL_ShowWindow(window->sdl);
}

void SetForegroundWindow(WindowHandle window)
{
    if (!IsWindow(window))
        return;
    SDL_RaiseWindow(window->sdl);
    if (DriverGivesFocus() || window->focused)
        return;
    // The made-up focus event goes through SDL's queue, so it reaches OnWindowEvent on the same
    // path as a real one at the next CollectEvents.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    event.window.windowID = window->id;
    SDL_PushEvent(&event);
}

void SetWindowCaption(WindowHandle window, const std::string& caption)
{
    if (IsWindow(window))
        SDL_SetWindowTitle(window->sdl, caption.c_str());
}

ScreenRect GetClientRectOnScreen(WindowHandle window)
{
    if (!IsWindow(window))
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &width, &height);
    return {x, y, x + width, y + height};
}

bool HasFocus(WindowHandle window) { return IsWindow(window) && window->focused; }

// Starts video if needed and measures the first display; 0 means that either step failed.
int32_t GetScreenWidth()
{
    SDL_DisplayMode mode;
    return StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int32_t GetScreenHeight()
{
    SDL_DisplayMode mode;
    return StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

void SetWindowObject(WindowHandle window, void* object)
{
    if (IsWindow(window))
        window->object = object;
}

void* GetWindowObject(WindowHandle window) { return IsWindow(window) ? window->object : nullptr; }

WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure)
{
    if (!IsWindow(window))
        return nullptr;
    const WindowProcedure previous = window->procedure;
    window->procedure = procedure;
    return previous;
}

// A null procedure means default handling, so a window without one can still be closed.
intptr_t CallWindowProcedure(WindowProcedure procedure, WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        PostMessage(window, WM_CLOSE, 0, 0);
    return 0;
}

void CollectEvents()
{
    // These two come before the video check so that debugger links and stop signals are served
    // even when no video is running.
    PollDebuggerLinks();
    TakeStopSignal();
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
    PresentWindowBitmaps();
}

bool PeekMessage()
{
    // Not a pure test: it collects events first, so input devices may be called from here.
    CollectEvents();
    return !g_queue.empty() || g_quitPosted;
}

bool GetMessage(WindowMessage& message)
{
    while (!PeekMessage())
        SDL_WaitEventTimeout(nullptr, 10);
    // The loop above ended, so an empty queue means a quit is posted. Clearing the flag delivers
    // it once; a later call waits again.
    if (g_queue.empty()) {
        g_quitPosted = false;
        message = {nullptr, WM_QUIT, static_cast<uintptr_t>(g_quitCode), 0, 0};
        return false;
    }
    message = g_queue.front();
    g_queue.pop_front();
    return true;
}

intptr_t DispatchMessage(const WindowMessage& message)
{
    if (!IsWindow(message.window))
        return 0;
    // Set before the procedure runs, so that it can call GetLastKeyCharacter for the key it is
    // handling. A key that typed nothing resets it to 0.
    if (message.id == WM_KEYDOWN)
        g_lastKeyCharacter = message.character;
    return CallWindowProcedure(message.window->procedure, message.window, message.id, message.wParam,
                               message.lParam);
}

void PostMessage(WindowHandle window, uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    if (IsWindow(window))
        Post(window, id, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    g_quitPosted = true;
    // A stop signal overrides the caller's exit code, even when the procedure posts the quit after
    // an ordinary WM_CLOSE.
    g_quitCode = g_stopSignal != 0 ? kStoppedExitBase + g_stopSignal : exitCode;
}

uint8_t GetLastKeyCharacter() { return g_lastKeyCharacter; }

void ShowCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void HideCursorImage() { ShowCursor(false); }

void YieldProcessor()
{
    // A short sleep rather than a bare yield, so an inactive window does not
    // keep a processor busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace Platform

// The leak suppressions (platform/LeakSuppressions.cpp) come with the window.
__attribute__((used)) static int* const g_windowKeepsLeakSuppressions = &Platform::g_leakSuppressions;
