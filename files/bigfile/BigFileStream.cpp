/*
 * Joins the archive file to a codec: Open starts the codec with this object as its input, and
 * reads and seeks then call back into Fetch and Rewind, which supply the entry's bytes from
 * m_inputPosition on.
 */
#include "files/bigfile/BigFileStream.h"

bool CBigFileStream::Open(CArchiveFile& file, uint64_t entryStart)
{
    m_file = &file;
    m_entryStart = entryStart;
    m_inputPosition = 0;
    return m_codec.Initialize(CBigFileCodec::kVersion) == CBigFileCodec::kOk &&
           m_codec.SetIO(this, kBlockSize) == CBigFileCodec::kOk && m_codec.Open() >= 0;
}

bool CBigFileStream::Read(void* buffer, size_t count, size_t& delivered)
{
    const int left = m_codec.Read(buffer, count);
    // The codec answers how many bytes are missing: 100 asked and 30 missing gives 70 delivered
    // and false.
    delivered = left < 0 ? 0 : count - static_cast<size_t>(left);
    return left == 0;
}

bool CBigFileStream::Seek(uint32_t position)
{
    return m_codec.Seek(position, 0) == static_cast<int>(position);
}

int CBigFileStream::Tell() const
{
    return m_codec.IsOpen() ? static_cast<int>(m_codec.Position()) : CBigFileCodec::kNotOpen;
}

void CBigFileStream::Close()
{
    m_codec.Close();
    m_file = nullptr;
}

size_t CBigFileStream::Fetch(uint8_t* block, size_t count)
{
    size_t read = 0;
    if (!m_file || !m_file->ReadAt(m_entryStart + m_inputPosition, block, count, read))
        return 0;
    m_inputPosition += read;
    return read;
}

bool CBigFileStream::Rewind()
{
    m_inputPosition = 0;
    return true;
}
