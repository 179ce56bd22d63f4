/*
 * Assembles HNM movies in memory and makes the payloads that go into them. Chunks are serialized
 * into a record body, the body gets a length in front and is kept, and Build puts the 64-byte
 * header before the kept records. The picture, sound and alpha helpers do not touch the writer;
 * they return bytes that a caller places in chunks. The XviD encoder holds one library handle for
 * its whole life, so what it returns for a picture depends on the pictures encoded before it.
 */
#include "tests/support/HnmWriter.h"

#include "platform/Jpeg.h"
#include "sound/HnmFile.h"
#include "tests/support/SoundSamples.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>

namespace {

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Reads eight bytes stored lowest first; the loop starts at the top byte so that each shift makes
// room for the next lower one.
uint64_t ReadU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

}  // namespace

CHnmWriter::CHnmWriter(uint16_t width, uint16_t height, uint16_t framePeriod)
    : m_width(width), m_height(height), m_period(framePeriod)
{
}

// The stored size counts the 8-byte head. A 5-byte payload makes exact 13 and aligned 16: with
// alignedSize the chunk stores 16 and pad count 3, without it 13 and 0. Both forms are followed by
// the same three zero bytes, so a chunk always takes up a multiple of 4.
std::vector<uint8_t> CHnmWriter::ChunkBytes(const Chunk& chunk)
{
    std::vector<uint8_t> out;
    const uint32_t exact = uint32_t(chunk.payload.size() + 8);
    const uint32_t aligned = (exact + 3) & ~3u;
    AppendU32(out, chunk.alignedSize ? aligned : exact);
    // The tag field is two bytes: a shorter tag is filled up with spaces, a longer one is cut.
    out.push_back(uint8_t(chunk.tag.size() > 0 ? chunk.tag[0] : ' '));
    out.push_back(uint8_t(chunk.tag.size() > 1 ? chunk.tag[1] : ' '));
    out.push_back(chunk.channel);
    out.push_back(chunk.alignedSize ? uint8_t(aligned - exact) : 0);
    out.insert(out.end(), chunk.payload.begin(), chunk.payload.end());
    out.resize(out.size() + (aligned - exact), 0);
    return out;
}

std::vector<uint8_t> CHnmWriter::RecordBody(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> body;
    for (const Chunk& chunk : chunks) {
        const std::vector<uint8_t> bytes = ChunkBytes(chunk);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    return body;
}

void CHnmWriter::AddRecord(const std::vector<Chunk>& chunks)
{
    const std::vector<uint8_t> body = RecordBody(chunks);
    std::vector<uint8_t> record;
    // The record length includes its own four bytes.
    AppendU32(record, uint32_t(body.size() + 4));
    record.insert(record.end(), body.begin(), body.end());
    m_records.push_back(std::move(record));
}

std::vector<uint8_t> CHnmWriter::Build(int32_t count) const
{
    std::vector<uint8_t> file(64, 0);
    std::memcpy(file.data(), "HNM6", 4);
    file[4] = m_colourOrder;
    file[5] = m_soundChannels;
    file[6] = m_hasSound;
    PutU16(file, 8, m_width);
    PutU16(file, 10, m_height);
    // A given count replaces only the number in the header; all records are still written, so the
    // two can be made to disagree.
    PutU16(file, 16, uint16_t(count < 0 ? m_records.size() : size_t(count)));
    PutU16(file, 24, m_period);
    for (const std::vector<uint8_t>& record : m_records)
        file.insert(file.end(), record.begin(), record.end());
    return file;
}

std::vector<std::span<const uint8_t>> HnmRecords(std::span<const uint8_t> file)
{
    std::vector<std::span<const uint8_t>> records;
    CHnmRecordReader reader(file);
    std::span<const uint8_t> record;
    while (reader.Next(record) == 0)
        records.push_back(record);
    return records;
}

std::vector<uint8_t> MakeMoviePicture(int32_t width, int32_t height, int32_t frame)
{
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    // The square's side is a quarter of the shorter edge, but at least 4. At 32 x 24 it is 6 and
    // the left edge wraps at 26, so frame 7 puts it at 28 % 26 = 2. The max in the next line
    // prevents a modulo by zero when the picture is no wider than the square.
    const int32_t side = std::max(4, std::min(width, height) / 4);
    const int32_t left = (frame * 4) % std::max(1, width - side);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &bgr[(size_t(y) * width + x) * 3];
            const bool square = x >= left && x < left + side && y >= height / 3 && y < height / 3 + side;
            p[0] = square ? 240 : uint8_t(40 + 150 * x / width);   // blue ramps across
            p[1] = square ? 240 : uint8_t(200 * y / height);       // green ramps down
            p[2] = square ? 30 : uint8_t(y < height / 2 ? 180 : 60);  // red: top half
        }
    return bgr;
}

std::vector<uint8_t> EncodeMovieJpeg(std::span<const uint8_t> bgr, int32_t width, int32_t height, int quality)
{
    std::vector<uint8_t> jpeg;
    Platform::EncodeJpegBgr(bgr.data(), width, height, size_t(width) * 3, quality, jpeg);
    return jpeg;
}

CXvidWriter::CXvidWriter(int32_t width, int32_t height, int quantizer)
    : m_width(width), m_height(height), m_quantizer(quantizer)
{
    // The library's global setup has to run before an encoder is created.
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.width = width;
    create.height = height;
    // Without B-frames no picture is held back for reordering, so each call to Encode gets the
    // bytes of its own picture.
    create.max_bframes = 0;
    // One tick of a 1/25 second base per picture: 25 frames a second.
    create.fincr = 1;
    create.fbase = 25;
    create.max_key_interval = 300;
    // If creation fails the handle stays null; Encode then returns nothing and the destructor has
    // nothing to destroy.
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) == 0)
        m_handle = create.handle;
}

CXvidWriter::~CXvidWriter()
{
    if (m_handle)
        xvid_encore(m_handle, XVID_ENC_DESTROY, nullptr, nullptr);
}

std::vector<uint8_t> CXvidWriter::Encode(std::span<const uint8_t> bgr, bool keyFrame)
{
    if (!m_handle)
        return {};
    // Four bytes a pixel is more than the raw three, and the fixed 4096 leaves room for stream
    // headers when the picture is tiny.
    std::vector<uint8_t> out(size_t(m_width) * m_height * 4 + 4096);
    xvid_enc_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.bitstream = out.data();
    frame.length = int(out.size());
    frame.input.csp = XVID_CSP_BGR;
    frame.input.plane[0] = const_cast<uint8_t*>(bgr.data());
    frame.input.stride[0] = m_width * 3;
    frame.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V;
    frame.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16;
    frame.type = keyFrame ? XVID_TYPE_IVOP : XVID_TYPE_AUTO;
    frame.quant = m_quantizer;
    const int bytes = xvid_encore(m_handle, XVID_ENC_ENCODE, &frame, nullptr);
    // A negative result is an error code, so it is clamped to 0 and the caller gets an empty
    // vector.
    out.resize(size_t(std::max(bytes, 0)));
    return out;
}

std::vector<std::vector<uint8_t>> SplitApcForMovie(std::span<const int16_t> samples, uint32_t rate, bool stereo,
                                                   uint32_t samplesPerFrame, int32_t frames)
{
    const std::vector<uint8_t> apc = EncodeApc(samples, rate, stereo);
    // Without a full 32-byte header there is nothing to split, and the result has no chunks at all
    // rather than empty ones.
    if (apc.size() < 32)
        return {};
    // A code byte holds two mono samples, or one sample of both stereo channels: 882 mono samples
    // make 441 bytes.
    const uint32_t codesPerFrame = stereo ? samplesPerFrame : samplesPerFrame / 2;
    const size_t codes = apc.size() - 32;
    std::vector<std::vector<uint8_t>> chunks(size_t(std::max(frames, 1)));
    const size_t first = std::min<size_t>(codes, size_t(codesPerFrame) * 32);
    chunks[0].assign(apc.begin(), apc.begin() + 32 + first);
    // Chunk 0 keeps its full 32 frames of codes even when the sound is shorter; the rest is zeros.
    chunks[0].resize(32 + size_t(codesPerFrame) * 32, 0);
    for (int32_t n = 1; n < frames; ++n) {
        // Chunk 1 starts at frame 32, right behind chunk 0: with 441 codes a frame, at code 14112.
        const size_t start = (size_t(n) + 31) * codesPerFrame;
        if (start >= codes)
            break;
        const size_t end = std::min(codes, start + codesPerFrame);
        chunks[size_t(n)].assign(apc.begin() + 32 + start, apc.begin() + 32 + end);
    }
    return chunks;
}

std::vector<std::vector<uint8_t>> SplitOggForMovie(std::span<const uint8_t> ogg, uint32_t samplesPerFrame,
                                                   int32_t frames)
{
    // Page ends with their granule positions.
    std::vector<std::pair<size_t, uint64_t>> pages;
    // An Ogg page has a 27-byte head whose last byte counts the segments, then one size byte per
    // segment, then the data. Segments of 255 and 10 bytes make a page of 27 + 2 + 265 = 294
    // bytes.
    for (size_t at = 0; at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0;) {
        const size_t segments = ogg[at + 26];
        size_t size = 27 + segments;
        // The segment sizes must lie inside the data before they are summed.
        if (at + size > ogg.size())
            break;
        for (size_t i = 0; i < segments; ++i)
            size += ogg[at + 27 + i];
        at += size;
        // A page cut short at the end of the data is clamped to it. The granule position sits 6
        // bytes into the page.
        pages.push_back({std::min(at, ogg.size()), ReadU64(&ogg[at - size + 6])});
    }
    std::vector<std::vector<uint8_t>> chunks(size_t(std::max(frames, 1)));
    size_t from = 0, page = 0;
    uint64_t granule = 0;  // the sound the pages taken so far complete
    for (int32_t n = 0; n < frames; ++n) {
        // With 882 samples a frame, chunk 0 needs 29106 samples and chunk 1 needs 29988.
        const uint64_t needed = uint64_t(n + 33) * samplesPerFrame;
        size_t to = from;
        // Pages are never divided. If those already taken reach far enough, the loop takes none
        // and the chunk stays empty.
        for (; page < pages.size() && (granule < needed || n == frames - 1); ++page) {
            to = pages[page].first;
            // An all-ones granule marks a page on which no packet ends. It gives no position, and
            // counting it would end the taking of pages too early.
            if (pages[page].second != ~uint64_t(0))
                granule = std::max(granule, pages[page].second);
        }
        // This also takes bytes behind the last page that was recognised.
        if (n == frames - 1)
            to = ogg.size();
        chunks[size_t(n)].assign(ogg.begin() + from, ogg.begin() + to);
        from = to;
    }
    return chunks;
}

// A run byte stores count - 1, so one run covers at most 256 pixels. A count of 600 is split into
// 256, 256 and 88, stored as 255, 255 and 87; a count of 0 writes nothing.
std::vector<uint8_t> MakeAlphaRuns(const std::vector<std::pair<uint32_t, uint8_t>>& runs)
{
    std::vector<uint8_t> bytes;
    for (auto [count, level] : runs)
        for (uint32_t left = count; left > 0;) {
            const uint32_t piece = std::min<uint32_t>(left, 256);
            bytes.push_back(uint8_t(piece - 1));
            bytes.push_back(level);
            left -= piece;
        }
    return bytes;
}
