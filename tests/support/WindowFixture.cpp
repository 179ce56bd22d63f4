/*
 * Sets up and cleans up around window tests: display settings, video driver, leftover messages and
 * the OpenGL device behind the display.
 */
#include "tests/support/WindowFixture.h"

#include "framework/Display.h"
#include "framework/Task.h"
#include "framework/Window.h"

#include <cstdlib>

CDisplaySettings WindowSettings(int32_t width, int32_t height, bool fullScreen)
{
    CDisplaySettings settings;
    settings.width = width;
    settings.height = height;
    settings.flags = fullScreen ? CDisplaySettings::kFullScreen : 0;
    return settings;
}

// The last argument, 0, keeps a value already set, so the environment can still choose another
// driver.
void UseHeadlessVideo() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

void ForgetWindowLeftovers()
{
    Platform::WindowMessage message;
    while (Platform::PeekMessage())
        Platform::GetMessage(message);
    CWindow::GetPumpTask().Stop();
}

int32_t AttachOpenGLDisplay(Platform::WindowHandle window, int32_t width, int32_t height, std::unique_ptr<CRenderDevice>& device)
{
    D3DPRESENT_PARAMETERS parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    const int32_t result = Platform::CreateRenderDevice(window, parameters, &device);
    if (result != D3D_OK)
        return result;
    // Reached only once the device exists. The display gets a bare pointer while the caller keeps
    // ownership, so device must stay alive as long as the display uses it.
    CDisplay::ResetStates();
    CDisplay::AttachDevice(device.get(), width, height);
    return D3D_OK;
}
