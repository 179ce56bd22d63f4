#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>

// An inclusive integer rectangle. The fields are kept in the order top, bottom,
// right, left; the constructor takes left, top, right, bottom.
struct CViewport {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t left = 0;

    constexpr CViewport() = default;
    constexpr CViewport(int32_t l, int32_t t, int32_t r, int32_t b) : top(t), bottom(b), right(r), left(l) {}

    constexpr int32_t Width() const { return right - left + 1; }
    constexpr int32_t Height() const { return bottom - top + 1; }
    constexpr bool IsEmpty() const { return right < left || bottom < top; }
    constexpr bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    constexpr bool operator==(const CViewport&) const = default;

    // The common part of two rectangles, and whether it holds any pixel.
    static constexpr std::pair<CViewport, bool> Intersect(const CViewport& a, const CViewport& b) {
        const CViewport common(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                               std::min(a.bottom, b.bottom));
        return {common, !common.IsEmpty()};
    }
};
