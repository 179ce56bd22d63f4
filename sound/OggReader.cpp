/*
 * Decodes Ogg Vorbis files to 16-bit PCM, with the file manager supplying the compressed bytes.
 * Both kinds of open share one path that sets the decoder up over the I/O callbacks and checks the
 * format; the static one then decodes into the context's buffer, from which its reads copy, while
 * a stream decodes during each read. The decoder keeps a pointer to the context, which must
 * therefore stay at its address while open. Opening closes the context first, so it can be reused.
 */
#include "sound/OggReader.h"

#include "files/FileManager.h"
#include "sound/SoundReaderFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

void CloseHandle(OggReaderContext& context)
{
    if (context.handle && context.files)
        context.files->Close(context.handle);
    // Zeroed so that a second call does nothing: OggClose comes here again after the decoder's
    // close callback already has.
    context.handle = 0;
}

// Pieces in which a static sound is decoded at its open.
constexpr size_t kDecodePiece = 4096;

// Decodes at most limit bytes into the context's PCM: as much as the decoder
// really gives, whatever the length the file's last page claims.
void DecodeWhole(OggReaderContext& ogg, uint64_t limit)
{
    ogg.pcm.clear();
    ogg.pcmRead = 0;
    char piece[kDecodePiece];
    while (ogg.pcm.size() < limit) {
        // The last piece is cut to what is left: with a limit of 10000 and 8192 bytes decoded,
        // 1808 are asked for.
        const int wanted = int(std::min<uint64_t>(kDecodePiece, limit - ogg.pcm.size()));
        int bitstream = 0;
        // The arguments 0, 2, 1 select little-endian, two-byte, signed samples. The call may give
        // fewer bytes than wanted.
        const long got = ov_read(&ogg.decoder, piece, wanted, 0, 2, 1, &bitstream);
        // 0 is the end and a negative result an error; either way what was decoded so far is kept.
        if (got <= 0)
            break;
        ogg.pcm.insert(ogg.pcm.end(), piece, piece + got);
    }
}

int32_t Open(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
             OggReaderContext* context, bool decodeWhole)
{
    if (!context || !name)
        return 0;
    OggClose(context);
    CFileManager* files = ReaderFiles(context->files);
    if (!files || !files->Open(context->handle, name, "rb")) {
        context->handle = 0;
        return 0;
    }
    const ov_callbacks callbacks = {&OggFileRead, &OggFileSeek, &OggFileClose, &OggFileTell};
    if (ov_open_callbacks(context, &context->decoder, nullptr, 0, callbacks) < 0) {
        // The decoder closes nothing when it refuses: the handle is ours.
        CloseHandle(*context);
        return 0;
    }
    // Set before the checks below, so that OggClose on their failure also clears the decoder.
    context->decoderOpen = true;
    const ogg_int64_t frames = ov_pcm_total(&context->decoder, -1);
    const vorbis_info* info = ov_info(&context->decoder, -1);
    // One second of stereo at 44100 Hz gives 44100 x 2 x 2 = 176400 bytes. Computed in 64 bits
    // because the answer has to fit 32, which is checked next.
    const uint64_t size = info && frames >= 0 ? uint64_t(frames) * uint64_t(info->channels) * 2 : 0;
    if (!info || frames < 0 || info->rate <= 0 || !IsPlayablePcm(uint32_t(info->channels), 16, uint32_t(info->rate)) ||
        size > UINT32_MAX) {
        OggClose(context);
        return 0;
    }
    if (decodeWhole)
        DecodeWhole(*context, size);
    // A static sound answers what was really decoded, so a caller reading that many bytes stays
    // within the buffer.
    const uint32_t bytes = decodeWhole ? uint32_t(context->pcm.size()) : uint32_t(size);
    return SoundReaderFormat{bytes, uint32_t(info->rate), 16, uint32_t(info->channels)}.Answer(dataBytes, rate, bits,
                                                                                               channels);
}

// A static sound's bytes come from what its open decoded.
int32_t ReadDecoded(void* buffer, uint32_t bytes, void* context)
{
    auto* ogg = static_cast<OggReaderContext*>(context);
    // All or nothing: a request beyond the rest copies nothing and keeps the position. The
    // subtraction cannot wrap, as pcmRead grows only after passing this test.
    if (!ogg || !buffer || !ogg->decoderOpen || bytes > ogg->pcm.size() - ogg->pcmRead)
        return 0;
    std::memcpy(buffer, ogg->pcm.data() + ogg->pcmRead, bytes);
    ogg->pcmRead += bytes;
    return 1;
}

int32_t Read(void* buffer, uint32_t bytes, void* context)
{
    auto* ogg = static_cast<OggReaderContext*>(context);
    if (!ogg || !buffer || !ogg->decoderOpen)
        return 0;
    auto* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    // ov_read hands out short pieces, so it is repeated until the request is filled. If the data
    // ends first the answer is 0, though part of the buffer is written and the decoder has moved
    // on.
    while (done < bytes) {
        int bitstream = 0;
        const uint32_t wanted = std::min<uint32_t>(bytes - done, uint32_t(INT32_MAX));
        const long got = ov_read(&ogg->decoder, out + done, int(wanted), 0, 2, 1, &bitstream);
        if (got <= 0)
            return 0;
        done += uint32_t(got);
    }
    return 1;
}

}  // namespace

size_t OggFileRead(void* buffer, size_t itemSize, size_t itemCount, void* source)
{
    auto* context = static_cast<OggReaderContext*>(source);
    const size_t bytes = itemSize * itemCount;
    // The division finds a product that wrapped around, before bytes is used; the inner choice
    // keeps it from dividing by 0.
    if (!context || !context->files || bytes == 0 || !buffer || itemCount > SIZE_MAX / (itemSize ? itemSize : 1) ||
        !context->files->GetOpenFile(context->handle)) {
        errno = 1;
        return 0;
    }
    const uint32_t wanted = uint32_t(std::min<size_t>(bytes, UINT32_MAX));
    const uint32_t read = context->files->Read(context->handle, buffer, wanted);
    if (read > 0) {
        errno = 0;
        return read / itemSize;
    }
    // The decoder takes a count of 0 with errno set for a read error, so a plain end of file must
    // clear it.
    errno = context->files->IsEndOfFile(context->handle) ? 0 : 1;
    return 0;
}

int OggFileSeek(void* source, ogg_int64_t offset, int origin)
{
    auto* context = static_cast<OggReaderContext*>(source);
    // A failed seek makes the decoder treat the file as unseekable; its total length is then
    // unknown and Open refuses it.
    if (!context || !context->files || origin < 0 || origin > 2)
        return -1;
    return context->files->Seek(context->handle, long(int32_t(uint32_t(offset))), origin) ? 0 : -1;
}

int OggFileClose(void* source)
{
    auto* context = static_cast<OggReaderContext*>(source);
    if (context)
        CloseHandle(*context);
    return 0;
}

long OggFileTell(void* source)
{
    auto* context = static_cast<OggReaderContext*>(source);
    if (!context || !context->files)
        return -1;
    return context->files->Tell(context->handle);
}

int32_t OggOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context)
{
    return Open(name, dataBytes, rate, bits, channels, static_cast<OggReaderContext*>(context), true);
}

int32_t OggStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                      void* context)
{
    return Open(name, dataBytes, rate, bits, channels, static_cast<OggReaderContext*>(context), false);
}

int32_t OggRead(void* buffer, uint32_t bytes, void* context) { return ReadDecoded(buffer, bytes, context); }

int32_t OggStreamRead(void* buffer, uint32_t bytes, void* context) { return Read(buffer, bytes, context); }

int32_t OggStreamSeek(int32_t offset, int32_t mode, void* context)
{
    auto* ogg = static_cast<OggReaderContext*>(context);
    if (!ogg)
        return 0;
    // Tested before decoderOpen, so another mode gets -1 even on a closed context.
    if (mode != 1)
        return -1;
    if (!ogg->decoderOpen)
        return 0;
    return ov_raw_seek(&ogg->decoder, offset) == 0 ? offset : 0;
}

int32_t OggClose(void* context)
{
    auto* ogg = static_cast<OggReaderContext*>(context);
    if (!ogg)
        return 0;
    if (ogg->decoderOpen) {
        ov_clear(&ogg->decoder);  // its close function closes the handle
        ogg->decoderOpen = false;
    }
    // Closes a handle the decoder did not take over; after ov_clear it is already 0.
    CloseHandle(*ogg);
    ogg->pcm.clear();
    // clear alone would keep the memory of a whole decoded sound reserved.
    ogg->pcm.shrink_to_fit();
    ogg->pcmRead = 0;
    return 1;
}
