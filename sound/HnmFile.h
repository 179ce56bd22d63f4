#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// The HNM movie file: a 64-byte header, then one frame record per picture.
// A record is a 32-bit head (the low 24 bits: its size, these 4 bytes
// included) and tagged chunks back to back. A chunk is its size (head
// included, before alignment), a 2-character tag, a channel byte and a pad
// byte, then the payload; the next chunk begins at the size rounded up to 4.
// The payload is the aligned size less 8 less the pad: 4 - size mod 4 for an
// unaligned size, the pad byte's low 2 bits for an aligned one.

constexpr size_t kHnmHeaderSize = 64;
constexpr size_t kHnmRecordHeadSize = 4;
constexpr size_t kHnmChunkHeadSize = 8;
constexpr float kHnmDefaultFrameRate = 15.0f;

struct HnmHeader {
    uint8_t colourOrder = 0;    // non-zero: JPEG pictures decode to red, green, blue
    uint8_t soundChannels = 0;  // 0 counts as 1
    uint8_t hasSound = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t frameCount = 0;
    uint16_t framePeriod = 0;  // in 5 ms units; 0 keeps the default rate

    float FrameRate() const { return framePeriod ? 200.0f / float(framePeriod) : kHnmDefaultFrameRate; }
    // The sound channel a player takes by default: the last one.
    uint8_t DefaultSoundChannel() const { return soundChannels ? uint8_t(soundChannels - 1) : 0; }
};

// False when fewer than 64 bytes are given.
bool ParseHnmHeader(std::span<const uint8_t> bytes, HnmHeader& header);

// The record size a record head gives (its low 24 bits).
constexpr uint32_t HnmRecordSize(uint32_t head) { return head & 0xFFFFFF; }

struct HnmChunk {
    char tag[2] = {0, 0};
    uint8_t channel = 0;
    std::span<const uint8_t> payload;
};

// The chunks of one record (its bytes after the 4-byte head), one by one. A
// chunk under 8 bytes, one that reaches past the record, or one whose pad
// leaves a negative payload stops the walk as malformed.
class CHnmChunkWalk {
public:
    explicit CHnmChunkWalk(std::span<const uint8_t> record) : m_record(record) {}

    // The next chunk; false at the end of the record or at a malformed chunk.
    bool Next(HnmChunk& chunk);
    bool Malformed() const { return m_malformed; }

private:
    std::span<const uint8_t> m_record;
    size_t m_position = 0;
    bool m_malformed = false;
};

// Whether every chunk of a record is well formed.
bool IsWellFormedHnmRecord(std::span<const uint8_t> record);
// The payload of the first chunk of tag on channel, or false.
bool FindHnmChunk(std::span<const uint8_t> record, const char* tag, uint8_t channel, std::span<const uint8_t>& payload);

// Reads a movie held in memory record by record, as a player reads its
// source: Next answers 0 and the record's chunks, 9 at a record size of 0, 3
// at a record head or body the data does not hold (or a size under 4).
class CHnmRecordReader {
public:
    explicit CHnmRecordReader(std::span<const uint8_t> file) : m_file(file) {}

    // 0, or 3 when the header is not all there.
    int32_t ReadHeader(HnmHeader& header);
    int32_t Next(std::span<const uint8_t>& record);
    // Back to the first record.
    void Rewind() { m_position = kHnmHeaderSize; }

private:
    std::span<const uint8_t> m_file;
    size_t m_position = kHnmHeaderSize;
};
