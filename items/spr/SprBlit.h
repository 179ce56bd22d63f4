#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "items/spr/SprFrameCache.h"
#include "items/spr/SprLibrary.h"

// How drawing writes display pixels: 2 or 4 bytes, and the colour masks the
// 16-bit blend works on.
struct SprBlitLayout {
    int32_t bytesPerPixel = 2;
    std::array<uint32_t, 3> masks{};
};

constexpr int32_t kSprOpaqueLevel = 31;

// Draws a decoded piece with its top left corner at (left, top), clipped by
// the target; level 31 is opaque, lower levels blend (level + 1) / 32.
void SprBlitPiece(const SprDecodedPiece& piece, const SprTarget& target, int32_t left, int32_t top, int32_t level,
                  const SprBlitLayout& layout);

// The part of the piece's box at (left, top) inside the clip.
SprZone SprPieceZone(const SprDecodedPiece& piece, const SprTarget& clip, int32_t left, int32_t top);

// Writes the zone's texels from the target's first pixel: the zone is cleared
// to 0 (transparent), then the drawn pixels take their palette texels.
void SprTexturePiece(const SprDecodedPiece& piece, const SprTarget& target, int32_t left, int32_t top,
                     std::span<const uint32_t> texels, int32_t bytesPerTexel);

// Whether (x, y), relative to the piece's corner, is a drawn pixel.
bool SprPieceHit(const SprDecodedPiece& piece, int32_t x, int32_t y);
