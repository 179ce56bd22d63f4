/*
 * Destroys a window while a render device and a vertex buffer made for it are still alive, then
 * releases the buffer and the device in that order; the test passes when neither release crashes.
 */
#include "platform/GLRenderDevice.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/GLDevice.h"
#include "platform/Window.h"

namespace {

// A quit destroys the window first; the engine releases its display after.
TEST(GLDeviceLifetime, ResourcesOutlivingTheirWindowAreReleasedQuietly)
{
    // The last argument 0 keeps a video driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Platform::WindowHandle window = Platform::CreateWindow("Q7 - D3D", &Platform::DefWindowProc);
    ASSERT_NE(window, nullptr);
    Platform::SetWindowPlacement(window, 64, 48, false);
    D3DPRESENT_PARAMETERS parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 48;
    std::unique_ptr<CRenderDevice> device;
    ASSERT_EQ(Platform::CreateRenderDevice(window, parameters, &device), D3D_OK);
    std::unique_ptr<CDeviceBuffer> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer), D3D_OK);

    Platform::DestroyWindow(window);
    buffer.reset();
    device.reset();
    SUCCEED();
}

}  // namespace
