/*
 * Opens and closes one owned input device, giving up acquisition before the object is destroyed.
 */
#include "framework/DirectInputDevice.h"

void CDirectInputDevice::Instance(const Platform::InputDeviceInstance& instance)
{
    m_device = std::make_unique<Platform::InputDevice>(instance);
}

void CDirectInputDevice::Release()
{
    if (m_device)
        m_device->Unacquire();
    m_device.reset();
}
