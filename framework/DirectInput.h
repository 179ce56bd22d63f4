#pragma once
#include "platform/InputDevices.h"

#include <vector>

// The input system: the list of attached input devices, kept for the whole
// run and added to at every initialisation.
class CDirectInput {
public:
    static void Initialize();
    static void Release();
    static bool IsInitialized();
    static const std::vector<Platform::InputDeviceInstance>& GetDevices();
    // The first listed device whose type has that low byte; nullptr when none.
    static const Platform::InputDeviceInstance* FindDevice(uint32_t type);
};
