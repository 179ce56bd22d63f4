/*
 * Open gives each caller a new stream over its own copy of the stored bytes, which must come back
 * through Close.
 */
#include "tests/support/MemoryLoader.h"

#include <sstream>

std::istream* CMemoryLoader::Open(const char* name, int)
{
    // Recorded before the lookup, so names not found are listed too.
    m_requests.emplace_back(name);
    const auto found = m_files.find(name);
    if (found == m_files.end())
        return nullptr;
    ++m_open;
    return new std::istringstream(found->second, std::ios::in | std::ios::binary);
}

bool CMemoryLoader::Close(std::istream* stream)
{
    if (!stream)
        return false;
    --m_open;
    delete stream;
    return true;
}
