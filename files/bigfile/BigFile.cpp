/*
 * Reads the header and directory tree of an archive into memory and finds entries in it by path.
 * ReadHeader takes the magic and four numbers; ReadTree then builds the tree recursively from
 * m_root, sorting each directory by name without case. FindFile relies on that order, since it
 * splits a path and FindDirectory descends one binary search per folder. Failures while parsing go
 * through SetError, which keeps a code and a detail for the error getters.
 */
#include "files/bigfile/BigFile.h"

#include "framework/ByteReader.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>

namespace {

const char kMagic[] = "RivaRE - 2.02.0";
constexpr size_t kMagicSize = 16;
constexpr uint8_t kMagicEnd = 0x1A;
constexpr size_t kNameCheck = 6;      // "RivaRE"
constexpr size_t kVersionAt = 9;      // "2.02.0"
constexpr size_t kVersionSize = 6;
// That is 4 + 4 + 4 bytes, the last being the count of an empty directory; a file needs 20. With
// 120 bytes left, room for at most 10 entries is reserved, whatever the count says.
constexpr uint64_t kMinEntrySize = 12;  // name length, flags, the smallest target

// Detail numbers of a failed tree read.
enum : int { kReadCount = 1, kReadNameLength, kReadName, kReadFlags, kReadRecord };

int Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The one ordering for sorting and searching; the two must agree or lower_bound misses entries.
// Only A to Z are folded, regardless of locale, and a name sorts before a longer one it begins.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d = Lower(a[i]) - Lower(b[i]);
        if (d)
            return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool EqualNoCase(const uint8_t* bytes, const char* text, size_t n)
{
    return CompareNoCase(std::string_view(reinterpret_cast<const char*>(bytes), n), std::string_view(text, n)) == 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The entry named name of the wanted kind; a file and a directory may share a name.
const CBigFileEntry* FindEntry(const CBigFileDirectory& directory, std::string_view name, bool wantDirectory)
{
    const auto less = [](const CBigFileEntry& e, std::string_view n) { return CompareNoCase(e.name, n) < 0; };
    // lower_bound lands on the first of the equal names; the loop then steps on, for example from
    // a directory "data" to a file "Data", until the kind fits.
    for (auto it = std::lower_bound(directory.entries.begin(), directory.entries.end(), name, less);
         it != directory.entries.end() && CompareNoCase(it->name, name) == 0; ++it) {
        if (wantDirectory ? it->IsDirectory() : it->IsFile())
            return &*it;
    }
    return nullptr;
}

const char* ErrorMessage(int code)
{
    switch (code) {
    case kBigFileUndefined: return "%sUndefined error (%x).";
    case kBigFileCannotOpen: return "%sFile cannot be opened.(%x).";
    case kBigFileIoError: return "%sFile i/o error (%x).";
    case kBigFileNoMemory: return "%sMemory allocation error (%x).";
    case kBigFileFatal: return "%sFatal error (%x).";
    case kBigFileBadParameter: return "%sBad parameter (%x).";
    case kBigFileStackFull: return "%sDirectory stack is full (%x).";
    case kBigFileStackEmpty: return "%sDirectory stack is empty (%x).";
    case kBigFileNoMoreEntries: return "%sNo more entries in directory (%x).";
    case kBigFileInvalid: return "%sSpecified big file error is invalid (%x).";
    case kBigFileSeekError: return "%sSeek file error (%x).";
    case kBigFileBadHandle: return "%sbad big file handle (%x).";
    case kBigFileNoCriticalSection: return "%scannot initialize critical section handle (%x).";
    // Takes the prefix only; printf ignores the surplus detail argument.
    default: return "%sUndefined error.";
    }
}

}  // namespace

std::string CBigFile::FormatError(int code, int detail)
{
    if (code == kBigFileNoError)
        return {};
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "BigFile Error %4d\t", code);
    char text[160];
    std::snprintf(text, sizeof text, ErrorMessage(code), prefix, static_cast<unsigned>(detail));
    return text;
}

int CBigFile::GetErrorCode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_errorCode;
}

int CBigFile::GetErrorDetail() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_errorDetail;
}

std::string CBigFile::GetErrorText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Reads the fields directly, because GetErrorCode would lock the same non-recursive mutex
    // again.
    return FormatError(m_errorCode, m_errorDetail);
}

// Returns 0 so that a bool method can record an error and return false in one statement. It takes
// no lock itself.
int CBigFile::SetError(int code, int detail)
{
    m_errorCode = code;
    m_errorDetail = detail;
    return 0;
}

// Clearing the root frees the whole tree, so entry pointers from FindFile and FindDirectory end
// here.
void CBigFile::Reset()
{
    m_archiveName.clear();
    m_root.entries.clear();
    m_directoryCount = m_fileCount = m_treeOffset = m_dataBase = 0;
    m_open = false;
    SetError(kBigFileNoError);
}

bool CBigFile::ReadHeader(CByteReader& in)
{
    const uint8_t* magic = in.ReadBytes(kMagicSize).data();
    if (!in.Ok())
        return SetError(kBigFileIoError);
    // The end byte is tested apart from the text, because kMagic holds its terminating NUL at
    // index 15.
    if (!EqualNoCase(magic, kMagic, kNameCheck) || magic[kMagicSize - 1] != kMagicEnd)
        return SetError(kBigFileInvalid);
    // Another version only brings up a warning; reading goes on with the same layout.
    if (!EqualNoCase(magic + kVersionAt, kMagic + kVersionAt, kVersionSize)) {
        char found[kMagicSize] = {};
        // Copies 15 of 16 bytes, so the zero fill leaves found terminated for %15s.
        std::copy_n(magic, kMagicSize - 1, found);
        char text[96];
        std::snprintf(text, sizeof text, "Current version : \n%15s\nBigfile version : \n%15s", kMagic, found);
        Platform::MessageBoxA(text, "BIGFILE FILE VERSION WARNING...", Platform::MB_OK);
    }
    m_directoryCount = in.ReadU32();
    m_fileCount = in.ReadU32();
    m_treeOffset = in.ReadU32();
    m_dataBase = in.ReadU32();
    return in.Ok() || SetError(kBigFileIoError);
}

// Reads from where the reader stands and appends to m_root, which must therefore be empty, as
// Reset leaves it.
bool CBigFile::ReadTree(CByteReader& in)
{
    return ReadDirectory(in, m_root, 0);
}

// A subdirectory's count and entries lie inline right after its flags, so the recursion reads the
// tree depth first with one reader. A failure at any level records its error there and is passed
// up unchanged.
bool CBigFile::ReadDirectory(CByteReader& in, CBigFileDirectory& directory, size_t depth)
{
    // Bounds the recursion, and so the call stack, however deeply the data nests.
    if (depth >= kMaxDepth)
        return SetError(kBigFileStackFull);
    const uint32_t count = in.ReadU32();
    if (!in.Ok())
        return SetError(kBigFileIoError, kReadCount);
    // A count larger than the tree can hold is found out entry by entry, by
    // the read that runs out; nothing is reserved beyond what can be there.
    directory.entries.reserve(std::min<size_t>(count, in.Remaining() / kMinEntrySize));
    for (uint32_t i = 0; i < count; ++i) {
        CBigFileEntry entry;
        const uint32_t length = in.ReadU32();
        if (!in.Ok() || length > kMaxPath)
            return SetError(kBigFileIoError, kReadNameLength);
        const auto name = in.ReadBytes(length);
        entry.name.assign(name.begin(), name.end());
        if (!in.Ok())
            return SetError(kBigFileIoError, kReadName);
        // The flags must be read before the kind is asked for: it decides whether a nested
        // directory or a file record follows.
        entry.flags = in.ReadU32();
        if (!in.Ok())
            return SetError(kBigFileIoError, kReadFlags);
        if (entry.IsDirectory()) {
            entry.directory = std::make_unique<CBigFileDirectory>();
            if (!ReadDirectory(in, *entry.directory, depth + 1))
                return false;
        } else {
            entry.file.size = in.ReadU32();
            entry.file.compressed = in.ReadU32();
            entry.file.offset = in.ReadU32();
            if (!in.Ok())
                return SetError(kBigFileIoError, kReadRecord);
        }
        directory.entries.push_back(std::move(entry));
    }
    // Stable: of two equal names the earlier stays first. Two entries of one
    // name and one kind make the archive invalid.
    std::stable_sort(directory.entries.begin(), directory.entries.end(),
                     [](const CBigFileEntry& a, const CBigFileEntry& b) { return CompareNoCase(a.name, b.name) < 0; });
    for (size_t i = 1; i < directory.entries.size(); ++i) {
        const CBigFileEntry& a = directory.entries[i - 1];
        // Looks past the direct neighbour: in a run of file, directory, file under one name, the
        // two files are not adjacent. What passes has at most one entry of each kind per name.
        for (size_t j = i; j < directory.entries.size() && CompareNoCase(a.name, directory.entries[j].name) == 0; ++j) {
            if (a.IsDirectory() == directory.entries[j].IsDirectory())
                return SetError(kBigFileInvalid);
        }
    }
    return true;
}

// An empty path, or a single separator, gives the root. One trailing separator is accepted, so
// FindFile can pass the folder with it.
const CBigFileDirectory* CBigFile::FindDirectory(std::string_view path) const
{
    const CBigFileDirectory* directory = &m_root;
    if (!path.empty() && IsSeparator(path.front()))
        path.remove_prefix(1);
    while (!path.empty()) {
        const size_t end = std::find_if(path.begin(), path.end(), IsSeparator) - path.begin();
        if (end == 0)
            return nullptr;  // two separators in a row
        const CBigFileEntry* entry = FindEntry(*directory, path.substr(0, end), true);
        if (!entry)
            return nullptr;
        directory = entry->directory.get();
        // Drops the name and its separator; the last name may have none, hence the min.
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return directory;
}

const CBigFileEntry* CBigFile::FindFile(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':')
        path.remove_prefix(2);  // a drive means nothing inside an archive
    // "C:\Scp\Global.scp" has lost its "C:" by now and splits into "\Scp\" and "Global.scp".
    // Without a separator the folder is empty and the root is searched.
    const size_t split = path.find_last_of("\\/");
    const std::string_view folder = split == std::string_view::npos ? std::string_view() : path.substr(0, split + 1);
    const std::string_view name = path.substr(folder.size());
    const CBigFileDirectory* directory = FindDirectory(folder);
    // A path ending in a separator has no file name and finds nothing. A miss gives null and
    // records no error.
    return directory && !name.empty() ? FindEntry(*directory, name, false) : nullptr;
}
