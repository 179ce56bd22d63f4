#pragma once
#include <cstdint>
#include <mutex>

// Reading of RIFF files shaped like the Windows multimedia file functions:
// I/O procedures installed by four-character code, files opened through the
// procedure that a name such as "wav\Door.FAST+wav" selects (the extension
// before the plus sign), descending into chunks, ascending out of them past
// RIFF's pad byte, unbuffered reads and seeks. Names without a plus sign are
// host files read with the standard I/O functions. Only reading is offered.

namespace Platform {

using FourCC = uint32_t;

constexpr FourCC MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr FourCC kFourCCRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr FourCC kFourCCList = MakeFourCC('L', 'I', 'S', 'T');

// Messages sent to an I/O procedure.
constexpr uint32_t kMmioRead = 0;   // param1 buffer, param2 byte count: bytes read, 0 at the end, -1 on error
constexpr uint32_t kMmioWrite = 1;  // never sent: files are read only
constexpr uint32_t kMmioSeek = 2;   // param1 offset, param2 origin 0, 1, 2: the new position or -1
constexpr uint32_t kMmioOpen = 3;   // param1 the file's name: 0 or an error
constexpr uint32_t kMmioClose = 4;  // 0

// Flags.
constexpr uint32_t kMmioInstallProc = 0x10000;
constexpr uint32_t kMmioRemoveProc = 0x20000;
constexpr uint32_t kMmioFindProc = 0x40000;
constexpr uint32_t kMmioFindChunk = 0x10;
constexpr uint32_t kMmioFindRiff = 0x20;
constexpr uint32_t kMmioFindList = 0x40;

// Results.
constexpr uint32_t kMmioErrCannotOpen = 259;
constexpr uint32_t kMmioErrCannotRead = 260;
constexpr uint32_t kMmioErrCannotSeek = 262;
constexpr uint32_t kMmioErrChunkNotFound = 265;

struct MmioInfo;
using MmioProc = intptr_t (*)(MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2);

// The state of one open file that its I/O procedure keeps: three private
// words and the position it last reached. An opener may preset the words; the
// procedure reads them at open.
struct MmioInfo {
    FourCC ioProcCode = 0;
    MmioProc ioProc = nullptr;
    uintptr_t info[3] = {0, 0, 0};
    int64_t diskOffset = 0;
};

// One open file; null when none.
struct MmioFile;
using MmioHandle = MmioFile*;

// One chunk: its id and size, the form type of a RIFF or LIST chunk, and the
// offset of its data (for RIFF and LIST, of the form type).
struct MmioChunkInfo {
    FourCC id = 0;
    uint32_t size = 0;
    FourCC formType = 0;
    uint32_t dataOffset = 0;
    uint32_t flags = 0;
};

// kMmioInstallProc: installs proc under code (a code already installed
// keeps its first procedure); answers the procedure, null on failure.
// kMmioRemoveProc: removes it (proc ignored); answers the removed one or null.
// kMmioFindProc: answers the installed procedure or null.
MmioProc MmioInstallIOProc(FourCC code, MmioProc proc, uint32_t flags);

// An I/O procedure that several owners keep installed: the first Acquire
// installs it, the last Release removes it, so one owner going away leaves the
// procedure to the others. Both answer false when mmio refuses (Release also
// when nothing was acquired).
class CSharedIOProc {
public:
    CSharedIOProc(FourCC code, MmioProc proc) : m_code(code), m_proc(proc) {}
    bool Acquire();
    bool Release();
    int32_t Uses() const;

private:
    const FourCC m_code;
    const MmioProc m_proc;
    mutable std::mutex m_lock;
    int32_t m_uses = 0;
};

// Opens name for reading (flags 0). info, when given, presets the procedure's
// private words (and may name a procedure); the file keeps its own copy.
MmioHandle MmioOpen(const char* name, const MmioInfo* info, uint32_t flags);
// Bytes read, -1 on an error.
int32_t MmioRead(MmioHandle file, void* buffer, int32_t count);
// origin 0 (start), 1 (current), 2 (end): the new position, -1 on failure.
int32_t MmioSeek(MmioHandle file, int32_t offset, int32_t origin);
// 0, or kMmioErrChunkNotFound (also for a chunk that would leave its parent).
uint32_t MmioDescend(MmioHandle file, MmioChunkInfo* chunk, const MmioChunkInfo* parent, uint32_t flags);
// Moves past the end of chunk and its pad byte: 0, or kMmioErrCannotSeek.
uint32_t MmioAscend(MmioHandle file, MmioChunkInfo* chunk, uint32_t flags);
// 0; the procedure's own answer otherwise.
uint32_t MmioClose(MmioHandle file, uint32_t flags);

// The four-character code of a name's I/O procedure ("x.FAST+wav": FAST),
// 0 when the name carries none.
FourCC MmioProcCodeOfName(const char* name);

}  // namespace Platform
