/*
 * Builds two lookup tables, each on its first request, by evaluating the function at 4096 sample
 * points. An entry holds mantissa bits only; the inline readers in the header work out the
 * exponent.
 */
#include "framework/SqrtTables.h"

#include <cmath>

namespace {

constexpr uint32_t kTwoToFour = 0x40000000;  // [2, 4) with the mantissa bits below
constexpr uint32_t kOneToTwo = 0x3F800000;   // [1, 2)
constexpr size_t kHalf = 2048;

// The cast drops the sign and exponent, leaving mantissa bits 22 to 7.
uint16_t Entry(float result) { return static_cast<uint16_t>(std::bit_cast<uint32_t>(result) >> 7); }

template <typename Function>
CSqrtTable BuildTable(Function function)
{
    CSqrtTable table{};
    for (uint32_t i = 0; i < kHalf; ++i) {
        // i fills the upper 11 mantissa bits: 1024 samples 3.0 here and 1.5 below.
        table[i] = Entry(function(std::bit_cast<float>(kTwoToFour | (i << 12))));
        table[kHalf + i] = Entry(function(std::bit_cast<float>(kOneToTwo | (i << 12))));
    }
    return table;
}

CSqrtTable BuildInvSqrtTable()
{
    CSqrtTable table = BuildTable([](float v) { return 1.0f / std::sqrt(v); });
    // 1.0 would come out as 0.5 under the reader's exponent rule; the largest
    // mantissa makes it 0.99999237 instead.
    table[kHalf] = 0xFFFF;
    return table;
}

}  // namespace

const CSqrtTable& SqrtTable()
{
    static const CSqrtTable table = BuildTable([](float v) { return std::sqrt(v); });
    return table;
}

const CSqrtTable& InvSqrtTable()
{
    static const CSqrtTable table = BuildInvSqrtTable();
    return table;
}
