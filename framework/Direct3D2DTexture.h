#pragma once
#include <memory>

#include "framework/2DTexture.h"
#include "framework/RenderDevice.h"

class CDirect3DDevice;
class CDirect3DPalette;

// A 2D texture on the device. Usage flags: depth-stencil 1, render target 2,
// dynamic 4; any of them puts it in the device's default pool, re-created
// empty after a reset, otherwise the device keeps its contents.
class CDirect3D2DTexture : public C2DTexture {
    ONDREL_DECLARE_CLASS()

public:
    // An empty texture (the class factories): no device, nothing to draw.
    CDirect3D2DTexture();
    // Device failures raise Ondrel::CDirectXException.
    CDirect3D2DTexture(uint32_t width, uint32_t height, CPixelFormat format, uint32_t levels, uint32_t usage,
                       CDirect3DPalette* palette, CDirect3DDevice* device);
    ~CDirect3D2DTexture() override;

    // Makes the device texture when there is none (construction, restore).
    void Create();
    void ReleaseDeviceObject() override { m_texture.reset(); }
    CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }
    int32_t PaletteNumber() const override;
    // Converts a surface into a level; nothing while the device texture is
    // released. Compressed levels are left as they are.
    void UpdateLevel(uint32_t level, Ondrel::CSurface& surface) override;
    // The device's lock of a level; refused while the device texture is
    // released, for compressed levels and for a level already locked.
    bool LockLevel(uint32_t level, Ondrel::CSurface& view) override;
    void UnlockLevel(uint32_t level) override;
    // The device surface of a level (and cube face for cube textures).
    CDeviceSurface* SurfaceLevel(uint32_t level) const;

private:
    CDirect3DDevice* m_device = nullptr;
    CDirect3DPalette* m_palette = nullptr;  // one counted reference
    std::unique_ptr<CDeviceTexture> m_texture;
    bool m_registered = false;
};
