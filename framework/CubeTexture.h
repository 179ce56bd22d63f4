/*
 * Adds one edge length, fixed at construction, to a texture's common properties; the pure virtual
 * destructor keeps the class abstract, so only derived classes are instantiated.
 */
#pragma once
#include <cstdint>

#include "framework/Texture.h"

// Six square faces of one edge size.
class CCubeTexture : public CTexture {
    ONDREL_DECLARE_CLASS()

public:
    ~CCubeTexture() override = 0;

    uint32_t EdgeSize() const { return m_edgeSize; }

protected:
    CCubeTexture(uint32_t edgeSize, CPixelFormat format, uint32_t mipLevels, uint32_t usage)
        : CTexture(format, mipLevels, usage), m_edgeSize(edgeSize)
    {
    }

private:
    uint32_t m_edgeSize;
};
