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

void CMsgBox::Update(int32_t milliseconds)
{
    if (s_root)
        s_root->Update(milliseconds);
}

// The open box is drawn by the page that shows it.
void CMsgBox::Draw() {}

void CMsgBox::ReleaseResources() {}

void CMsgBox::RestoreResources() {}
