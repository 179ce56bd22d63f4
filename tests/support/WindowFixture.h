#pragma once
#include "framework/DisplaySettings.h"
#include "platform/GLDevice.h"

#include <cstdint>
#include <memory>

// Helpers for tests that open the engine's window.

// A display mode of that size, windowed unless asked.
CDisplaySettings WindowSettings(int32_t width, int32_t height, bool fullScreen = false);

// The window system without a display: call before the first window.
void UseHeadlessVideo();

// After a test's window is destroyed: takes the quit message its
// destruction posted (it would end the next test) and stops the pump task
// (the task list is shared by the whole test program).
void ForgetWindowLeftovers();

// The display drawing through a new OpenGL device of that size on the
// window, its states reset: D3D_OK, or the device's refusal.
int32_t AttachOpenGLDisplay(Platform::WindowHandle window, int32_t width, int32_t height, std::unique_ptr<CRenderDevice>& device);
