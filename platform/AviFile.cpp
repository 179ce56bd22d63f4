/*
 * Stores video frames as given in a RIFF file that is split into parts when one would outgrow a
 * limit. A stream's Write ends in CAviFile::WriteFrame, directly or through its source stream. The
 * first frame lays down provisional headers, and EndPart closes each part with its index and
 * patches its sizes. Release closes the last part, then overwrites the headers with the final
 * counts, which works because Headers gives the same length each time. Once a write has failed,
 * m_failed stops all later ones.
 */
#include "platform/AviFile.h"

#include "framework/ByteWriter.h"

#include <algorithm>
#include <atomic>

namespace Platform {
namespace {

// Entries kept for the super index: 256 parts of 1 GB.
constexpr uint32_t kSuperIndexEntries = 256;
constexpr uint32_t kKeyFrameFlag = 0x10;      // idx1 entry flag
constexpr uint32_t kNotKeyFrame = 0x80000000;  // standard index size bit
constexpr uint32_t kHasIndex = 0x10;           // main header flag
constexpr size_t kChunkHeader = 8;
constexpr size_t kListHeader = 12;
constexpr size_t kMainHeaderBytes = 56;
constexpr size_t kStreamHeaderBytes = 56;
constexpr size_t kFormatBytes = 40;
// Room for all entries, filled or not: 24 + 16 * 256 = 4120 bytes. The fixed size lets Release
// overwrite the first headers in place.
constexpr size_t kSuperIndexBytes = 24 + 16 * kSuperIndexEntries;
constexpr size_t kExtendedHeaderBytes = 248;
constexpr size_t kStandardIndexHeader = 32;

// Shared by all files and read again whenever a frame joins a part that already holds one, so a
// change also reaches files already open.
std::atomic<uint64_t> g_partLimit{uint64_t(1) << 30};

void PutChunkHeader(CByteWriter& out, const char (&code)[5], uint32_t size)
{
    out.PutU32(FourCC(code));
    out.PutU32(size);
}

// Opens a list; EndList fills in its size.
size_t BeginList(CByteWriter& out, const char (&list)[5], const char (&type)[5])
{
    const size_t at = out.Size();
    PutChunkHeader(out, list, 0);
    out.PutU32(FourCC(type));
    return at;
}

// The size field lies 4 bytes in and counts what follows the 8-byte chunk header, type code
// included. A list begun at 12 and ended at 100 gets 100 - 12 - 8 = 80. Call it only once the
// list's contents are in out.
void EndList(CByteWriter& out, size_t at) { out.PatchU32(at + 4, uint32_t(out.Size() - at - kChunkHeader)); }

void PutFormat(CByteWriter& out, const SBitmapInfoHeader& format)
{
    PutChunkHeader(out, "strf", kFormatBytes);
    out.PutU32(format.size);
    out.PutI32(format.width);
    out.PutI32(format.height);
    out.PutU16(format.planes);
    out.PutU16(format.bitCount);
    out.PutU32(format.compression);
    out.PutU32(format.sizeImage);
    out.PutI32(format.xPelsPerMeter);
    out.PutI32(format.yPelsPerMeter);
    out.PutU32(format.clrUsed);
    out.PutU32(format.clrImportant);
}

}  // namespace

void CAviFile::SetPartLimit(uint64_t bytes) { g_partLimit = bytes; }
uint64_t CAviFile::PartLimit() { return g_partLimit; }

bool CAviStream::SetFormat(const SBitmapInfoHeader& header)
{
    return m_source ? m_source->SetFormat(header) : m_file.SetFormat(header);
}

bool CAviStream::Write(int32_t position, const void* data, uint32_t size, bool keyFrame)
{
    if (m_source)
        return m_source->Write(position, data, size, keyFrame);
    // The position must equal the number of frames stored so far, so none is skipped or repeated.
    // The sign is tested before the cast, which would turn -1 into a large number.
    return position >= 0 && uint32_t(position) == m_file.m_frames && m_file.WriteFrame(data, size, keyFrame);
}

std::unique_ptr<CAviFile> CAviFile::Open(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return nullptr;
    return std::unique_ptr<CAviFile>(new CAviFile(file));
}

CAviFile::~CAviFile() { Release(); }

// The stream returned belongs to the file, and the pointer is dead after Release.
CAviStream* CAviFile::CreateStream(const SAviStreamInfo& info)
{
    if (m_stream || info.type != FourCC("vids"))
        return nullptr;
    m_info = info;
    m_stream.reset(new CAviStream(*this, nullptr));
    return m_stream.get();
}

CAviStream* CAviFile::MakeCompressedStream(CAviStream* source, uint32_t handler, int32_t keyFrameEvery)
{
    if (!source || m_compressed || m_headersWritten)
        return nullptr;
    m_compressed.reset(new CAviStream(*this, source));
    return m_compressed.get();
}

bool CAviFile::SetFormat(const SBitmapInfoHeader& header)
{
    // Release writes the headers again from m_format, so a later change would misdescribe the
    // frames already stored.
    if (m_headersWritten)
        return false;
    m_format = header;
    return true;
}

bool CAviFile::Put(const void* data, size_t size)
{
    if (m_failed || (size != 0 && std::fwrite(data, 1, size, m_file) != size)) {
        m_failed = true;
        return false;
    }
    // m_position is the end of what has been written, counted here rather than asked of the file.
    // PutAt relies on it to find its way back.
    m_position += size;
    return true;
}

bool CAviFile::PutAt(uint64_t offset, const std::vector<uint8_t>& bytes)
{
    // Overwrites earlier bytes, then seeks back to m_position so that the next Put appends again.
    // m_position itself does not move.
    if (m_failed || std::fseek(m_file, long(offset), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size() ||
        std::fseek(m_file, long(m_position), SEEK_SET) != 0)
        m_failed = true;
    return !m_failed;
}

// Bytes of the current part once a frame of frameSize and the part's indexes
// are in it.
uint64_t CAviFile::PartBytesWith(uint32_t frameSize) const
{
    // Counts the frame about to be added. With 5000 bytes and one frame in the first part, a frame
    // of 101 bytes gives 5000 + 8 + 101 + 1 = 5110. The standard index adds 8 + 32 + 16 and the
    // old index 8 + 32, which makes 5206.
    const uint64_t frames = m_part.offsets.size() + 1;
    uint64_t bytes = m_position - m_part.start + kChunkHeader + frameSize + (frameSize & 1);
    bytes += kChunkHeader + kStandardIndexHeader + 8 * frames;
    // No super index entry yet means this is the first part, the one that also carries "idx1".
    if (m_superIndex.empty())
        bytes += kChunkHeader + 16 * frames;
    return bytes;
}

bool CAviFile::WriteFrame(const void* data, uint32_t size, bool keyFrame)
{
    if (m_failed || !data)
        return false;
    if (!m_headersWritten) {
        m_headersWritten = true;
        const std::vector<uint8_t> headers = Headers();
        if (!Put(headers.data(), headers.size()))
            return false;
        m_part.start = 0;
        // The headers end with the opened "movi" list header, so the list begins 12 bytes back.
        m_part.moviList = m_position - kListHeader;
    } else if (!m_part.offsets.empty() && PartBytesWith(size) > PartLimit()) {
        // The open part still needs an entry when Release ends it. With 255 parts closed, the open
        // one takes the last of the 256 entries and no further part can begin.
        if (m_superIndex.size() + 1 >= kSuperIndexEntries) {
            m_failed = true;
            return false;
        }
        // Only a part that holds a frame is ended, so a single frame above the limit still gets a
        // part of its own.
        EndPart();
        BeginPart();
    }
    const uint64_t dataOffset = m_position + kChunkHeader - m_part.start;
    // The indexes store this offset in 32 bits. A part limit above 4 GB could let it grow past
    // that, and the file then fails instead of wrapping the offset.
    if (dataOffset > UINT32_MAX) {
        m_failed = true;
        return false;
    }
    CByteWriter header;
    PutChunkHeader(header, "00db", size);
    // RIFF chunks start at even offsets, so an odd frame is followed by one byte that the chunk's
    // size does not count.
    const uint8_t pad = 0;
    if (!Put(header.Bytes().data(), header.Size()) || !Put(data, size) || ((size & 1) && !Put(&pad, 1)))
        return false;
    // The frame is recorded only after all its bytes are written, so the indexes never list one
    // that failed halfway.
    m_part.offsets.push_back(uint32_t(dataOffset));
    m_part.sizes.push_back(keyFrame ? size : size | kNotKeyFrame);
    m_largestFrame = std::max(m_largestFrame, size);
    ++m_frames;
    return true;
}

void CAviFile::BeginPart()
{
    m_part = SPart();
    m_part.start = m_position;
    CByteWriter out;
    PutChunkHeader(out, "RIFF", 0);
    out.PutU32(FourCC("AVIX"));
    // Nothing of out is in the file yet, so the list's place is m_position plus the 12 bytes
    // gathered so far.
    m_part.moviList = m_position + out.Size();
    BeginList(out, "LIST", "movi");
    Put(out.Bytes().data(), out.Size());
}

// Writes the part's standard index (and, for the first part, the old index),
// then fills in the sizes of its "movi" list and of the part.
void CAviFile::EndPart()
{
    // Must be read before the push_back below, which makes the super index non-empty.
    const bool first = m_superIndex.empty();
    const uint32_t frames = uint32_t(m_part.offsets.size());
    CByteWriter index;
    PutChunkHeader(index, "ix00", uint32_t(kStandardIndexHeader - kChunkHeader + 8 * frames));
    // Each entry is two 32-bit values, the frame's offset and its size.
    index.PutU16(2);
    index.PutU8(0);
    index.PutU8(1);  // an index of chunks
    index.PutU32(frames);
    index.PutU32(FourCC("00db"));
    // The base that the entries' 32-bit offsets count from, which lets a part lie beyond 4 GB in
    // the file.
    index.PutU64(m_part.start);
    index.PutU32(0);
    for (uint32_t i = 0; i < frames; ++i) {
        index.PutU32(m_part.offsets[i]);
        index.PutU32(m_part.sizes[i]);
    }
    // m_position is where the index is about to land, so the entry is made before the Put.
    m_superIndex.push_back({m_position, uint32_t(index.Size()), frames});
    Put(index.Bytes().data(), index.Size());
    PutAt(m_part.moviList + 4, [&] {
        CByteWriter size;
        // Taken now because the "movi" list ends after the standard index; "idx1" follows outside
        // it.
        size.PutU32(uint32_t(m_position - m_part.moviList - kChunkHeader));
        return size.Bytes();
    }());
    if (first) {
        m_firstPartFrames = frames;
        CByteWriter old;
        PutChunkHeader(old, "idx1", 16 * frames);
        const uint64_t moviType = m_part.moviList + kChunkHeader;
        for (uint32_t i = 0; i < frames; ++i) {
            old.PutU32(FourCC("00db"));
            old.PutU32((m_part.sizes[i] & kNotKeyFrame) ? 0 : kKeyFrameFlag);
            // Here offsets lead to the chunk header and count from the word "movi". The first
            // frame's chunk comes right after that word, so its entry is 4.
            old.PutU32(uint32_t(m_part.offsets[i] - kChunkHeader - moviType));
            old.PutU32(m_part.sizes[i] & ~kNotKeyFrame);
        }
        Put(old.Bytes().data(), old.Size());
    }
    CByteWriter size;
    // Taken last, so that the part's size includes "idx1" when there is one.
    size.PutU32(uint32_t(m_position - m_part.start - kChunkHeader));
    PutAt(m_part.start + 4, size.Bytes());
}

// Everything before the first frame: the headers with the counts known so
// far, and the first part's "movi" list opened. Written again at the end.
std::vector<uint8_t> CAviFile::Headers() const
{
    const uint32_t frames = m_frames;
    // A zero rate or scale becomes 1 for the divisions below, while the stream header keeps the
    // values as given.
    const uint32_t rate = m_info.rate ? m_info.rate : 1;
    const uint32_t scale = m_info.scale ? m_info.scale : 1;
    CByteWriter out;
    PutChunkHeader(out, "RIFF", 0);
    out.PutU32(FourCC("AVI "));
    const size_t headerList = BeginList(out, "LIST", "hdrl");
    PutChunkHeader(out, "avih", kMainHeaderBytes);
    // Microseconds a frame: rate 30000 with scale 1001 gives 33366.
    out.PutU32(uint32_t(uint64_t(1000000) * scale / rate));
    out.PutU32(uint32_t(std::min<uint64_t>(uint64_t(m_info.suggestedBufferSize) * rate / scale, UINT32_MAX)));
    out.PutU32(0);
    out.PutU32(kHasIndex);
    // The main header counts the first part's frames only, as far as "idx1" reaches; the stream
    // header and "dmlh" count them all.
    out.PutU32(m_superIndex.empty() ? frames : m_firstPartFrames);
    out.PutU32(0);
    out.PutU32(1);
    out.PutU32(std::max(m_info.suggestedBufferSize, m_largestFrame));
    out.PutI32(m_format.width);
    // A negative height marks rows stored top first. The main header takes the plain height, and
    // "strf" keeps the sign.
    out.PutI32(m_format.height < 0 ? -m_format.height : m_format.height);
    out.PutZeros(16);
    const size_t streamList = BeginList(out, "LIST", "strl");
    PutChunkHeader(out, "strh", kStreamHeaderBytes);
    out.PutU32(m_info.type);
    out.PutU32(m_info.handler);
    out.PutU32(m_info.flags);
    out.PutU32(0);  // priority and language
    out.PutU32(0);
    out.PutU32(m_info.scale);
    out.PutU32(m_info.rate);
    out.PutU32(0);
    out.PutU32(frames);
    out.PutU32(std::max(m_info.suggestedBufferSize, m_largestFrame));
    out.PutU32(0);  // quality
    out.PutU32(0);  // sample size
    out.PutI16(int16_t(m_info.left));
    out.PutI16(int16_t(m_info.top));
    out.PutI16(int16_t(m_info.right));
    out.PutI16(int16_t(m_info.bottom));
    PutFormat(out, m_format);
    PutChunkHeader(out, "indx", kSuperIndexBytes);
    out.PutU16(4);
    out.PutU8(0);
    out.PutU8(0);  // an index of indexes
    out.PutU32(uint32_t(m_superIndex.size()));
    out.PutU32(FourCC("00db"));
    out.PutZeros(12);
    for (const SIndexEntry& entry : m_superIndex) {
        out.PutU64(entry.offset);
        out.PutU32(entry.size);
        out.PutU32(entry.frames);
    }
    out.PutZeros(16 * (kSuperIndexEntries - m_superIndex.size()));
    EndList(out, streamList);
    const size_t extendedList = BeginList(out, "LIST", "odml");
    PutChunkHeader(out, "dmlh", kExtendedHeaderBytes);
    out.PutU32(frames);
    out.PutZeros(kExtendedHeaderBytes - 4);
    EndList(out, extendedList);
    EndList(out, headerList);
    // Left open with size 0, since the frames follow it; EndPart fills in the size.
    BeginList(out, "LIST", "movi");
    return out.Bytes();
}

bool CAviFile::Release()
{
    if (!m_file)
        return !m_failed;
    if (!m_headersWritten) {
        // No frame: headers and an empty first part still make a readable file.
        m_headersWritten = true;
        const std::vector<uint8_t> headers = Headers();
        Put(headers.data(), headers.size());
        m_part.start = 0;
        m_part.moviList = m_position - kListHeader;
    }
    // Must come before Headers, as it adds the last super index entry and may set the first part's
    // frame count.
    EndPart();
    std::vector<uint8_t> headers = Headers();
    headers.resize(headers.size() - kListHeader);  // the first "movi" list header stays as written
    // The first 8 bytes are left alone: EndPart has already put the RIFF size there, and the
    // rebuilt block holds 0.
    PutAt(kChunkHeader, std::vector<uint8_t>(headers.begin() + kChunkHeader, headers.end()));
    // Closing writes out what is still buffered, so a full disk may show up only here.
    if (std::fclose(m_file) != 0)
        m_failed = true;
    m_file = nullptr;
    m_stream.reset();
    m_compressed.reset();
    return !m_failed;
}

}  // namespace Platform
