#pragma once
#include <memory>

#include "framework/CubeTexture.h"
#include "framework/RenderDevice.h"

class CDirect3DDevice;

// A cube texture on the device; usage flags as the 2D texture's.
class CDirect3DCubeTexture : public CCubeTexture {
    ONDREL_DECLARE_CLASS()

public:
    CDirect3DCubeTexture();
    CDirect3DCubeTexture(uint32_t edgeSize, CPixelFormat format, uint32_t levels, uint32_t usage,
                         CDirect3DDevice* device);
    ~CDirect3DCubeTexture() override;

    void Create();
    void ReleaseDeviceObject() override { m_texture.reset(); }
    CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }
    CDeviceSurface* SurfaceLevel(uint32_t face, uint32_t level) const;

private:
    CDirect3DDevice* m_device = nullptr;
    std::unique_ptr<CDeviceTexture> m_texture;
    bool m_registered = false;
};

// Device usage and pool of the engine's texture usage flags.
uint32_t ToDeviceUsage(uint32_t usage);
D3DPOOL ToDevicePool(uint32_t usage);
// Enters a default-pool texture in the device's reset list; whether it did.
bool RegisterTexture(CDirect3DDevice* device, uint32_t usage, CTexture* texture);
// Creates a device texture or raises the DirectX error with the operation text.
void CreateDeviceTexture(CDirect3DDevice* device, const D3DTEXTURE_DESC& desc, const char* operation,
                         std::unique_ptr<CDeviceTexture>* texture);
