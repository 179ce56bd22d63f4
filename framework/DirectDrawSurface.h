#pragma once
#include <memory>

#include "framework/Surface.h"

class CDirect3DSurface;
class CDirect3D2DTexture;
class CDeviceSurface;

namespace Platform {
class CDeviceContext;
class CFreeTypeTextDevice;
}

namespace Ondrel {

// A surface on the device: a device surface or a 2D texture of one level.
// Create makes it the owner of a new device object; Attach makes it a view
// of one owned elsewhere, which it never destroys.
class CDirectDrawSurface : public CSurface {
public:
    // Create flags: 0x1 a texture (0x100 with it: a render-target texture),
    // otherwise a device surface (0x2: in processor memory).
    enum : uint32_t { kTexture = 0x1, kSystemMemory = 0x2, kRenderTarget = 0x100 };

    CDirectDrawSurface();
    ~CDirectDrawSurface() override;

    // Device refusals raise Ondrel::CDirectXException.
    void Create(int32_t width, int32_t height, CPixelFormat format, uint32_t flags);
    void Attach(CDirect3DSurface* surface);
    // Destroys what Create made; size and format stay for a later Create.
    void ReleaseResources();

    void VirtualLock(int32_t level) override;
    void VirtualUnlock() override;
    // Locks a viewport, or the whole surface for null: bits address the
    // viewport's top-left pixel.
    void LockViewport(const CViewport* viewport);
    void UnlockViewport(const CViewport* viewport);

    // The device context that draws text on the surface (level 0 of a
    // texture); null for a texture whose format holds no 32-bit colour.
    Platform::CDeviceContext* GetDC();
    void ReleaseDC(Platform::CDeviceContext* context);

    // Fills with a 0xAARRGGBB colour: by the device for surfaces in its own
    // memory, in software otherwise.
    void Clear(uint32_t color);
    void Clear(const CViewport& rect, uint32_t color);

    CDirect3DSurface* DeviceSurface() const { return m_surface; }
    CDirect3D2DTexture* Texture() const { return m_texture; }
    bool HasDeviceObject() const { return m_surface != nullptr || m_texture != nullptr; }
    // Whether the device can copy and fill it (a device surface outside
    // processor memory).
    bool IsDeviceSurface() const;

private:
    void FillWithDevice(const CViewport* rect, uint32_t color);

    bool m_ownsDeviceObjects = false;
    CDirect3DSurface* m_surface = nullptr;
    CDirect3D2DTexture* m_texture = nullptr;  // one counted reference when owned
    int32_t m_lockedLevel = 0;
    CDeviceSurface* m_levelSurface = nullptr;
    std::unique_ptr<Platform::CFreeTypeTextDevice> m_context;
};

}  // namespace Ondrel
