#include "ui/TgaItem.h"

bool CTgaItem::Create(const char* name, const char* file, Ondrel::CSurface* target, int32_t, int32_t,
                      const uint32_t& keyColour)
{
    SetName(name ? name : "");
    m_file = file ? file : "";
    m_target = target;
    m_keyColour = keyColour;
    return !m_file.empty();
}

void CTgaItem::Release()
{
    m_file.clear();
    m_target = nullptr;
}
