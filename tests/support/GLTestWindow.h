#pragma once
#include <cstdlib>

#include "platform/Window.h"

// A window for drawing tests. Without a chosen video driver the tests use
// SDL's offscreen driver, which gives an OpenGL context without a display.
class CGLTestWindow {
public:
    CGLTestWindow(int32_t width, int32_t height)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_handle = Platform::CreateWindow("Q7 - D3D", &Platform::DefWindowProc);
        if (m_handle != nullptr)
            Platform::SetWindowPlacement(m_handle, width, height, false);
    }
    ~CGLTestWindow()
    {
        if (m_handle != nullptr)
            Platform::DestroyWindow(m_handle);
    }
    CGLTestWindow(const CGLTestWindow&) = delete;
    CGLTestWindow& operator=(const CGLTestWindow&) = delete;

    Platform::WindowHandle Handle() const { return m_handle; }

private:
    Platform::WindowHandle m_handle = nullptr;
};
