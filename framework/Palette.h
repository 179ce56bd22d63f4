#pragma once
#include <cstdint>

#include "framework/PixelFormat.h"
#include "framework/ReferenceCountedObject.h"

namespace Ondrel {
class CSurface;
}

// The colour entries of palettised textures.
class CPalette : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()

public:
    ~CPalette() override = 0;
    // Gives back the palette's number on the device.
    virtual void FreeNumber() = 0;
    // Loads the entries from the pixels of a surface.
    virtual void Load(Ondrel::CSurface& surface) = 0;

    CPixelFormat Format() const { return m_format; }
    uint32_t EntryCount() const { return m_entryCount; }

protected:
    CPalette(uint32_t entryCount, CPixelFormat format) : m_format(format), m_entryCount(entryCount) {}

private:
    CPixelFormat m_format;
    uint32_t m_entryCount;
};
