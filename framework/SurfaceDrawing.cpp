/*
 * Draws filled areas, pixels, lines, outlines and text straight into surface memory. The
 * primitives reduce the caller's clip to the surface with ClipToSurface, turn the colour into a
 * raw pixel value and end in WritePixel or a span fill. Overloads without a clip pass the
 * surface's bounds. The fills take a scoped lock before testing the pixel pointer, while the other
 * primitives draw nothing if that pointer is null.
 */
#include <algorithm>
#include <cstring>

#include "framework/BitmapFont.h"
#include "framework/Surface.h"

namespace Ondrel {

namespace {

// Only whole-byte pixels are drawn.
bool IsDrawable(const CSurface& surface) {
    const int32_t bitsPerPixel = surface.format.BitsPerPixel();
    return surface.bits != nullptr && bitsPerPixel % 8 == 0 && bitsPerPixel >= 8 && bitsPerPixel <= 32;
}

// A caller's clip rectangle never reaches outside the surface.
std::pair<CViewport, bool> ClipToSurface(const CSurface& surface, const CViewport& clip) {
    // The flag also covers IsDrawable, so callers need one test for an empty area, null bits and
    // an unsuitable format.
    const auto result = CViewport::Intersect(clip, surface.Bounds());
    return {result.first, result.second && IsDrawable(surface)};
}

// Stores the low bytes of value; 0x112233 in three bytes becomes 33 22 11. memcpy is used for two
// and four bytes because p need not be aligned.
void WritePixel(uint8_t* p, int32_t bytes, uint32_t value) {
    switch (bytes) {
    case 1: p[0] = uint8_t(value); break;
    case 2: {
        const uint16_t narrow = uint16_t(value);
        std::memcpy(p, &narrow, 2);
        break;
    }
    case 3:
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        break;
    case 4: std::memcpy(p, &value, 4); break;
    }
}

// count must not be negative, since the memset path converts it to size_t. Callers pass the width
// of a clipped, visible area.
void FillSpan(uint8_t* p, int32_t count, int32_t bytes, uint32_t value) {
    if (bytes == 1) {
        std::memset(p, int(value & 0xFF), size_t(count));
        return;
    }
    for (int32_t i = 0; i < count; ++i, p += bytes) WritePixel(p, bytes, value);
}

void PutPixel(CSurface& surface, const CViewport& clip, int32_t x, int32_t y, uint32_t value) {
    if (clip.Contains(x, y)) WritePixel(surface.PixelAt(x, y), surface.BytesPerPixel(), value);
}

// Region code of a point against a rectangle.
enum : int { kRight = 1, kLeft = 2, kAbove = 4, kBelow = 8 };

// Right and bottom edges count as inside. Against a clip from (0, 0) to (9, 9), the point (12, -1)
// gives kRight | kAbove, which is 5.
int RegionCode(const CViewport& clip, int32_t x, int32_t y) {
    int code = 0;
    if (x > clip.right) code |= kRight;
    if (x < clip.left) code |= kLeft;
    if (y < clip.top) code |= kAbove;
    if (y > clip.bottom) code |= kBelow;
    return code;
}

int32_t RoundHalfUp(double value) { return int32_t(value + 0.5); }

// Moves an outside end onto the edge of the rectangle it crosses.
void MoveToEdge(const CViewport& clip, int code, int32_t& x, int32_t& y, int32_t otherX, int32_t otherY) {
    // The divisor is not zero, because ClipSegment has already rejected segments with both ends
    // beyond the same edge. The new coordinate is computed before the edge is stored, as the
    // formula needs the old one. From (2, -4) towards (10, 4) with top 0, x becomes 2 + 8 * 4 / 8
    // = 6 and y becomes 0. A point outside a corner may need a second call for the side edge.
    const double dx = double(otherX) - x, dy = double(otherY) - y;
    if (code & (kAbove | kBelow)) {
        const int32_t edge = (code & kAbove) ? clip.top : clip.bottom;
        x = RoundHalfUp(x + dx * (edge - y) / dy);
        y = edge;
    } else {
        const int32_t edge = (code & kLeft) ? clip.left : clip.right;
        y = RoundHalfUp(y + dy * (edge - x) / dx);
        x = edge;
    }
}

bool ClipSegment(const CViewport& clip, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    // Each end crosses at most two edges; rounding can only add a step, never loop.
    for (int step = 0; step < 8; ++step) {
        const int code0 = RegionCode(clip, x0, y0), code1 = RegionCode(clip, x1, y1);
        if ((code0 | code1) == 0) return true;
        // A shared bit means both ends lie beyond the same edge, so no part can be visible. Ends
        // with different bits may still cross the area and are moved step by step.
        if (code0 & code1) return false;
        if (code0 != 0)
            MoveToEdge(clip, code0, x0, y0, x1, y1);
        else
            MoveToEdge(clip, code1, x1, y1, x0, y0);
    }
    return false;
}

void DrawClippedLine(CSurface& surface, const CViewport& clip, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint32_t value) {
    // Swapping the axes of a steep line makes x the longer direction, so one pixel per x step
    // leaves no gaps. PutPixel gets the coordinates swapped back.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t dx = x1 - x0, dy = std::abs(y1 - y0), yStep = y0 < y1 ? 1 : -1;
    // error tracks when the shorter axis must advance. From (0, 0) to (4, 2) it starts at 2, drops
    // by 2 per pixel and gains 4 whenever it goes negative, giving y values 0, 0, 1, 1, 2.
    int32_t error = dx / 2;
    for (int32_t x = x0, y = y0; x <= x1; ++x) {
        if (steep)
            PutPixel(surface, clip, y, x, value);
        else
            PutPixel(surface, clip, x, y, value);
        error -= dy;
        if (error < 0) {
            y += yStep;
            error += dx;
        }
    }
}

}  // namespace

void CSurface::FillRect(CSurface& surface, const CViewport& rect, uint32_t color) {
    // The lock comes first because bits may be null until VirtualLock has run.
    CScopedLock lock(surface, kSurfaceLockTarget);
    const auto [area, visible] = ClipToSurface(surface, rect);
    if (!visible) return;
    const uint32_t value = ColorToPixel(surface.format, color);
    for (int32_t y = area.top; y <= area.bottom; ++y)
        FillSpan(surface.PixelAt(area.left, y), area.Width(), surface.BytesPerPixel(), value);
}

void CSurface::Fill(CSurface& surface, uint32_t color) {
    CScopedLock lock(surface, kSurfaceLockTarget);
    // With pitch equal to width the rows are contiguous and one memset clears them all. Otherwise
    // FillRect writes row by row and leaves any padding alone; its own guard sees the lock held
    // here and does not release it.
    if (color == 0 && surface.pitch == surface.width && IsDrawable(surface) && surface.height > 0) {
        std::memset(surface.bits, 0, size_t(surface.RowBytes()) * size_t(surface.height));
        return;
    }
    FillRect(surface, surface.Bounds(), color);
}

void CSurface::SetPixel(CSurface& surface, int32_t x, int32_t y, uint32_t color) {
    SetPixel(surface, surface.Bounds(), x, y, color);
}

void CSurface::SetPixel(CSurface& surface, const CViewport& clip, int32_t x, int32_t y, uint32_t color) {
    const auto [area, visible] = ClipToSurface(surface, clip);
    if (visible) PutPixel(surface, area, x, y, ColorToPixel(surface.format, color));
}

void CSurface::DrawLine(CSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
    DrawLine(surface, surface.Bounds(), x0, y0, x1, y1, color);
}

void CSurface::DrawLine(CSurface& surface, const CViewport& clip, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t color) {
    const auto [area, visible] = ClipToSurface(surface, clip);
    // Clipping first also bounds the drawing loop by the visible area, however far away the given
    // ends are.
    if (!visible || !ClipSegment(area, x0, y0, x1, y1)) return;
    DrawClippedLine(surface, area, x0, y0, x1, y1, ColorToPixel(surface.format, color));
}

void CSurface::DrawRect(CSurface& surface, const CViewport& rect, uint32_t color) {
    DrawRect(surface, surface.Bounds(), rect, color);
}

void CSurface::DrawRect(CSurface& surface, const CViewport& clip, const CViewport& rect, uint32_t color) {
    // An inverted rectangle would otherwise still produce four lines. The right and bottom edges
    // are part of the outline.
    if (rect.IsEmpty()) return;
    DrawLine(surface, clip, rect.left, rect.top, rect.right, rect.top, color);
    DrawLine(surface, clip, rect.right, rect.top, rect.right, rect.bottom, color);
    DrawLine(surface, clip, rect.right, rect.bottom, rect.left, rect.bottom, color);
    DrawLine(surface, clip, rect.left, rect.bottom, rect.left, rect.top, color);
}

void CSurface::DrawText(CSurface& surface, int32_t x, int32_t y, const char* text, uint32_t color) {
    DrawText(surface, surface.Bounds(), x, y, text, color);
}

void CSurface::DrawText(CSurface& surface, const CViewport& clip, int32_t x, int32_t y, const char* text,
                        uint32_t color) {
    const auto [area, visible] = ClipToSurface(surface, clip);
    if (!visible || text == nullptr) return;
    const uint32_t value = ColorToPixel(surface.format, color);
    const SBitmapFont& font = CurrentBitmapFont();
    for (const char* c = text; *c != 0; ++c, x += font.width) {
        // The uint8_t cast keeps characters above 127 from becoming negative indexes. Glyphs are
        // kBitmapGlyphRows bytes apart whatever the font's height.
        const uint8_t* glyph = font.glyphs + size_t(uint8_t(*c)) * kBitmapGlyphRows;
        // Bit 0 is the rightmost column. At width 8 it lands on x + 8 and bit 7 on x + 1, so a
        // glyph begins one pixel right of x. Clear bits leave the background untouched.
        for (int32_t r = 0; r < font.height; ++r)
            for (int32_t k = 1; k <= std::min(font.width, 8); ++k)
                if (glyph[r] & (1u << (k - 1))) PutPixel(surface, area, x + font.width + 1 - k, y + r, value);
    }
}

void CSurface::FillCheckerboard(CSurface& surface, int32_t cellSize) {
    if (cellSize <= 0) return;
    // SetPixel does not lock, so the lock is held over the whole loop. With cellSize 8, pixel (9,
    // 3) gives 1 + 0, which is odd and therefore black.
    CScopedLock lock(surface, kSurfaceLockTarget);
    for (int32_t y = 0; y < surface.height; ++y)
        for (int32_t x = 0; x < surface.width; ++x)
            SetPixel(surface, x, y, (x / cellSize + y / cellSize) % 2 ? 0xFF000000 : 0xFFFFFFFF);
}

}  // namespace Ondrel
