#pragma once
// Sixteen three-byte blue-green-red pixels (48 bytes) as vectors of four
// lanes: lane i of the three words holds the bytes b0 g0 r0 b1 | g1 r1 b2 g2 |
// r2 b3 g3 r3 of the pixels 4i to 4i + 3. Loops over pictures work a block at
// a time on them, four pixels a lane, in whatever vector code the compiler has.
// The byte order is a little-endian machine's.
//
// A pair of blocks (32 pixels, 96 bytes) is the same in vectors of eight
// lanes: lanes 0-3 hold the first block, lanes 4-7 the second. The shuffles
// stay within each half, so code for 256-bit vectors does them in one step;
// without such vectors, work a block at a time instead.
//
// The loads and stores only move whole 32-bit words (word 3i + k of a block
// goes to lane i of xk), so they regroup any three interleaved 32-bit
// streams the same way, such as the x, y, z floats of packed 3D points.
//
// Everything here is always inlined, so that a caller compiled for wider
// vectors than the default gets them in its own instructions.
#include "framework/VectorLanes.h"

#include <cstdint>
#include <cstring>

constexpr int32_t kBgrBlockPixels = 16;

struct SBgrBlock {
    U32x4 x0, x1, x2;
};

struct SBgrBlockPair {
    U32x8 x0, x1, x2;
};

[[gnu::always_inline]] inline SBgrBlock LoadBgrBlock(const uint8_t* bgr)
{
    U32x4 v0, v1, v2;
    std::memcpy(&v0, bgr, 16);
    std::memcpy(&v1, bgr + 16, 16);
    std::memcpy(&v2, bgr + 32, 16);
    return {__builtin_shufflevector(__builtin_shufflevector(v0, v1, 0, 3, 6, 7), v2, 0, 1, 2, 5),
            __builtin_shufflevector(__builtin_shufflevector(v0, v1, 1, 4, 7, 7), v2, 0, 1, 2, 6),
            __builtin_shufflevector(__builtin_shufflevector(v0, v1, 2, 5, 5, 5), v2, 0, 1, 4, 7)};
}

// The inverse of LoadBgrBlock.
[[gnu::always_inline]] inline void StoreBgrBlock(uint8_t* bgr, const SBgrBlock& block)
{
    const U32x4 &x0 = block.x0, &x1 = block.x1, &x2 = block.x2;
    const U32x4 w0 = __builtin_shufflevector(__builtin_shufflevector(x0, x1, 0, 4, 1, 5), x2, 0, 1, 4, 2);
    const U32x4 w1 = __builtin_shufflevector(__builtin_shufflevector(x0, x1, 5, 2, 6, 3), x2, 0, 5, 1, 2);
    const U32x4 w2 = __builtin_shufflevector(__builtin_shufflevector(x0, x1, 7, 3, 7, 7), x2, 6, 1, 0, 7);
    std::memcpy(bgr, &w0, 16);
    std::memcpy(bgr + 16, &w1, 16);
    std::memcpy(bgr + 32, &w2, 16);
}

// LoadBgrBlock's shuffles, the second block's lanes four further on.
[[gnu::always_inline]] inline SBgrBlockPair LoadBgrBlockPair(const uint8_t* bgr)
{
    U32x4 a0, a1, a2, b0, b1, b2;
    std::memcpy(&a0, bgr, 16);
    std::memcpy(&a1, bgr + 16, 16);
    std::memcpy(&a2, bgr + 32, 16);
    std::memcpy(&b0, bgr + 48, 16);
    std::memcpy(&b1, bgr + 64, 16);
    std::memcpy(&b2, bgr + 80, 16);
    const U32x8 v0 = __builtin_shufflevector(a0, b0, 0, 1, 2, 3, 4, 5, 6, 7);
    const U32x8 v1 = __builtin_shufflevector(a1, b1, 0, 1, 2, 3, 4, 5, 6, 7);
    const U32x8 v2 = __builtin_shufflevector(a2, b2, 0, 1, 2, 3, 4, 5, 6, 7);
    return {__builtin_shufflevector(__builtin_shufflevector(v0, v1, 0, 3, 10, 11, 4, 7, 14, 15), v2, 0, 1, 2, 9, 4, 5,
                                    6, 13),
            __builtin_shufflevector(__builtin_shufflevector(v0, v1, 1, 8, 11, 11, 5, 12, 15, 15), v2, 0, 1, 2, 10, 4, 5,
                                    6, 14),
            __builtin_shufflevector(__builtin_shufflevector(v0, v1, 2, 9, 9, 9, 6, 13, 13, 13), v2, 0, 1, 8, 11, 4, 5, 12,
                                    15)};
}

// The inverse of LoadBgrBlockPair.
[[gnu::always_inline]] inline void StoreBgrBlockPair(uint8_t* bgr, const SBgrBlockPair& pair)
{
    const U32x8 &x0 = pair.x0, &x1 = pair.x1, &x2 = pair.x2;
    const U32x8 w[3] = {
        __builtin_shufflevector(__builtin_shufflevector(x0, x1, 0, 8, 1, 9, 4, 12, 5, 13), x2, 0, 1, 8, 2, 4, 5, 12, 6),
        __builtin_shufflevector(__builtin_shufflevector(x0, x1, 9, 2, 10, 3, 13, 6, 14, 7), x2, 0, 9, 1, 2, 4, 13, 5, 6),
        __builtin_shufflevector(__builtin_shufflevector(x0, x1, 11, 3, 11, 11, 15, 7, 15, 15), x2, 10, 1, 0, 11, 14, 5, 4,
                                15)};
    for (int i = 0; i < 3; ++i) {
        const U32x4 low = __builtin_shufflevector(w[i], w[i], 0, 1, 2, 3);
        const U32x4 high = __builtin_shufflevector(w[i], w[i], 4, 5, 6, 7);
        std::memcpy(bgr + 16 * i, &low, 16);
        std::memcpy(bgr + 48 + 16 * i, &high, 16);
    }
}
