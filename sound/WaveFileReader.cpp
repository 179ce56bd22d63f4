/*
 * Reads WAV data out of a big file archive for the sound library's callbacks. MakeMmioName gives a
 * name the VBFM marker when an archive is set, and MmioOpen then reaches VBFMIOProc, which opens
 * the entry in that archive. WaveFileOpen takes the name as it is given, so the marker must be
 * added beforehand. The archive is one shared pointer behind a lock, and each context remembers
 * the one it first used.
 */
#include "sound/WaveFileReader.h"

#include "files/bigfile/BigFileManager.h"

#include <mutex>

using namespace Platform;

namespace {

constexpr FourCC kVbfmCode = MakeFourCC('V', 'B', 'F', 'M');
// The dot, "VBFM" and "+".
constexpr size_t kVbfmPrefix = 6;
constexpr int kBinaryMode = 0x8000;

// Recursive because WaveFileOpen holds it across MmioOpen, which can call VBFMIOProc and so
// GetWaveBigFileSource on the same thread; a plain mutex would block there.
std::recursive_mutex g_sourceLock;
CBigFileManager* g_source = nullptr;

CBigFileManager* Archive(const MmioInfo* info) { return reinterpret_cast<CBigFileManager*>(info->info[1]); }
int Handle(const MmioInfo* info) { return int(info->info[0]); }

}  // namespace

void SetWaveBigFileSource(CBigFileManager* source)
{
    std::lock_guard<std::recursive_mutex> guard(g_sourceLock);
    g_source = source;
}

CBigFileManager* GetWaveBigFileSource()
{
    std::lock_guard<std::recursive_mutex> guard(g_sourceLock);
    return g_source;
}

std::string MakeMmioName(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(g_sourceLock);
    const std::string text = name ? name : "";
    // Without an archive the name goes back unmarked. With one, "Door.wav" becomes
    // "Door.VBFM+wav".
    if (!g_source)
        return text;
    const size_t dot = FindExtension(text);
    const std::string base = dot == std::string::npos ? text : text.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : text.substr(dot + 1);
    return base + ".VBFM+" + extension;
}

intptr_t VBFMIOProc(MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2)
{
    if (!info)
        return -1;
    switch (message) {
    case kMmioOpen: {
        const std::string vbfmName = reinterpret_cast<const char*>(param1);
        const size_t dot = FindExtension(vbfmName);
        // Guards the substr below, which starts six characters after the dot.
        if (dot == std::string::npos || vbfmName.size() < dot + kVbfmPrefix)
            return kMmioErrCannotOpen;
        const std::string extension = vbfmName.substr(dot + kVbfmPrefix);
        const std::string own = vbfmName.substr(0, dot) + (extension.empty() ? "" : "." + extension);
        // The shared archive is looked up only on opening. Later messages use the pointer kept in
        // the record, so a new source does not disturb files already open, but their archive must
        // outlive them.
        CBigFileManager* archive = GetWaveBigFileSource();
        int handle = 0;
        if (!archive || !archive->OpenFile(own.c_str(), handle, kBinaryMode))
            return kMmioErrCannotOpen;
        info->info[0] = uintptr_t(handle);
        info->info[1] = reinterpret_cast<uintptr_t>(archive);
        info->diskOffset = archive->TellFile(handle);
        return 0;
    }
    case kMmioRead: {
        CBigFileManager* archive = Archive(info);
        if (!archive || param2 < 0)
            return -1;
        size_t read = 0;
        // A request for 0 bytes skips the archive and returns 0, while a failed read returns -1.
        if (param2 > 0 && !archive->ReadFile(Handle(info), reinterpret_cast<void*>(param1), size_t(param2), &read))
            return -1;
        info->diskOffset = archive->TellFile(Handle(info));
        // The bytes read, 0 only when none came: the last chunk of an entry
        // reads whole.
        return intptr_t(read);
    }
    case kMmioSeek: {
        CBigFileManager* archive = Archive(info);
        if (!archive || param2 < 0 || param2 > 2 || !archive->SeekFile(Handle(info), int(param1), int(param2)))
            return -1;
        info->diskOffset = archive->TellFile(Handle(info));
        return intptr_t(info->diskOffset);
    }
    case kMmioClose: {
        CBigFileManager* archive = Archive(info);
        // Here 0 means closed and 1 means failure or no archive.
        return archive && archive->CloseFile(Handle(info)) ? 0 : 1;
    }
    default:
        return -1;
    }
}

namespace {

CSharedIOProc& VbfmProc()
{
    // The use count lives in this single object, shared by the install and remove calls.
    static CSharedIOProc proc(kVbfmCode, &VBFMIOProc);
    return proc;
}

}  // namespace

bool InstallVBFMProc() { return VbfmProc().Acquire(); }

bool RemoveVBFMProc() { return VbfmProc().Release(); }

int32_t GetVBFMProcUses() { return VbfmProc().Uses(); }

int32_t WaveFileOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                     void* context)
{
    auto* wave = static_cast<WaveReaderContext*>(context);
    if (!wave || !name)
        return 0;
    // The earlier file is closed before the handle is overwritten, which would otherwise leak it.
    WaveFileClose(wave);
    // The first open records the current source. Later opens return to it even if
    // SetWaveBigFileSource has changed the shared one since.
    if (wave->firstOpen) {
        wave->source = GetWaveBigFileSource();
        wave->firstOpen = 0;
        wave->file = MmioOpen(name, nullptr, 0);
    } else {
        // The same wave read again: through the source it was first read from.
        std::lock_guard<std::recursive_mutex> guard(g_sourceLock);
        CBigFileManager* previous = g_source;
        // The swap lasts only for the open and happens under the lock, so other threads that ask
        // for the source wait and never see the temporary one.
        g_source = wave->source;
        wave->file = MmioOpen(name, nullptr, 0);
        g_source = previous;
    }
    if (!wave->file)
        return 0;
    // A "fmt " chunk longer than kWaveFormatBlockSize is refused here, unlike in the FAST reader,
    // which sets no limit.
    if (!ReadWaveChunks(wave->file, wave->chunks, kWaveFormatBlockSize)) {
        WaveFileClose(wave);
        return 0;
    }
    return wave->chunks.Answer(dataBytes, rate, bits, channels);
}

int32_t WaveFileRead(void* buffer, uint32_t bytes, void* context)
{
    auto* wave = static_cast<WaveReaderContext*>(context);
    if (!wave || !buffer || !wave->file || bytes > uint32_t(INT32_MAX))
        return 0;
    // Only a full read gives 1, so a request that runs past the end of the file fails.
    return MmioRead(wave->file, buffer, int32_t(bytes)) == int32_t(bytes) ? 1 : 0;
}

int32_t WaveFileSeek(int32_t offset, int32_t mode, void* context)
{
    auto* wave = static_cast<WaveReaderContext*>(context);
    // Modes 1, 2 and 4 become origins 0, 1 and 2. A null context gives -1 here, where
    // WavStreamSeek gives 0.
    const int32_t origin = mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : -1;
    if (!wave || origin < 0 || !wave->file)
        return -1;
    return MmioSeek(wave->file, offset, origin);
}

int32_t WaveFileClose(void* context)
{
    // Returns 1 even for a null context or one with no open file, so WaveFileOpen can call it
    // without a check.
    auto* wave = static_cast<WaveReaderContext*>(context);
    if (wave && wave->file)
        MmioClose(wave->file, 0);
    if (wave)
        wave->file = nullptr;
    return 1;
}
