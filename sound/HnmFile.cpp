/*
 * Parses the fixed movie header and splits the data behind it into records and chunks, checking
 * each size against the bytes left before handing out a span. CHnmRecordReader cuts the file into
 * records, and CHnmChunkWalk cuts one record into chunks for the search and check functions. The
 * spans point into the caller's bytes, which must outlive them.
 */
#include "sound/HnmFile.h"

#include "framework/ByteReader.h"

bool ParseHnmHeader(std::span<const uint8_t> bytes, HnmHeader& header)
{
    if (bytes.size() < kHnmHeaderSize)
        return false;
    CByteReader in(bytes.first(kHnmHeaderSize));
    in.Skip(4);
    header.colourOrder = in.ReadU8();
    header.soundChannels = in.ReadU8();
    header.hasSound = in.ReadU8();
    in.Skip(1);
    header.width = in.ReadU16();
    header.height = in.ReadU16();
    in.Skip(4);
    header.frameCount = in.ReadU16();
    in.Skip(6);
    header.framePeriod = in.ReadU16();
    return in.Ok();
}

bool CHnmChunkWalk::Next(HnmChunk& chunk)
{
    if (m_malformed || m_position >= m_record.size())
        return false;
    CByteReader in(m_record.subspan(m_position));
    const uint32_t size = in.ReadU32();
    chunk.tag[0] = char(in.ReadU8());
    chunk.tag[1] = char(in.ReadU8());
    chunk.channel = in.ReadU8();
    const uint8_t padByte = in.ReadU8();
    // Rounding in 64 bits keeps a size near 4 GB from wrapping to 0. A size of 13 is aligned to 16
    // with a pad of 3, so its payload is 16 - 8 - 3 = 5 bytes.
    const uint64_t aligned = (uint64_t(size) + 3) & ~uint64_t(3);
    const uint32_t pad = size % 4 ? 4 - size % 4 : padByte & 3u;
    if (!in.Ok() || size < kHnmChunkHeadSize || aligned > m_record.size() - m_position ||
        aligned < kHnmChunkHeadSize + pad) {
        m_malformed = true;
        return false;
    }
    chunk.payload = m_record.subspan(m_position + kHnmChunkHeadSize, size_t(aligned) - kHnmChunkHeadSize - pad);
    m_position += size_t(aligned);
    return true;
}

bool IsWellFormedHnmRecord(std::span<const uint8_t> record)
{
    CHnmChunkWalk walk(record);
    HnmChunk chunk;
    while (walk.Next(chunk)) {
    }
    return !walk.Malformed();
}

bool FindHnmChunk(std::span<const uint8_t> record, const char* tag, uint8_t channel, std::span<const uint8_t>& payload)
{
    // Stops at the first match, so a malformed chunk behind it goes unnoticed. When nothing
    // matches, payload keeps its old value.
    CHnmChunkWalk walk(record);
    HnmChunk chunk;
    while (walk.Next(chunk))
        if (chunk.tag[0] == tag[0] && chunk.tag[1] == tag[1] && chunk.channel == channel) {
            payload = chunk.payload;
            return true;
        }
    return false;
}

int32_t CHnmRecordReader::ReadHeader(HnmHeader& header)
{
    m_position = kHnmHeaderSize;
    return ParseHnmHeader(m_file, header) ? 0 : 3;
}

int32_t CHnmRecordReader::Next(std::span<const uint8_t>& record)
{
    if (m_position > m_file.size())
        return 3;
    CByteReader in(m_file.subspan(m_position));
    const uint32_t size = HnmRecordSize(in.ReadU32());
    if (!in.Ok())
        return 3;
    // Tested before the minimum size, which would turn this 9 into a 3.
    if (size == 0)
        return 9;
    if (size < kHnmRecordHeadSize || size - kHnmRecordHeadSize > in.Remaining())
        return 3;
    record = m_file.subspan(m_position + kHnmRecordHeadSize, size - kHnmRecordHeadSize);
    // Advances only on success, so a failed call gives the same answer when repeated.
    m_position += size;
    return 0;
}
