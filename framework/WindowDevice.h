#pragma once
#include "framework/DisplaySettings.h"
#include "platform/WindowMessages.h"

// What the window asks of the rendering device that shows its picture; the
// display's device implements it.
class CWindowDevice {
public:
    virtual ~CWindowDevice() = default;

    // Whether the device has been created.
    virtual bool IsCreated() const = 0;
    // Creates the device for the window, or resets it to new settings.
    virtual void Initialize(Platform::WindowHandle window, const CDisplaySettings& settings) = 0;
    // Around a loss of the focus: drop and re-create what does not survive it.
    virtual void ReleaseResources() = 0;
    virtual void RestoreResources() = 0;
    // Shows the last picture again.
    virtual void Present() = 0;
};
