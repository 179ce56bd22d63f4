#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/DeviceTypes.h"
#include "framework/DisplaySettings.h"

// The display adapters, found once on first use, and the adapter and device
// type the display selects before it starts the device.

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };

struct CDirect3DDeviceType {
    // One record per accepted mode: windowed, vertical sync 1, one back
    // buffer, the mode's format, depth format unknown.
    std::vector<CDisplaySettings> modes;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DCAPS9 caps;
    std::string name;  // "HAL" or "REF"
};

struct CDirect3DAdapter {
    std::vector<CDirect3DDeviceType> deviceTypes;
    uint32_t ordinal = 0;
    std::string identifier;
    // The desktop mode: size, refresh rate and pixel format.
    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    uint32_t desktopRefreshRate = 0;
    int32_t desktopFormat = 0;
};

// The adapter list, built by the first call; empty when the video system
// cannot start.
const std::vector<CDirect3DAdapter>& GetAdapters();

void SetCurrentAdapter(const CDirect3DAdapter* adapter);
const CDirect3DAdapter* GetCurrentAdapter();
void SetCurrentDeviceType(const CDirect3DDeviceType* deviceType);
const CDirect3DDeviceType* GetCurrentDeviceType();
