/*
 * Compresses by a greedy LZSS search: at each input position the longest match found becomes a
 * copy token, or one byte goes out as a literal, and the positions passed join chains that later
 * searches walk. Tokens are packed bit by bit into m_word, and full words move to m_words. Finish
 * puts the size in front, writes the words little-endian and resets the object for another stream.
 * Copies name ring positions, not distances.
 */
#include "tests/support/BigFileEncoder.h"

#include <algorithm>
#include <array>

namespace {

// A byte 1024 back shares its ring slot with the byte about to be written, so 1023 is the furthest
// a copy can reach.
constexpr uint32_t kMaxDistance = CBigFileEncoder::kRingSize - 1;
constexpr int kMaxCandidates = 64;
constexpr uint32_t kNone = UINT32_MAX;

void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Output fills the ring from position 1: byte 0 sits at 1, byte 1022 at 1023 and byte 1023 at 0.
uint32_t RingPosition(size_t outputIndex) { return (1 + outputIndex) % CBigFileEncoder::kRingSize; }

}  // namespace

void CBigFileEncoder::PutBits(uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        // The first bit lands in bit 31: literal 0x41 at the start of a word gives the bits 1 0100
        // 0001 and the word 0xA0800000.
        m_word |= ((value >> i) & 1u) << (31 - m_used);
        if (++m_used == 32) {
            m_words.push_back(m_word);
            m_word = 0;
            m_used = 0;
        }
    }
}

void CBigFileEncoder::PutLiteral(uint8_t value)
{
    PutBits(1, 1);
    PutBits(value, 8);
}

void CBigFileEncoder::PutCopy(uint32_t from, uint32_t length)
{
    PutBits(0, 1);
    PutBits(from, 10);
    // Stored less 2, so that 2..17 fits four bits: 17 goes out as 15.
    PutBits(length - kMinMatch, 4);
}

std::vector<uint8_t> CBigFileEncoder::Finish(int32_t size)
{
    if (m_used)
        m_words.push_back(m_word);
    m_words.push_back(0);  // reads as the end marker whatever the last word left
    std::vector<uint8_t> out;
    out.reserve(4 + 4 * m_words.size());
    PutLE32(out, static_cast<uint32_t>(size));
    for (uint32_t w : m_words)
        PutLE32(out, w);
    m_words.clear();
    m_word = 0;
    m_used = 0;
    return out;
}

std::vector<uint8_t> CBigFileEncoder::Store(std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    // The size negated modulo 2^32: 5 bytes give 0xFFFFFFFB, which is -5 as a signed number.
    PutLE32(out, 0u - static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> CBigFileEncoder::Encode(std::span<const uint8_t> data)
{
    if (data.size() < kMinCompressed)
        return Store(data);
    // Chains of earlier positions with the same first two bytes.
    std::vector<uint32_t> head(65536, kNone);
    std::array<uint32_t, kRingSize> previous;
    previous.fill(kNone);
    const auto key = [&](size_t i) { return data[i] | data[i + 1] << 8; };
    const auto insert = [&](size_t i) {
        if (i + 1 < data.size()) {
            previous[i % kRingSize] = head[key(i)];
            head[key(i)] = static_cast<uint32_t>(i);
        }
    };

    CBigFileEncoder encoder;
    size_t i = 0;
    while (i < data.size()) {
        size_t bestLength = 0, bestFrom = 0;
        if (i + 1 < data.size()) {
            const size_t limit = std::min<size_t>(kMaxMatch, data.size() - i);
            uint32_t j = head[key(i)];
            // The chain runs from the newest position to older ones, so the first one out of reach
            // ends the walk. The candidate limit bounds the time spent on repetitive data.
            for (int n = 0; n < kMaxCandidates && j != kNone && i - j <= kMaxDistance; ++n, j = previous[j % kRingSize]) {
                if (RingPosition(j) == 0)
                    continue;  // position 0 is the end marker
                size_t length = 0;
                // j + length may run past i: with "aaaa" a match at distance 1 copies bytes that
                // the copy itself has just made.
                while (length < limit && data[j + length] == data[i + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = j;
                }
            }
        }
        if (bestLength >= kMinMatch) {
            encoder.PutCopy(RingPosition(bestFrom), static_cast<uint32_t>(bestLength));
        } else {
            bestLength = 1;
            encoder.PutLiteral(data[i]);
        }
        // Positions inside a match are entered too, so later matches can start there.
        for (size_t k = 0; k < bestLength; ++k)
            insert(i + k);
        i += bestLength;
    }
    return encoder.Finish(static_cast<int32_t>(data.size()));
}
