#pragma once
#include <cstdint>
#include <memory>

#include "framework/DeviceTypes.h"
#include "framework/PixelFormat.h"

// The engine's view of the GPU: a device with Direct3D 9 semantics. States set
// on it stay until set again; a device starts with Direct3D 9's defaults. The
// renderer's front end (CDisplay) decides what to send; the OpenGL device and
// the recording device of the tests carry it out.

// Device-side memory of a vertex buffer or of 16-bit indices. Lock gives the
// address of size bytes from offset (size 0: up to the end) until Unlock; a
// range outside the buffer is refused.
class CDeviceBuffer {
public:
    virtual ~CDeviceBuffer() = default;
    virtual int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual int32_t Unlock() = 0;
    virtual uint32_t Length() const = 0;
};

struct D3DLOCKED_RECT {
    int32_t pitch = 0;  // bytes
    void* bits = nullptr;
};

enum class EDeviceTextureKind { k2D, kVolume, kCube };

struct D3DSURFACE_DESC {
    uint32_t width = 0;
    uint32_t height = 0;
    CPixelFormat format;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    uint32_t usage = 0;
};

// One picture on the device: the back buffer, a depth-stencil buffer, an
// offscreen surface or one level (and face) of a texture. Locks of a rectangle
// outside the surface are refused; a read-only lock writes nothing back.
class CDeviceSurface {
public:
    virtual ~CDeviceSurface() = default;
    virtual const D3DSURFACE_DESC& Desc() const = 0;
    // rect null: the whole surface; bits then address its top-left pixel.
    virtual int32_t LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    virtual int32_t UnlockRect() = 0;
};

// A texture on the device, with its mip chain. Levels of 2D textures lock as
// whole rectangles; volume and cube levels are written by their owners through
// the same call (face 0 for volume slices packed in depth order).
class CDeviceTexture {
public:
    virtual ~CDeviceTexture() = default;
    virtual EDeviceTextureKind Kind() const = 0;
    virtual uint32_t LevelCount() const = 0;
    virtual int32_t LockRect(uint32_t level, D3DLOCKED_RECT* locked, uint32_t flags) = 0;
    virtual int32_t UnlockRect(uint32_t level) = 0;
    // The surface of one level (and cube face), owned by the texture; null
    // when the device has none.
    virtual CDeviceSurface* GetSurfaceLevel(uint32_t face, uint32_t level) { return nullptr; }
};

// The device side of an effect: its passes are drawn between Begin and End.
class CDeviceEffect {
public:
    virtual ~CDeviceEffect() = default;
    virtual int32_t Begin(uint32_t* passes) = 0;
    virtual int32_t BeginPass(uint32_t pass) = 0;
    virtual int32_t CommitChanges() = 0;
    virtual int32_t EndPass() = 0;
    virtual int32_t End() = 0;
};

struct D3DTEXTURE_DESC {
    EDeviceTextureKind kind = EDeviceTextureKind::k2D;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;  // volume textures only
    uint32_t levels = 1;
    uint32_t usage = 0;
    CPixelFormat format;
    D3DPOOL pool = D3DPOOL_MANAGED;
};

class CRenderDevice {
public:
    virtual ~CRenderDevice() = default;

    // Capabilities the front end reads: the texture stages and the samplers it
    // keeps states for.
    virtual uint32_t TextureStageCount() const = 0;
    virtual uint32_t SamplerCount() const = 0;

    virtual int32_t BeginScene() = 0;
    virtual int32_t EndScene() = 0;
    // Clears the current viewport; rectangles are not used by the engine.
    virtual int32_t Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;

    virtual int32_t SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual int32_t SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t value) = 0;
    virtual int32_t SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) = 0;
    // Sixteen floats, row-vector convention, translation in the fourth row.
    virtual int32_t SetTransform(D3DTRANSFORMSTATETYPE transform, const float* matrix) = 0;
    virtual int32_t SetViewport(const D3DVIEWPORT9& viewport) = 0;
    virtual int32_t SetLight(uint32_t index, const D3DLIGHT9& light) = 0;
    virtual int32_t LightEnable(uint32_t index, bool enable) = 0;
    virtual int32_t SetMaterial(const D3DMATERIAL9& material) = 0;
    virtual int32_t SetClipPlane(uint32_t index, const float* plane) = 0;

    virtual int32_t SetTexture(uint32_t sampler, CDeviceTexture* texture) = 0;
    // Palettes are numbered 0 to 63; entries are 256 words R, G, B, flags
    // (first byte red).
    virtual int32_t SetPaletteEntries(uint32_t number, const uint32_t* entries) = 0;
    virtual int32_t SetCurrentTexturePalette(uint32_t number) = 0;

    virtual int32_t SetStreamSource(uint32_t stream, CDeviceBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual int32_t SetFVF(uint32_t fvf) = 0;
    virtual int32_t SetIndices(CDeviceBuffer* buffer) = 0;
    virtual int32_t DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual int32_t DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;

    // Resources; on failure the result code says why and the pointer stays null.
    virtual int32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       std::unique_ptr<CDeviceBuffer>* buffer) = 0;
    virtual int32_t CreateIndexBuffer(uint32_t length, uint32_t usage, D3DPOOL pool,
                                      std::unique_ptr<CDeviceBuffer>* buffer) = 0;
    virtual int32_t CreateTexture(const D3DTEXTURE_DESC& desc, std::unique_ptr<CDeviceTexture>* texture) = 0;

    // Pictures, render targets and presentation. A device without them (the
    // recording device) answers D3DERR_NOTAVAILABLE or null.
    virtual void GetDeviceCaps(D3DCAPS9* caps) const { *caps = D3DCAPS9{}; }
    // Offscreen plain surfaces, or depth-stencil surfaces for a depth format.
    virtual int32_t CreateSurface(const D3DSURFACE_DESC& desc, std::unique_ptr<CDeviceSurface>* surface)
    {
        return D3DERR_NOTAVAILABLE;
    }
    // The device's own colour buffer and depth-stencil buffer, owned by it.
    virtual CDeviceSurface* GetBackBuffer() { return nullptr; }
    virtual CDeviceSurface* GetDepthStencilSurface() { return nullptr; }
    // The surface drawn into at index; null at index 0 selects the back buffer
    // again. Setting target 0 resets the viewport to the whole target.
    virtual int32_t SetRenderTarget(uint32_t index, CDeviceSurface* surface) { return D3DERR_NOTAVAILABLE; }
    virtual CDeviceSurface* GetRenderTarget(uint32_t index) { return nullptr; }
    // Null selects the device's own depth-stencil buffer.
    virtual int32_t SetDepthStencilSurface(CDeviceSurface* surface) { return D3DERR_NOTAVAILABLE; }
    // Copies between surfaces of one format, stretching with the filter
    // (D3DTEXF_NONE, POINT or LINEAR); null rectangles take whole surfaces.
    virtual int32_t StretchRect(CDeviceSurface* source, const RECT* sourceRect, CDeviceSurface* target,
                                const RECT* targetRect, D3DTEXTUREFILTERTYPE filter)
    {
        return D3DERR_NOTAVAILABLE;
    }
    virtual int32_t ColorFill(CDeviceSurface* surface, const RECT* rect, uint32_t color)
    {
        return D3DERR_NOTAVAILABLE;
    }
    // Shows the back buffer through the gamma ramp.
    virtual int32_t Present() { return D3DERR_NOTAVAILABLE; }
    virtual void SetGammaRamp(const D3DGAMMARAMP& ramp) {}
    // D3D_OK, or D3DERR_DEVICELOST / D3DERR_DEVICENOTRESET while the device
    // cannot draw.
    virtual int32_t TestCooperativeLevel() { return D3D_OK; }
    // New presentation parameters (a mode change); the resources of the
    // default pool must have been released by their owners.
    virtual int32_t Reset(const D3DPRESENT_PARAMETERS& parameters) { return D3DERR_NOTAVAILABLE; }
    virtual uint32_t GetAvailableTextureMem() const { return 0; }
};
