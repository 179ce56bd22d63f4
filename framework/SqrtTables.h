#pragma once
#include <array>
#include <bit>
#include <cstdint>

// Square root and reciprocal square root by table: the upper 16 mantissa
// bits of the result for every value of the argument's lowest exponent bit
// and upper 11 mantissa bits. Entries 0..2047 cover [2, 4), 2048..4095 [1, 2).
using CSqrtTable = std::array<uint16_t, 4096>;

const CSqrtTable& SqrtTable();
const CSqrtTable& InvSqrtTable();

namespace SqrtTableDetail {
constexpr uint32_t Index(uint32_t bits) { return (bits >> 12) & 0xFFF; }
}  // namespace SqrtTableDetail

// For positive finite arguments.
inline float FastSqrt(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponent = ((bits + 0x3F800000u) >> 1) & 0x7F800000u;
    return std::bit_cast<float>(exponent | (uint32_t{SqrtTable()[SqrtTableDetail::Index(bits)]} << 7));
}

inline float FastInvSqrt(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponent = (0x5F000000u - ((bits >> 23) << 22)) & 0xFF800000u;
    return std::bit_cast<float>(exponent | (uint32_t{InvSqrtTable()[SqrtTableDetail::Index(bits)]} << 7));
}
