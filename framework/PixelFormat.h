#pragma once
#include <cstdint>

// Pixel layouts. A CPixelFormat is the row number of one fixed table of 105
// formats; every conversion in the engine is driven by the table's channel masks.

// Kind flags of a table row.
enum : uint32_t {
    kPixelColor = 0x1,        // red, green, blue in masks 0, 1, 2
    kPixelYuv = 0x2,          // packed YUV
    kPixelAlpha = 0x4,        // alpha in mask 3
    kPixelDepth = 0x8,        // depth in mask 3 (stencil in mask 0 with kPixelStencil)
    kPixelCompressed = 0x10,  // no per-pixel access
    kPixelFourCC = 0x20,      // defined by its four-character code
    kPixelPalette = 0x40,     // palette index in mask 0
    kPixelLuminance = 0x100,  // luminance in mask 2
    kPixelStencil = 0x200,    // stencil in mask 0
    kPixelBump = 0x400,       // signed u, v, w, q in masks 0 to 3
    kPixelIntDepth = 0x800,   // integer depth; depth rows without it hold floats
    kPixelLinear = 0x1000,
};

struct SPixelFormatInfo {
    int32_t code;
    const char* name;
    uint32_t flags;
    int32_t bitsPerPixel;
    uint32_t fourCC;
    uint32_t masks[4];
};

class CPixelFormat {
public:
    enum : int32_t {
        kUnknown, kP1, kP2, kP4, kP8, kP16, kA8P8, kR3G3B2, kB3G3R2, kX1R5G5B5,
        kX1B5G5R5, kR5G6B5, kB5G6R5, kR4G4B4, kA4R4G4B4, kR4G4B4A4, kA1R5G5B5, kA1B5G5R5, kR5G5B5A1, kR3G3B2A8,
        kB3G3R2A8, kA8R3G3B2, kA8B3G3R2, kR8B8, kG8B8, kR8G8B8, kB8G8R8, kX8R8G8B8, kX8B8G8R8, kR8G8B8X8,
        kB8G8R8X8, kA8R8G8B8, kA8B8G8R8, kR8G8B8A8, kB8G8R8A8, kA8, kL8, kL16, kA4L4, kA8L8,
        kL8A8, kV8U8, kV16U16, kQ8W8V8U8, kL6V5U5, kL8V8U8, kX8L8V8U8, kD16, kD24, kD24X8,
        kX8D24, kD32, kZ16, kZ24, kZ24X8, kX8Z24, kZ32, kS8, kS16, kS24,
        kS32, kD15S1, kS1D15, kD24S8, kZ24S8, kS8D24, kDxt1, kDxt2, kDxt3, kDxt4,
        kDxt5, kJpeg8, kJpeg24, kUyvy, kYuy2, kLinA8R8G8B8, kLinX8R8G8B8, kLinR5G6B5, kLinX1R5G5B5, kLinA1R5G5B5,
        kLinA1B5G5R5, kLinA4R4G4B4, kLinA8, kLinP8, kLinL8, kLinA8L8, kLinV8U8, kLinL6V5U5, kLinX8L8V8U8, kLinQ8W8V8U8,
        kLinV16U16, kLinZ16, kLinZ24X8, kLinZ24S8, kLinA8B8G8R8, kLinB8G8R8A8, kLinR4G4B4A4, kLinR5G5B5A1, kLinR8G8B8A8, kLinL16,
        kLinR8B8, kLinG8B8, kLinD16, kLinD24X8, kLinD24S8,
        kCount
    };

    constexpr CPixelFormat() = default;
    constexpr CPixelFormat(int32_t code) : m_code(code) {}
    constexpr operator int32_t() const { return m_code; }
    constexpr int32_t Code() const { return m_code; }

    // The table row; a code outside the table reads as "unknown".
    const SPixelFormatInfo& Info() const;
    const char* Name() const { return Info().name; }
    uint32_t Flags() const { return Info().flags; }
    int32_t BitsPerPixel() const { return Info().bitsPerPixel; }
    int32_t BytesPerPixel() const { return Info().bitsPerPixel / 8; }
    uint32_t FourCC() const { return Info().fourCC; }
    uint32_t Mask(int index) const { return Info().masks[index]; }
    bool Has(uint32_t flag) const { return (Flags() & flag) != 0; }

    static CPixelFormat Find(int32_t bitsPerPixel, uint32_t flags, uint32_t fourCC, uint32_t mask0, uint32_t mask1,
                             uint32_t mask2, uint32_t mask3);
    static CPixelFormat FromName(const char* name);

private:
    int32_t m_code = kUnknown;
};

// Number of consecutive set bits from the lowest set bit; 0 for an empty mask.
int MaskBitCount(uint32_t mask);
// Index of the lowest set bit; 0 for an empty mask.
int MaskShift(uint32_t mask);
// Pixel value of a 0xAARRGGBB colour (alpha unused; a palette format takes it as the index).
uint32_t ColorToPixel(CPixelFormat format, uint32_t color);
// One channel of a pixel moved from mask source to mask target, keeping its top bits.
uint32_t ConvertChannel(uint32_t pixel, uint32_t sourceMask, uint32_t targetMask);
// All four channels of one pixel value, by the channel rule.
uint32_t ConvertPixelValue(CPixelFormat target, CPixelFormat source, uint32_t value);
