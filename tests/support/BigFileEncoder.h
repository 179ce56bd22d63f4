#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Writes the archives' compressed streams: the signed size header, then LZSS
// tokens packed into 32-bit words from bit 31 down, then the padding that
// reads as the end marker. Tests also write token sequences by hand with it.
class CBigFileEncoder {
public:
    static constexpr uint32_t kRingSize = 1024;
    static constexpr uint32_t kMinMatch = 2;
    static constexpr uint32_t kMaxMatch = 17;
    static constexpr size_t kMinCompressed = 17;  // shorter data is stored

    // data compressed (stored when shorter than kMinCompressed bytes).
    static std::vector<uint8_t> Encode(std::span<const uint8_t> data);
    // data stored as it is: header minus the size, then the bytes.
    static std::vector<uint8_t> Store(std::span<const uint8_t> data);

    void PutLiteral(uint8_t value);
    // Copy length bytes (2..17) from ring position from (1..1023).
    void PutCopy(uint32_t from, uint32_t length);
    // The header with size, the tokens, the padding.
    std::vector<uint8_t> Finish(int32_t size);

private:
    void PutBits(uint32_t value, int count);

    std::vector<uint32_t> m_words;
    uint32_t m_word = 0;
    int m_used = 0;  // bits of m_word taken
};
