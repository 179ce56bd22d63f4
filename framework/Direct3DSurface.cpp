/*
 * Wraps one device surface, owned or only viewed, and opens its pixels to the processor through a
 * lock or a text device context. Initialize makes an owned surface and hands it to Attach, which
 * also takes views and copies size and format into the base class. Release ends an open context or
 * lock before it lets the surface go. Restore then makes a surface again from the size and format
 * that Release left in place.
 */
#include "framework/Direct3DSurface.h"

#include <algorithm>

#include "framework/Direct3DDevice.h"
#include "framework/DirectXError.h"
#include "framework/RenderDevice.h"
#include "platform/FreeTypeTextDevice.h"

using namespace Ondrel;

int32_t OpenDeviceContext(CDeviceSurface& surface, std::unique_ptr<Platform::CFreeTypeTextDevice>* context)
{
    const D3DSURFACE_DESC& desc = surface.Desc();
    const bool colour32 = desc.format == CPixelFormat::kX8R8G8B8 || desc.format == CPixelFormat::kA8R8G8B8;
    // An open context is refused here, as replacing it would lose track of the lock it stands for.
    if (*context || !colour32)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    const int32_t result = surface.LockRect(&locked, nullptr, 0);
    if (result != D3D_OK)
        return result;
    // The device gives the pitch in bytes and the text device takes it in 32-bit pixels: 2560
    // bytes become 640.
    const Platform::SLockedPixels pixels{static_cast<uint32_t*>(locked.bits), static_cast<int32_t>(desc.width),
                                         static_cast<int32_t>(desc.height), locked.pitch / 4};
    *context = std::make_unique<Platform::CFreeTypeTextDevice>(pixels);
    return D3D_OK;
}

int32_t CloseDeviceContext(CDeviceSurface& surface, std::unique_ptr<Platform::CFreeTypeTextDevice>* context)
{
    if (!*context)
        return D3DERR_INVALIDCALL;
    // The text device draws into the locked pixels, so it goes before the lock does.
    context->reset();
    return surface.UnlockRect();
}

CDirect3DSurface::CDirect3DSurface(CDirect3DDevice& device) : m_device(device) { m_device.AddSurface(this); }

CDirect3DSurface::CDirect3DSurface(CDeviceSurface* surface, CDirect3DDevice& device) : m_device(device)
{
    m_device.AddSurface(this);
    Attach(surface);
}

CDirect3DSurface::CDirect3DSurface(int32_t width, int32_t height, CPixelFormat format, int32_t systemMemory,
                                   CDirect3DDevice& device)
    : m_device(device)
{
    m_device.AddSurface(this);
    Initialize(width, height, format, systemMemory);
}

CDirect3DSurface::~CDirect3DSurface()
{
    m_device.RemoveSurface(this);
    Release();
}

Platform::CDeviceContext* CDirect3DSurface::GetDC()
{
    // A surface locked through LockViewport is refused, because the context needs a lock of its
    // own.
    const int32_t result = m_surface != nullptr && !m_locked ? OpenDeviceContext(*m_surface, &m_context)
                                                             : D3DERR_INVALIDCALL;
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DSurface::GetDC", result);
    return m_context.get();
}

void CDirect3DSurface::ReleaseDC(Platform::CDeviceContext* context)
{
    if (context == nullptr)
        return;
    // Only the context that GetDC gave out is accepted; another one raises and leaves the open
    // context alone.
    const int32_t result = m_surface != nullptr && context == m_context.get()
                               ? CloseDeviceContext(*m_surface, &m_context)
                               : D3DERR_INVALIDCALL;
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DSurface::ReleaseDC", result);
}

void CDirect3DSurface::Initialize(int32_t width, int32_t height, CPixelFormat format, int32_t systemMemory)
{
    Release();
    // Just the value 1 asks for system memory; other values mean the default pool.
    m_systemMemory = systemMemory == 1;
    CRenderDevice* device = m_device.Device();
    D3DSURFACE_DESC desc;
    desc.width = static_cast<uint32_t>(std::max(0, width));
    desc.height = static_cast<uint32_t>(std::max(0, height));
    desc.format = format;
    // Depth formats are depth-stencil surfaces whatever the pool.
    desc.pool = m_systemMemory && !format.Has(kPixelDepth) ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    std::unique_ptr<CDeviceSurface> created;
    const int32_t result = device != nullptr ? device->CreateSurface(desc, &created) : D3DERR_INVALIDCALL;
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DSurface::Initialize", result);
    // Set before Attach, which leaves the mark alone when it is given the surface held in m_owned.
    m_createdHere = true;
    m_owned = std::move(created);
    Attach(m_owned.get());
}

void CDirect3DSurface::Attach(CDeviceSurface* surface)
{
    // Initialize comes here with the surface it has just stored in m_owned; releasing then would
    // destroy the very surface being attached. A different surface is a view, so the old one is
    // released and Restore will not make it again.
    if (surface != m_owned.get()) {
        Release();
        m_createdHere = false;
    }
    m_surface = surface;
    if (surface == nullptr)
        return;
    const D3DSURFACE_DESC& desc = surface->Desc();
    Init(static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height), desc.format, 0, 0, 1);
}

void CDirect3DSurface::Release()
{
    // Context and lock are ended while m_surface still points to the device surface, and before
    // m_owned may destroy it.
    if (m_context && m_surface != nullptr)
        CloseDeviceContext(*m_surface, &m_context);
    if (m_locked && m_surface != nullptr)
        m_surface->UnlockRect();
    // The mark m_createdHere and the base's width, height and format are not touched, since
    // Restore depends on them.
    m_locked = false;
    m_surface = nullptr;
    m_owned.reset();
    bits = nullptr;
}

void CDirect3DSurface::Restore()
{
    // Views are passed over, as their surface belongs to somebody else, and so is a surface that
    // was not released.
    if (m_createdHere && m_surface == nullptr)
        Initialize(width, height, format, m_systemMemory ? 1 : 0);
}

void CDirect3DSurface::VirtualLock(int32_t)
{
    if (m_surface == nullptr) {
        bits = nullptr;
        return;
    }
    LockViewport(nullptr);
}

void CDirect3DSurface::VirtualUnlock()
{
    // An unlock without a lock is ignored here, while UnlockViewport raises. This matters when
    // Release has already ended the lock between the two calls.
    if (m_surface != nullptr && m_locked)
        UnlockViewport(nullptr);
}

void CDirect3DSurface::LockViewport(const CViewport* viewport)
{
    if (m_surface == nullptr)
        RaiseDirectXError("CDirect3DSurface::LockViewport", D3DERR_INVALIDCALL);
    // The surface's own flags choose the lock: without kSurfaceKeepContents the old pixels may be
    // discarded, and without kSurfaceLockTarget the lock is for reading only. Callers that want to
    // write must set the target flag first.
    uint32_t lockFlags = 0;
    if (!(flags & kSurfaceKeepContents))
        lockFlags |= D3DLOCK_DISCARD;
    if (!(flags & kSurfaceLockTarget))
        lockFlags |= D3DLOCK_READONLY;
    RECT rect;
    // Viewport edges are inclusive and RECT's right and bottom are exclusive, so a viewport from 0
    // to 639 ends at 640.
    if (viewport != nullptr)
        rect = RECT{viewport->left, viewport->top, viewport->right + 1, viewport->bottom + 1};
    D3DLOCKED_RECT locked;
    const int32_t result = m_surface->LockRect(&locked, viewport != nullptr ? &rect : nullptr, lockFlags);
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DSurface::LockViewport", result);
    m_locked = true;
    bits = static_cast<uint8_t*>(locked.bits);
    // The pitch is kept in pixels: 1024 bytes at 16 bits per pixel give 512. The minimum of 1
    // avoids a division by zero for formats of less than 8 bits.
    const int32_t pixelBytes = std::max(1, format.BitsPerPixel() / 8);
    pitch = locked.pitch / pixelBytes;
}

void CDirect3DSurface::UnlockViewport(const CViewport*)
{
    if (m_surface == nullptr || !m_locked)
        RaiseDirectXError("CDirect3DSurface::UnlockViewport", D3DERR_INVALIDCALL);
    // Cleared before the device is asked, so that after a refusal Release does not unlock a second
    // time.
    m_locked = false;
    const int32_t result = m_surface->UnlockRect();
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DSurface::UnlockViewport", result);
}
