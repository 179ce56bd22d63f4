/*
 * Serves one byte span to the sprite library through its file callbacks, with the object itself as
 * context; Open rewinds the read position that Read advances.
 */
#include "tests/support/SpriteMemoryFile.h"

#include <algorithm>
#include <cstring>

CSpriteMemoryFile::CSpriteMemoryFile(SprPixelLayout layout)
{
    Spr_Init(kSprLibraryVersion, &layout, 0);
    Spr_FileFonction(Open, Read, Close, this);
}

CSpriteMemoryFile::~CSpriteMemoryFile() { Spr_Release(); }

uint32_t CSpriteMemoryFile::Open(const char*, void* context)
{
    static_cast<CSpriteMemoryFile*>(context)->m_position = 0;
    return 1;
}

uint32_t CSpriteMemoryFile::Read(uint32_t, void* buffer, uint32_t count, void* context)
{
    auto& file = *static_cast<CSpriteMemoryFile*>(context);
    const size_t rest = file.m_bytes.size() - file.m_position;
    // Count 0 takes all that is left; otherwise 10 asked with 4 left gives 4.
    const size_t take = count == 0 ? rest : std::min<size_t>(count, rest);
    std::memcpy(buffer, file.m_bytes.data() + file.m_position, take);
    file.m_position += take;
    return uint32_t(take);
}
