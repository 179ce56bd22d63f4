#pragma once
#include <cstdint>

#include "framework/PixelFormat.h"
#include "framework/ReferenceCountedObject.h"

class CDeviceTexture;

// Usage flags of textures.
enum : uint32_t {
    kTextureDepthStencil = 0x1,
    kTextureRenderTarget = 0x2,
    kTextureDynamic = 0x4,
};

// A texture with its mip chain.
class CTexture : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()

public:
    ~CTexture() override = 0;
    // Gives back the device texture before a device reset.
    virtual void ReleaseDeviceObject() = 0;
    // What binding the texture sends: its device texture (null: nothing is
    // bound) and the device number of its palette (-1: none).
    virtual CDeviceTexture* DeviceTexture() const = 0;
    virtual int32_t PaletteNumber() const { return -1; }

    uint32_t Usage() const { return m_usage; }
    uint32_t MipLevels() const { return m_mipLevels; }
    CPixelFormat Format() const { return m_format; }

protected:
    CTexture(CPixelFormat format, uint32_t mipLevels, uint32_t usage)
        : m_usage(usage), m_mipLevels(mipLevels), m_format(format)
    {
    }

private:
    uint32_t m_usage;
    uint32_t m_mipLevels;
    CPixelFormat m_format;
};
