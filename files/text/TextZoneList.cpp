/*
 * Stores one heap-allocated zone per added line and gives out copies of its fields by index; a bad
 * index or null output yields false.
 */
#include "files/text/TextZoneList.h"

bool CTextZoneList::Add(int x, int y, int width, int height, const char* value)
{
    auto zone = std::make_unique<CTextZone>();
    // Size becomes corners: x 10 and width 100 give right 110.
    zone->rect = {x, y, x + width, y + height};
    zone->value = value;
    m_zones.push_back(std::move(zone));
    return true;
}

bool CTextZoneList::GetRect(int index, Platform::RECT* out) const
{
    if (!out || index < 0 || index >= GetCount())
        return false;
    *out = m_zones[index]->rect;
    return true;
}

bool CTextZoneList::GetId(int index, const char** out) const
{
    if (!out || index < 0 || index >= GetCount())
        return false;
    *out = m_zones[index]->value;
    return true;
}
