#pragma once
#include "platform/WindowMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Windows that show pixels copied into them (DrawBitmapToWindow) rather than
// 3D, and the display-mode switch of a program that shows its pictures at a
// size of its own.
namespace Platform {

// A hidden window with a client area of width x height at x, y (screen
// pixels). A child window stays over its parent's area: x, y are then
// relative to the parent's client area. nullptr when the window system
// refuses.
WindowHandle CreateBitmapWindow(const std::string& caption, WindowHandle parent, int32_t x, int32_t y, int32_t width,
                                int32_t height, bool child, WindowProcedure procedure);
// Keeps the window above the others.
void SetWindowTopMost(WindowHandle window);
void SetWindowPosition(WindowHandle window, int32_t x, int32_t y);

// What the window shows now, as 0xAARRGGBB pixels, rows top first. Call from
// the thread that collects events. False for a window that shows nothing.
bool ReadWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

// Switches the display to width x height; false (nothing changes) when the
// display has no such mode. A switch back to the desktop's size restores it.
bool ChangeDisplaySize(int32_t width, int32_t height);
// The size the display runs at now.
int32_t GetDisplayWidth();
int32_t GetDisplayHeight();
// Tests: decides the switches instead of the display (an empty function
// puts the display back in charge).
void SetDisplaySwitchForTests(std::function<bool(int32_t width, int32_t height)> decide);

}  // namespace Platform
