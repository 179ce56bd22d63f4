/*
 * Makes the display's Direct3D resources, forwards render-target calls and copies between
 * surfaces. The creators that need the device lists fetch them from the shared DisplayData(), pass
 * them to the new object and give null when there are none. The render-target calls treat missing
 * lists the same way, as null or as nothing to do. The two copy routines go to the device instead
 * and report a missing surface through RaiseDirectXError.
 */
#include <new>

#include "framework/Direct3D2DTexture.h"
#include "framework/Direct3D3DTexture.h"
#include "framework/Direct3DCubeTexture.h"
#include "framework/Direct3DDevice.h"
#include "framework/Direct3DEffect.h"
#include "framework/Direct3DPalette.h"
#include "framework/Direct3DPixelShader.h"
#include "framework/Direct3DSurface.h"
#include "framework/Direct3DVertexShader.h"
#include "framework/DirectXError.h"
#include "framework/Display.h"
#include "framework/DisplayData.h"
#include "framework/Log.h"
#include "framework/RenderDevice.h"

namespace {

// Reads the pointer afresh on each call, so the creators follow whatever DisplayData() holds at
// that moment. Null means that no lists are set.
CDirect3DDevice* Lists() { return DisplayData().lists; }

// The surface of level 0 of a texture's device texture, or the DirectX error.
CDeviceSurface* LevelZero(C2DTexture* texture, const char* operation)
{
    // A null texture, a texture without a device texture and a missing level 0 all end in the same
    // null surface, so one test covers the three cases.
    CDeviceTexture* deviceTexture = texture != nullptr ? texture->DeviceTexture() : nullptr;
    CDeviceSurface* surface = deviceTexture != nullptr ? deviceTexture->GetSurfaceLevel(0, 0) : nullptr;
    if (surface == nullptr)
        RaiseDirectXError(operation, D3DERR_INVALIDCALL);
    return surface;
}

}  // namespace

C2DTexture* CDisplay::Create2DTexture(uint32_t width, uint32_t height, CPixelFormat format, uint32_t levels,
                                      uint32_t usage, CPalette* palette)
{
    if (Lists() == nullptr)
        return nullptr;
    auto* devicePalette = dynamic_cast<CDirect3DPalette*>(palette);
    // A null palette is allowed and means none. The cast also gives null for a palette of another
    // class, so both pointers are tested to tell the two cases apart.
    if (palette != nullptr && devicePalette == nullptr) {
        LogMessage("Erreur( CDisplay \\ Create2DTexture ) : palette d'une autre classe !\n");
        return nullptr;
    }
    // The nothrow form gives null when the allocation fails, so a caller has to test the result
    // even when the lists exist.
    return new (std::nothrow) CDirect3D2DTexture(width, height, format, levels, usage, devicePalette, Lists());
}

C3DTexture* CDisplay::Create3DTexture(uint32_t width, uint32_t height, uint32_t depth, CPixelFormat format,
                                      uint32_t levels, uint32_t usage)
{
    if (Lists() == nullptr)
        return nullptr;
    return new (std::nothrow) CDirect3D3DTexture(width, height, depth, format, levels, usage, Lists());
}

CCubeTexture* CDisplay::CreateCubeTexture(uint32_t edgeSize, CPixelFormat format, uint32_t levels, uint32_t usage)
{
    if (Lists() == nullptr)
        return nullptr;
    return new (std::nothrow) CDirect3DCubeTexture(edgeSize, format, levels, usage, Lists());
}

CPalette* CDisplay::CreatePalette(uint32_t entryCount, CPixelFormat format)
{
    if (Lists() == nullptr)
        return nullptr;
    return new (std::nothrow) CDirect3DPalette(entryCount, format, Lists());
}

CDirect3DSurface* CDisplay::CreateSurface(int32_t width, int32_t height, CPixelFormat format, uint32_t flags)
{
    if (Lists() == nullptr)
        return nullptr;
    // This constructor takes the lists by dereference, which is why the null test has to come
    // first.
    return new (std::nothrow) CDirect3DSurface(width, height, format, static_cast<int32_t>(flags), *Lists());
}

CVertexShader* CDisplay::CreateVertexShader(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Shaders are given the device rather than the lists, so creating one does not depend on
    // Lists().
    return new (std::nothrow) CDirect3DVertexShader(a, b, c, d, DisplayData().device);
}

CPixelShader* CDisplay::CreatePixelShader() { return new (std::nothrow) CDirect3DPixelShader(DisplayData().device); }

CEffect* CDisplay::CreateEffect()
{
    if (Lists() == nullptr)
        return nullptr;
    return new (std::nothrow) CDirect3DEffect(*Lists());
}

CDirect3DSurface* CDisplay::GetRenderTarget(int32_t index)
{
    return Lists() != nullptr ? Lists()->GetRenderTarget(index) : nullptr;
}

CDirect3DSurface* CDisplay::GetDepthStencil() { return Lists() != nullptr ? Lists()->GetDepthStencil() : nullptr; }

void CDisplay::SetRenderTargets(const SRenderTargetBinding& targets)
{
    if (Lists() != nullptr)
        Lists()->SetRenderTargets(targets);
}

void CDisplay::CopyFrameBuffer(C2DTexture* texture)
{
    CRenderDevice* device = DisplayData().device;
    CDeviceSurface* back = device != nullptr ? device->GetBackBuffer() : nullptr;
    // The code below uses device and back without another test, so it relies on RaiseDirectXError
    // not returning.
    if (back == nullptr)
        RaiseDirectXError("CDisplay::CopyFrameBuffer", D3DERR_INVALIDCALL);
    CDeviceSurface* target = LevelZero(texture, "CDisplay::CopyFrameBuffer");
    // Null rectangles select the whole of both surfaces. Point filtering is tried first; if the
    // device refuses it, the same copy is tried with no filter, and only the result of that second
    // attempt is reported.
    if (device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_POINT) == D3D_OK)
        return;
    const int32_t result = device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_NONE);
    if (result != D3D_OK)
        RaiseDirectXError("CDisplay::CopyFrameBuffer", result);
}

void CDisplay::CopyTexture(C2DTexture* source, C2DTexture* target)
{
    CRenderDevice* device = DisplayData().device;
    // Both surfaces are looked up before the device is tested, so a missing texture raises the
    // error even when there is no device. With good textures and no device, nothing is copied.
    CDeviceSurface* from = LevelZero(source, "CDisplay::CopyTexture");
    CDeviceSurface* to = LevelZero(target, "CDisplay::CopyTexture");
    if (device != nullptr)
        device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_POINT);
}

CPixelFormat CDisplay::GetCompatibleFormat(CPixelFormat format)
{
    // Groups of format codes collapse to one representative: 5 gives 31, while a code that is not
    // listed, such as 9, comes back unchanged. No result is itself a case label, so converting
    // twice gives the same format as converting once. Keep that true when adding a case.
    switch (format.Code()) {
    case 1: case 2: case 3: return 4;
    case 5: case 6: return 31;
    case 7: case 8: case 12: return 11;
    case 10: return 9;
    case 13: case 15: case 19: case 20: case 21: case 22: return 14;
    case 17: case 18: return 16;
    case 25: case 26: case 28: case 29: case 30: return 27;
    case 32: case 33: case 34: return 31;
    case 48: case 50: return 49;
    case 53: case 55: return 54;
    case 71: return 36;
    case 72: return 31;
    default: return format;
    }
}
