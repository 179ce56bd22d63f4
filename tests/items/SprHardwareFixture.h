/*
 * Runs sprite drawing against a device that records its calls, so that tests can count quads and
 * read back the states that were set. A draw asks the installed scratch source for a texture side;
 * the source notes the side and hands out the texture of that size with its surface, whose unlocks
 * are counted. The source captures the fixture, so the destructor removes it before the textures
 * go, and the textures go before the display is detached from the device.
 */
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "framework/2DTexture.h"
#include "framework/BufferSurface.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "items/SprTiles.h"
#include "tests/items/SpriteFixture.h"

// A scratch surface that counts its uploads (its unlocks).
class CScratchSurface : public CBufferSurface {
public:
    using CBufferSurface::CBufferSurface;
    void VirtualUnlock() override { ++uploads; }
    int32_t uploads = 0;
};

// A scratch texture with its surface.
class CScratchTexture : public C2DTexture {
public:
    CScratchTexture(CRenderDevice& device, int32_t side, CPixelFormat format)
        : C2DTexture(uint32_t(side), uint32_t(side), format, 1, 0), surface(side, side, format)
    {
        D3DTEXTURE_DESC desc;
        desc.width = desc.height = uint32_t(side);
        desc.levels = 1;
        desc.format = format;
        device.CreateTexture(desc, &m_texture);
    }
    void ReleaseDeviceObject() override { m_texture.reset(); }
    CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }
    // Empty on purpose of the tests: the texels stay in the surface, where they are read back.
    void UpdateLevel(uint32_t, Ondrel::CSurface&) override {}

    CScratchSurface surface;

private:
    std::unique_ptr<CDeviceTexture> m_texture;
};

// The sprite fixture in hardware mode: the display on a recording device and
// scratch textures of 16 to 128 pixels that record which sides were asked for.
class SprHardwareTest : public SpriteTest {
protected:
    SprHardwareTest()
    {
        Start(CPixelFormat::kX8R8G8B8, true);
        m_core->SetCameras(1024, 768, 1024, 768);
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 1024, 768);
        for (int32_t side = 16; side <= 128; side *= 2)
            m_scratch[side] = std::make_unique<CScratchTexture>(m_device, side, CPixelFormat::kA8R8G8B8);
        SetSprScratchSource([this](int32_t side) {
            m_asked.push_back(side);
            // at() throws for a side other than 16, 32, 64 or 128, so a request for an unexpected
            // size fails the test.
            CScratchTexture& texture = *m_scratch.at(side);
            return SprScratchTexture{&texture.surface, &texture, side};
        });
        m_device.BeginScene();
        // Drops the calls of the set-up, so that a test which counts straight away sees just its
        // own drawing.
        m_device.ClearCalls();
    }
    ~SprHardwareTest() override
    {
        SetSprScratchSource(nullptr);
        m_scratch.clear();
        CDisplay::ReleaseImmediateBuffer();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
    size_t Quads() const { return m_device.CountCalls(EDeviceCall::DrawPrimitive); }

    CRecordingDevice m_device{2, 1024, 768};
    std::map<int32_t, std::unique_ptr<CScratchTexture>> m_scratch;
    std::vector<int32_t> m_asked;
};
