#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/PixelFormat.h"
#include "framework/RenderDevice.h"
#include "platform/WindowMessages.h"

// The display adapters and the OpenGL render device, for the engine's
// Direct3D-shaped display classes. No OpenGL type shows here.

namespace Platform {

struct SDisplayModeInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    CPixelFormat format;
};

struct SDisplayAdapterInfo {
    std::string name;
    SDisplayModeInfo desktop;
    // In the order a8r8g8b8, a1r5g5b5, r5g6b5 modes, each as the system lists them.
    std::vector<SDisplayModeInfo> modes;
};

// One entry per display of the video system; empty when it cannot start.
std::vector<SDisplayAdapterInfo> EnumerateDisplayAdapters();

// An OpenGL 3.3 device drawing into an off-screen back buffer of the
// parameters' size and presenting it on the window. D3D_OK, or the reason
// the window cannot carry one.
int32_t CreateRenderDevice(WindowHandle window, const D3DPRESENT_PARAMETERS& parameters,
                           std::unique_ptr<CRenderDevice>* device);

// Who answers CreateRenderDevice: null for the OpenGL device. Tests put a
// creator here to see the display refused a device, or given another one.
// Returns the creator it replaces.
using RenderDeviceCreator = std::function<int32_t(WindowHandle window, const D3DPRESENT_PARAMETERS& parameters,
                                                  std::unique_ptr<CRenderDevice>* device)>;
RenderDeviceCreator SetRenderDeviceCreator(RenderDeviceCreator creator);

}  // namespace Platform
