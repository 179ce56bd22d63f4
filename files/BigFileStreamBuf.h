#pragma once
#include "files/bigfile/BigFileManager.h"

#include <array>
#include <memory>
#include <streambuf>
#include <string>

// An input stream buffer over one archive entry. Reads go through the
// archive's handle in blocks; writes are refused. The archive is kept alive
// while the buffer is open.
class CBigFileStreamBuf : public std::streambuf {
public:
    CBigFileStreamBuf() = default;
    ~CBigFileStreamBuf() override { Close(); }

    // binary: the entry as it is; otherwise text mode (CR LF read as LF,
    // refused for compressed entries).
    bool Open(std::shared_ptr<CBigFileManager> archive, const std::string& name, bool binary);
    bool IsOpen() const { return m_handle > 0; }
    void Close();

protected:
    int_type underflow() override;
    int_type pbackfail(int_type c) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    pos_type Position() const;
    pos_type SeekTo(long position, int origin);

    std::shared_ptr<CBigFileManager> m_archive;
    int m_handle = -1;
    std::array<char, 4096> m_buffer{};
};
