#pragma once
#include "platform/InputDevices.h"

#include <memory>

// Holds one input device, or nothing.
class CDirectInputDevice {
public:
    // Opens the device of the instance, replacing the one held.
    void Instance(const Platform::InputDeviceInstance& instance);
    // Unacquires, closes and forgets the device.
    void Release();
    Platform::InputDevice* Get() const { return m_device.get(); }
    explicit operator bool() const { return m_device != nullptr; }

private:
    std::unique_ptr<Platform::InputDevice> m_device;
};
