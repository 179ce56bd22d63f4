#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/PixelFormat.h"
#include "framework/Viewport.h"

namespace Ondrel {

class CDirectDrawSurface;

// Bits of a surface's flags word.
enum : uint32_t {
    kSurfaceViewportLock = 0x80000000,  // locked through a viewport lock of a device surface
    kSurfaceOwned = 0x40000000,         // the surface frees its pixel memory
    kSurfaceLockTarget = 0x20000000,    // locked as the target of an operation
    kSurfaceLockSource = 0x10000000,    // locked as the source of an operation
    kSurfaceKeepContents = 0x00000001,  // set and cleared with the viewport lock
    kSurfaceLockBits = 0xB0000000,
    kSurfaceUnlockMask = 0x4FFFFFFF,
};

// A rectangle of pixels in one pixel format. Pixels are addressable only while
// the surface is locked: see Lock and CScopedLock.
class CSurface {
public:
    CSurface() = default;
    CSurface(int32_t width, int32_t height, CPixelFormat format, int32_t pitch, uint32_t flags, int32_t mipCount);
    virtual ~CSurface() = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Make bits and pitch valid for a mip level / end that access. Nothing in the base.
    virtual void VirtualLock(int32_t level) {}
    virtual void VirtualUnlock() {}

    // The pitch becomes the width with several levels or when pitch is 0; bits become null.
    void Init(int32_t width, int32_t height, CPixelFormat format, int32_t pitch, uint32_t flags, int32_t mipCount);
    void InitWithBits(int32_t width, int32_t height, CPixelFormat format, int32_t pitch, uint8_t* bits,
                      uint32_t flags, int32_t mipCount);
    // Bits, pitch and flags cleared; size, format and level count stay.
    void Reset();

    bool IsLocked() const { return (flags & kSurfaceLockBits) != 0; }
    // Sets lockBit and locks level 0; Unlock clears every lock bit and ends the access.
    void Lock(uint32_t lockBit);
    void Unlock();

    // Locks for the duration of a scope unless an outer caller already holds a lock.
    class CScopedLock {
    public:
        CScopedLock(CSurface& surface, uint32_t lockBit);
        ~CScopedLock();
        CScopedLock(const CScopedLock&) = delete;
        CScopedLock& operator=(const CScopedLock&) = delete;

    private:
        CSurface& m_surface;
        bool m_locked;
    };

    CViewport Bounds() const { return CViewport(0, 0, width - 1, height - 1); }
    int32_t BytesPerPixel() const { return format.BytesPerPixel(); }
    // Byte distance from one row to the next; negative for bottom-up rows.
    ptrdiff_t RowBytes() const { return ptrdiff_t(pitch) * format.BitsPerPixel() / 8; }
    uint8_t* Row(int32_t y) const { return bits + ptrdiff_t(y) * RowBytes(); }
    uint8_t* PixelAt(int32_t x, int32_t y) const { return Row(y) + ptrdiff_t(x) * BytesPerPixel(); }

    // Conversions between formats over the overlap of the two surfaces from (0, 0).
    static void Convert(CSurface& target, CSurface& source);
    static void ConvertKeyed(CSurface& target, CSurface& source, uint32_t key);
    static void ConvertWithPalette(CSurface& target, CSurface& source, CSurface& palette);
    static void ConvertWithPaletteKeyed(CSurface& target, CSurface& source, CSurface& palette, uint32_t key);
    // Same-format copy of a rectangle skipping source pixels of the key colour (0xAARRGGBB).
    static void CopyRectKeyed(CSurface& target, const CViewport& targetRect, CSurface& source,
                              const CViewport& sourceRect, uint32_t keyColor);

    // Copies between device-backed surfaces: the device copies same-format
    // device surfaces (software blit when it refuses); other pairs are
    // converted in software. The key is a raw source pixel value for Blit and
    // a 0xAARRGGBB colour for BlitRect.
    static void Blit(CDirectDrawSurface& target, CDirectDrawSurface& source, uint32_t key);
    static void BlitRect(CDirectDrawSurface& target, const CViewport& targetRect, CDirectDrawSurface& source,
                         const CViewport& sourceRect, uint32_t keyColor);

    // Software drawing; colours are 0xAARRGGBB. FillRect and Fill lock the surface
    // themselves, the other primitives need it locked by the caller.
    static void FillRect(CSurface& surface, const CViewport& rect, uint32_t color);
    static void Fill(CSurface& surface, uint32_t color);
    static void SetPixel(CSurface& surface, int32_t x, int32_t y, uint32_t color);
    static void SetPixel(CSurface& surface, const CViewport& clip, int32_t x, int32_t y, uint32_t color);
    static void DrawLine(CSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
    static void DrawLine(CSurface& surface, const CViewport& clip, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         uint32_t color);
    static void DrawRect(CSurface& surface, const CViewport& rect, uint32_t color);
    static void DrawRect(CSurface& surface, const CViewport& clip, const CViewport& rect, uint32_t color);
    static void DrawText(CSurface& surface, int32_t x, int32_t y, const char* text, uint32_t color);
    static void DrawText(CSurface& surface, const CViewport& clip, int32_t x, int32_t y, const char* text,
                         uint32_t color);
    static void FillCheckerboard(CSurface& surface, int32_t cellSize);

    uint32_t flags = 0;
    int32_t mipCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // in pixels, negative for rows stored bottom-up
    uint8_t* bits = nullptr;
    CPixelFormat format;
};

}  // namespace Ondrel
