/*
 * Reads an AVI file whole and takes it apart, so that tests can compare headers, indexes and frame
 * bytes. ReadAviFile splits the file into RIFF parts; the first supplies the headers, the OpenDML
 * index and the old index, and each part must have a movi list. Children lists the chunks of a
 * range and Find picks one of them, and the other functions are built on these two. Faults are
 * gathered in one error text, where a later one replaces an earlier one, and ok is set at the end
 * only if it stayed empty.
 */
#include "tests/support/AviReader.h"

#include "framework/ByteReader.h"
#include "platform/AviFile.h"

#include <fstream>
#include <algorithm>

using Platform::FourCC;

namespace {

// The top bit of a size word in a standard index: set, it marks a frame that is not a key frame,
// and the other 31 bits are the size.
constexpr uint32_t kNotKeyFrame = 0x80000000;

struct SChunk {
    uint32_t code = 0;
    uint32_t size = 0;
    size_t data = 0;  // offset of the data in the file
};

// The chunks directly inside [begin, end), padded to even sizes.
std::vector<SChunk> Children(const std::vector<uint8_t>& bytes, size_t begin, size_t end, std::string& error)
{
    std::vector<SChunk> chunks;
    size_t at = begin;
    // A chunk header takes 8 bytes; fewer left over at the end are ignored without an error.
    while (at + 8 <= end) {
        CByteReader in(bytes.data() + at, 8);
        SChunk chunk{in.ReadU32(), in.ReadU32(), at + 8};
        // The loop condition keeps chunk.data at or below end, so the subtraction cannot wrap,
        // whereas adding a huge size to the offset could. Chunks found before the bad one are
        // still returned.
        if (chunk.size > end - chunk.data) {
            error = "chunk past its parent at " + std::to_string(at);
            return chunks;
        }
        chunks.push_back(chunk);
        // An odd size is followed by a pad byte: a chunk at 100 with size 5 has its data at 108
        // and the next chunk at 114.
        at = chunk.data + chunk.size + (chunk.size & 1);
    }
    return chunks;
}

// Gives the first chunk with the code. A list type other than 0 must also match the first four
// data bytes, which tell one LIST from another. The pointer leads into the given vector, so that
// vector must outlive it.
const SChunk* Find(const std::vector<SChunk>& chunks, uint32_t code, const std::vector<uint8_t>& bytes,
                   uint32_t listType = 0)
{
    for (const SChunk& chunk : chunks) {
        if (chunk.code != code)
            continue;
        if (listType == 0)
            return &chunk;
        CByteReader in(bytes.data() + chunk.data, chunk.size);
        if (in.ReadU32() == listType)
            return &chunk;
    }
    return nullptr;
}

void ReadHeaders(SAviContents& out, const SChunk& headerList)
{
    const auto& bytes = out.bytes;
    // The four bytes skipped are the list's own type, which stands before its children.
    const auto children = Children(bytes, headerList.data + 4, headerList.data + headerList.size, out.error);
    if (const SChunk* main = Find(children, FourCC("avih"), bytes)) {
        CByteReader in(bytes.data() + main->data, main->size);
        // Four 32-bit fields come before the frame total.
        in.Skip(16);
        out.mainTotalFrames = in.ReadU32();
    }
    // In an OpenDML file the total in avih covers only the first RIFF part; the one in dmlh covers
    // the whole file, so both are kept for comparison.
    if (const SChunk* extended = Find(children, FourCC("LIST"), bytes, FourCC("odml"))) {
        const auto odml = Children(bytes, extended->data + 4, extended->data + extended->size, out.error);
        if (const SChunk* dmlh = Find(odml, FourCC("dmlh"), bytes))
            out.extendedTotalFrames = CByteReader(bytes.data() + dmlh->data, dmlh->size).ReadU32();
    }
    // Takes the first stream list only.
    const SChunk* streamList = Find(children, FourCC("LIST"), bytes, FourCC("strl"));
    if (!streamList)
        return;
    const auto stream = Children(bytes, streamList->data + 4, streamList->data + streamList->size, out.error);
    if (const SChunk* header = Find(stream, FourCC("strh"), bytes)) {
        CByteReader in(bytes.data() + header->data, header->size);
        out.streamType = in.ReadU32();
        // Passes the handler, flags, priority with language, and initial frames; the later skip of
        // 4 passes the start time. Rate divided by scale is the frame rate.
        in.Skip(16);
        out.scale = in.ReadU32();
        out.rate = in.ReadU32();
        in.Skip(4);
        out.length = in.ReadU32();
    }
    if (const SChunk* format = Find(stream, FourCC("strf"), bytes)) {
        CByteReader in(bytes.data() + format->data, format->size);
        out.formatSize = format->size;
        in.Skip(4);
        out.width = in.ReadI32();
        // Signed, because a negative height in a bitmap header means rows stored from the top
        // down.
        out.height = in.ReadI32();
        in.Skip(2);
        out.bitCount = in.ReadU16();
        out.compression = in.ReadU32();
    }
    const SChunk* superIndex = Find(stream, FourCC("indx"), bytes);
    if (!superIndex)
        return;
    CByteReader in(bytes.data() + superIndex->data, superIndex->size);
    in.Skip(4);
    const uint32_t entries = in.ReadU32();
    in.Skip(16);
    // Stops when the reader runs out, so a false entry count cannot keep the loop going past the
    // chunk.
    for (uint32_t i = 0; i < entries && in.Ok(); ++i) {
        const uint64_t offset = in.ReadU64();
        const uint32_t size = in.ReadU32();
        in.Skip(4);
        // The offset is checked first, so the subtraction in the second test cannot wrap.
        if (offset > bytes.size() || size > bytes.size() - offset) {
            out.error = "standard index outside the file";
            return;
        }
        CByteReader index(bytes.data() + offset, size);
        if (index.ReadU32() != FourCC("ix00"))
            out.error = "super index entry is not a standard index";
        index.Skip(8);
        const uint32_t count = index.ReadU32();
        index.Skip(4);
        const uint64_t base = index.ReadU64();
        index.Skip(4);
        for (uint32_t f = 0; f < count && index.Ok(); ++f) {
            const uint32_t at = index.ReadU32();
            const uint32_t sizeWord = index.ReadU32();
            // Positions are relative to the 64-bit base and point at the frame data, past its
            // chunk header. A size word of 0x80000400 gives 1024 bytes and no key frame.
            out.frames.push_back({base + at, sizeWord & ~kNotKeyFrame, (sizeWord & kNotKeyFrame) == 0});
        }
    }
}

void ReadPart(SAviContents& out, const SChunk& part, bool first)
{
    const auto& bytes = out.bytes;
    const auto children = Children(bytes, part.data + 4, part.data + part.size, out.error);
    if (first) {
        if (const SChunk* headers = Find(children, FourCC("LIST"), bytes, FourCC("hdrl")))
            ReadHeaders(out, *headers);
    }
    const SChunk* movi = Find(children, FourCC("LIST"), bytes, FourCC("movi"));
    if (!movi) {
        out.error = "part without a movi list";
        return;
    }
    // Only the first part is searched for the old index. Its entries are 16 bytes each, and an
    // incomplete one at the end is dropped.
    if (const SChunk* old = first ? Find(children, FourCC("idx1"), bytes) : nullptr) {
        CByteReader in(bytes.data() + old->data, old->size);
        while (in.Remaining() >= 16) {
            in.Skip(4);
            const uint32_t flags = in.ReadU32();
            const uint32_t offset = in.ReadU32();
            const uint32_t size = in.ReadU32();
            // The stored offset counts from the "movi" type word to the chunk header, so 8 more
            // reach the data: with that word at 2000, offset 4 gives 2012.
            out.oldIndex.push_back({movi->data + offset + 8, size, (flags & 0x10) != 0});
        }
    }
}

}  // namespace

std::vector<uint8_t> SAviContents::Frame(const SAviFrameRef& frame) const
{
    // A reference outside the file gives an empty frame; checking the offset first keeps the
    // subtraction from wrapping.
    if (frame.offset > bytes.size() || frame.size > bytes.size() - frame.offset)
        return {};
    return std::vector<uint8_t>(bytes.begin() + long(frame.offset), bytes.begin() + long(frame.offset + frame.size));
}

SAviContents ReadAviFile(const std::string& path)
{
    SAviContents out;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so the position is its size. A file that cannot be opened
    // counts as empty, has no parts and ends with ok false and no error text.
    const std::streamoff size = file ? std::streamoff(file.tellg()) : 0;
    out.bytes.resize(size_t(std::max<std::streamoff>(size, 0)));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(out.bytes.data()), std::streamsize(out.bytes.size()));
    const auto parts = Children(out.bytes, 0, out.bytes.size(), out.error);
    for (const SChunk& part : parts) {
        if (part.code != FourCC("RIFF") || part.size < 4) {
            out.error = "not a RIFF part";
            break;
        }
        const uint32_t type = CByteReader(out.bytes.data() + part.data, 4).ReadU32();
        out.partTypes.push_back(std::string(reinterpret_cast<const char*>(out.bytes.data() + part.data), 4));
        // The type was just added, so a count of 1 means this is the first part. Headers are read
        // only if it is also of type "AVI ".
        ReadPart(out, part, out.partTypes.size() == 1 && type == FourCC("AVI "));
    }
    for (const SAviFrameRef& frame : out.frames) {
        // The chunk code lies 8 bytes before the frame data, hence the lower limit, which keeps
        // the subtraction from wrapping. The frames must be "00db" chunks, uncompressed video of
        // stream 0; old index entries are not checked here.
        if (frame.offset < 8 || frame.offset > out.bytes.size() || CByteReader(out.bytes.data() + frame.offset - 8, 4).ReadU32() != FourCC("00db"))
            out.error = "index entry does not point at a frame";
    }
    out.ok = !parts.empty() && out.error.empty();
    return out;
}
