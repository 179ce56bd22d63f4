#pragma once
#include <cstdint>

#include "framework/Texture.h"

namespace Ondrel {
class CSurface;
}

class C2DTexture : public CTexture {
    ONDREL_DECLARE_CLASS()

public:
    ~C2DTexture() override = 0;
    // Writes the pixels of a surface into a mip level, converting the format.
    virtual void UpdateLevel(uint32_t level, Ondrel::CSurface& surface) = 0;
    // Opens a mip level for writing in place, in the texture's own format, so
    // that a picture can be decoded straight into it: view then covers the
    // level. False when the texture cannot (the caller then writes through
    // UpdateLevel); every true is followed by UnlockLevel, which makes the
    // written pixels the level's.
    virtual bool LockLevel(uint32_t, Ondrel::CSurface&) { return false; }
    virtual void UnlockLevel(uint32_t) {}

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }

protected:
    C2DTexture(uint32_t width, uint32_t height, CPixelFormat format, uint32_t mipLevels, uint32_t usage)
        : CTexture(format, mipLevels, usage), m_width(width), m_height(height)
    {
    }

private:
    uint32_t m_width;
    uint32_t m_height;
};
