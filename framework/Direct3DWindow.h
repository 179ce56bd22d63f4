#pragma once
#include "framework/Window.h"

#include <functional>

// Called with its argument after every change of activation.
using CActivationCallback = std::function<void(void*)>;

// The window the display uses: after its first creation the keyboard is read
// as buffered events and the mouse as relative state at every pump step;
// activation changes acquire or release the input devices and restore or
// release the device's resources.
class CDirect3DWindow : public CWindow {
public:
    ~CDirect3DWindow() override;

    void Create(const CDisplaySettings& settings, const std::string& name) override;
    void OnActivate() override;
    void Destroy() override;
    CWindowDevice* GetDevice() override { return m_device; }
    void Pump() override;

    void ReadKeyboard();
    void ReadMouse();

    // The display's device; none until the display sets it.
    void SetDevice(CWindowDevice* device) { m_device = device; }

    static CDirect3DWindow* GetCurrent();
    static void SetActivationCallback(CActivationCallback callback, void* argument);

private:
    void StartKeyboard();
    void StartMouse();
    void UseDeviceInput();

    CWindowDevice* m_device = nullptr;
};
