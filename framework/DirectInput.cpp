/*
 * Keeps the enumerated input devices in one process-wide list, built on first use; the initialised
 * flag is separate, so releasing leaves the list filled.
 */
#include "framework/DirectInput.h"

namespace {

bool g_initialized = false;

std::vector<Platform::InputDeviceInstance>& Devices()
{
    static std::vector<Platform::InputDeviceInstance> devices;
    return devices;
}

}  // namespace

void CDirectInput::Initialize()
{
    for (const Platform::InputDeviceInstance& instance : Platform::EnumerateInputDevices())
        Devices().push_back(instance);
    g_initialized = true;
}

void CDirectInput::Release() { g_initialized = false; }

bool CDirectInput::IsInitialized() { return g_initialized; }

const std::vector<Platform::InputDeviceInstance>& CDirectInput::GetDevices() { return Devices(); }

const Platform::InputDeviceInstance* CDirectInput::FindDevice(uint32_t type)
{
    // Only the low byte is compared: a deviceType of 0x0113 matches type 0x13, and a type above
    // 0xFF matches nothing.
    for (const Platform::InputDeviceInstance& instance : Devices())
        if ((instance.deviceType & 0xFF) == type)
            return &instance;
    return nullptr;
}
