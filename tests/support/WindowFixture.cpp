#include "tests/support/WindowFixture.h"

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

void UseHeadlessVideo() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

void ForgetWindowLeftovers()
{
    Platform::WindowMessage message;
    while (Platform::PeekMessage())
        Platform::GetMessage(message);
    CWindow::GetPumpTask().Stop();
}
