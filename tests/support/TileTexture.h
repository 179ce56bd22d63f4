#pragma once
#include <memory>

#include "framework/2DTexture.h"
#include "framework/BufferSurface.h"
#include "framework/RenderDevice.h"

// A square 32-bit texture on any render device whose pixels stay in memory,
// where tests and benchmarks look at what was copied into it.
class CTileTexture : public C2DTexture {
public:
    CTileTexture(CRenderDevice& device, int32_t side)
        : C2DTexture(uint32_t(side), uint32_t(side), CPixelFormat::kA8R8G8B8, 1, 0),
          surface(side, side, CPixelFormat::kA8R8G8B8)
    {
        D3DTEXTURE_DESC desc;
        desc.width = desc.height = uint32_t(side);
        desc.levels = 1;
        desc.format = CPixelFormat::kA8R8G8B8;
        device.CreateTexture(desc, &m_texture);
    }
    void ReleaseDeviceObject() override { m_texture.reset(); }
    CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }
    void UpdateLevel(uint32_t, Ondrel::CSurface&) override {}

    CBufferSurface surface;

private:
    std::unique_ptr<CDeviceTexture> m_texture;
};
