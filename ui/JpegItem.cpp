#include "ui/JpegItem.h"

bool CJpegItem::Create(const char* name, const char* file, Ondrel::CSurface* target, int32_t x, int32_t y)
{
    Init(name ? name : "", float(x), float(y), 0.0f, 0.0f);
    SetTarget(target);
    m_file = file ? file : "";
    return true;
}
