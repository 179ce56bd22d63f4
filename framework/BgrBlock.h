#pragma once
// Sixteen three-byte blue-green-red pixels (48 bytes) as vectors of four
// lanes: lane i of the three words holds the bytes b0 g0 r0 b1 | g1 r1 b2 g2 |
// r2 b3 g3 r3 of the pixels 4i to 4i + 3. Loops over pictures work a block at
// a time on them, four pixels a lane, in whatever vector code the compiler has.
// The byte order is a little-endian machine's.
#include <cstdint>
#include <cstring>

using U32x4 = uint32_t __attribute__((vector_size(16)));

constexpr int32_t kBgrBlockPixels = 16;

struct SBgrBlock {
    U32x4 x0, x1, x2;
};

inline SBgrBlock LoadBgrBlock(const uint8_t* bgr)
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
inline void StoreBgrBlock(uint8_t* bgr, const SBgrBlock& block)
{
    const U32x4 &x0 = block.x0, &x1 = block.x1, &x2 = block.x2;
    const U32x4 w0 = __builtin_shufflevector(__builtin_shufflevector(x0, x1, 0, 4, 1, 5), x2, 0, 1, 4, 2);
    const U32x4 w1 = __builtin_shufflevector(__builtin_shufflevector(x0, x1, 5, 2, 6, 3), x2, 0, 5, 1, 2);
    const U32x4 w2 = __builtin_shufflevector(__builtin_shufflevector(x0, x1, 7, 3, 7, 7), x2, 6, 1, 0, 7);
    std::memcpy(bgr, &w0, 16);
    std::memcpy(bgr + 16, &w1, 16);
    std::memcpy(bgr + 32, &w2, 16);
}
