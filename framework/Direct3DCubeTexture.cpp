/*
 * Creates cube textures and holds the helpers the 2D and volume textures share: usage and pool
 * translation, creation with error reporting, and entry in the device's reset list. Each texture
 * constructor calls Create, which translates the usage flags and goes through CreateDeviceTexture,
 * and then RegisterTexture, whose result tells the destructor whether to leave the list.
 */
#include "framework/Direct3DCubeTexture.h"

#include "framework/Direct3DDevice.h"
#include "framework/DirectXError.h"

namespace {

CObject* CreateCube() { return new CDirect3DCubeTexture(); }
CObject* CreateCubeWith(uint32_t) { return CreateCube(); }

}  // namespace

ONDREL_DEFINE_CLASS_WITH(CDirect3DCubeTexture, CCubeTexture, &CreateCube, &CreateCubeWith);

uint32_t ToDeviceUsage(uint32_t usage)
{
    // Flags are translated one by one and may combine; bits other than these three are dropped.
    uint32_t result = 0;
    if (usage & kTextureDynamic)
        result |= D3DUSAGE_DYNAMIC;
    if (usage & kTextureDepthStencil)
        result |= D3DUSAGE_DEPTHSTENCIL;
    if (usage & kTextureRenderTarget)
        result |= D3DUSAGE_RENDERTARGET;
    return result;
}

D3DPOOL ToDevicePool(uint32_t usage)
{
    // One of the three flags is enough for the default pool: usage 2 gives D3DPOOL_DEFAULT, usage
    // 0 D3DPOOL_MANAGED.
    return (usage & (kTextureDepthStencil | kTextureRenderTarget | kTextureDynamic)) ? D3DPOOL_DEFAULT
                                                                                      : D3DPOOL_MANAGED;
}

bool RegisterTexture(CDirect3DDevice* device, uint32_t usage, CTexture* texture)
{
    // Managed textures stay out of the list because the device keeps their contents through a
    // reset.
    if (device == nullptr || ToDevicePool(usage) != D3DPOOL_DEFAULT)
        return false;
    device->AddTexture(texture);
    return true;
}

void CreateDeviceTexture(CDirect3DDevice* device, const D3DTEXTURE_DESC& desc, const char* operation,
                         std::unique_ptr<CDeviceTexture>* texture)
{
    CRenderDevice* renderDevice = device != nullptr ? device->Device() : nullptr;
    // A null device, or one whose render device does not exist, counts as D3DERR_INVALIDCALL and
    // is raised like a failed creation.
    const int32_t result = renderDevice != nullptr ? renderDevice->CreateTexture(desc, texture) : D3DERR_INVALIDCALL;
    if (result != D3D_OK)
        RaiseDirectXError(operation, result);
}

CDirect3DCubeTexture::CDirect3DCubeTexture() : CCubeTexture(0, CPixelFormat::kUnknown, 0, 0) {}

CDirect3DCubeTexture::CDirect3DCubeTexture(uint32_t edgeSize, CPixelFormat format, uint32_t levels, uint32_t usage,
                                           CDirect3DDevice* device)
    : CCubeTexture(edgeSize, format, levels, usage), m_device(device)
{
    Create();
    m_registered = RegisterTexture(device, usage, this);
}

CDirect3DCubeTexture::~CDirect3DCubeTexture()
{
    if (m_registered)
        m_device->RemoveTexture(this);
}

void CDirect3DCubeTexture::Create()
{
    if (m_texture)
        return;
    D3DTEXTURE_DESC desc;
    desc.kind = EDeviceTextureKind::kCube;
    desc.width = desc.height = EdgeSize();
    desc.levels = MipLevels();
    desc.usage = ToDeviceUsage(Usage());
    desc.format = Format();
    desc.pool = ToDevicePool(Usage());
    CreateDeviceTexture(m_device, desc, "CDirect3DCubeTexture::CDirect3DCubeTexture", &m_texture);
}

CDeviceSurface* CDirect3DCubeTexture::SurfaceLevel(uint32_t face, uint32_t level) const
{
    return m_texture ? m_texture->GetSurfaceLevel(face, level) : nullptr;
}
