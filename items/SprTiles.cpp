/*
 * Splits a sprite's zone into pieces that fit the scratch textures, renders a piece into one and
 * sets the display states for drawing it. A caller plans the tiles first, then passes each piece
 * to RenderSprPiece with a callback that makes the library draw, and finally draws a quad with the
 * texture it got back. The scratch source is shared state set from outside; while it is empty, no
 * piece can be rendered.
 */
#include "items/SprTiles.h"

#include <algorithm>

#include "framework/Texture.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "framework/Keyboard.h"
#include "core/Core.h"
#include "framework/Surface.h"

namespace {

// Engine numbering of the stage and blend values used here.
enum : int32_t {
    kArgCurrent = 0,
    kArgTexture = 3,
    kOpSelectFirst = 1,
    kOpModulate = 3,
    kBlendOne = 1,
    kBlendSourceAlpha = 7,
    kBlendInverseSourceAlpha = 9,
    kAddressClamp = 2,
};

// The B key: in developer mode, holding it shows sprite pieces unblended.
constexpr int32_t kKeyB = 48;

SprScratchSource& ScratchSource()
{
    // Built on first use, so it exists whichever code asks for it first.
    static SprScratchSource source;
    return source;
}

int32_t CeilDiv(int32_t value, int32_t by) { return (value + by - 1) / by; }

// The smallest of the sides 16, 32, 64 and 128 that is above size.
int32_t ScratchSide(int32_t size)
{
    // The comparison is strict: a size of 40 gives 64, but a size of exactly 64 gives 128.
    for (int32_t side = 16; side < kSprLargestScratch; side *= 2)
        if (size < side)
            return side;
    return kSprLargestScratch;
}

SprTexturePiece WholeZone(const SprZone& zone, const SprTarget& clip, int32_t side) { return {zone, clip, side}; }

// Cuts the zone into tiles of tile x tile pixels drawn with the largest
// texture; clipOf gives a tile's clip, keep says whether it is drawn.
template <typename ClipOf>
std::vector<SprTexturePiece> CutTiles(const SprZone& zone, const SprTarget& clip, int32_t tile, ClipOf clipOf)
{
    std::vector<SprTexturePiece> pieces;
    // Goes row by row; tiles in the last column and row take what is left. A zone 300 wide with
    // tiles of 128 gives CeilDiv = 427 / 128 = 3 columns, of 128, 128 and 44 pixels. clipOf may
    // change the piece's clip, and returning false drops the piece. An empty zone gives no pieces.
    for (int32_t j = 0; j < CeilDiv(zone.height, tile); ++j) {
        for (int32_t i = 0; i < CeilDiv(zone.width, tile); ++i) {
            SprTexturePiece piece;
            piece.side = kSprLargestScratch;
            piece.rect = {zone.x + tile * i, zone.y + tile * j, std::min(tile, zone.width - tile * i),
                          std::min(tile, zone.height - tile * j)};
            piece.clip = clip;
            if (piece.rect.width > 0 && piece.rect.height > 0 && clipOf(piece))
                pieces.push_back(piece);
        }
    }
    return pieces;
}

}  // namespace

std::vector<SprTexturePiece> PlanSpriteTiles(const SprZone& zone, const SprTarget& clip)
{
    const int32_t larger = std::max(zone.width, zone.height);
    if (larger < kSprLargestScratch)
        return {WholeZone(zone, clip, ScratchSide(larger))};
    // Tiles lie edge to edge. Each clip starts at the tile or at the caller's clip, whichever is
    // further in, and spans at most one texture side, so the library's output fits the scratch
    // surface.
    return CutTiles(zone, clip, kSprLargestScratch, [&clip](SprTexturePiece& piece) {
        piece.clip.left = std::max(clip.left, piece.rect.x);
        piece.clip.top = std::max(clip.top, piece.rect.y);
        piece.clip.right = std::min(clip.right, piece.clip.left + kSprLargestScratch);
        piece.clip.bottom = std::min(clip.bottom, piece.clip.top + kSprLargestScratch);
        return piece.clip.right - piece.clip.left <= kSprLargestScratch &&
               piece.clip.bottom - piece.clip.top <= kSprLargestScratch;
    });
}

std::vector<SprTexturePiece> PlanWorldTiles(const SprZone& zone, const SprTarget& clip)
{
    const int32_t larger = std::max(zone.width, zone.height);
    if (larger < kSprLargestScratch)
        return {WholeZone(zone, clip, ScratchSide(larger))};
    // Tiles step by one pixel less than the texture side while each clip covers the full side, so
    // neighbouring textures share a column or row of pixels. With a side of 128, tiles start at 0,
    // 127 and 254, and the first clip runs from 0 to 128. The caller's clip is replaced, so parts
    // outside it are rendered too.
    constexpr int32_t tile = kSprLargestScratch - 1;
    return CutTiles(zone, clip, tile, [](SprTexturePiece& piece) {
        piece.clip.top = piece.rect.y;
        piece.clip.bottom = piece.rect.y + tile + 1;
        piece.clip.left = piece.rect.x;
        piece.clip.right = piece.rect.x + tile + 1;
        return true;
    });
}

void SetSprScratchSource(SprScratchSource source) { ScratchSource() = std::move(source); }

SprScratchTexture GetSprScratch(int32_t size) { return ScratchSource() ? ScratchSource()(size) : SprScratchTexture{}; }

bool RenderSprPiece(const SprTexturePiece& piece, void* data, const std::function<void(const SprTarget&)>& render,
                    SprScratchTexture& scratch)
{
    scratch = GetSprScratch(piece.side);
    Ondrel::CSurface* surface = scratch.surface;
    // A larger surface will do, a smaller one would be overrun by the piece. Returning false here
    // leaves the surface unlocked and the callback uncalled.
    if (!surface || !scratch.texture || surface->width < piece.side || surface->height < piece.side)
        return false;
    // The texels must match the scratch surface's own format, which can differ from the display
    // depth used at loading, so they are chosen again for each piece before the library draws.
    // Other formats are refused.
    if (surface->format == CPixelFormat::kA8R8G8B8)
        Spr_TexturePal32(data);
    else if (surface->format == CPixelFormat::kA4R4G4B4)
        Spr_TexturePal16(data);
    else
        return false;
    // The callback runs between lock and unlock because it writes through the pixel pointer. The
    // surface is unlocked before returning so that the texture can be drawn from.
    surface->Lock(Ondrel::kSurfaceLockTarget);
    SprTarget target = piece.clip;
    target.pixels = surface->bits;
    target.pitch = int32_t(surface->RowBytes());
    render(target);
    surface->Unlock();
    return true;
}

// Changes global display states and restores none, so callers bracket it with a push and pop, as
// DrawPieceQuad does.
void ApplySprPieceStates(CTexture* texture, bool opaque, float constantAlpha, int32_t filter)
{
    CDisplay::SetTexture(0, texture);
    CDisplay::SetTextureAddress(0, kAddressClamp, kAddressClamp, kAddressClamp);
    CDisplay::SetTextureFilter(0, filter, filter, 0);
    CDisplay::SetCullMode(0);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetBlendEnable(true);
    CDisplay::SetConstantColor(CColor{1.0f, 1.0f, 1.0f, opaque ? 1.0f : constantAlpha});
    // Opaque pieces take the texture's colour unchanged and add it in full over a background
    // reduced by the texture's alpha. Otherwise the constant alpha scales the texture's alpha, and
    // the colour is weighted by the result. constantAlpha is ignored when opaque is set.
    if (opaque) {
        CDisplay::SetStageOps(0, kArgTexture, kOpSelectFirst, kArgCurrent, kArgTexture, kOpModulate, kArgCurrent);
        CDisplay::SetBlendFunc(kBlendOne, 0, kBlendInverseSourceAlpha);
    } else {
        CDisplay::SetStageOps(0, kArgTexture, kOpModulate, kArgCurrent, kArgTexture, kOpModulate, kArgCurrent);
        CDisplay::SetBlendFunc(kBlendSourceAlpha, 0, kBlendInverseSourceAlpha);
    }
    // Comes last because blending was switched on above and would override it.
    if (GetCore()->IsDevMode() && GetKeyboard().IsKeyDown(kKeyB))
        CDisplay::SetBlendEnable(false);
}
