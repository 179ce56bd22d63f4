#pragma once
#include "files/bigfile/ArchiveFile.h"
#include "files/bigfile/BigFileCodec.h"

// One open compressed entry: a codec fed from the archive file, with an input
// position of its own so that other handles may read in between.
class CBigFileStream : private CBigFileCodecInput {
public:
    static constexpr size_t kBlockSize = 16384;

    // The entry's data begins at entryStart in file.
    bool Open(CArchiveFile& file, uint64_t entryStart);
    // delivered tells how many bytes came; false when fewer than count did.
    bool Read(void* buffer, size_t count, size_t& delivered);
    bool Seek(uint32_t position);
    // The uncompressed position, -6 when not open.
    int Tell() const;
    void Close();

private:
    size_t Fetch(uint8_t* block, size_t count) override;
    bool Rewind() override;

    CBigFileCodec m_codec;
    CArchiveFile* m_file = nullptr;
    uint64_t m_entryStart = 0;
    uint64_t m_inputPosition = 0;  // from the entry start
};
