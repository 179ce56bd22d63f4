/*
 * Feeds one archive entry to a standard input stream, a block of up to 4096 bytes at a time. The
 * archive's handle stands at the end of the block last read, so Position takes off the characters
 * still unread. A successful seek drops the block, and the next underflow reads from the new
 * place.
 */
#include "files/BigFileStreamBuf.h"

namespace {

const std::streambuf::pos_type kFailed = std::streambuf::pos_type(std::streambuf::off_type(-1));

}  // namespace

bool CBigFileStreamBuf::Open(std::shared_ptr<CBigFileManager> archive, const std::string& name, bool binary)
{
    if (IsOpen() || !archive)
        return false;
    int handle = 0;
    // The members are set after this succeeds, so a failed Open leaves the buffer closed and ready
    // for another try.
    if (!archive->OpenFile(name.c_str(), handle, binary ? kBigFileBinary : kBigFileText))
        return false;
    m_archive = std::move(archive);
    m_handle = handle;
    setg(nullptr, nullptr, nullptr);
    return true;
}

void CBigFileStreamBuf::Close()
{
    // The entry is closed while the archive is still held. A second Close finds the handle at -1
    // and does nothing here.
    if (IsOpen())
        m_archive->CloseFile(m_handle);
    m_handle = -1;
    m_archive.reset();
    setg(nullptr, nullptr, nullptr);
}

CBigFileStreamBuf::int_type CBigFileStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!IsOpen())
        return traits_type::eof();
    size_t read = 0;
    m_archive->ReadFile(m_handle, m_buffer.data(), m_buffer.size(), &read);
    // The byte count decides, not ReadFile's result, so bytes that arrived before a failure are
    // still delivered.
    if (read == 0)
        return traits_type::eof();
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + read);
    return traits_type::to_int_type(*gptr());
}

// Putting back past the block read: the byte before is read again.
CBigFileStreamBuf::int_type CBigFileStreamBuf::pbackfail(int_type c)
{
    const pos_type position = Position();
    if (!IsOpen() || position == kFailed || position == pos_type(0))
        return traits_type::eof();
    // At position 10 this seeks to 9, and underflow then reads a block that starts with byte 9.
    if (SeekTo(static_cast<long>(position) - 1, 0) == kFailed)
        return traits_type::eof();
    const int_type back = underflow();
    if (!traits_type::eq_int_type(c, traits_type::eof()) && !traits_type::eq_int_type(c, back))
        return traits_type::eof();
    return back;
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::Position() const
{
    if (!IsOpen())
        return kFailed;
    // With the handle at 4096 and 96 characters unread, the reader stands at 4000.
    return pos_type(m_archive->TellFile(m_handle) - (egptr() - gptr()));
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::SeekTo(long position, int origin)
{
    if (!IsOpen() || !m_archive->SeekFile(m_handle, static_cast<int>(position), origin))
        return kFailed;
    setg(nullptr, nullptr, nullptr);
    return pos_type(m_archive->TellFile(m_handle));
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                       std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return kFailed;
    switch (direction) {
    case std::ios_base::beg: return SeekTo(static_cast<long>(offset), 0);
    case std::ios_base::end: return SeekTo(static_cast<long>(offset), 2);
    case std::ios_base::cur: {
        const pos_type position = Position();
        // Asking for the current position, as tellg does, keeps the block.
        if (offset == 0 || position == kFailed)
            return position;
        return SeekTo(static_cast<long>(position + offset), 0);
    }
    default: return kFailed;
    }
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}
