#pragma once
#include <cstdlib>

#include "platform/GLDevice.h"
#include "platform/GLRenderDevice.h"
#include "platform/Window.h"

#include <memory>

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

// An OpenGL device on window for drawing tests, set for flat drawing: no
// lighting, no culling, no depth test. Null when the device cannot start.
inline std::unique_ptr<Platform::CGLRenderDevice> CreateFlatTestDevice(Platform::WindowHandle window, uint32_t width,
                                                                       uint32_t height)
{
    D3DPRESENT_PARAMETERS parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    std::unique_ptr<CRenderDevice> created;
    if (window == nullptr || Platform::CreateRenderDevice(window, parameters, &created) != D3D_OK)
        return nullptr;
    std::unique_ptr<Platform::CGLRenderDevice> device(static_cast<Platform::CGLRenderDevice*>(created.release()));
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    return device;
}
