#pragma once
#include "framework/2DTexture.h"
#include "framework/BufferSurface.h"

// A 2D texture without a device whose level 0 stays in memory: what was
// uploaded into it can be read back, and the upload costs a conversion as a
// device's would. Level 0 can be locked and written in place, as a device
// texture's copy in memory can.
class CKeptTexture : public C2DTexture {
public:
    CKeptTexture(uint32_t width, uint32_t height, CPixelFormat format)
        : C2DTexture(width, height, format, 1, 0), pixels(int32_t(width), int32_t(height), format)
    {
    }
    void ReleaseDeviceObject() override {}
    CDeviceTexture* DeviceTexture() const override { return nullptr; }
    void UpdateLevel(uint32_t, Ondrel::CSurface& surface) override { Ondrel::CSurface::Convert(pixels, surface); }
    bool LockLevel(uint32_t level, Ondrel::CSurface& view) override
    {
        if (level != 0 || locked)
            return false;
        view.InitWithBits(pixels.width, pixels.height, pixels.format, pixels.pitch, pixels.bits, 0, 1);
        locked = true;
        return true;
    }
    void UnlockLevel(uint32_t) override { locked = false; }

    CBufferSurface pixels;
    bool locked = false;
};
