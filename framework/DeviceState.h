#pragma once
#include <array>
#include <cstdint>

#include "framework/DeviceTypes.h"

class CDeviceBuffer;
class CDeviceTexture;

// A shadow of everything a Direct3D 9 device remembers between calls, starting
// from Direct3D 9's defaults. Devices keep one to answer for state they were
// never sent.
struct CDeviceState {
    static constexpr uint32_t kMaxStages = 8;
    static constexpr uint32_t kMaxSamplers = 16;
    static constexpr uint32_t kMaxLights = 8;
    static constexpr uint32_t kMaxStreams = 8;
    static constexpr uint32_t kMaxClipPlanes = 6;
    static constexpr uint32_t kTransformSlots = D3DTS_WORLDMATRIX(256);

    using Matrix = std::array<float, 16>;

    std::array<uint32_t, D3DRS_COUNT> renderStates{};
    std::array<std::array<uint32_t, D3DSAMP_COUNT>, kMaxSamplers> samplerStates{};
    std::array<std::array<uint32_t, D3DTSS_COUNT>, kMaxStages> stageStates{};
    std::array<Matrix, kTransformSlots> transforms{};
    std::array<D3DLIGHT9, kMaxLights> lights{};
    std::array<bool, kMaxLights> lightEnabled{};
    D3DMATERIAL9 material;
    D3DVIEWPORT9 viewport;
    std::array<std::array<float, 4>, kMaxClipPlanes> clipPlanes{};
    std::array<CDeviceTexture*, kMaxSamplers> textures{};
    std::array<CDeviceBuffer*, kMaxStreams> streams{};
    std::array<uint32_t, kMaxStreams> streamStrides{};
    CDeviceBuffer* indices = nullptr;
    uint32_t fvf = 0;
    uint32_t currentPalette = 0;

    // Direct3D 9's defaults for a device whose back buffer has this size.
    CDeviceState(uint32_t width = 0, uint32_t height = 0);

    static const Matrix kIdentity;
};
