#pragma once
#include <cstdint>

#include "framework/Palette.h"

class CDirect3DDevice;

// A palette of the device: one of 64 numbered palettes, held from
// construction to destruction.
class CDirect3DPalette : public CPalette {
    ONDREL_DECLARE_CLASS()

public:
    static constexpr int32_t kPaletteCount = 64;

    // Without a free number the palette holds -1 and loads nothing (logged).
    CDirect3DPalette(uint32_t entryCount, CPixelFormat format, CDirect3DDevice* device);
    ~CDirect3DPalette() override;

    void FreeNumber() override;
    // The surface holds the 256 entries as 32-bit words, red in the first byte.
    void Load(Ondrel::CSurface& surface) override;

    int32_t Number() const { return m_number; }

private:
    int32_t m_number;
    CDirect3DDevice* m_device;
};

// The lowest free palette number, or -1 when all are taken.
int32_t AllocatePaletteNumber();
void FreePaletteNumber(int32_t number);
