/*
 * Reads APC sounds from the file manager in two ways, both keeping their state in an
 * ApcReaderContext. ApcOpen loads and checks the whole image, and ApcRead decodes it from memory.
 * ApcStreamOpen reads just the header, and each ApcStreamRead then fetches and decodes the codes
 * for one buffer. Adpcm_Init must have succeeded beforehand, or both opens fail at Adpcm_GetInfo.
 */
#include "sound/ApcReader.h"

#include "files/FileManager.h"
#include "sound/SoundReaderFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// Files are read in pieces of this size: the length an archive claims for an
// entry is not trusted with an allocation.
constexpr uint32_t kReadPiece = 1u << 16;

// Handle 0 stands for no open file, so a repeated call does nothing.
void CloseHandle(ApcReaderContext& context)
{
    if (context.handle && context.files)
        context.files->Close(context.handle);
    context.handle = 0;
}

// Fails the open: what was taken is given back.
int32_t Fail(ApcReaderContext& context)
{
    CloseHandle(context);
    context.data.clear();
    context.data.shrink_to_fit();
    return 0;
}

// Memory grows with the bytes that really arrive, not with the stated length. A length of 100000
// is read as 65536 and then 34464 bytes; a short read ends the loop and fails the load.
bool ReadWhole(ApcReaderContext& context, long length)
{
    CFileManager& files = *context.files;
    context.data.clear();
    while (context.data.size() < size_t(length)) {
        const uint32_t piece = uint32_t(std::min<size_t>(kReadPiece, size_t(length) - context.data.size()));
        const size_t at = context.data.size();
        context.data.resize(at + piece);
        const uint32_t read = files.Read(context.handle, context.data.data() + at, piece);
        context.data.resize(at + read);
        if (read < piece)
            break;
    }
    return context.data.size() == size_t(length);
}

// Stores bits and channels as well, because ApcStreamRead needs them to turn bytes into frames.
int32_t Announce(ApcReaderContext& context, uint32_t pcmBytes, uint32_t rate, int32_t stereo, uint32_t* dataBytes,
                 uint32_t* outRate, uint32_t* bits, uint32_t* channels)
{
    context.bits = 16;
    context.channels = stereo ? 2 : 1;
    return SoundReaderFormat{pcmBytes, rate, context.bits, context.channels}.Answer(dataBytes, outRate, bits, channels);
}

// Drops the previous file and data first, so a context can be opened again without a close.
bool OpenFile(ApcReaderContext& context, const char* name)
{
    CloseHandle(context);
    context.data.clear();
    CFileManager* files = ReaderFiles(context.files);
    if (!name || !files || !files->Open(context.handle, name, "rb")) {
        context.handle = 0;
        return false;
    }
    return true;
}

}  // namespace

// On success the file handle stays open until ApcClose or the next open.
int32_t ApcOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context)
{
    auto* apc = static_cast<ApcReaderContext*>(context);
    if (!apc || !OpenFile(*apc, name))
        return 0;
    const long length = apc->files->GetLength(apc->handle);
    if (length < 0 || length > INT32_MAX || !ReadWhole(*apc, length))
        return Fail(*apc);
    apc->fileSize = int32_t(length);
    uint32_t pcmBytes = 0, sampleRate = 0;
    int32_t stereo = 0;
    if (Adpcm_GetInfo(apc->data.data(), apc->data.size(), &pcmBytes, &sampleRate, &stereo) != kAdpcmOk ||
        sampleRate == 0)
        return Fail(*apc);
    const uint32_t samples = pcmBytes / (stereo ? 4 : 2);
    // Refuses a truncated file at open. Adpcm_GetInfo has already ensured a full header, so the
    // subtraction cannot wrap.
    if (Adpcm_CodeBytes(samples, stereo != 0) > apc->data.size() - kApcHeaderSize)
        return Fail(*apc);
    return Announce(*apc, pcmBytes, sampleRate, stereo, dataBytes, rate, bits, channels);
}

// Each call decodes from the start of the sound, not from where the last one ended.
int32_t ApcRead(void* buffer, uint32_t bytes, void* context)
{
    auto* apc = static_cast<ApcReaderContext*>(context);
    if (!apc || !buffer || apc->data.empty())
        return 0;
    return Adpcm_Decode(apc->data.data(), apc->data.size(), buffer, bytes) == kAdpcmOk ? 1 : 0;
}

int32_t ApcClose(void* context)
{
    auto* apc = static_cast<ApcReaderContext*>(context);
    if (!apc)
        return 0;
    CloseHandle(*apc);
    apc->data.clear();
    apc->data.shrink_to_fit();
    return 1;
}

int32_t ApcStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                      void* context)
{
    auto* apc = static_cast<ApcReaderContext*>(context);
    if (!apc || !OpenFile(*apc, name))
        return 0;
    if (apc->files->Read(apc->handle, apc->savedHeader, kApcHeaderSize) != kApcHeaderSize)
        return Fail(*apc);
    uint32_t pcmBytes = 0, sampleRate = 0;
    int32_t stereo = 0;
    if (Adpcm_GetInfo(apc->savedHeader, kApcHeaderSize, &pcmBytes, &sampleRate, &stereo) != kAdpcmOk ||
        sampleRate == 0)
        return Fail(*apc);
    // The file now stands at the first code, and the next read sets up the decoder from
    // savedHeader.
    apc->restart = true;
    return Announce(*apc, pcmBytes, sampleRate, stereo, dataBytes, rate, bits, channels);
}

int32_t ApcStreamRead(void* buffer, uint32_t bytes, void* context)
{
    auto* apc = static_cast<ApcReaderContext*>(context);
    if (!apc || !buffer || !apc->files)
        return 0;
    // The shift is 1 for 16-bit mono and 2 for stereo: 4096 bytes are 2048 or 1024 frames.
    const uint32_t frames = bytes >> (apc->bits / 8 + apc->channels - 2);
    // One code byte yields 4 PCM bytes in either layout, rounded up here.
    const uint32_t codeBytes = uint32_t((uint64_t(bytes) + 3) / 4);
    // On a restart, room is left for the saved header so that Adpcm_StreamDecodeInit sees an
    // image; the file itself supplies only codes.
    const size_t lead = apc->restart ? kApcHeaderSize : 0;
    apc->data.assign(lead + codeBytes, 0);
    const uint32_t read = apc->files->Read(apc->handle, apc->data.data() + lead, codeBytes);
    if (apc->restart) {
        std::memcpy(apc->data.data(), apc->savedHeader, kApcHeaderSize);
        if (Adpcm_StreamDecodeInit(apc->data.data(), lead + read, &apc->decoder) != kAdpcmOk) {
            apc->data.clear();
            return 0;
        }
        apc->restart = false;
    } else {
        // The buffer was refilled, so the input pointers are set anew while predictor and step
        // carry on. Phase 0 starts at a fresh byte, so mono requests should be multiples of 4
        // bytes: 6 bytes use 3 of the 4 codes read, and the last is skipped.
        apc->decoder.input = apc->data.data();
        apc->decoder.inputEnd = apc->data.data() + read;
        apc->decoder.phase = 0;
    }
    auto* out = static_cast<int16_t*>(buffer);
    uint32_t leftOver = 0;
    const int32_t result = Adpcm_StreamDecode(&out, &apc->decoder, frames, &leftOver);
    apc->data.clear();
    if (result != kAdpcmOk)
        return 0;
    // Frames the file did not hold are silence.
    std::memset(out, 0, size_t(leftOver) * apc->channels * 2);
    // Rearms only the decoder. The file position stays, so playing again needs a seek back to the
    // first code.
    if (apc->decoder.framesRemaining == 0)
        apc->restart = true;
    return 1;
}

// Maps modes 1, 2 and 4 to origins 0, 1 and 2; another mode answers -1, unlike the 0 of a failed
// seek. The offset counts file bytes, header included, and the decoder state is left alone.
int32_t ApcStreamSeek(int32_t offset, int32_t mode, void* context)
{
    auto* apc = static_cast<ApcReaderContext*>(context);
    if (!apc)
        return 0;
    const int origin = mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : -1;
    if (origin < 0)
        return -1;
    return apc->files && apc->files->Seek(apc->handle, offset, origin) ? 1 : 0;
}
