#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// The one open file of an archive, shared by every handle. Each read names its
// own offset and leaves the file's position alone, so handles never disturb
// each other.
class CArchiveFile {
public:
    CArchiveFile() = default;
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;
    ~CArchiveFile() { Close(); }

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    uint64_t Size() const { return m_size; }

    // Reads up to count bytes at offset; fewer only at the end of the file.
    // False when the file reports an error.
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t& read);

private:
    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
};
