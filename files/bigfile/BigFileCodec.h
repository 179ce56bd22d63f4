#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Where a codec's compressed bytes come from: one entry of an archive, or
// memory in tests.
class CBigFileCodecInput {
public:
    virtual ~CBigFileCodecInput() = default;
    // Puts up to count next input bytes in block; answers how many there were
    // (fewer only where the input ends).
    virtual size_t Fetch(uint8_t* block, size_t count) = 0;
    // The next Fetch starts again at the first byte of the stream.
    virtual bool Rewind() = 0;
};

// Decoder of the archives' compressed streams: a signed 32-bit header (the
// uncompressed size, or minus the size of a stream stored as it is), then an
// LZSS code over a 1,024-byte ring packed into 32-bit words, read from bit 31
// down. Literal: 1 + 8 bits. Copy: 0 + 10-bit ring position + 4-bit length - 2.
// Position 0 ends the stream. Reads may be of any size and may end inside a
// copy; seeks go forward by decoding, backward by starting over.
class CBigFileCodec {
public:
    static constexpr int kVersion = 10000;
    static constexpr size_t kRingSize = 1024;
    static constexpr size_t kMinBlockSize = 17;

    enum Result : int {
        kOk = 0,
        kWrongVersion = -1,
        kNoInput = -3,
        kNotOpen = -6,
        kBlockTooSmall = -7,
        kInputEnded = -8,
    };

    int Initialize(int version);
    int SetIO(CBigFileCodecInput* input, size_t blockSize);
    // Reads the header; the uncompressed size, or an error.
    int Open();
    // Bytes of count not delivered (0 when all were), or an error. Fewer bytes
    // come only at the size of the stream or where the stream is damaged.
    int Read(void* buffer, size_t count);
    // Origin 0 from the start, 1 from the current position. The new position,
    // or an error when the stream ends before the target.
    int Seek(int64_t target, int origin);
    void Close() { m_open = false; }

    bool IsOpen() const { return m_open; }
    uint32_t Size() const { return m_size; }
    uint32_t Position() const { return m_position; }

private:
    bool FetchBlock();
    bool NextWord(uint32_t& word);
    void Refill();
    size_t Decode(uint8_t* out, size_t count);
    size_t DecodeStored(uint8_t* out, size_t count);
    size_t DecodeCompressed(uint8_t* out, size_t count);
    size_t FinishCopy(uint8_t* out, size_t count);
    int SkipTo(uint32_t target);

    bool m_initialized = false;
    bool m_open = false;
    bool m_stored = false;
    bool m_ended = false;  // end marker or end of input reached
    uint32_t m_size = 0;
    uint32_t m_position = 0;

    CBigFileCodecInput* m_input = nullptr;
    std::vector<uint8_t> m_block;
    const uint8_t* m_in = nullptr;
    size_t m_inLeft = 0;
    size_t m_wanted = 0;  // bytes still wanted by the current call: sizes the next fetch

    uint64_t m_bits = 0;  // unread bits, from bit 63 down
    int m_bitCount = 0;

    std::array<uint8_t, kRingSize> m_ring{};
    uint32_t m_ringPos = 1;
    uint32_t m_copyLeft = 0;
    uint32_t m_copyFrom = 0;
};
