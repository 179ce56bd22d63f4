/*
 * Encodes samples to Ogg Vorbis in memory and can alter the result afterwards. EncodeOgg writes
 * the header pages first, then feeds the encoder in blocks, calling Drain after each one to carry
 * finished packets into the Ogg stream and full pages into the output. RaiseLastGranule walks the
 * pages of a finished file and rewrites the last one in place.
 */
#include "tests/support/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kSerial = 0x4F676731;
constexpr uint32_t kBlockFrames = 1024;

void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every finished packet into the stream and every full page out.
void Drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::vector<uint8_t>& out)
{
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here because the bitrate manager, fed on the next line, hands them
        // out. Pages not yet full stay in the stream for a later call or the final flush.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream, &page))
                Append(out, page);
        }
    }
}

}  // namespace

std::vector<uint8_t> EncodeOgg(std::span<const int16_t> samples, uint16_t channels, uint32_t rate, float quality,
                               const std::string& comment)
{
    std::vector<uint8_t> out;
    // Zero channels would divide by zero where the frames are counted.
    if (channels == 0)
        return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, long(rate), quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comments;
    vorbis_comment_init(&comments);
    if (!comment.empty())
        vorbis_comment_add(&comments, comment.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    ogg_packet header, commentPacket, codebooks;
    // Vorbis requires these three packets first and in this order, as a decoder cannot start
    // without them.
    vorbis_analysis_headerout(&dsp, &comments, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flush forces out pages that are not full, so the audio begins on a fresh page as the format
    // demands.
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    // Samples short of a whole frame are dropped: 7 stereo samples make 3 frames. A run of 2500
    // frames is fed as 1024, 1024 and 452.
    const size_t frames = samples.size() / channels;
    for (size_t at = 0; at < frames; at += kBlockFrames) {
        const size_t count = std::min<size_t>(kBlockFrames, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, int(count));
        // The encoder wants one float array per channel, so the samples are separated and scaled:
        // 16384 becomes 0.5 and -32768 becomes -1.
        for (size_t i = 0; i < count; ++i)
            for (uint16_t c = 0; c < channels; ++c)
                buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, int(count));
        Drain(dsp, block, stream, out);
    }
    // A count of 0 tells the encoder that the input has ended. Without it the last frames would
    // stay inside and no packet would carry the end mark.
    vorbis_analysis_wrote(&dsp, 0);
    Drain(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    // Cleared in reverse order of set-up, since the block depends on the dsp state and that on
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comments);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> RaiseLastGranule(std::vector<uint8_t> file, int64_t granule)
{
    constexpr size_t kHeaderSize = 27;
    size_t last = std::string::npos;
    // A page is a 27-byte header, a table whose length is in byte 26, and a body as long as the
    // table's sum. Entries 255 and 10 give 27 + 2 + 265 = 294 bytes to the next page. A page whose
    // table is cut off ends the walk.
    for (size_t at = 0; at + kHeaderSize <= file.size();) {
        const size_t segments = file[at + 26];
        if (at + kHeaderSize + segments > file.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += file[at + kHeaderSize + i];
        last = at;
        at += kHeaderSize + segments + body;
    }
    if (last == std::string::npos)
        return file;
    // The granule position fills bytes 6 to 13 of the page header, lowest byte first.
    for (int i = 0; i < 8; ++i)
        file[last + 6 + i] = uint8_t(uint64_t(granule) >> (8 * i));
    ogg_page page;
    page.header = file.data() + last;
    page.header_len = long(kHeaderSize + file[last + 26]);
    page.body = page.header + page.header_len;
    page.body_len = long(file.size() - last - size_t(page.header_len));
    // The page points into file, so the checksum is written there directly. It covers the granule
    // bytes and must therefore come after them.
    ogg_page_checksum_set(&page);
    return file;
}
