/*
 * Lists the display adapters with their modes and remembers which adapter and device type are
 * current. GetAdapters builds the list from the platform's data on its first call and returns the
 * same list afterwards. The current pointers are separate from it: they start null, are stored as
 * given and are not owned.
 */
#include "framework/Direct3D.h"

#include "platform/GLDevice.h"

namespace {

const CDirect3DAdapter* g_currentAdapter = nullptr;
const CDirect3DDeviceType* g_currentDeviceType = nullptr;

// The OpenGL device draws every state on the hardware: one HAL type per adapter.
CDirect3DDeviceType HardwareType(const Platform::SDisplayAdapterInfo& info)
{
    CDirect3DDeviceType type;
    type.type = D3DDEVTYPE_HAL;
    type.name = "HAL";
    type.caps.devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    for (const Platform::SDisplayModeInfo& mode : info.modes) {
        CDisplaySettings settings;
        settings.width = static_cast<int32_t>(mode.width);
        settings.height = static_cast<int32_t>(mode.height);
        settings.refreshRate = static_cast<int32_t>(mode.refreshRate);
        settings.backBufferFormat = mode.format;
        type.modes.push_back(settings);
    }
    return type;
}

std::vector<CDirect3DAdapter> EnumerateAdapters()
{
    std::vector<CDirect3DAdapter> adapters;
    for (const Platform::SDisplayAdapterInfo& info : Platform::EnumerateDisplayAdapters()) {
        CDirect3DAdapter adapter;
        // Read before the push, the list's size is the index this adapter will get: 0 for the
        // first, 1 for the second.
        adapter.ordinal = static_cast<uint32_t>(adapters.size());
        adapter.identifier = info.name;
        adapter.desktopWidth = info.desktop.width;
        adapter.desktopHeight = info.desktop.height;
        adapter.desktopRefreshRate = info.desktop.refreshRate;
        adapter.desktopFormat = info.desktop.format;
        adapter.deviceTypes.push_back(HardwareType(info));
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

}  // namespace

const std::vector<CDirect3DAdapter>& GetAdapters()
{
    // Built once, even if several threads call first together, and never changed after that.
    // Pointers into the list therefore stay valid while the program runs, but a display connected
    // later does not appear.
    static const std::vector<CDirect3DAdapter> adapters = EnumerateAdapters();
    return adapters;
}

// The pointer is kept, not a copy, so the adapter must outlive its time as the current one. Null
// clears the choice.
void SetCurrentAdapter(const CDirect3DAdapter* adapter) { g_currentAdapter = adapter; }
const CDirect3DAdapter* GetCurrentAdapter() { return g_currentAdapter; }
void SetCurrentDeviceType(const CDirect3DDeviceType* deviceType) { g_currentDeviceType = deviceType; }
const CDirect3DDeviceType* GetCurrentDeviceType() { return g_currentDeviceType; }
