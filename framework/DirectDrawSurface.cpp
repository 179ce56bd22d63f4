/*
 * Presents a texture or a wrapped CDirect3DSurface as one engine surface that can be locked,
 * written on with text, filled and copied. For a texture, the methods lock one of its levels
 * directly; otherwise they pass the call to the wrapped surface and take over its pixel address
 * and pitch. Fills and copies go to the device where it can do them and to the processor where it
 * cannot. Device operations need unlocked surfaces, so CLockPause ends a lock for their duration
 * and renews it afterwards.
 */
#include "framework/DirectDrawSurface.h"

#include "framework/Direct3D2DTexture.h"
#include "framework/Direct3DSurface.h"
#include "framework/DirectXError.h"
#include "framework/Display.h"
#include "framework/DisplayData.h"
#include "framework/RenderDevice.h"
#include "framework/SurfaceBlit.h"
#include "platform/FreeTypeTextDevice.h"

namespace Ondrel {

namespace {

RECT ToRect(const CViewport& viewport)
{
    // The edges of a viewport are inclusive, those of a RECT exclusive at right and bottom: 0 to
    // 255 becomes 0 to 256.
    return RECT{viewport.left, viewport.top, viewport.right + 1, viewport.bottom + 1};
}

CDeviceSurface* TextureLevel(CDirect3D2DTexture& texture, int32_t level, const char* operation)
{
    // A level the texture cannot give raises under the caller's operation name, so the result is
    // not null.
    CDeviceSurface* surface = texture.SurfaceLevel(static_cast<uint32_t>(level));
    if (surface == nullptr)
        RaiseDirectXError(operation, D3DERR_INVALIDCALL);
    return surface;
}

// Device operations need the surface unlocked: a lock found is ended, and
// the surface is locked again as a target afterwards.
class CLockPause {
public:
    // The state is noted before the unlock changes the flags; a surface that was not locked is
    // left alone at both ends.
    explicit CLockPause(CSurface& surface) : m_surface(surface), m_wasLocked(surface.IsLocked())
    {
        if (m_wasLocked) {
            surface.flags &= kSurfaceUnlockMask;
            surface.VirtualUnlock();
        }
    }
    ~CLockPause()
    {
        if (m_wasLocked) {
            // The new lock sets the pixel address and pitch again, so a pointer into the pixels
            // taken before the pause must not be used after it. The lock is on level 0.
            m_surface.flags |= kSurfaceLockTarget;
            m_surface.VirtualLock(0);
        }
    }
    // A copy would renew the same lock a second time.
    CLockPause(const CLockPause&) = delete;
    CLockPause& operator=(const CLockPause&) = delete;

private:
    CSurface& m_surface;
    bool m_wasLocked;
};

}  // namespace

CDirectDrawSurface::CDirectDrawSurface() = default;

CDirectDrawSurface::~CDirectDrawSurface() { ReleaseResources(); }

void CDirectDrawSurface::Create(int32_t width, int32_t height, CPixelFormat format, uint32_t flags)
{
    ReleaseResources();
    // Set after ReleaseResources, which goes by the old value when it decides whether the former
    // objects are to be deleted.
    m_ownsDeviceObjects = true;
    if (flags & kTexture) {
        const uint32_t usage = (flags & kRenderTarget) ? uint32_t{kTextureRenderTarget} : 0u;
        C2DTexture* texture = CDisplay::Create2DTexture(static_cast<uint32_t>(std::max(0, width)),
                                                        static_cast<uint32_t>(std::max(0, height)), format, 1, usage,
                                                        nullptr);
        m_texture = static_cast<CDirect3D2DTexture*>(texture);
        // This reference is the one that ReleaseResources gives back.
        if (m_texture != nullptr)
            m_texture->AddRef();
        Init(width, height, format, 0, 0, 1);
        return;
    }
    CDirect3DSurface* surface = CDisplay::CreateSurface(width, height, format, (flags & kSystemMemory) ? 1 : 0);
    Attach(surface);
}

void CDirectDrawSurface::Attach(CDirect3DSurface* surface)
{
    // Ownership carries over to the attached surface: after Create it is deleted with this object,
    // while without ownership it is left to its holder.
    const bool owns = m_ownsDeviceObjects;
    ReleaseResources();
    m_ownsDeviceObjects = owns;
    m_surface = surface;
    if (surface != nullptr)
        Init(surface->width, surface->height, surface->format, 0, 0, 1);
}

Platform::CDeviceContext* CDirectDrawSurface::GetDC()
{
    if (m_surface != nullptr)
        return m_surface->GetDC();
    if (m_texture == nullptr)
        return nullptr;
    // The level is remembered because closing the context must unlock the same surface.
    m_levelSurface = TextureLevel(*m_texture, 0, "CDirectDrawSurface::GetDC");
    // A refusal is not raised for a texture: with a format other than the two 32-bit ones the
    // result is null. The wrapped surface raises in that case.
    OpenDeviceContext(*m_levelSurface, &m_context);
    return m_context.get();
}

void CDirectDrawSurface::ReleaseDC(Platform::CDeviceContext* context)
{
    if (m_surface != nullptr) {
        m_surface->ReleaseDC(context);
        return;
    }
    if (m_levelSurface != nullptr && context != nullptr && context == m_context.get())
        CloseDeviceContext(*m_levelSurface, &m_context);
    m_levelSurface = nullptr;
}

void CDirectDrawSurface::ReleaseResources()
{
    // The open context is closed even when the texture belongs to somebody else, because its lock
    // was made here. It must happen before the texture is released below.
    if (m_levelSurface != nullptr && m_context)
        CloseDeviceContext(*m_levelSurface, &m_context);
    m_levelSurface = nullptr;
    // Objects that are not owned stay attached; just the text context above is ended.
    if (!m_ownsDeviceObjects)
        return;
    delete m_surface;
    m_surface = nullptr;
    if (m_texture != nullptr)
        m_texture->Release();
    m_texture = nullptr;
    bits = nullptr;
}

bool CDirectDrawSurface::IsDeviceSurface() const { return m_surface != nullptr && !m_surface->IsSystemMemory(); }

void CDirectDrawSurface::VirtualLock(int32_t level)
{
    if (m_texture != nullptr) {
        // VirtualUnlock is not told the level, so it is kept here for it.
        m_lockedLevel = level;
        D3DLOCKED_RECT locked;
        const int32_t result =
            TextureLevel(*m_texture, level, "CDirectDrawSurface::VirtualLock")->LockRect(&locked, nullptr, 0);
        if (result != D3D_OK)
            RaiseDirectXError("CDirectDrawSurface::VirtualLock", result);
        bits = static_cast<uint8_t*>(locked.bits);
        // From bytes to pixels: 1024 bytes at 4 bytes per pixel give 256. The minimum of 1 guards
        // the division.
        pitch = locked.pitch / std::max(1, format.BytesPerPixel());
    } else if (m_surface != nullptr) {
        // Without this flag the wrapped surface would lock its pixels for reading only.
        m_surface->flags |= kSurfaceLockTarget;
        m_surface->VirtualLock(0);
        bits = m_surface->bits;
        pitch = m_surface->pitch;
    }
}

void CDirectDrawSurface::VirtualUnlock()
{
    if (m_texture != nullptr) {
        const int32_t result = TextureLevel(*m_texture, m_lockedLevel, "CDirectDrawSurface::VirtualUnlock")->UnlockRect();
        if (result != D3D_OK)
            RaiseDirectXError("CDirectDrawSurface::VirtualUnlock", result);
    } else if (m_surface != nullptr) {
        // The wrapped surface carries lock flags of its own, which have to be cleared along with
        // those of this object.
        m_surface->flags &= kSurfaceUnlockMask;
        m_surface->VirtualUnlock();
    }
}

void CDirectDrawSurface::LockViewport(const CViewport* viewport)
{
    // UnlockViewport and the failure path below use the mask 0x4FFFFFFE, the exact complement of
    // this value, so they clear just the bits set here. A change to one needs the same change to
    // the other.
    flags |= 0xB0000001;
    if (m_texture != nullptr) {
        m_lockedLevel = 0;
        RECT rect;
        if (viewport != nullptr)
            rect = ToRect(*viewport);
        D3DLOCKED_RECT locked;
        const int32_t result = TextureLevel(*m_texture, 0, "CDirectDrawSurface::LockViewport")
                                   ->LockRect(&locked, viewport != nullptr ? &rect : nullptr, 0);
        if (result != D3D_OK) {
            // The flags are taken back before the raise, so that a refused lock does not leave the
            // surface marked as locked.
            flags &= 0x4FFFFFFE;
            RaiseDirectXError("CDirectDrawSurface::LockViewport", result);
        }
        bits = static_cast<uint8_t*>(locked.bits);
        pitch = locked.pitch / std::max(1, format.BytesPerPixel());
    } else if (m_surface != nullptr) {
        m_surface->flags |= 0xB0000001;
        m_surface->LockViewport(viewport);
        // With a viewport, these address its top-left pixel and not the start of the surface.
        bits = m_surface->bits;
        pitch = m_surface->pitch;
    }
}

void CDirectDrawSurface::UnlockViewport(const CViewport* viewport)
{
    flags &= 0x4FFFFFFE;
    if (m_texture != nullptr) {
        // A level that is gone or refuses is passed over silently, unlike in VirtualUnlock.
        if (CDeviceSurface* level = m_texture->SurfaceLevel(static_cast<uint32_t>(m_lockedLevel)))
            level->UnlockRect();
    } else if (m_surface != nullptr) {
        m_surface->UnlockViewport(viewport);
        m_surface->flags &= 0x4FFFFFFE;
    }
}

void CDirectDrawSurface::Clear(uint32_t color)
{
    // The device fills just wrapped surfaces outside system memory. Textures and system-memory
    // surfaces are filled by the processor, and without a device object nothing happens.
    if (IsDeviceSurface())
        FillWithDevice(nullptr, color);
    else if (HasDeviceObject())
        CSurface::Fill(*this, color);
}

void CDirectDrawSurface::Clear(const CViewport& rect, uint32_t color)
{
    if (IsDeviceSurface())
        FillWithDevice(&rect, color);
    else if (HasDeviceObject())
        CSurface::FillRect(*this, rect, color);
}

void CDirectDrawSurface::FillWithDevice(const CViewport* rect, uint32_t color)
{
    CRenderDevice* device = DisplayData().device;
    // The pause also ends when the failure below raises, so a surface that was locked before is
    // locked again for the caller who catches it.
    CLockPause pause(*this);
    RECT area;
    if (rect != nullptr)
        area = ToRect(*rect);
    const int32_t result = device != nullptr
                               ? device->ColorFill(m_surface->DeviceSurface(), rect != nullptr ? &area : nullptr, color)
                               : D3DERR_INVALIDCALL;
    if (result != D3D_OK)
        RaiseDirectXError("Clear", result);
}

namespace {

// The device's copy between two device surfaces of one format; false when it
// cannot make it.
bool DeviceCopy(CDirectDrawSurface& target, const CViewport* targetRect, CDirectDrawSurface& source,
                const CViewport* sourceRect)
{
    // A missing device or a refused copy is answered with false instead of an exception, because
    // the callers then copy with the processor. A null rectangle means the whole surface, and
    // rectangles of unequal size are stretched with point sampling, which mixes no colours.
    CRenderDevice* device = DisplayData().device;
    if (device == nullptr)
        return false;
    RECT from;
    RECT to;
    if (sourceRect != nullptr)
        from = ToRect(*sourceRect);
    if (targetRect != nullptr)
        to = ToRect(*targetRect);
    return device->StretchRect(source.DeviceSurface()->DeviceSurface(), sourceRect != nullptr ? &from : nullptr,
                               target.DeviceSurface()->DeviceSurface(), targetRect != nullptr ? &to : nullptr,
                               D3DTEXF_POINT) == D3D_OK;
}

bool OnDevice(const CDirectDrawSurface& target, const CDirectDrawSurface& source)
{
    // A texture on either side or a difference in format rules the device copy out. System-memory
    // surfaces do pass this test, so a refusal by the device remains possible and must be handled.
    return target.format == source.format && target.Texture() == nullptr && source.Texture() == nullptr &&
           target.DeviceSurface() != nullptr && source.DeviceSurface() != nullptr;
}

}  // namespace

void CSurface::Blit(CDirectDrawSurface& target, CDirectDrawSurface& source, uint32_t key)
{
    if (!target.HasDeviceObject() || !source.HasDeviceObject())
        return;
    if (!OnDevice(target, source)) {
        ConvertKeyed(target, source, key);
        return;
    }
    // The inner block ends both pauses before the fallback runs, so surfaces that came in locked
    // are locked again by the time CSurfaceBlit works on them.
    bool copied = false;
    {
        CLockPause targetPause(target);
        CLockPause sourcePause(source);
        copied = DeviceCopy(target, nullptr, source, nullptr);
    }
    if (!copied)
        CSurfaceBlit(target, source, 0).Run();
}

void CSurface::BlitRect(CDirectDrawSurface& target, const CViewport& targetRect, CDirectDrawSurface& source,
                        const CViewport& sourceRect, uint32_t keyColor)
{
    if (!target.HasDeviceObject() || !source.HasDeviceObject())
        return;
    if (!OnDevice(target, source)) {
        CopyRectKeyed(target, targetRect, source, sourceRect, keyColor);
        return;
    }
    // The same order as in Blit, with the rectangles given to the device and to the fallback
    // alike.
    bool copied = false;
    {
        CLockPause targetPause(target);
        CLockPause sourcePause(source);
        copied = DeviceCopy(target, &targetRect, source, &sourceRect);
    }
    if (!copied)
        CSurfaceBlit(target, targetRect, source, sourceRect, 0).Run();
}

}  // namespace Ondrel
