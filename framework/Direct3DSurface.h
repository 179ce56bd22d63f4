#pragma once
#include <memory>

#include "framework/Surface.h"

class CDeviceSurface;
class CDirect3DDevice;

namespace Platform {
class CDeviceContext;
class CFreeTypeTextDevice;
}

// A text device over the whole of a device surface, locked for writing until
// it is closed (32-bit colour formats only). D3D_OK or the device's refusal.
int32_t OpenDeviceContext(CDeviceSurface& surface, std::unique_ptr<Platform::CFreeTypeTextDevice>* context);
int32_t CloseDeviceContext(CDeviceSurface& surface, std::unique_ptr<Platform::CFreeTypeTextDevice>* context);

// One picture of the device as an engine surface: an offscreen or depth
// surface it created itself, or a view of a surface the device or a texture
// owns (render targets, texture levels). Every wrapper is in the device's
// surface list, so its device surface is released around resets.
class CDirect3DSurface : public Ondrel::CSurface {
public:
    // An empty wrapper.
    explicit CDirect3DSurface(CDirect3DDevice& device);
    // A view of a surface owned elsewhere.
    CDirect3DSurface(CDeviceSurface* surface, CDirect3DDevice& device);
    // A surface of its own; the system-memory flag 1 asks for processor
    // memory. A failure raises Ondrel::CDirectXException.
    CDirect3DSurface(int32_t width, int32_t height, CPixelFormat format, int32_t systemMemory,
                     CDirect3DDevice& device);
    ~CDirect3DSurface() override;

    void Initialize(int32_t width, int32_t height, CPixelFormat format, int32_t systemMemory);
    // Views a device surface; the size and format become its own.
    void Attach(CDeviceSurface* surface);
    void Release();
    // After a reset: a surface made here is made again (empty).
    void Restore();

    // Locks a viewport (inclusive rectangle) or the whole surface; bits then
    // address the viewport's top-left pixel. Failures raise
    // Ondrel::CDirectXException.
    void LockViewport(const CViewport* viewport);
    void UnlockViewport(const CViewport* viewport);

    // The device context that draws text on the surface; failures raise
    // Ondrel::CDirectXException. The pixels stay locked until ReleaseDC.
    Platform::CDeviceContext* GetDC();
    void ReleaseDC(Platform::CDeviceContext* context);

    // The lock protocol's access: a wrapper whose device surface is released
    // (a lost focus, a mode change) gives no pixels instead of failing.
    void VirtualLock(int32_t level) override;
    void VirtualUnlock() override;

    CDeviceSurface* DeviceSurface() const { return m_surface; }
    bool IsSystemMemory() const { return m_systemMemory; }
    bool IsCreatedHere() const { return m_createdHere; }

private:
    CDirect3DDevice& m_device;
    CDeviceSurface* m_surface = nullptr;
    std::unique_ptr<CDeviceSurface> m_owned;
    std::unique_ptr<Platform::CFreeTypeTextDevice> m_context;
    bool m_createdHere = false;
    bool m_systemMemory = false;
    bool m_locked = false;
};
