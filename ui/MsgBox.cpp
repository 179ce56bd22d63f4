#include "ui/MsgBox.h"

#include "ui/WidgetContainer.h"

CWidgetContainer* CMsgBox::Root()
{
    if (!s_root)
        s_root = new CWidgetContainer("MsgBox", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    return s_root;
}

bool CMsgBox::ShowById(int32_t, int32_t, int32_t, float, float, MsgBoxCallback, int32_t, int32_t)
{
    return Root() != nullptr;
}

bool CMsgBox::ShowText(int32_t, int32_t, const char*, float, float, MsgBoxCallback, int32_t, int32_t)
{
    return Root() != nullptr;
}

void CMsgBox::OnButtonNotify(CWidget*, int32_t, intptr_t) {}

void CMsgBox::Destroy()
{
    delete s_root;
    s_root = nullptr;
}
