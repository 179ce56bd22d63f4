/*
 * Opens an archive for binary reading, measures it once and then reads at given offsets.
 */
#include "files/bigfile/ArchiveFile.h"

#include "platform/FileRead.h"

bool CArchiveFile::Open(const std::string& path)
{
    Close();
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return false;
    // The size is the position at the end, so a file that cannot seek is refused and left closed,
    // with size 0.
    if (std::fseek(m_file, 0, SEEK_END) != 0 || std::ftell(m_file) < 0) {
        Close();
        return false;
    }
    m_size = static_cast<uint64_t>(std::ftell(m_file));
    std::rewind(m_file);
    return true;
}

void CArchiveFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_size = 0;
}

bool CArchiveFile::ReadAt(uint64_t offset, void* buffer, size_t count, size_t& read)
{
    read = 0;
    return m_file && Platform::ReadFileAt(m_file, offset, buffer, count, read);
}
