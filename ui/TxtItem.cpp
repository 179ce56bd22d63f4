#include "ui/TxtItem.h"

bool CTxtItem::Create(const char* name, const char* text, int32_t, int32_t&, float x, float y, int32_t, int32_t,
                      float width, float height)
{
    m_text = text ? text : "";
    return Init(name ? name : "", x, y, width, height);
}
