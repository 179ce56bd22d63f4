/*
 * Hands out the device's palette numbers from one 64-bit mask shared by the whole program, and
 * loads 256 colours from a surface into the palette of that number. A palette built with a device
 * takes its number in the constructor, needs it in Load and returns it through FreeNumber, which
 * the destructor also calls.
 */
#include "framework/Direct3DPalette.h"

#include <bit>
#include <cstring>

#include "framework/Direct3DDevice.h"
#include "framework/Log.h"
#include "framework/RenderDevice.h"
#include "framework/Surface.h"

namespace {

constexpr uint32_t kEntries = 256;
// One bit per palette number, set while that number is free.
uint64_t g_freeNumbers = ~uint64_t{0};

CObject* CreatePalette() { return new CDirect3DPalette(0, CPixelFormat::kUnknown, nullptr); }
CObject* CreatePaletteWith(uint32_t) { return CreatePalette(); }

}  // namespace

ONDREL_DEFINE_CLASS_WITH(CDirect3DPalette, CPalette, &CreatePalette, &CreatePaletteWith);

int32_t AllocatePaletteNumber()
{
    // The empty mask is answered first because countr_zero would give 64 for it, too far for the
    // shift below. With numbers 0 and 1 taken, the lowest set bit is bit 2, so 2 is returned and
    // its bit cleared.
    if (g_freeNumbers == 0)
        return -1;
    const int32_t number = std::countr_zero(g_freeNumbers);
    g_freeNumbers &= ~(uint64_t{1} << number);
    return number;
}

void FreePaletteNumber(int32_t number)
{
    if (number >= 0 && number < CDirect3DPalette::kPaletteCount)
        g_freeNumbers |= uint64_t{1} << number;
}

CDirect3DPalette::CDirect3DPalette(uint32_t entryCount, CPixelFormat format, CDirect3DDevice* device)
    : CPalette(entryCount, format), m_number(device != nullptr ? AllocatePaletteNumber() : -1), m_device(device)
{
    if (device != nullptr && m_number < 0)
        LogMessage("Erreur( CDirect3DPalette \\ CDirect3DPalette ) : plus de palette libre !\n");
}

CDirect3DPalette::~CDirect3DPalette() { FreeNumber(); }

void CDirect3DPalette::FreeNumber()
{
    // FreePaletteNumber ignores -1, so a second call does nothing. Without the reset, the
    // destructor could free a number that another palette has taken meanwhile.
    FreePaletteNumber(m_number);
    m_number = -1;
}

void CDirect3DPalette::Load(Ondrel::CSurface& surface)
{
    CRenderDevice* device = m_device != nullptr ? m_device->Device() : nullptr;
    if (device == nullptr || m_number < 0) {
        LogMessage("Erreur( CDirect3DPalette \\ Load ) : palette %d sans numero !\n", m_number);
        return;
    }
    if (surface.format.BitsPerPixel() != 32 || int64_t{surface.width} * surface.height < kEntries) {
        LogMessage("Erreur( CDirect3DPalette \\ Load ) : surface de palette invalide !\n");
        return;
    }
    surface.flags |= Ondrel::kSurfaceLockTarget;
    surface.VirtualLock(0);
    if (surface.bits != nullptr && surface.pitch >= surface.width) {
        // Rows of the surface may be padded: gather the entries in order.
        uint32_t entries[kEntries];
        // Entries run along the rows: with a width of 16, entry 35 is the pixel at x 3, y 2.
        for (uint32_t i = 0; i < kEntries; ++i)
            std::memcpy(&entries[i], surface.PixelAt(int32_t(i % uint32_t(surface.width)), int32_t(i / uint32_t(surface.width))), 4);
        device->SetPaletteEntries(static_cast<uint32_t>(m_number), entries);
    }
    surface.flags &= Ondrel::kSurfaceUnlockMask;
    surface.VirtualUnlock();
}
