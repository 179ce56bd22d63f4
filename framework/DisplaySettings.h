#pragma once
#include <cstdint>

// A display mode. The formats are pixel-format codes.
struct CDisplaySettings {
    static constexpr uint32_t kFullScreen = 1;

    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Full screen only; 0 = the default rate.
    int32_t refreshRate = 0;
    // 1 = present at the vertical retrace, anything else = at once.
    int32_t verticalSync = 1;
    int32_t backBufferCount = 1;
    int32_t backBufferFormat = 0;
    int32_t depthStencilFormat = 0;

    bool IsFullScreen() const { return (flags & kFullScreen) != 0; }
};
