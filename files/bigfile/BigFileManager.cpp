/*
 * Serves reads, seeks and queries on the entries of one archive through small integer handles.
 * OpenArchive loads the header and then the tree; OpenFile looks a path up in that tree and fills
 * a free slot of m_handles; ReadFile sends a compressed entry to its stream and a stored one to
 * ReadStored, whose small reads go through a block cache. The public operations take m_lock and
 * the private helpers expect it to be held; the mutex is not recursive, so a helper must not call
 * a public operation.
 */
#include "files/bigfile/BigFileManager.h"

#include "framework/ByteReader.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kCacheSize = 4096;

bool SamePathNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return (x >= 'A' && x <= 'Z' ? x | 0x20 : x) == (y >= 'A' && y <= 'Z' ? y | 0x20 : y);
           });
}

// Text mode: every CR LF pair of the bytes read becomes LF.
size_t CollapseLineEnds(uint8_t* bytes, size_t count)
{
    size_t out = 0;
    for (size_t i = 0; i < count; ++i) {
        // Works in place, as out never passes i. A CR in the last byte is kept; ReadStoredText
        // settles that case before it calls.
        if (bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n')
            continue;
        bytes[out++] = bytes[i];
    }
    return out;
}

}  // namespace

// Slot 0 is not handed out, so 256 slots give handles 1 to 255. The minimum of one slot keeps
// begin() + 1 valid in OpenFile.
CBigFileManager::CBigFileManager(int handleCount) : m_handles(std::max(handleCount, 1)) {}

CBigFileManager::~CBigFileManager()
{
    CloseArchive();
}

int CBigFileManager::Initialize(int version)
{
    if (version != kBigFileLibraryVersion) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "RIVARE reports to be at version %d\nand LIBRARY indicates version %d.\n"
                      "Check out for updated library\nat technical direction offices.",
                      kBigFileLibraryVersion, version);
        Platform::MessageBoxA(text, "WARNING...", Platform::MB_OK);
    }
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& handle : m_handles)
        handle.reset();
    return 1;
}

bool CBigFileManager::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_open;
}

int CBigFileManager::OpenArchive(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (path.empty())
        return SetError(kBigFileBadParameter, 1);
    // Opening the same archive again changes nothing, so its handles and their positions live on.
    if (m_open && SamePathNoCase(path, m_archiveName))
        return 1;
    CloseAll();
    Reset();
    if (!m_file.Open(path))
        return SetError(kBigFileCannotOpen);
    m_archiveName = path;
    const bool ok = LoadHeader() && LoadTree();
    if (!ok) {
        // The loader's error is kept aside and set again, so that it outlasts the clean-up.
        const int code = m_errorCode, detail = m_errorDetail;
        CloseAll();
        Reset();
        return SetError(code, detail);
    }
    m_open = true;
    return 1;
}

int CBigFileManager::CloseArchive()
{
    std::lock_guard<std::mutex> guard(m_lock);
    CloseAll();
    Reset();
    return 1;
}

void CBigFileManager::CloseAll()
{
    // Streams hold a pointer to m_file, so the handles go before the file is closed.
    for (auto& handle : m_handles)
        handle.reset();
    m_file.Close();
}

bool CBigFileManager::LoadHeader()
{
    std::vector<uint8_t> bytes(kHeaderSize);
    size_t got = 0;
    if (!m_file.ReadAt(0, bytes.data(), bytes.size(), got))
        return SetError(kBigFileIoError);
    bytes.resize(got);
    CByteReader in(bytes);
    return CBigFile::ReadHeader(in);
}

// The tree lies between its offset and the data base, or, when the data come
// first, between its offset and the end of the file.
bool CBigFileManager::LoadTree()
{
    if (m_treeOffset > m_file.Size())
        return SetError(kBigFileIoError, 1);
    // A tree at 32 with data at 2,048 takes 2,016 bytes; in a 10,000-byte file, a tree at 9,000
    // with data at 32 takes the last 1,000. The check above keeps the length from wrapping below
    // zero.
    const uint64_t end = m_dataBase > m_treeOffset ? std::min<uint64_t>(m_dataBase, m_file.Size()) : m_file.Size();
    std::vector<uint8_t> bytes(end - m_treeOffset);
    size_t got = 0;
    if (!m_file.ReadAt(m_treeOffset, bytes.data(), bytes.size(), got) || got != bytes.size())
        return SetError(kBigFileIoError, 1);
    CByteReader in(bytes);
    return CBigFile::ReadTree(in);
}

CBigFileManager::COpenEntry* CBigFileManager::Entry(int handle)
{
    // Refuses 0, numbers outside the table and free slots. The pointer holds good only while the
    // caller keeps the lock, since CloseFile may free the entry.
    if (handle < 1 || static_cast<size_t>(handle) >= m_handles.size() || !m_handles[handle]) {
        SetError(kBigFileBadHandle, handle);
        return nullptr;
    }
    return m_handles[handle].get();
}

int CBigFileManager::OpenFile(const char* path, int& handle, int mode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    handle = 0;
    if (!path)
        return SetError(kBigFileBadParameter, 1);
    if (std::strlen(path) > kMaxPath)
        return SetError(kBigFileBadParameter, 1);
    if (!m_open)
        return SetError(kBigFileCannotOpen);
    const CBigFileEntry* found = FindFile(path);
    if (!found)
        return SetError(kBigFileCannotOpen);
    // Takes the lowest free slot, so the number of a closed handle may soon stand for another
    // entry.
    const auto slot = std::find(m_handles.begin() + 1, m_handles.end(), nullptr);
    if (slot == m_handles.end())
        return SetError(kBigFileBadHandle);
    // ReadCompressed does not convert line ends, so text mode is refused for compressed entries.
    if (found->file.compressed && mode != kBigFileBinary)
        return SetError(kBigFileCompressedText);

    // The entry is built aside and moved into its slot last, so a stream that fails to open leaves
    // the slot free.
    auto entry = std::make_unique<COpenEntry>();
    entry->start = uint64_t{m_dataBase} + found->file.offset;
    entry->size = found->file.size;
    entry->mode = mode == kBigFileBinary ? kBigFileBinary : kBigFileText;
    if (found->file.compressed) {
        entry->stream = std::make_unique<CBigFileStream>();
        if (!entry->stream->Open(m_file, entry->start))
            return SetError(kBigFileDecoderError);
    }
    *slot = std::move(entry);
    handle = static_cast<int>(slot - m_handles.begin());
    return 1;
}

int CBigFileManager::ReadFile(int handle, void* buffer, size_t count, size_t* read)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (read)
        *read = 0;
    if (!buffer)
        return SetError(kBigFileBadParameter, 1);
    if (!read)
        return SetError(kBigFileBadParameter, 2);
    COpenEntry* entry = Entry(handle);
    if (!entry)
        return 0;
    // Relies on position <= size. In an entry of 100 bytes at position 90, a read of 10 leaves the
    // flag alone, while one of 11 is cut to 10 and sets it.
    if (count > entry->size - entry->position) {
        count = entry->size - entry->position;
        entry->endOfFile = true;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    return entry->stream ? ReadCompressed(*entry, bytes, count, *read) : ReadStored(*entry, bytes, count, *read);
}

// Small reads are served from a block of the entry kept by the handle, so a
// loader reading a few bytes at a time costs no call to the system each time.
bool CBigFileManager::ReadRaw(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& got)
{
    got = 0;
    if (count >= kCacheSize)
        return m_file.ReadAt(entry.start + entry.position, buffer, count, got);
    const uint32_t at = entry.position;
    // A block of 4,096 bytes from 1,000 ends before 5,096; 100 bytes at 5,050 would pass that, so
    // the block is filled again from 5,050.
    if (at < entry.cacheStart || at + count > entry.cacheStart + entry.cache.size()) {
        entry.cache.resize(kCacheSize);
        size_t filled = 0;
        const bool ok = m_file.ReadAt(entry.start + at, entry.cache.data(), kCacheSize, filled);
        // A failed fill empties the block, so that old bytes are not served later.
        entry.cache.resize(ok ? filled : 0);
        entry.cacheStart = at;
        if (!ok)
            return false;
    }
    got = std::min<size_t>(count, entry.cacheStart + entry.cache.size() - at);
    // Not memcpy: a read of nothing (an empty entry) may come before the block
    // was ever filled, when it has no data pointer yet.
    std::copy_n(entry.cache.begin() + (at - entry.cacheStart), got, buffer);
    return true;
}

int CBigFileManager::ReadStored(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& read)
{
    if (entry.mode == kBigFileText)
        return ReadStoredText(entry, buffer, count, read);
    size_t got = 0;
    const bool ok = ReadRaw(entry, buffer, count, got);
    entry.position += static_cast<uint32_t>(got);
    read = got;
    if (!ok || got < count) {
        entry.endOfFile = true;  // the archive file ends inside the entry
        return SetError(kBigFileIoError);
    }
    return 1;
}

// Text mode delivers count characters, as a text stream does: line ends
// shrink, so more bytes of the entry are read until the characters are there
// or the entry ends. The position counts the entry's bytes.
int CBigFileManager::ReadStoredText(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& read)
{
    read = 0;
    // Asking for 4 characters of a, CR, LF, b, c takes 4 bytes first, which shrink to 3, and then
    // 1 more.
    while (read < count && entry.position < entry.size) {
        uint8_t* chunk = buffer + read;
        const size_t want = std::min<size_t>(count - read, entry.size - entry.position);
        size_t got = 0;
        // Getting no bytes counts as failure too; otherwise the loop would not end and chunk[got -
        // 1] would lie before the chunk.
        if (!ReadRaw(entry, chunk, want, got) || got == 0) {
            entry.endOfFile = true;  // the archive file ends inside the entry
            return SetError(kBigFileIoError);
        }
        entry.position += static_cast<uint32_t>(got);
        // A CR that ends the chunk pairs with an LF that follows in the entry.
        uint8_t next = 0;
        size_t peeked = 0;
        // Looks one byte ahead without moving the position. Asking for 3 characters of a, b, CR,
        // LF gives a, b, LF, and the LF in the entry is stepped over.
        if (chunk[got - 1] == '\r' && entry.position < entry.size && ReadRaw(entry, &next, 1, peeked) &&
            peeked == 1 && next == '\n') {
            chunk[got - 1] = '\n';
            ++entry.position;
        }
        read += CollapseLineEnds(chunk, got);
    }
    if (read < count)
        entry.endOfFile = true;  // line ends shrank and the entry ended first
    return 1;
}

int CBigFileManager::ReadCompressed(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& read)
{
    const bool ok = entry.stream->Read(buffer, count, read);
    entry.position = static_cast<uint32_t>(entry.stream->Tell());
    if (!ok) {
        entry.endOfFile = true;  // a damaged stream delivers what it could
        return SetError(kBigFileDecoderError);
    }
    return 1;
}

int CBigFileManager::SeekFile(int handle, int offset, int origin)
{
    std::lock_guard<std::mutex> guard(m_lock);
    COpenEntry* entry = Entry(handle);
    if (!entry)
        return 0;
    // 64 bits keep the sum from overflowing. An origin other than 0, 1 or 2 leaves the target at
    // the entry's start.
    int64_t target = 0;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t{entry->position} + offset; break;
    case 2: target = int64_t{entry->size} + offset; break;
    default: break;
    }
    // A target equal to the size is allowed. A refusal here records no error and leaves the
    // position and the flag alone.
    if (target < 0 || target > entry->size)
        return 0;
    if (entry->stream && !entry->stream->Seek(static_cast<uint32_t>(target))) {
        // The decoder may have stopped short, so its own position is taken; Tell gives -6 when
        // restarting the codec failed, which becomes 0.
        entry->position = static_cast<uint32_t>(std::max(entry->stream->Tell(), 0));
        return SetError(kBigFileDecoderError);
    }
    entry->position = static_cast<uint32_t>(target);
    entry->endOfFile = false;
    return 1;
}

int CBigFileManager::TellFile(int handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const COpenEntry* entry = Entry(handle);
    return entry ? static_cast<int>(entry->position) : -1;
}

int CBigFileManager::GetFileLength(int handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const COpenEntry* entry = Entry(handle);
    return entry ? static_cast<int>(entry->size) : -1;
}

int CBigFileManager::IsEndOfFile(int handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const COpenEntry* entry = Entry(handle);
    // An unknown handle answers 1, so a loop that reads until the end stops.
    return entry ? entry->endOfFile : 1;
}

int CBigFileManager::CloseFile(int handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Closing an unknown handle still answers 1, though Entry records the error.
    if (Entry(handle))
        m_handles[handle].reset();
    return 1;
}
