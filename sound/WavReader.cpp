/*
 * Serves the sound library's reader callbacks with PCM data from WAV files. Open rewrites the name
 * to its FAST form, which leads MmioOpen to FastIOProc, and that procedure turns the name back and
 * opens it in a file manager. ReadWaveChunks then checks the format and leaves the file at the
 * first data byte, where the read callbacks continue. The procedure has to be installed before a
 * file is opened.
 */
#include "sound/WavReader.h"

#include "files/FileManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace Platform;

namespace {

constexpr FourCC kFastCode = MakeFourCC('F', 'A', 'S', 'T');
constexpr FourCC kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr FourCC kFmt = MakeFourCC('f', 'm', 't', ' ');
constexpr FourCC kData = MakeFourCC('d', 'a', 't', 'a');
constexpr uint16_t kPcmTag = 1;
// The dot, "FAST" and "+".
constexpr size_t kFastPrefix = 6;


// Slot 1 of the record carries the file manager and slot 0 the file handle. Open presets slot 1,
// and the open message fills both for the messages that follow.
CFileManager* Files(const MmioInfo* info) { return reinterpret_cast<CFileManager*>(info->info[1]); }
uint32_t Handle(const MmioInfo* info) { return uint32_t(info->info[0]); }

// The position after an operation, -1 without a record.
int64_t PositionOf(CFileManager& files, uint32_t handle) { return files.Tell(handle); }

// Clearing the handle lets this run again on the same context without closing twice.
void CloseFile(WavReaderContext& context)
{
    if (context.file)
        MmioClose(context.file, 0);
    context.file = nullptr;
}

// Needs 24 readable bytes. Values are put together low byte first, so 44 AC 00 00 reads as 44100
// whatever the alignment. The top byte is made unsigned before its shift, as bit 31 would not fit
// a signed int.
WavFormat ParseFormat(const uint8_t* bytes)
{
    WavFormat format;
    format.formatTag = uint16_t(bytes[0] | bytes[1] << 8);
    format.channels = uint16_t(bytes[2] | bytes[3] << 8);
    format.samplesPerSecond = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    format.averageBytesPerSecond = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | uint32_t(bytes[11]) << 24;
    format.blockAlign = uint16_t(bytes[12] | bytes[13] << 8);
    format.bitsPerSample = uint16_t(bytes[14] | bytes[15] << 8);
    std::memcpy(format.spare, bytes + 16, sizeof format.spare);
    return format;
}

int32_t Open(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
             WavReaderContext* context)
{
    if (!context || !name)
        return 0;
    // A context can be used again: the file it still holds is closed first.
    CloseFile(*context);
    MmioInfo preset;
    preset.info[1] = reinterpret_cast<uintptr_t>(context->files);
    context->file = MmioOpen(MakeFastName(name).c_str(), &preset, 0);
    if (!context->file)
        return 0;
    // UINT32_MAX sets no upper limit on the "fmt " chunk's length.
    if (!ReadWaveChunks(context->file, context->chunks, UINT32_MAX)) {
        CloseFile(*context);
        return 0;
    }
    return context->chunks.Answer(dataBytes, rate, bits, channels);
}

int32_t Read(void* buffer, uint32_t bytes, void* context)
{
    auto* wav = static_cast<WavReaderContext*>(context);
    // MmioRead takes a signed count, so larger requests are refused before the cast.
    if (!wav || !buffer || !wav->file || bytes > uint32_t(INT32_MAX))
        return 0;
    // A short read counts as failure, even though some bytes may have reached the buffer.
    return MmioRead(wav->file, buffer, int32_t(bytes)) == int32_t(bytes) ? 1 : 0;
}

// The bytes the file holds from offset to its end, the file left at offset;
// -1 when it cannot say. A chunk's size is not trusted beyond them.
int32_t BytesHeld(MmioHandle file, uint32_t offset)
{
    const int32_t end = MmioSeek(file, 0, 2);
    if (end < 0 || MmioSeek(file, int32_t(offset), 0) != int32_t(offset))
        return -1;
    // An offset past the end gives 0. With 1000 bytes in the file and data at 44, the answer is
    // 956.
    return std::max<int32_t>(end - int32_t(offset), 0);
}

}  // namespace

bool ReadWaveChunks(MmioHandle file, WaveChunks& chunks, uint32_t longestFormat)
{
    // The chunk records are reset before each search, so nothing from an earlier file or chunk
    // stays in them.
    chunks.riff = MmioChunkInfo();
    chunks.riff.formType = kWave;
    if (MmioDescend(file, &chunks.riff, nullptr, kMmioFindRiff) != 0)
        return false;
    chunks.chunk = MmioChunkInfo();
    chunks.chunk.id = kFmt;
    if (MmioDescend(file, &chunks.chunk, &chunks.riff, kMmioFindChunk) != 0)
        return false;
    chunks.formatSize = int32_t(chunks.chunk.size);
    if (chunks.chunk.size < kWavFormatMinimumSize || chunks.chunk.size > longestFormat)
        return false;
    uint8_t record[kWavFormatRecordSize] = {};
    // A chunk of 18 bytes is read as 18 and one of 40 as 24. Record bytes that the chunk does not
    // supply stay zero.
    const int32_t wanted = int32_t(std::min(chunks.chunk.size, kWavFormatRecordSize));
    if (MmioRead(file, record, wanted) != wanted)
        return false;
    chunks.format = ParseFormat(record);
    // Leaves the "fmt " chunk, passing over what was not read, so that the search for "data"
    // starts at a chunk boundary. It needs the chunk record as the descent filled it, hence before
    // the reset below.
    if (MmioAscend(file, &chunks.chunk, 0) != 0)
        return false;
    chunks.chunk = MmioChunkInfo();
    chunks.chunk.id = kData;
    if (MmioDescend(file, &chunks.chunk, &chunks.riff, kMmioFindChunk) != 0)
        return false;
    const int32_t held = BytesHeld(file, chunks.chunk.dataOffset);
    // Compared in 64 bits so that a claimed size of 0xFFFFFFFF counts as large, not negative. A
    // claim of 2000 with 956 held gives 956, and a failed measurement gives -1, which the test
    // below refuses.
    chunks.dataSize = int32_t(std::min<int64_t>(chunks.chunk.size, held));
    const WavFormat& f = chunks.format;
    return chunks.dataSize > 0 && f.formatTag == kPcmTag &&
           IsPlayablePcm(f.channels, f.bitsPerSample, f.samplesPerSecond);
}

int32_t WaveChunks::Answer(uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels) const
{
    return SoundReaderFormat{uint32_t(dataSize), format.samplesPerSecond, format.bitsPerSample, format.channels}
        .Answer(dataBytes, rate, bits, channels);
}

std::string MakeFastName(const char* name)
{
    const std::string text = name ? name : "";
    // A name without an extension still gets the marker: "Door" becomes "Door.FAST+", which the
    // open message turns back into "Door".
    const size_t dot = FindExtension(text);
    const std::string base = dot == std::string::npos ? text : text.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : text.substr(dot + 1);
    return base + ".FAST+" + extension;
}

intptr_t FastIOProc(MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2)
{
    if (!info)
        return -1;
    switch (message) {
    case kMmioOpen: {
        const std::string fastName = reinterpret_cast<const char*>(param1);
        const size_t dot = FindExtension(fastName);
        // The name must reach at least to the end of the six-character marker, or the substr below
        // would start past its end.
        if (dot == std::string::npos || fastName.size() < dot + kFastPrefix)
            return kMmioErrCannotOpen;
        // In "wav\Door.FAST+wav" the dot is at 8, so the extension starts at 14 and the rebuilt
        // name is "wav\Door.wav".
        const std::string extension = fastName.substr(dot + kFastPrefix);
        const std::string own = fastName.substr(0, dot) + (extension.empty() ? "" : "." + extension);
        CFileManager* files = Files(info);
        uint32_t handle = 0;
        if (!ReaderFiles(files) || !files->Open(handle, own.c_str(), "rb"))
            return kMmioErrCannotOpen;
        info->info[0] = handle;
        info->info[1] = reinterpret_cast<uintptr_t>(files);
        // The procedure has to keep diskOffset at the file's real position, so open, read and seek
        // each store it.
        info->diskOffset = PositionOf(*files, handle);
        return 0;
    }
    case kMmioRead: {
        CFileManager* files = Files(info);
        if (!files || param2 < 0)
            return -1;
        if (param2 == 0)
            return 0;
        // The bytes read, 0 only when none came: a file that ends with its
        // last chunk reads whole, from an archive as from the disk.
        const uint32_t read = files->Read(Handle(info), reinterpret_cast<void*>(param1), uint32_t(param2));
        info->diskOffset = PositionOf(*files, Handle(info));
        return intptr_t(read);
    }
    case kMmioSeek: {
        CFileManager* files = Files(info);
        // Origins are 0 for the start, 1 for the current position and 2 for the end.
        if (!files || param2 < 0 || param2 > 2)
            return -1;
        if (!files->Seek(Handle(info), long(param1), int(param2)))
            return -1;
        info->diskOffset = PositionOf(*files, Handle(info));
        return intptr_t(info->diskOffset);
    }
    case kMmioClose: {
        CFileManager* files = Files(info);
        if (files) {
            // The position is taken first, because the handle is no longer valid after the close.
            info->diskOffset = PositionOf(*files, Handle(info));
            files->Close(Handle(info));
        }
        info->info[0] = 0;
        return 0;
    }
    default:
        return -1;
    }
}

namespace {

CSharedIOProc& FastProc()
{
    // One object made on first use, so installs, removals and the use count refer to the same
    // registration.
    static CSharedIOProc proc(kFastCode, &FastIOProc);
    return proc;
}

}  // namespace

void InstallFastIOProc() { FastProc().Acquire(); }

void RemoveFastIOProc() { FastProc().Release(); }

int32_t GetFastIOProcUses() { return FastProc().Uses(); }

int32_t WavOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context)
{
    return Open(name, dataBytes, rate, bits, channels, static_cast<WavReaderContext*>(context));
}

int32_t WavStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                      void* context)
{
    auto* wav = static_cast<WavReaderContext*>(context);
    if (wav)
        ReaderFiles(wav->files);
    return Open(name, dataBytes, rate, bits, channels, wav);
}

int32_t WavRead(void* buffer, uint32_t bytes, void* context) { return Read(buffer, bytes, context); }

int32_t WavStreamRead(void* buffer, uint32_t bytes, void* context) { return Read(buffer, bytes, context); }

int32_t WavStreamSeek(int32_t offset, int32_t mode, void* context)
{
    auto* wav = static_cast<WavReaderContext*>(context);
    if (!wav)
        return 0;
    // Positions count from the start of the file, not of the sound data: with data at 44, mode 1
    // and offset 44 reach the first sample.
    const int32_t origin = mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : -1;
    if (origin < 0 || !wav->file)
        return -1;
    return MmioSeek(wav->file, offset, origin);
}

int32_t WavClose(void* context)
{
    auto* wav = static_cast<WavReaderContext*>(context);
    if (!wav)
        return 0;
    // Closing a context that holds no file also succeeds.
    CloseFile(*wav);
    return 1;
}
