/*
 * Computes CRC-32 a byte at a time from a table built at compile time, so it is ready for calls
 * made during static initialisation.
 */
#include "framework/Crc32.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;

constexpr std::array<uint32_t, 256> BuildTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        // Eight single-bit steps are folded into one entry, which lets the main loop take a whole
        // byte per lookup.
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ kPolynomial : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = BuildTable();

}  // namespace

uint32_t Crc32(const void* data, size_t size)
{
    if (!data)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF];
    // With no bytes the register is still 0xFFFFFFFF, so empty data gives 0, the same as null.
    return ~crc;
}

uint32_t Crc32(const char* text) { return text ? Crc32(text, std::strlen(text)) : 0; }
