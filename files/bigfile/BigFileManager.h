#pragma once
#include "files/bigfile/ArchiveFile.h"
#include "files/bigfile/BigFile.h"
#include "files/bigfile/BigFileStream.h"

#include <memory>
#include <string>
#include <vector>

// One open archive and handles on its entries. Each handle reads from its own
// position whatever the others did; every operation takes the archive's lock,
// so handles may be used from several threads. Handles run from 1 to the
// table size - 1; an unknown handle is refused with kBigFileBadHandle.
class CBigFileManager : public CBigFile {
public:
    static constexpr int kDefaultHandles = 256;

    explicit CBigFileManager(int handleCount = kDefaultHandles);
    ~CBigFileManager();

    // version is the caller's kBigFileLibraryVersion; another one only warns.
    int Initialize(int version);
    // 1, or 0 and the last error.
    int OpenArchive(const std::string& path);
    int CloseArchive();
    bool IsOpen() const;

    // mode kBigFileBinary, anything else reads as text (CR LF becomes LF).
    int OpenFile(const char* path, int& handle, int mode);
    // A read past the entry's end is cut to it and sets the end-of-file flag.
    // read tells how many bytes came; 0 when fewer came for another reason.
    int ReadFile(int handle, void* buffer, size_t count, size_t* read);
    // origin 0 from the start, 1 from the position, 2 from the end; a target
    // outside the entry gives 0.
    int SeekFile(int handle, int offset, int origin);
    int TellFile(int handle);
    int GetFileLength(int handle);
    int IsEndOfFile(int handle);
    int CloseFile(int handle);

private:
    struct COpenEntry {
        uint64_t start = 0;  // archive-file offset of the entry's data
        uint32_t size = 0;   // uncompressed
        uint32_t position = 0;
        bool endOfFile = false;
        int mode = kBigFileBinary;
        std::unique_ptr<CBigFileStream> stream;  // compressed entries only
        std::vector<uint8_t> cache;              // stored bytes from cacheStart, for small reads
        uint32_t cacheStart = 0;
    };

    bool LoadHeader();
    bool LoadTree();
    COpenEntry* Entry(int handle);
    bool ReadRaw(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& got);
    int ReadStored(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& read);
    int ReadStoredText(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& read);
    int ReadCompressed(COpenEntry& entry, uint8_t* buffer, size_t count, size_t& read);
    void CloseAll();

    CArchiveFile m_file;
    std::vector<std::unique_ptr<COpenEntry>> m_handles;
};
