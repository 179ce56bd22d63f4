/*
 * Creates a volume texture on the device through the helpers shared with the cube texture. The
 * same Create serves the constructor and the device's restore pass, which calls it after
 * ReleaseDeviceObject has dropped the old device texture; the destructor leaves the reset list.
 */
#include "framework/Direct3D3DTexture.h"

#include "framework/Direct3DCubeTexture.h"
#include "framework/Direct3DDevice.h"

namespace {

CObject* CreateVolume() { return new CDirect3D3DTexture(); }
CObject* CreateVolumeWith(uint32_t) { return CreateVolume(); }

}  // namespace

ONDREL_DEFINE_CLASS_WITH(CDirect3D3DTexture, C3DTexture, &CreateVolume, &CreateVolumeWith);

CDirect3D3DTexture::CDirect3D3DTexture() : C3DTexture(0, 0, 0, CPixelFormat::kUnknown, 0, 0) {}

CDirect3D3DTexture::CDirect3D3DTexture(uint32_t width, uint32_t height, uint32_t depth, CPixelFormat format,
                                       uint32_t levels, uint32_t usage, CDirect3DDevice* device)
    : C3DTexture(width, height, depth, format, levels, usage), m_device(device)
{
    Create();
    // Registered only once creation has succeeded, so a raise leaves no pointer to a dead object
    // in the device's list.
    m_registered = RegisterTexture(device, usage, this);
}

CDirect3D3DTexture::~CDirect3D3DTexture()
{
    if (m_registered)
        m_device->RemoveTexture(this);
}

void CDirect3D3DTexture::Create()
{
    if (m_texture)
        return;
    D3DTEXTURE_DESC desc;
    desc.kind = EDeviceTextureKind::kVolume;
    desc.width = Width();
    desc.height = Height();
    desc.depth = Depth();
    desc.levels = MipLevels();
    desc.usage = ToDeviceUsage(Usage());
    desc.format = Format();
    desc.pool = ToDevicePool(Usage());
    CreateDeviceTexture(m_device, desc, "CDirect3D3DTexture::CDirect3D3DTexture", &m_texture);
}
