#pragma once
#include "platform/WindowMessages.h"

#include <cstdint>

// Input pushed into the window system's event queue as if a device had sent
// it; it takes the same road as real input. Tests and replays use it.
namespace Platform {

// key: a buffered-keyboard key code.
void InjectKey(WindowHandle window, int32_t key, bool down, bool repeat = false);
// The text a key press typed (UTF-8).
void InjectText(WindowHandle window, const char* text);
// Pointer at (x, y) in window pixels, moved by (dx, dy).
void InjectMouseMotion(WindowHandle window, int32_t x, int32_t y, int32_t dx, int32_t dy);
// index: 0 left, 1 right, 2 middle, 3 fourth.
void InjectMouseButton(WindowHandle window, int index, bool down, int32_t x = 0, int32_t y = 0);
// delta in 120ths of a notch, positive away from the user.
void InjectMouseWheel(WindowHandle window, int32_t delta);
void InjectFocus(WindowHandle window, bool focused);
void InjectMinimize(WindowHandle window, bool minimized);
void InjectClose(WindowHandle window);

}  // namespace Platform
