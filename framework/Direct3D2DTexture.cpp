/*
 * Creates a 2D texture on the device, lends out its levels as surfaces for writing, and takes part
 * in the device's reset cycle. The constructor makes the device texture and enters it in the reset
 * list if it needs re-creation; the device later drops it and calls Create again, so the other
 * methods must cope with a missing device texture. UpdateLevel pairs LockLevel with UnlockLevel,
 * and so must other callers that get true.
 */
#include "framework/Direct3D2DTexture.h"

#include <algorithm>

#include "framework/Direct3DCubeTexture.h"
#include "framework/Direct3DDevice.h"
#include "framework/Direct3DPalette.h"
#include "framework/Surface.h"

namespace {

CObject* Create2D() { return new CDirect3D2DTexture(); }
CObject* Create2DWith(uint32_t) { return Create2D(); }

}  // namespace

ONDREL_DEFINE_CLASS_WITH(CDirect3D2DTexture, C2DTexture, &Create2D, &Create2DWith);

CDirect3D2DTexture::CDirect3D2DTexture() : C2DTexture(0, 0, CPixelFormat::kUnknown, 0, 0) {}

CDirect3D2DTexture::CDirect3D2DTexture(uint32_t width, uint32_t height, CPixelFormat format, uint32_t levels,
                                       uint32_t usage, CDirect3DPalette* palette, CDirect3DDevice* device)
    : C2DTexture(width, height, format, levels, usage), m_device(device)
{
    // Creation comes first because it can raise: the destructor does not run for a half-built
    // object, so a palette reference or list entry taken earlier would stay behind.
    Create();
    m_palette = palette;
    if (m_palette != nullptr)
        m_palette->AddRef();
    m_registered = RegisterTexture(device, usage, this);
}

CDirect3D2DTexture::~CDirect3D2DTexture()
{
    if (m_registered)
        m_device->RemoveTexture(this);
    m_texture.reset();
    if (m_palette != nullptr)
        m_palette->Release();
}

void CDirect3D2DTexture::Create()
{
    if (m_texture)
        return;
    D3DTEXTURE_DESC desc;
    desc.width = Width();
    desc.height = Height();
    desc.levels = MipLevels();
    desc.usage = ToDeviceUsage(Usage());
    desc.format = Format();
    desc.pool = ToDevicePool(Usage());
    CreateDeviceTexture(m_device, desc, "CDirect3D2DTexture::CDirect3D2DTexture", &m_texture);
}

int32_t CDirect3D2DTexture::PaletteNumber() const { return m_palette != nullptr ? m_palette->Number() : -1; }

CDeviceSurface* CDirect3D2DTexture::SurfaceLevel(uint32_t level) const
{
    return m_texture ? m_texture->GetSurfaceLevel(0, level) : nullptr;
}

void CDirect3D2DTexture::UpdateLevel(uint32_t level, Ondrel::CSurface& surface)
{
    Ondrel::CSurface view;
    if (!LockLevel(level, view))
        return;
    Ondrel::CSurface::Convert(view, surface);
    UnlockLevel(level);
}

bool CDirect3D2DTexture::LockLevel(uint32_t level, Ondrel::CSurface& view)
{
    if (!m_texture || level >= m_texture->LevelCount() || Format().Has(kPixelCompressed))
        return false;
    D3DLOCKED_RECT locked;
    if (m_texture->LockRect(level, &locked, D3DLOCK_NO_DIRTY_UPDATE) != D3D_OK)
        return false;
    // The lock gives its pitch in bytes and the view takes it in pixels: 1024 bytes at 32 bits per
    // pixel become 256. Formats under 8 bits would make the divisor 0, hence the minimum of 1.
    const int32_t pixelBytes = std::max(1, Format().BitsPerPixel() / 8);
    // Each level halves the sides but never below 1: level 7 of a 256 by 64 texture is 2 by 1.
    view.InitWithBits(static_cast<int32_t>(std::max(1u, Width() >> level)),
                      static_cast<int32_t>(std::max(1u, Height() >> level)), Format(), locked.pitch / pixelBytes,
                      static_cast<uint8_t*>(locked.bits), 0, 1);
    return true;
}

void CDirect3D2DTexture::UnlockLevel(uint32_t level)
{
    if (m_texture && level < m_texture->LevelCount())
        m_texture->UnlockRect(level);
}
