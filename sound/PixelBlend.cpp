/*
 * Mixes or copies source pixels into a target picture that is read and written in place. The
 * run-driven blends share WalkRuns, which turns a position in the runs into a source index and a
 * target address, and hand each pixel to a lambda. Channel arithmetic goes through Toward, except
 * for 16-bit runs, which use lookup tables. Those tables are the one shared state:
 * BuildAlphaTables has to fill them for the target's bit layout before BlendAlphaRle16 is called,
 * and again when the layout changes. The clipped copies do no blending and move row pieces whole.
 */
#include "sound/PixelBlend.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

// From this level on the blends copy the source. Level bytes above 31 take the same path, which
// also keeps the level within the 32 rows of the tables.
constexpr int kOpaqueLevel = 31;

// Target weighted by (31 - level) / 32, split by the word's high and low byte.
struct AlphaTables {
    // Indexed by level, then by the upper byte of the target word. Entries are already shifted
    // into place, so a high and a low entry can be added directly.
    std::array<std::array<uint16_t, 256>, 32> high{};
    std::array<std::array<uint16_t, 256>, 32> low{};
};
// One set for the whole process, zero-filled at first use. Until BuildAlphaTables has run, levels
// 1 to 30 add nothing of the target, so BlendAlphaRle16 would store the source alone.
AlphaTables& Tables()
{
    static AlphaTables tables;
    return tables;
}

// A weight of 256 lands exactly on s and 0 keeps t. A weight of 255 stops short: from 0 towards
// 255 gives 65025 >> 8 = 254. Falling values round down: from 255 towards 0 at 128 gives 255 - 128
// = 127.
inline int Toward(int t, int s, int weight)
{
    return t + (((s - t) * weight) >> 8);
}

// Calls blend(source pixel index, target pixel pointer, level) over the runs,
// pixel by pixel, across row ends.
template <typename Target, typename Blend>
void WalkRuns(Target* target, std::span<const uint8_t> runs, int32_t width, int32_t rows, int32_t pitch,
              int unitsPerPixel, Blend blend)
{
    if (width <= 0 || rows <= 0)
        return;
    // Counted in 64 bits, as the product of two 32-bit sizes may not fit in 32.
    const int64_t total = int64_t(width) * rows;
    int64_t pixel = 0;
    // An unpaired last byte is ignored, and runs that end early leave the remaining target pixels
    // as they were.
    for (size_t i = 0; i + 1 < runs.size() && pixel < total; i += 2)
        for (int n = 0; n <= runs[i] && pixel < total; ++n, ++pixel) {
            // The source is indexed by the running pixel number, but the target needs row and
            // column because of its pitch. With width 10, pixel 23 is row 2, column 3.
            const int64_t row = pixel / width, column = pixel % width;
            blend(pixel, target + (row * pitch + column) * unitsPerPixel, runs[i + 1]);
        }
}

template <typename Pixel, typename Blend>
void EachPixel(const Pixel* source, Pixel* target, int32_t width, int32_t rows, int32_t pitch, int units,
               Blend blend)
{
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x)
            blend(source + (ptrdiff_t(y) * width + x) * units, target + (ptrdiff_t(y) * pitch + x) * units);
}

// Unpacks both words, blends the three fields separately so that no borrow crosses into a
// neighbour, and packs them again. With 5 green bits the top bit of the result is clear.
uint16_t Blend16(uint16_t s, uint16_t t, int weight, int greenBits)
{
    const int redShift = 5 + greenBits;
    const int greenMask = (1 << greenBits) - 1;
    const int b = Toward(t & 0x1F, s & 0x1F, weight);
    const int g = Toward((t >> 5) & greenMask, (s >> 5) & greenMask, weight);
    const int r = Toward((t >> redShift) & 0x1F, (s >> redShift) & 0x1F, weight);
    return uint16_t(r << redShift | g << 5 | b);
}

template <typename Target, typename Source>
void CopyRectClipped(const Source* source, int32_t sourcePitch, Target* target, int32_t targetPitch, int32_t x,
                     int32_t y, int32_t width, int32_t height, const CViewport& clip, int units)
{
    // Both ends are inclusive, hence the - 1. For x = -5, width 10 and clip.left 0, columns 0 to 4
    // are written, and they are read from source column left - x = 5.
    const int32_t left = std::max(x, clip.left), right = std::min(x + width - 1, clip.right);
    const int32_t top = std::max(y, clip.top), bottom = std::min(y + height - 1, clip.bottom);
    // A rectangle wholly outside the clip, or one with no width or height, ends up with crossed
    // bounds. Leaving here also keeps the byte count below from being computed from a negative
    // width.
    if (left > right || top > bottom)
        return;
    const size_t bytes = size_t(right - left + 1) * units * sizeof(Target);
    for (int32_t row = top; row <= bottom; ++row)
        std::memcpy(target + (ptrdiff_t(row) * targetPitch + left) * units,
                    source + (ptrdiff_t(row - y) * sourcePitch + (left - x)) * units, bytes);
}

}  // namespace

void BlendAlphaRle32(const uint8_t* source, uint8_t* target, std::span<const uint8_t> runs, int32_t width,
                     int32_t rows, int32_t pitch)
{
    WalkRuns(target, runs, width, rows, pitch, 4, [&](int64_t index, uint8_t* t, uint8_t level) {
        const uint8_t* s = source + index * 4;
        if (level == 0)
            return;
        if (level >= kOpaqueLevel) {
            std::memcpy(t, s, 4);
            return;
        }
        // Alpha is blended like the colours. Scaling the level by 8 turns 32nds into the 256ths
        // Toward expects: level 16 becomes 128, one half.
        for (int c = 0; c < 4; ++c)
            t[c] = uint8_t(Toward(t[c], s[c], level * 8));
    });
}

void BlendAlphaRle16(const uint16_t* source, uint16_t* target, std::span<const uint8_t> runs, int32_t width,
                     int32_t rows, int32_t pitch)
{
    // The target word is looked up as two bytes and the parts are added to the source as whole
    // words. This works only if each source channel is already scaled down by its level; otherwise
    // a sum could carry into the next channel.
    const AlphaTables& tables = Tables();
    WalkRuns(target, runs, width, rows, pitch, 1, [&](int64_t index, uint16_t* t, uint8_t level) {
        if (level == 0)
            return;
        if (level >= kOpaqueLevel) {
            *t = source[index];
            return;
        }
        *t = uint16_t(source[index] + tables.high[level][*t >> 8] + tables.low[level][*t & 0xFF]);
    });
}

void BuildAlphaTables(int32_t bits)
{
    if (bits != 15 && bits != 16)
        return;
    const int greenBits = bits == 16 ? 6 : 5;
    const int redShift = 5 + greenBits;
    const int greenMask = (1 << greenBits) - 1;
    AlphaTables& tables = Tables();
    // Level 31 yields zero entries and level 0 keeps 31/32 of each channel, though BlendAlphaRle16
    // handles both without a lookup.
    for (int level = 0; level < 32; ++level)
        for (int byte = 0; byte < 256; ++byte)
            for (int half = 0; half < 2; ++half) {
                // Green straddles the two bytes, so each half is scaled separately and truncated.
                // Green 63 in 5:6:5 is 7 from the low byte and 56 from the high one; at level 15
                // they give 3 + 28 = 31. The halves never add up to more than the scaled whole.
                const int word = half ? byte << 8 : byte;
                const auto scale = [level](int v) { return v * (31 - level) / 32; };
                const int value = scale((word >> redShift) & 0x1F) << redShift |
                                  scale((word >> 5) & greenMask) << 5 | scale(word & 0x1F);
                (half ? tables.high : tables.low)[level][byte] = uint16_t(value);
            }
}

void BlendRows32Alpha(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    EachPixel(source, target, width - width % 2, rows, pitch, 4, [](const uint8_t* s, uint8_t* t) {
        // Only the colours move; the target keeps its own alpha byte.
        for (int c = 0; c < 3; ++c)
            t[c] = uint8_t(Toward(t[c], s[c], s[3]));
    });
}

void BlendRows32AlphaTo555(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    // An odd last column is left as it was, while source rows still advance by the full width.
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width - width % 2; ++x) {
            const uint8_t* s = source + (ptrdiff_t(y) * width + x) * 4;
            uint16_t& t = target[ptrdiff_t(y) * pitch + x];
            // The 5-bit channel is widened to 8 bits to meet the source, then cut back after
            // blending. Blue 31 becomes 248; towards 255 at alpha 128 it gives 251, which packs to
            // 31 again.
            const int b = Toward((t & 0x1F) << 3, s[0], s[3]) >> 3;
            const int g = Toward(((t >> 5) & 0x1F) << 3, s[1], s[3]) >> 3;
            const int r = Toward(((t >> 10) & 0x1F) << 3, s[2], s[3]) >> 3;
            t = uint16_t(r << 10 | g << 5 | b);
        }
}

// Alpha takes part here as a fourth channel, and odd widths are covered to the last column. The
// weight is not clamped: values outside 0 to 256 overshoot and wrap in the byte cast.
void BlendRows32Const(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch,
                      int32_t weight)
{
    EachPixel(source, target, width, rows, pitch, 4, [weight](const uint8_t* s, uint8_t* t) {
        for (int c = 0; c < 4; ++c)
            t[c] = uint8_t(Toward(t[c], s[c], weight));
    });
}

void BlendRows555Const(const uint16_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch,
                       int32_t weight)
{
    EachPixel(source, target, width, rows, pitch, 1,
              [weight](const uint16_t* s, uint16_t* t) { *t = Blend16(*s, *t, weight, 5); });
}

void BlendRows565Const(const uint16_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch,
                       int32_t weight)
{
    EachPixel(source, target, width, rows, pitch, 1,
              [weight](const uint16_t* s, uint16_t* t) { *t = Blend16(*s, *t, weight, 6); });
}

void CopyRectClipped32(const uint8_t* source, int32_t sourcePitch, uint8_t* target, int32_t targetPitch, int32_t x,
                       int32_t y, int32_t width, int32_t height, const CViewport& clip)
{
    // The 4 counts bytes per pixel, since the pointers step in bytes while pitches and coordinates
    // are in pixels.
    CopyRectClipped(source, sourcePitch, target, targetPitch, x, y, width, height, clip, 4);
}

void CopyRectClipped16(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t targetPitch,
                       int32_t x, int32_t y, int32_t width, int32_t height, const CViewport& clip)
{
    CopyRectClipped(source, sourcePitch, target, targetPitch, x, y, width, height, clip, 1);
}
