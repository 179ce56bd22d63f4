#pragma once
#include "files/bigfile/Rivare.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CByteReader;

// Where a file's data lies: size bytes (uncompressed), stored or compressed,
// at offset from the archive's data base.
struct CBigFileRecord {
    uint32_t size = 0;
    uint32_t compressed = 0;
    uint32_t offset = 0;
};

struct CBigFileDirectory;

struct CBigFileEntry {
    static constexpr uint32_t kDirectoryFlag = 1;
    static constexpr uint32_t kFileFlag = 2;

    std::string name;
    uint32_t flags = 0;
    std::unique_ptr<CBigFileDirectory> directory;
    CBigFileRecord file;

    bool IsDirectory() const { return flags & kDirectoryFlag; }
    bool IsFile() const { return !IsDirectory() && (flags & kFileFlag); }
};

// Entries sorted by name without regard to ASCII case.
struct CBigFileDirectory {
    std::vector<CBigFileEntry> entries;
};

// An archive's header and directory tree, its last error and its lock.
class CBigFile {
public:
    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kMaxPath = 259;
    static constexpr size_t kHeaderSize = 32;

    CBigFile() = default;
    CBigFile(const CBigFile&) = delete;
    CBigFile& operator=(const CBigFile&) = delete;

    int GetErrorCode() const;
    int GetErrorDetail() const;
    // "BigFile Error %4d\t" and the message of the last error; empty for none.
    std::string GetErrorText() const;
    static std::string FormatError(int code, int detail);

    const std::string& GetArchiveName() const { return m_archiveName; }
    uint32_t GetFileCount() const { return m_fileCount; }
    uint32_t GetDirectoryCount() const { return m_directoryCount; }

protected:
    void Reset();
    // Records the error; always 0, the failure answer of every operation.
    int SetError(int code, int detail = 0);
    // Header checks and the tree, from a reader standing at the start of the file.
    bool ReadHeader(CByteReader& in);
    bool ReadTree(CByteReader& in);
    // The file entry at path ("Dir\Sub\Name.ext", either separator, any case).
    const CBigFileEntry* FindFile(std::string_view path);

    mutable std::mutex m_lock;
    std::string m_archiveName;
    CBigFileDirectory m_root;
    uint32_t m_directoryCount = 0;
    uint32_t m_fileCount = 0;
    uint32_t m_treeOffset = 0;
    uint32_t m_dataBase = 0;
    bool m_open = false;
    int m_errorCode = kBigFileNoError;
    int m_errorDetail = 0;

private:
    bool ReadDirectory(CByteReader& in, CBigFileDirectory& directory, size_t depth);
    const CBigFileDirectory* FindDirectory(std::string_view path) const;
};
