/*
 * Declares a volume texture that owns its device texture and can drop and re-create it around a
 * device reset while the object itself stays alive.
 */
#pragma once
#include <memory>

#include "framework/3DTexture.h"
#include "framework/RenderDevice.h"

class CDirect3DDevice;

// A volume texture on the device; usage flags as the 2D texture's.
class CDirect3D3DTexture : public C3DTexture {
    ONDREL_DECLARE_CLASS()

public:
    CDirect3D3DTexture();
    CDirect3D3DTexture(uint32_t width, uint32_t height, uint32_t depth, CPixelFormat format, uint32_t levels,
                       uint32_t usage, CDirect3DDevice* device);
    ~CDirect3D3DTexture() override;

    void Create();
    void ReleaseDeviceObject() override { m_texture.reset(); }
    CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }

private:
    CDirect3DDevice* m_device = nullptr;
    std::unique_ptr<CDeviceTexture> m_texture;
    // Set when the constructor entered the texture in the device's list; tells the destructor to
    // remove it.
    bool m_registered = false;
};
