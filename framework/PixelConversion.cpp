/*
 * Converts pixels between surfaces of different formats, copies rectangles with a colour key and
 * draws a surface into a window. The CSurface entry points lock their surfaces first and then
 * reach the pixel loops, since those work on raw row pointers. ConvertPixels picks a plain copy, a
 * colour conversion, a palette table or a depth conversion from the two formats. Colour work is
 * prepared once per call as shifts and masks, then run by a loop instantiated for the two pixel
 * sizes.
 */
#include "framework/PixelConversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "framework/FloatToInt.h"

using Ondrel::CSurface;

namespace {

// One channel's move by the channel rule, worked out once per call.
struct SChannelMove {
    uint32_t sourceMask = 0;
    uint32_t targetMask = 0;
    int right = 0;
    int left = 0;
};

// Lines up the top bits of the two masks, so the most significant bits survive. Red from 0xF800
// (top at 16) to 0xFF0000 (top at 24) gives amount -8, a left shift of 8: full red 0xF800 becomes
// 0xF80000, with the new low bits 0. A channel absent on either side returns the empty move, which
// contributes 0 to the pixel.
SChannelMove MakeMove(uint32_t sourceMask, uint32_t targetMask) {
    if (sourceMask == 0 || targetMask == 0) return {};
    const int amount = (MaskShift(sourceMask) + MaskBitCount(sourceMask)) -
                       (MaskShift(targetMask) + MaskBitCount(targetMask));
    if (amount >= 32 || amount <= -32) return {};
    return {sourceMask, targetMask, std::max(amount, 0), std::max(-amount, 0)};
}

// At most one of the two shifts is nonzero. The target mask drops the low bits a narrower channel
// cannot hold: 0xFF0000 moved right by 8 is 0xFF00, and mask 0xF800 leaves 0xF800.
inline uint32_t Apply(const SChannelMove& move, uint32_t pixel) {
    return ((pixel & move.sourceMask) >> move.right << move.left) & move.targetMask;
}

// How the colour converters turn one source pixel into one target pixel.
struct SColorRule {
    // Indexed like the format masks: red, green, blue, alpha.
    SChannelMove channels[4];
    uint32_t opaque = 0;  // ORed into every converted pixel
    uint32_t key = 0;     // with a keyed rule, this source value gives 0
};

inline uint32_t ConvertColor(const SColorRule& rule, uint32_t pixel) {
    return Apply(rule.channels[0], pixel) | Apply(rule.channels[1], pixel) | Apply(rule.channels[2], pixel) |
           Apply(rule.channels[3], pixel) | rule.opaque;
}

// Red, green and blue moved, alpha filled opaque.
SColorRule OpaqueRule(CPixelFormat target, CPixelFormat source) {
    SColorRule rule;
    // The fourth move stays empty, so source alpha never reaches the target and the opaque bits
    // fill that place instead. A target without an alpha mask gets 0 there, which ORs in nothing.
    for (int i = 0; i < 3; ++i) rule.channels[i] = MakeMove(source.Mask(i), target.Mask(i));
    rule.opaque = target.Mask(3);
    return rule;
}

template <int N>
inline uint32_t Load(const uint8_t* p) {
    if constexpr (N == 1) return p[0];
    // Three-byte pixels are assembled lowest byte first, and Store writes them back in the same
    // order. The 2 and 4 byte cases use memcpy because a row pointer need not be aligned for the
    // wider type.
    if constexpr (N == 3) return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    if constexpr (N == 2) {
        uint16_t value;
        std::memcpy(&value, p, 2);
        return value;
    }
    if constexpr (N == 4) {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return value;
    }
}

template <int N>
inline void Store(uint8_t* p, uint32_t value) {
    if constexpr (N == 1) p[0] = uint8_t(value);
    if constexpr (N == 3) {
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
    }
    if constexpr (N == 2) {
        const uint16_t narrow = uint16_t(value);
        std::memcpy(p, &narrow, 2);
    }
    if constexpr (N == 4) std::memcpy(p, &value, 4);
}

struct SArea {
    int32_t width;
    int32_t height;
};

SArea Overlap(const CSurface& target, const CSurface& source) {
    return {std::min(target.width, source.width), std::min(target.height, source.height)};
}

// ConvertRow splits a row by this number: 35 pixels become two blocks and three single pixels.
constexpr int32_t kBlockPixels = 16;

// A block of pixels between two rows that do not overlap: a loop of fixed
// length over unaliased bytes, which the compiler turns into vector code.
template <int S, int T, typename Convert>
inline void ConvertBlock(uint8_t* __restrict to, const uint8_t* __restrict from, Convert convert) {
    for (int i = 0; i < kBlockPixels; ++i) Store<T>(to + i * T, convert(Load<S>(from + i * S)));
}

// One row's pixels through convert, a block at a time when the rows do not
// overlap; the last pixels go one by one.
template <int S, int T, typename Convert>
void ConvertRow(uint8_t* to, const uint8_t* from, int32_t count, Convert convert) {
    const auto toStart = reinterpret_cast<uintptr_t>(to), fromStart = reinterpret_cast<uintptr_t>(from);
    // Compares the byte ranges of both rows, each with its own pixel size. ConvertBlock promises
    // through __restrict that they are disjoint, so calling it on overlapping rows would be
    // undefined behaviour.
    const bool apart = toStart + size_t(count) * T <= fromStart || fromStart + size_t(count) * S <= toStart;
    int32_t x = 0;
    if (apart)
        for (; x + kBlockPixels <= count; x += kBlockPixels, from += S * kBlockPixels, to += T * kBlockPixels)
            ConvertBlock<S, T>(to, from, convert);
    // Finishes the remainder, or does the whole row when the ranges overlap. Each pixel is loaded
    // before its result is stored.
    for (; x < count; ++x, from += S, to += T) Store<T>(to, convert(Load<S>(from)));
}

// True when no channel moves: the rule is then one mask and the opaque bits.
bool KeepsChannelsInPlace(const SColorRule& rule) {
    // An empty move also counts as in place; it adds nothing to the combined mask built from it.
    for (const SChannelMove& move : rule.channels)
        if (move.right != 0 || move.left != 0) return false;
    return true;
}

template <int S, int T, bool Keyed>
void ConvertColorRows(CSurface& target, const CSurface& source, SArea area, const SColorRule& shared) {
    // A local copy: pixel stores through byte pointers could otherwise alias the rule.
    const SColorRule rule = shared;
    const uint32_t key = rule.key, opaque = rule.opaque;
    if (KeepsChannelsInPlace(rule)) {
        // Merges the four moves into one AND. From a8r8g8b8 to x8r8g8b8 the colour masks agree and
        // alpha is empty, so keep is 0x00FFFFFF.
        uint32_t keep = 0;
        for (const SChannelMove& move : rule.channels) keep |= move.sourceMask & move.targetMask;
        for (int32_t y = 0; y < area.height; ++y)
            ConvertRow<S, T>(target.Row(y), source.Row(y), area.width, [=](uint32_t pixel) {
                // The key is compared with the whole unconverted pixel, unused bits included, and
                // a match yields 0 without the opaque bits. Keyed is a template argument, so the
                // unkeyed loop carries no test.
                return (Keyed && pixel == key) ? 0u : (pixel & keep) | opaque;
            });
        return;
    }
    for (int32_t y = 0; y < area.height; ++y)
        ConvertRow<S, T>(target.Row(y), source.Row(y), area.width, [=](uint32_t pixel) {
            return (Keyed && pixel == key) ? 0u : ConvertColor(rule, pixel);
        });
}

using ColorConverter = void (*)(CSurface&, const CSurface&, SArea, const SColorRule&);

template <int S, int T>
constexpr std::array<ColorConverter, 2> ConvertersFor() {
    return {&ConvertColorRows<S, T, false>, &ConvertColorRows<S, T, true>};
}

template <int S>
constexpr std::array<std::array<ColorConverter, 2>, 4> ConvertersFrom() {
    return {ConvertersFor<S, 1>(), ConvertersFor<S, 2>(), ConvertersFor<S, 3>(), ConvertersFor<S, 4>()};
}

// [source bytes - 1][target bytes - 1][keyed]
constexpr std::array<std::array<std::array<ColorConverter, 2>, 4>, 4> kColorConverters = {
    ConvertersFrom<1>(), ConvertersFrom<2>(), ConvertersFrom<3>(), ConvertersFrom<4>()};

bool IsWholeByteDepth(int32_t bitsPerPixel) {
    // Keeps the table index in range: a depth of 0, as the dxt formats have, would otherwise give
    // index -1.
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

void CopySameFormat(CSurface& target, const CSurface& source, SArea area) {
    const size_t rowBytes = size_t(area.width) * size_t(source.BytesPerPixel());
    if (rowBytes == 0) return;
    // Equal pitch and width on both sides means the rows follow each other without gaps, so one
    // memcpy covers the area. Otherwise each row is copied by itself and the padding in the target
    // stays as it was.
    if (target.pitch == area.width && source.pitch == area.width) {
        std::memcpy(target.bits, source.bits, rowBytes * size_t(area.height));
        return;
    }
    for (int32_t y = 0; y < area.height; ++y) std::memcpy(target.Row(y), source.Row(y), rowBytes);
}

void ConvertColors(CSurface& target, const CSurface& source, SArea area, bool keyed, uint32_t key) {
    const int32_t sourceBits = source.format.BitsPerPixel(), targetBits = target.format.BitsPerPixel();
    if (!IsWholeByteDepth(sourceBits) || !IsWholeByteDepth(targetBits)) return;
    const bool sourceAlpha = source.format.Has(kPixelAlpha), targetAlpha = target.format.Has(kPixelAlpha);
    SColorRule rule;
    // The key takes effect just for sources without alpha. With alpha on both sides all four
    // channels move; with alpha in the source alone it is dropped. A source without alpha gets
    // opaque alpha in a target that has it, and there a pixel equal to the key becomes 0, alpha
    // included.
    if (sourceAlpha && targetAlpha) {
        for (int i = 0; i < 4; ++i) rule.channels[i] = MakeMove(source.format.Mask(i), target.format.Mask(i));
        keyed = false;
    } else if (sourceAlpha) {
        rule = OpaqueRule(target.format, source.format);
        rule.opaque = 0;
        keyed = false;
    } else {
        rule = OpaqueRule(target.format, source.format);
        rule.key = key;
    }
    // For example, 16 to 32 bits with a key selects [1][3][1].
    kColorConverters[sourceBits / 8 - 1][targetBits / 8 - 1][keyed ? 1 : 0](target, source, area, rule);
}

template <int P>
uint32_t PaletteEntry(const CSurface& palette, int32_t index) {
    // Indexes from the start of the block and ignores the pitch. That holds because
    // PaletteEntryCount goes past the first row just when the rows are contiguous.
    return Load<P>(palette.bits + ptrdiff_t(index) * P);
}

// Target pixel of every index; indices past the palette's entries give 0.
std::array<uint32_t, 256> PaletteTable(const CSurface& target, const CSurface& palette, bool keyed, uint32_t key) {
    std::array<uint32_t, 256> table{};
    const int32_t entries = PaletteEntryCount(palette);
    // Entries are taken over bit for bit, alpha included, when the formats match and no key is
    // given. Otherwise OpaqueRule applies and the entry's own alpha is replaced.
    const bool copyEntries = target.format == palette.format && !keyed;
    const SColorRule rule = OpaqueRule(target.format, palette.format);
    const int32_t count = std::min<int32_t>(entries, 256);
    for (int32_t index = 0; index < count; ++index) {
        uint32_t entry = 0;
        switch (palette.BytesPerPixel()) {
        case 2: entry = PaletteEntry<2>(palette, index); break;
        case 3: entry = PaletteEntry<3>(palette, index); break;
        case 4: entry = PaletteEntry<4>(palette, index); break;
        }
        // In the converting branch the key is compared with the index, not with the entry's
        // colour. Without a key, index 0 takes that role and gives 0; with key 5, index 5 gives 0
        // and index 0 is converted like the others. The plain copy keeps entry 0.
        if (copyEntries)
            table[index] = entry;
        else
            table[index] = uint32_t(index) == (keyed ? key : 0) ? 0 : ConvertColor(rule, entry);
    }
    return table;
}

template <int T>
void WriteIndexedRows(CSurface& target, const CSurface& source, SArea area, const std::array<uint32_t, 256>& table) {
    for (int32_t y = 0; y < area.height; ++y) {
        const uint8_t* from = source.Row(y);
        uint8_t* to = target.Row(y);
        // A one-byte index cannot exceed 255, so the 256-entry table needs no bounds test.
        for (int32_t x = 0; x < area.width; ++x, to += T) Store<T>(to, table[from[x]]);
    }
}

void ConvertWithTable(CSurface& target, const CSurface& source, const CSurface& palette, SArea area, bool keyed,
                      uint32_t key) {
    const int32_t paletteBits = palette.format.BitsPerPixel();
    if (source.format.BitsPerPixel() != 8 || palette.bits == nullptr) return;
    // These depths must match the cases in PaletteTable's switch; another depth would leave every
    // entry 0 there.
    if (paletteBits != 16 && paletteBits != 24 && paletteBits != 32) return;
    const std::array<uint32_t, 256> table = PaletteTable(target, palette, keyed, key);
    switch (target.format.BitsPerPixel()) {
    case 8: WriteIndexedRows<1>(target, source, area, table); break;
    case 16: WriteIndexedRows<2>(target, source, area, table); break;
    case 24: WriteIndexedRows<3>(target, source, area, table); break;
    case 32: WriteIndexedRows<4>(target, source, area, table); break;
    }
}

// depth times scale truncated, as the low 32 bits; out-of-range and NaN values
// saturate instead of overflowing.
uint32_t ScaleDepth(float depth, double scale) { return uint32_t(FloatToInt<int64_t>(double(depth) * scale)); }

uint16_t PackFloatDepth(float depth) {
    // Scaling by 2 to the 31st makes depth 1.0 the value 0x80000000, so the position of the
    // highest set bit, 0 to 31, fits the 5-bit exponent.
    const uint32_t n = ScaleDepth(depth, 2147483648.0);
    // Zero has no highest bit; the exponent below would come out as -1.
    if (n == 0) return 0;
    const int exponent = 31 - std::countl_zero(n);
    const uint32_t below = n & ((uint32_t(1) << exponent) - 1);
    // Brings the bits under the leading one to 11 bits, truncating or padding with zeros. Depth
    // 0.75 gives n = 0x60000000, exponent 30 and below = 0x20000000; shifted right by 19 that is
    // 0x400, so the result is 0xF400. Depth 1.0 gives 0xF800.
    const uint32_t mantissa = exponent >= 11 ? below >> (exponent - 11) : below << (11 - exponent);
    return uint16_t(uint32_t(exponent) << 11 | mantissa);
}

template <typename Value>
void ConvertDepthRows(CSurface& target, const CSurface& source, SArea area, Value (*convert)(float)) {
    for (int32_t y = 0; y < area.height; ++y) {
        const uint8_t* from = source.Row(y);
        uint8_t* to = target.Row(y);
        // The source steps by a 4-byte float and the target by the size of Value, which must
        // therefore equal the target's pixel size.
        for (int32_t x = 0; x < area.width; ++x, from += 4, to += sizeof(Value)) {
            float depth;
            std::memcpy(&depth, from, 4);
            const Value value = convert(depth);
            std::memcpy(to, &value, sizeof(Value));
        }
    }
}

bool CanAccess(const CSurface& surface) { return surface.bits != nullptr; }

}  // namespace

int32_t PaletteEntryCount(const CSurface& palette) {
    return palette.pitch == palette.width ? palette.width * palette.height : palette.width;
}

// Does not test the pixel pointers itself: both surfaces need accessible bits before the call, as
// ConvertPixels checks.
void ConvertDepth(CSurface& target, CSurface& source) {
    const bool targetInteger = target.format.Has(kPixelIntDepth), sourceInteger = source.format.Has(kPixelIntDepth);
    const int32_t targetBits = target.format.BitsPerPixel();
    const SArea area = Overlap(target, source);
    // Sources other than 32-bit float depth leave the target as it is.
    if (source.format.BitsPerPixel() != 32 || sourceInteger) return;
    // The flag and the width together choose the encoding. Depth 1.0 becomes 0x80000000 in 32
    // integer bits, 65535 in 16 integer bits and 0xF800 in the 16-bit float. Other targets, such
    // as 24-bit ones, are not written.
    if (targetInteger && targetBits == 32)
        ConvertDepthRows<uint32_t>(target, source, area, [](float f) { return ScaleDepth(f, 2147483648.0); });
    else if (targetInteger && targetBits == 16)
        ConvertDepthRows<uint16_t>(target, source, area, [](float f) { return uint16_t(ScaleDepth(f, 65535.0)); });
    else if (!targetInteger && targetBits == 16)
        ConvertDepthRows<uint16_t>(target, source, area, &PackFloatDepth);
}

void ConvertPixels(CSurface& target, CSurface& source, CSurface* palette, bool keyed, uint32_t key) {
    if (!CanAccess(target) || !CanAccess(source)) return;
    const SArea area = Overlap(target, source);
    if (area.width <= 0 || area.height <= 0) return;
    const CPixelFormat to = target.format, from = source.format;
    // The order of the tests matters. Equal formats are copied whole, whatever their kind, but a
    // key rules that out: equal colour formats then go through ConvertColors, where the key can be
    // applied. An indexed source needs a palette to become colour.
    if (to == from && !keyed)
        CopySameFormat(target, source, area);
    else if (to.Has(kPixelColor) && from.Has(kPixelColor))
        ConvertColors(target, source, area, keyed, key);
    else if (palette && palette->format.Has(kPixelColor) && from.Has(kPixelPalette) && to.Has(kPixelColor))
        ConvertWithTable(target, source, *palette, area, keyed, key);
    else if (to.Has(kPixelDepth) && from.Has(kPixelDepth))
        ConvertDepth(target, source);
}

namespace Ondrel {

namespace {
// The locks are scoped objects, so they outlive the conversion and end in reverse order on every
// return. The palette is locked last, and just when there is one.
void ConvertLocked(CSurface& target, CSurface& source, CSurface* palette, bool keyed, uint32_t key) {
    CSurface::CScopedLock targetLock(target, kSurfaceLockTarget);
    CSurface::CScopedLock sourceLock(source, kSurfaceLockSource);
    if (palette == nullptr) {
        ConvertPixels(target, source, nullptr, keyed, key);
        return;
    }
    CSurface::CScopedLock paletteLock(*palette, kSurfaceLockSource);
    ConvertPixels(target, source, palette, keyed, key);
}
}  // namespace

void CSurface::Convert(CSurface& target, CSurface& source) { ConvertLocked(target, source, nullptr, false, 0); }

// The key is a raw pixel value in the source's format, not an 0xAARRGGBB colour as CopyRectKeyed
// takes.
void CSurface::ConvertKeyed(CSurface& target, CSurface& source, uint32_t key) {
    ConvertLocked(target, source, nullptr, true, key);
}

void CSurface::ConvertWithPalette(CSurface& target, CSurface& source, CSurface& palette) {
    ConvertLocked(target, source, &palette, false, 0);
}

// Here the key is a palette index, since PaletteTable compares it with the entry's position.
void CSurface::ConvertWithPaletteKeyed(CSurface& target, CSurface& source, CSurface& palette, uint32_t key) {
    ConvertLocked(target, source, &palette, true, key);
}

namespace {

// The two rectangles cut to their surfaces, starting together at the first pixel
// both can reach.
struct SKeyedCopy {
    int32_t targetX, targetY, sourceX, sourceY, width, height;
};

bool PlanKeyedCopy(const CSurface& target, const CViewport& targetRect, const CSurface& source,
                   const CViewport& sourceRect, SKeyedCopy& plan) {
    const auto [targetClip, targetHit] = CViewport::Intersect(targetRect, target.Bounds());
    const auto [sourceClip, sourceHit] = CViewport::Intersect(sourceRect, source.Bounds());
    if (!targetHit || !sourceHit) return false;
    // The larger of the two cuts moves both start points, so pixels stay paired. With a target
    // rectangle of left -4, right 3 and a source rectangle of left 10, right 17 inside its
    // surface, dx is 4: the copy starts at target 0 and source 14.
    const int32_t dx = std::max(targetClip.left - targetRect.left, sourceClip.left - sourceRect.left);
    const int32_t dy = std::max(targetClip.top - targetRect.top, sourceClip.top - sourceRect.top);
    plan = {targetRect.left + dx, targetRect.top + dy, sourceRect.left + dx, sourceRect.top + dy, 0, 0};
    // Right and bottom are inclusive, hence the + 1: the same example gives min(3 - 0, 17 - 14) +
    // 1 = 4 pixels.
    plan.width = std::min(targetClip.right - plan.targetX, sourceClip.right - plan.sourceX) + 1;
    plan.height = std::min(targetClip.bottom - plan.targetY, sourceClip.bottom - plan.sourceY) + 1;
    // Both rectangles can hit their surfaces and still share nothing, when one loses its start and
    // the other its end.
    return plan.width > 0 && plan.height > 0;
}

template <int N>
void CopyKeyedRows(CSurface& target, const CSurface& source, const SKeyedCopy& plan, uint32_t key) {
    for (int32_t y = 0; y < plan.height; ++y) {
        const uint8_t* from = source.PixelAt(plan.sourceX, plan.sourceY + y);
        uint8_t* to = target.PixelAt(plan.targetX, plan.targetY + y);
        for (int32_t x = 0; x < plan.width; ++x, from += N, to += N) {
            const uint32_t pixel = Load<N>(from);
            // A key pixel leaves the target pixel as it was, unlike ConvertKeyed, which writes 0
            // for it.
            if (pixel != key) Store<N>(to, pixel);
        }
    }
}

}  // namespace

void CSurface::CopyRectKeyed(CSurface& target, const CViewport& targetRect, CSurface& source,
                             const CViewport& sourceRect, uint32_t keyColor) {
    CScopedLock targetLock(target, kSurfaceLockTarget);
    CScopedLock sourceLock(source, kSurfaceLockSource);
    const int32_t bitsPerPixel = source.format.BitsPerPixel();
    if (!target.format.Has(kPixelColor) || !source.format.Has(kPixelColor)) return;
    // Pixels are copied without conversion, so the formats must be identical; CopyKeyedRows is
    // used for just these two sizes.
    if (target.format != source.format || (bitsPerPixel != 16 && bitsPerPixel != 32)) return;
    if (!CanAccess(target) || !CanAccess(source)) return;
    SKeyedCopy plan;
    if (!PlanKeyedCopy(target, targetRect, source, sourceRect, plan)) return;
    // Converted once so the loop compares raw pixels. ColorToPixel leaves alpha bits 0, so
    // 0xFFFF00FF becomes 0x00FF00FF in a8r8g8b8 and matches pixels whose alpha is 0.
    const uint32_t key = ColorToPixel(source.format, keyColor);
    if (bitsPerPixel == 16)
        CopyKeyedRows<2>(target, source, plan, key);
    else
        CopyKeyedRows<4>(target, source, plan, key);
}

}  // namespace Ondrel

void PresentSurface(WindowHandle window, CSurface& surface) {
    CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
    SBitmapInfoHeader header;
    header.width = surface.width;
    // A negative height marks the bitmap as top-down, with the first row in memory at the top.
    header.height = -surface.height;
    header.bitCount = uint16_t(surface.format.BitsPerPixel() / 8 * 8);
    DrawBitmapToWindow(window, header, surface.bits);
}
