#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "items/spr/SprLibrary.h"

class CTexture;
namespace Ondrel {
class CSurface;
}

// One piece of a hardware sprite drawing: the rectangle drawn as a quad, the
// clip the library renders it with, and the side of the scratch texture.
struct SprTexturePiece {
    SprZone rect;
    SprTarget clip;
    int32_t side = 0;
};

constexpr int32_t kSprLargestScratch = 128;

// A sprite's zone: one piece on the smallest texture above its larger side
// (16, 32, 64, 128), else tiles of 128 cut from the zone.
std::vector<SprTexturePiece> PlanSpriteTiles(const SprZone& zone, const SprTarget& clip);

// A sprite-world zone on a face: one piece on the smallest texture that holds
// its larger side, else tiles of 127 whose clip reaches one pixel further
// right and down.
std::vector<SprTexturePiece> PlanWorldTiles(const SprZone& zone, const SprTarget& clip);

// A square scratch surface of the core over a device texture (unlocking the
// surface updates the texture); the library renders a piece into it.
struct SprScratchTexture {
    Ondrel::CSurface* surface = nullptr;
    CTexture* texture = nullptr;
    int32_t side = 0;
};

// Where hardware drawing takes its scratch textures from: the core installs
// the source with its display (a surface of the smallest side holding size).
using SprScratchSource = std::function<SprScratchTexture(int32_t size)>;
void SetSprScratchSource(SprScratchSource source);
SprScratchTexture GetSprScratch(int32_t size);

// Renders a piece into a scratch texture: the library's texels follow the
// scratch surface (A8R8G8B8 or A4R4G4B4), the surface is locked, render(target)
// draws into it with the piece's clip (the library writes the piece's zone
// from the first texel; the plans keep it within the side) and the surface is
// unlocked. False when no fitting texture is there.
bool RenderSprPiece(const SprTexturePiece& piece, void* data, const std::function<void(const SprTarget&)>& render,
                    SprScratchTexture& scratch);

enum : int32_t { kSprFilterPoint = 1, kSprFilterLinear = 2 };

// The render states of a piece's quad: the texture clamped with the filter,
// no culling, blending on with a white constant colour of alpha
// constantAlpha; opaque pieces take the texture's colour and blend one /
// inverse source alpha, the others modulate and blend source alpha / inverse
// source alpha. In developer mode, holding B switches blending off. The
// caller has pushed the states.
void ApplySprPieceStates(CTexture* texture, bool opaque, float constantAlpha, int32_t filter);
