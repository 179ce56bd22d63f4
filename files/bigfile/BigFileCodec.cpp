/*
 * Decodes one stream, stored or compressed, into caller buffers of any size. Initialize and SetIO
 * must come before Open, which reads the header and resets the decoding state; Read and Seek then
 * go through Decode, which picks the stored or the compressed path and moves the position on. The
 * input block, the bit buffer, the ring and an unfinished copy stay in members between calls, so a
 * read can stop at any byte and the next one goes on from there.
 */
#include "files/bigfile/BigFileCodec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kRingMask = CBigFileCodec::kRingSize - 1;
constexpr size_t kHeaderBlock = 8;  // the header and the first word
constexpr int kLiteralBits = 9;
constexpr int kMarkerBits = 11;
constexpr int kCopyBits = 15;
constexpr uint32_t kMinCopy = 2;

uint32_t LoadLE32(const uint8_t* p)
{
    // The bytes 01 02 03 04 give 0x04030201. The top byte is widened first, since shifting a
    // promoted int by 24 could reach its sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Copies n bytes from ring position from to ring position to and to out,
// byte by byte: a copy may read bytes it has just written. Both positions
// then stand n bytes further on.
[[gnu::always_inline]] inline void CopyFromRing(uint8_t* ring, uint32_t from, uint32_t to, uint8_t* out, size_t n)
{
    // With from 5 and to 6, the byte at 5 is written to 6, read back from there for 7 and so on,
    // so one byte grows into a run. A block copy would lose that.
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = ring[from];
        ring[to] = b;
        out[i] = b;
        from = (from + 1) & kRingMask;
        to = (to + 1) & kRingMask;
    }
}

}  // namespace

int CBigFileCodec::Initialize(int version)
{
    if (version != kVersion)
        return kWrongVersion;
    m_initialized = true;
    return kOk;
}

int CBigFileCodec::SetIO(CBigFileCodecInput* input, size_t blockSize)
{
    if (!input)
        return kNoInput;
    if (blockSize < kMinBlockSize)
        return kBlockTooSmall;
    // The pointer is kept but not owned, so the input must outlive its use here.
    m_input = input;
    m_block.assign(blockSize, 0);
    return kOk;
}

int CBigFileCodec::Open()
{
    if (!m_initialized || m_open)
        return kNotOpen;
    if (!m_input)
        return kNoInput;
    m_wanted = kHeaderBlock - 4;
    m_inLeft = 0;
    m_bits = 0;
    m_bitCount = 0;
    uint32_t header = 0;
    if (!NextWord(header))
        return kInputEnded;
    const int32_t signedHeader = static_cast<int32_t>(header);
    m_stored = signedHeader < 0;
    // A header of -100 (0xFFFFFF9C) means 100 stored bytes; the unsigned subtraction gives that
    // 100.
    m_size = m_stored ? 0u - header : header;
    m_position = 0;
    m_ended = false;
    // Output starts at ring position 1. A copy cannot start at 0, which marks the end, but it can
    // run across it from 1023.
    m_ringPos = 1;
    m_copyLeft = 0;
    m_ring.fill(0);  // a damaged stream that copies unwritten bytes gets zeros
    m_open = true;
    return static_cast<int>(m_size);
}

bool CBigFileCodec::FetchBlock()
{
    const size_t blockSize = m_block.size();
    // Asks for the wanted bytes rounded down to whole words plus one word, at most a block: 4
    // wanted fetch 8, 10 fetch 12. Small reads thus do not pull in a whole block.
    const size_t request = m_wanted < blockSize ? std::min((m_wanted & ~size_t{3}) + 4, blockSize) : blockSize;
    m_in = m_block.data();
    m_inLeft = m_input->Fetch(m_block.data(), request);
    return m_inLeft > 0;
}

bool CBigFileCodec::NextWord(uint32_t& word)
{
    if (m_inLeft >= 4) {
        word = LoadLE32(m_in);
        m_in += 4;
        m_inLeft -= 4;
        return true;
    }
    // A word may straddle two blocks, so it is gathered byte by byte. If the input ends after one
    // to three bytes, they are dropped and word stays as it was.
    uint8_t bytes[4];
    for (uint8_t& b : bytes) {
        if (m_inLeft == 0 && !FetchBlock())
            return false;
        b = *m_in++;
        --m_inLeft;
    }
    word = LoadLE32(bytes);
    return true;
}

void CBigFileCodec::Refill()
{
    uint32_t word;
    while (m_bitCount <= 32 && NextWord(word)) {
        // With 10 unread bits the word is shifted up by 22 and lands directly below them.
        m_bits |= static_cast<uint64_t>(word) << (32 - m_bitCount);
        m_bitCount += 32;
    }
}

int CBigFileCodec::Read(void* buffer, size_t count)
{
    if (!m_open)
        return kNotOpen;
    const size_t wanted = std::min<size_t>(count, m_size - m_position);
    const size_t delivered = Decode(static_cast<uint8_t*>(buffer), wanted);
    return static_cast<int>(count - delivered);
}

size_t CBigFileCodec::Decode(uint8_t* out, size_t count)
{
    const size_t delivered = m_stored ? DecodeStored(out, count) : DecodeCompressed(out, count);
    m_position += static_cast<uint32_t>(delivered);
    return delivered;
}

size_t CBigFileCodec::DecodeStored(uint8_t* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        m_wanted = count - done;
        if (m_inLeft == 0 && !FetchBlock())
            break;
        const size_t n = std::min(m_inLeft, count - done);
        std::memcpy(out + done, m_in, n);
        m_in += n;
        m_inLeft -= n;
        done += n;
    }
    return done;
}

size_t CBigFileCodec::FinishCopy(uint8_t* out, size_t count)
{
    const size_t n = std::min<size_t>(m_copyLeft, count);
    CopyFromRing(m_ring.data(), m_copyFrom, m_ringPos, out, n);
    m_copyFrom = (m_copyFrom + static_cast<uint32_t>(n)) & kRingMask;
    m_ringPos = (m_ringPos + static_cast<uint32_t>(n)) & kRingMask;
    m_copyLeft -= static_cast<uint32_t>(n);
    return n;
}

// The token loop keeps the bit buffer, the input and the ring position in
// locals: the output bytes it writes could otherwise alias every member, and
// each token would store and reload them.
size_t CBigFileCodec::DecodeCompressed(uint8_t* out, size_t count)
{
    size_t done = FinishCopy(out, count);
    uint64_t bits = m_bits;
    int bitCount = m_bitCount;
    uint32_t ringPos = m_ringPos;
    uint8_t* const ring = m_ring.data();
    while (done < count && !m_ended) {
        if (bitCount < kCopyBits) {
            if (m_inLeft >= 4) {
                bits |= static_cast<uint64_t>(LoadLE32(m_in)) << (32 - bitCount);
                bitCount += 32;
                m_in += 4;
                m_inLeft -= 4;
            } else {
                m_bits = bits;
                m_bitCount = bitCount;
                m_wanted = count - done;
                Refill();
                bits = m_bits;
                bitCount = m_bitCount;
            }
        }
        if (bitCount < 1 || (bits >> 63 && bitCount < kLiteralBits)) {
            m_ended = true;  // the input ends inside a token
            break;
        }
        if (bits >> 63) {
            const uint8_t b = static_cast<uint8_t>(bits >> 55);
            bits <<= kLiteralBits;
            bitCount -= kLiteralBits;
            ring[ringPos] = b;
            ringPos = (ringPos + 1) & kRingMask;
            out[done++] = b;
            continue;
        }
        uint32_t from = static_cast<uint32_t>(bits >> 53) & kRingMask;
        // The end marker has no length field, so 11 bits are enough for it. In each of these cases
        // m_ended keeps later reads from decoding further.
        if (bitCount < kMarkerBits || from == 0 || bitCount < kCopyBits) {
            m_ended = true;  // the end marker, or the input ends inside a copy
            break;
        }
        // Bits 52 to 49 hold 0 to 15, which gives lengths of 2 to 17.
        const uint32_t length = (static_cast<uint32_t>(bits >> 49) & 0xF) + kMinCopy;
        bits <<= kCopyBits;
        bitCount -= kCopyBits;
        const size_t n = std::min<size_t>(length, count - done);
        CopyFromRing(ring, from, ringPos, out + done, n);
        from = (from + static_cast<uint32_t>(n)) & kRingMask;
        ringPos = (ringPos + static_cast<uint32_t>(n)) & kRingMask;
        done += n;
        if (n < length) {  // the read ends inside the copy: the next one finishes it
            m_copyLeft = length - static_cast<uint32_t>(n);
            m_copyFrom = from;
        }
    }
    m_bits = bits;
    m_bitCount = bitCount;
    m_ringPos = ringPos;
    return done;
}

int CBigFileCodec::Seek(int64_t target, int origin)
{
    if (!m_open)
        return kNotOpen;
    if (origin == 1)
        target += m_position;
    target = std::max<int64_t>(target, 0);
    // The ring and the bit buffer depend on the output before them, so going back means decoding
    // from the start: at 100, origin 1 with -30 rewinds and decodes 70 bytes. m_open is cleared
    // because Open refuses an open codec.
    if (target < m_position) {
        if (!m_input->Rewind())
            return kInputEnded;
        m_open = false;
        const int opened = Open();
        if (opened < 0)
            return opened;
    }
    if (target > m_size)
        return kInputEnded;
    return SkipTo(static_cast<uint32_t>(target));
}

int CBigFileCodec::SkipTo(uint32_t target)
{
    uint8_t scratch[4096];
    while (m_position < target) {
        // Skipped bytes are decoded too, because later copies may refer to them: 10,000 bytes go
        // in steps of 4,096, 4,096 and 1,808.
        const size_t n = std::min<size_t>(sizeof scratch, target - m_position);
        if (Decode(scratch, n) != n)
            return kInputEnded;
    }
    return static_cast<int>(m_position);
}
