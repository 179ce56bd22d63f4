/*
 * Builds SDL events by hand and pushes them into SDL's queue, where the normal event loop picks
 * them up. Each function zeroes an event, fills in the fields for its kind and hands it to Push,
 * which stamps the time. Nothing is delivered before the queue is next read, and the result of the
 * push is not reported.
 */
#include "platform/InjectedInput.h"

#include "platform/KeyCodes.h"
#include "platform/NativeWindow.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {

// The handle is checked before its id is read; a window that is gone or null gives id 0, which SDL
// uses for no window.
uint32_t WindowId(WindowHandle window) { return IsWindow(window) ? window->id : 0; }

void Push(SDL_Event& event)
{
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void PushWindowEvent(WindowHandle window, SDL_WindowEventID id)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    event.window.windowID = WindowId(window);
    Push(event);
}

}  // namespace

void InjectKey(WindowHandle window, int32_t key, bool down, bool repeat)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    // Only the scancode is filled in; the virtual key code and modifiers stay zero.
    event.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeOfDirectInputKey(key));
    Push(event);
}

void InjectText(WindowHandle window, const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId(window);
    // The event was zeroed and the last byte is never written, so the text always ends in a zero.
    // Longer text is cut.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    Push(event);
}

void InjectMouseMotion(WindowHandle window, int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId(window);
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    Push(event);
}

void InjectMouseButton(WindowHandle window, int index, bool down, int32_t x, int32_t y)
{
    static constexpr uint8_t kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId(window);
    // Out-of-range indices go to the nearest button: 7 acts as 3, the fourth button.
    event.button.button = kButtons[std::clamp(index, 0, 3)];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    Push(event);
}

void InjectMouseWheel(WindowHandle window, int32_t delta)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = WindowId(window);
    // The whole-notch field drops fractions toward zero: a delta of 60 gives 0.5 here and 0 below,
    // and -180 gives -1.5 and -1.
    event.wheel.preciseY = static_cast<float>(delta) / 120.0f;
    event.wheel.y = delta / 120;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
}

void InjectFocus(WindowHandle window, bool focused)
{
    PushWindowEvent(window, focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void InjectMinimize(WindowHandle window, bool minimized)
{
    PushWindowEvent(window, minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

void InjectClose(WindowHandle window) { PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }

}  // namespace Platform
