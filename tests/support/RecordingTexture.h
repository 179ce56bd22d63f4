#pragma once
#include <memory>

#include "framework/2DTexture.h"
#include "framework/RenderDevice.h"

// An 8x8 texture on any render device, with a chosen number of levels and an
// optional palette number; its level updates are not needed by the renderer's
// own tests.
class CRecordingTexture : public C2DTexture {
public:
    CRecordingTexture(CRenderDevice& device, uint32_t levels, int32_t palette = -1)
        : C2DTexture(8, 8, CPixelFormat::kA8R8G8B8, levels, 0), m_palette(palette)
    {
        D3DTEXTURE_DESC desc;
        desc.width = desc.height = 8;
        desc.levels = levels;
        desc.format = CPixelFormat::kA8R8G8B8;
        device.CreateTexture(desc, &m_texture);
    }
    void ReleaseDeviceObject() override { m_texture.reset(); }
    CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }
    int32_t PaletteNumber() const override { return m_palette; }
    void UpdateLevel(uint32_t, Ondrel::CSurface&) override {}

private:
    std::unique_ptr<CDeviceTexture> m_texture;
    int32_t m_palette;
};
