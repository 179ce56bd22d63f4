#include "sound/VideoItem.h"

#include "core/Core.h"

bool CVideoItem::Create(const char* name, void*, const char* file, float x, float y, float width, float height,
                        bool, bool)
{
    CFileManager& files = GetCore()->GetFileManager();
    uint32_t handle = 0;
    if (!file || !files.Open(handle, file, "rb"))
        return false;
    files.Close(handle);
    m_created = Init(name ? name : "", x, y, width, height);
    return m_created;
}

bool CVideoItem::Play()
{
    m_playing = m_created;
    return m_playing;
}
