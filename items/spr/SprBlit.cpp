/*
 * Draws decoded sprite pieces into display memory or texture memory and answers hit tests on them.
 * A piece is a list of spans grouped by row, and both drawing paths go through ForClippedSpans,
 * which cuts each span to the clip before a pixel is touched. Display drawing copies or blends
 * ready display pixels, while texture drawing looks up texels by palette index. Nothing is kept
 * between calls.
 */
#include "items/spr/SprBlit.h"

#include <algorithm>
#include <cstring>

namespace {

// Blends two channels in one multiplication, with weight from 0 to 256. A channel times 256 still
// fits its 16-bit lane, so nothing carries into the next one. For channels 200 and 100 at weight
// 128 the result is (25600 + 12800) >> 8 = 150.
uint32_t Blend32(uint32_t source, uint32_t target, uint32_t weight)
{
    const uint32_t inverse = 256 - weight;
    const uint32_t low = (((source & 0x00FF00FF) * weight + (target & 0x00FF00FF) * inverse) >> 8) & 0x00FF00FF;
    // These channels were shifted down by 8 first, so their products already sit in the right
    // place and need no shift back.
    const uint32_t high = (((source >> 8) & 0x00FF00FF) * weight + ((target >> 8) & 0x00FF00FF) * inverse) & 0xFF00FF00;
    return low | high;
}

uint32_t Blend16(uint32_t source, uint32_t target, uint32_t weight, const std::array<uint32_t, 3>& masks)
{
    const uint32_t inverse = 32 - weight;
    uint32_t result = 0;
    // Each colour is blended where it lies in the pixel; the final mask drops the fraction bits
    // that the shift pushes into the colour below.
    for (uint32_t mask : masks)
        result |= (((source & mask) * weight + (target & mask) * inverse) >> 5) & mask;
    return result;
}

// The weight of a pixel of alpha a at a level: out of 256 for 32-bit
// pixels, out of 32 for 16-bit ones.
uint32_t Weight(int32_t level, uint8_t alpha, uint32_t scale)
{
    // Adding 127 rounds to the nearest weight. At scale 256, level 31 with alpha 255 gives the
    // full 256, and level 15 with alpha 128 gives 16511 / 255 = 64.
    return (uint32_t(level + 1) * (scale / 32) * alpha + 127) / 255;
}

template <typename Pixel>
void BlitSpan(const SprDecodedPiece& piece, const SprSpan& span, int32_t skip, int32_t count, Pixel* out,
              int32_t level, const SprBlitLayout& layout)
{
    const uint32_t* in = piece.pixels.data() + span.start + skip;
    const uint8_t* alpha = piece.alpha.data() + span.start + skip;
    // Full weight would reproduce the source, so the target need not be read. A span with partial
    // alpha still blends at level 31.
    if (level == kSprOpaqueLevel && span.opaque) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = Pixel(in[i]);
        return;
    }
    constexpr uint32_t scale = sizeof(Pixel) == 4 ? 256 : 32;
    const uint32_t spanWeight = Weight(level, 255, scale);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t weight = span.opaque ? spanWeight : Weight(level, alpha[i], scale);
        if constexpr (sizeof(Pixel) == 4)
            out[i] = Blend32(in[i], out[i], weight);
        else
            out[i] = Pixel(Blend16(in[i], out[i], weight, layout.masks));
    }
}

// Calls draw(span, first pixel skipped, pixel count, target x, target y) for
// the clipped part of every span of the rows inside the clip.
template <typename Draw>
void ForClippedSpans(const SprDecodedPiece& piece, const SprTarget& clip, int32_t left, int32_t top, Draw draw)
{
    const int32_t firstRow = std::max(0, clip.top - top);
    const int32_t endRow = std::min(piece.height, clip.bottom - top);
    for (int32_t row = firstRow; row < endRow; ++row) {
        for (uint32_t s = piece.rowStarts[row]; s < piece.rowStarts[row + 1]; ++s) {
            const SprSpan& span = piece.spans[s];
            // With left = -3, a span at x = 1 of 5 pixels covers -2 to 3; a clip starting at 0
            // leaves start 0, skip 2 and count 3.
            const int32_t start = std::max(left + span.x, clip.left);
            const int32_t end = std::min(left + span.x + span.count, clip.right);
            if (start < end)
                draw(span, start - left - span.x, end - start, start, top + row);
        }
    }
}

template <typename Pixel>
void BlitPiece(const SprDecodedPiece& piece, const SprTarget& target, int32_t left, int32_t top, int32_t level,
               const SprBlitLayout& layout)
{
    ForClippedSpans(piece, target, left, top, [&](const SprSpan& span, int32_t skip, int32_t count, int32_t x, int32_t y) {
        // Here target.pixels is the target's (0, 0) and the pitch is in bytes, so the row is found
        // before the cast and x is added in pixels.
        Pixel* out = reinterpret_cast<Pixel*>(target.pixels + ptrdiff_t(y) * target.pitch) + x;
        BlitSpan(piece, span, skip, count, out, level, layout);
    });
}

void PutTexel(uint8_t* at, uint32_t texel, int32_t bytesPerTexel)
{
    if (bytesPerTexel == 4) {
        std::memcpy(at, &texel, 4);
    } else {
        // memcpy puts no alignment demand on the texel address; a 16-bit texel is the low half of
        // the value.
        const uint16_t value = uint16_t(texel);
        std::memcpy(at, &value, 2);
    }
}

}  // namespace

void SprBlitPiece(const SprDecodedPiece& piece, const SprTarget& target, int32_t left, int32_t top, int32_t level,
                  const SprBlitLayout& layout)
{
    if (!target.pixels)
        return;
    if (layout.bytesPerPixel == 4)
        BlitPiece<uint32_t>(piece, target, left, top, level, layout);
    else
        BlitPiece<uint16_t>(piece, target, left, top, level, layout);
}

SprZone SprPieceZone(const SprDecodedPiece& piece, const SprTarget& clip, int32_t left, int32_t top)
{
    // The sums are made in 64 bits so that a corner near the int32_t limit cannot overflow when
    // the size is added.
    const int64_t x0 = std::max<int64_t>(left, clip.left);
    const int64_t y0 = std::max<int64_t>(top, clip.top);
    const int64_t x1 = std::min<int64_t>(int64_t(left) + piece.width, clip.right);
    const int64_t y1 = std::min<int64_t>(int64_t(top) + piece.height, clip.bottom);
    if (x0 >= x1 || y0 >= y1)
        return {int32_t(x0), int32_t(y0), 0, 0};
    return {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

void SprTexturePiece(const SprDecodedPiece& piece, const SprTarget& target, int32_t left, int32_t top,
                     std::span<const uint32_t> texels, int32_t bytesPerTexel)
{
    const SprZone zone = SprPieceZone(piece, target, left, top);
    if (!target.pixels || zone.width == 0 || zone.height == 0)
        return;
    for (int32_t y = 0; y < zone.height; ++y)
        std::memset(target.pixels + ptrdiff_t(y) * target.pitch, 0, size_t(zone.width) * bytesPerTexel);
    ForClippedSpans(piece, target, left, top, [&](const SprSpan& span, int32_t skip, int32_t count, int32_t x, int32_t y) {
        // Unlike in BlitPiece, target.pixels is the zone's first pixel, so the zone's corner is
        // subtracted. The texel table must cover every palette index the piece uses.
        uint8_t* out = target.pixels + ptrdiff_t(y - zone.y) * target.pitch + ptrdiff_t(x - zone.x) * bytesPerTexel;
        const uint8_t* index = piece.indices.data() + span.start + skip;
        for (int32_t i = 0; i < count; ++i)
            PutTexel(out + ptrdiff_t(i) * bytesPerTexel, texels[index[i]], bytesPerTexel);
    });
}

bool SprPieceHit(const SprDecodedPiece& piece, int32_t x, int32_t y)
{
    // The bounds test also keeps y a valid index into rowStarts. Inside the box, holes between
    // spans still count as misses.
    if (x < 0 || y < 0 || x >= piece.width || y >= piece.height)
        return false;
    for (uint32_t s = piece.rowStarts[y]; s < piece.rowStarts[y + 1]; ++s) {
        const SprSpan& span = piece.spans[s];
        if (x >= span.x && x < span.x + span.count)
            return true;
    }
    return false;
}
