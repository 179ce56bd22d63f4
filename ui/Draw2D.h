#pragma once
// Small drawing routines of the 2D overlays (text tiles, filters,
// transitions, outlines). Positions are display pixels; every vertex sits
// at its pixel corner minus half a pixel, the device convention the display
// translates in one place.

#include "framework/Viewport.h"

#include <cstdint>

// Pixel-space orthographic projection over the whole display (y down) with
// identity view and world transforms.
void SetPixelProjection();

// One quad over the target pixels (right and bottom edges one past the last
// pixel) showing the texture rectangle of a square texture of side tileSize.
void DrawTextureQuad(const CViewport& target, const CViewport& texture, int32_t tileSize, uint32_t colour);

// A quad (filled) or a closed outline through the rectangle's corners, with
// texture coordinates 0 to 1. The corners are the rectangle's own values:
// (0, 0, width, height) covers a whole display of that size.
void DrawRectangle(const CViewport& rect, uint32_t colour, bool filled);
