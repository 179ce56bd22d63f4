/*
 * Opens, reads and walks RIFF files through replaceable I/O procedures. MmioOpen settles on a
 * procedure, from the preset, the installed table or HostFileProc, and stores it in the file;
 * later reads, seeks and the close go to it as messages. MmioDescend and MmioAscend are built on
 * those reads and seeks and keep no position of their own. The table of procedures is shared under
 * one lock, which is not held while a procedure runs.
 */
#include "platform/Mmio.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

struct MmioFile {
    MmioInfo info;
};

namespace {

std::mutex g_procLock;

// Built on first use, so a static initialiser elsewhere can install a procedure early. Callers
// hold g_procLock.
std::map<FourCC, MmioProc>& Procs()
{
    static std::map<FourCC, MmioProc> procs;
    return procs;
}

// Host files: the stream in the first private word.
intptr_t HostFileProc(MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2)
{
    auto* file = reinterpret_cast<std::FILE*>(info->info[0]);
    switch (message) {
    case kMmioOpen: {
        // Names may come Windows-style, folders separated by backslashes.
        std::string name = reinterpret_cast<const char*>(param1);
        for (char& c : name)
            if (c == '\\')
                c = '/';
        std::FILE* opened = std::fopen(name.c_str(), "rb");
        if (!opened)
            return kMmioErrCannotOpen;
        info->info[0] = reinterpret_cast<uintptr_t>(opened);
        info->diskOffset = 0;
        return 0;
    }
    case kMmioRead: {
        if (!file || param2 < 0)
            return -1;
        const size_t read = std::fread(reinterpret_cast<void*>(param1), 1, size_t(param2), file);
        // A short count is a normal answer near the end of the file; -1 needs an error with
        // nothing read.
        if (read == 0 && std::ferror(file))
            return -1;
        info->diskOffset += int64_t(read);
        return intptr_t(read);
    }
    case kMmioSeek: {
        if (!file || param2 < 0 || param2 > 2)
            return -1;
        const int whence = param2 == 0 ? SEEK_SET : param2 == 1 ? SEEK_CUR : SEEK_END;
        if (std::fseek(file, long(param1), whence) != 0)
            return -1;
        info->diskOffset = std::ftell(file);
        return intptr_t(info->diskOffset);
    }
    case kMmioClose:
        if (file)
            std::fclose(file);
        info->info[0] = 0;
        return 0;
    default:
        return -1;
    }
}

// Open files keep the pointer found here, so removing a procedure later does not change them.
MmioProc FindProc(FourCC code)
{
    std::lock_guard<std::mutex> guard(g_procLock);
    const auto it = Procs().find(code);
    return it == Procs().end() ? nullptr : it->second;
}

bool ReadExactly(MmioHandle file, void* buffer, int32_t count) { return MmioRead(file, buffer, count) == count; }

// Little-endian, matching MakeFourCC. The top byte is widened first because shifting 0x80 or more
// by 24 would overflow int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

MmioProc MmioInstallIOProc(FourCC code, MmioProc proc, uint32_t flags)
{
    std::lock_guard<std::mutex> guard(g_procLock);
    auto& procs = Procs();
    const auto it = procs.find(code);
    if (flags & kMmioInstallProc) {
        if (!proc)
            return nullptr;
        if (it != procs.end())
            return it->second;
        procs[code] = proc;
        return proc;
    }
    if (flags & kMmioRemoveProc) {
        if (it == procs.end())
            return nullptr;
        const MmioProc removed = it->second;
        procs.erase(it);
        return removed;
    }
    if (flags & kMmioFindProc)
        return it == procs.end() ? nullptr : it->second;
    return nullptr;
}

bool CSharedIOProc::Acquire()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The count rises only after a successful install, so a failed Acquire leaves it at 0 and the
    // next one tries again.
    if (m_uses == 0 && !MmioInstallIOProc(m_code, m_proc, kMmioInstallProc))
        return false;
    ++m_uses;
    return true;
}

bool CSharedIOProc::Release()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_uses == 0)
        return false;
    if (--m_uses > 0)
        return true;
    return MmioInstallIOProc(m_code, nullptr, kMmioRemoveProc) != nullptr;
}

int32_t CSharedIOProc::Uses() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_uses;
}

FourCC MmioProcCodeOfName(const char* name)
{
    if (!name)
        return 0;
    const char* plus = std::strchr(name, '+');
    if (!plus)
        return 0;
    // Walks back from the plus sign to just after the nearest dot. Meeting a folder separator or
    // the start of the name first means there is no code.
    const char* dot = plus;
    while (dot > name && dot[-1] != '.' && dot[-1] != '\\' && dot[-1] != '/')
        --dot;
    if (dot == name || dot[-1] != '.')
        return 0;
    // Short extensions are padded with spaces and long ones cut to four characters: "a.wav+x"
    // gives "wav ".
    char code[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && dot + i < plus; ++i)
        code[i] = dot[i];
    return MakeFourCC(code[0], code[1], code[2], code[3]);
}

MmioHandle MmioOpen(const char* name, const MmioInfo* preset, uint32_t flags)
{
    if (!name || flags != 0)
        return nullptr;
    auto file = std::make_unique<MmioFile>();
    if (preset)
        file->info = *preset;
    MmioInfo& info = file->info;
    // A preset procedure wins over a preset code, and that over the name's code. Code 0 means a
    // host file; a code nobody installed makes the open fail.
    if (!info.ioProc) {
        const FourCC code = info.ioProcCode ? info.ioProcCode : MmioProcCodeOfName(name);
        info.ioProc = code ? FindProc(code) : &HostFileProc;
        info.ioProcCode = code;
    }
    if (!info.ioProc)
        return nullptr;
    if (info.ioProc(&info, kMmioOpen, reinterpret_cast<intptr_t>(name), 0) != 0)
        return nullptr;
    // The caller owns the file from here until MmioClose; on the failures above the unique_ptr
    // frees it.
    return file.release();
}

int32_t MmioRead(MmioHandle file, void* buffer, int32_t count)
{
    if (!file || !buffer || count < 0)
        return -1;
    if (count == 0)
        return 0;
    const intptr_t read =
        file->info.ioProc(&file->info, kMmioRead, reinterpret_cast<intptr_t>(buffer), intptr_t(count));
    // A procedure claiming more bytes than were asked for counts as an error.
    return read < 0 || read > count ? -1 : int32_t(read);
}

int32_t MmioSeek(MmioHandle file, int32_t offset, int32_t origin)
{
    if (!file || origin < 0 || origin > 2)
        return -1;
    const intptr_t position = file->info.ioProc(&file->info, kMmioSeek, intptr_t(offset), intptr_t(origin));
    return position < 0 || position > INT32_MAX ? -1 : int32_t(position);
}

// Searches forward from the current position. With no find flag the next chunk matches. On success
// the file stands at the chunk's data, or past the form type if one was read; on failure chunk is
// unchanged but the position may have moved.
uint32_t MmioDescend(MmioHandle file, MmioChunkInfo* chunk, const MmioChunkInfo* parent, uint32_t flags)
{
    if (!file || !chunk)
        return kMmioErrChunkNotFound;
    // 64-bit sums keep large sizes from wrapping. A RIFF at offset 0 with size 100 has its data at
    // 8 and ends at 108.
    const int64_t end = parent ? int64_t(parent->dataOffset) + parent->size : INT64_MAX;
    const FourCC wantedId = chunk->id;
    const FourCC wantedType = chunk->formType;
    for (;;) {
        // Seeking by 0 from the current position just asks where the file stands.
        const int32_t at = MmioSeek(file, 0, 1);
        if (at < 0 || int64_t(at) + 8 > end)
            return kMmioErrChunkNotFound;
        uint8_t head[8];
        if (!ReadExactly(file, head, 8))
            return kMmioErrChunkNotFound;
        MmioChunkInfo found;
        found.id = ReadU32(head);
        found.size = ReadU32(head + 4);
        found.dataOffset = uint32_t(at) + 8;
        const int64_t chunkEnd = int64_t(found.dataOffset) + found.size;
        if (chunkEnd > end || chunkEnd > INT32_MAX)
            return kMmioErrChunkNotFound;
        // A container's form type; one too small to hold it has none.
        const bool container = found.id == kFourCCRiff || found.id == kFourCCList;
        if (container && found.size >= 4) {
            uint8_t type[4];
            if (!ReadExactly(file, type, 4))
                return kMmioErrChunkNotFound;
            found.formType = ReadU32(type);
        }
        bool match = true;
        if (flags & kMmioFindChunk)
            match = found.id == wantedId;
        else if (flags & kMmioFindRiff)
            match = found.id == kFourCCRiff && found.formType == wantedType;
        else if (flags & kMmioFindList)
            match = found.id == kFourCCList && found.formType == wantedType;
        if (match) {
            *chunk = found;
            return 0;
        }
        // Past the chunk and its pad byte.
        const int64_t next = chunkEnd + (found.size & 1);
        // A chunk with data at 20 and size 5 ends at 25, so the next header is at 26.
        if (next > INT32_MAX || MmioSeek(file, int32_t(next), 0) != int32_t(next))
            return kMmioErrChunkNotFound;
    }
}

uint32_t MmioAscend(MmioHandle file, MmioChunkInfo* chunk, uint32_t flags)
{
    if (!file || !chunk)
        return kMmioErrCannotSeek;
    // Computed from the chunk alone, so it works wherever reading stopped inside it.
    const int64_t next = int64_t(chunk->dataOffset) + chunk->size + (chunk->size & 1);
    if (next > INT32_MAX || MmioSeek(file, int32_t(next), 0) != int32_t(next))
        return kMmioErrCannotSeek;
    return 0;
}

uint32_t MmioClose(MmioHandle file, uint32_t flags)
{
    if (!file)
        return 0;
    const intptr_t result = file->info.ioProc(&file->info, kMmioClose, 0, 0);
    // The handle is gone whatever the procedure answered, so a failed close must not be repeated.
    delete file;
    return uint32_t(result);
}

}  // namespace Platform
