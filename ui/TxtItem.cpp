#include "ui/TxtItem.h"

bool CTxtItem::Create(const char* name, const char* text, int32_t, int32_t&, float x, float y, int32_t, int32_t,
                      float width, float height)
{
    SetName(name ? name : "");
    m_text = text ? text : "";
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    return true;
}
