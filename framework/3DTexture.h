/*
 * Base for volume textures: it adds three fixed dimensions to what CTexture keeps and leaves the
 * rest to derived classes.
 */
#pragma once
#include <cstdint>

#include "framework/Texture.h"

// A volume texture.
class C3DTexture : public CTexture {
    ONDREL_DECLARE_CLASS()

public:
    // Pure to keep the class abstract; it still needs a definition.
    ~C3DTexture() override = 0;

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint32_t Depth() const { return m_depth; }

protected:
    C3DTexture(uint32_t width, uint32_t height, uint32_t depth, CPixelFormat format, uint32_t mipLevels, uint32_t usage)
        : CTexture(format, mipLevels, usage), m_width(width), m_height(height), m_depth(depth)
    {
    }

private:
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_depth;
};
