/*
 * Shares one keyboard queue among receivers by counting them, and lets the focused one drive it.
 * Init and Release must balance, which m_counted ensures for each item; Update reaches OnKeys only
 * with the focus.
 */
#include "ui/KeyboardReceiverItem.h"

#include "ui/KeyboardQueue.h"

CKeyboardReceiverItem::~CKeyboardReceiverItem() { CKeyboardReceiverItem::Release(); }

bool CKeyboardReceiverItem::Init(const std::string& name, float x, float y, float width, float height)
{
    if (!CItem::Init(name, x, y, width, height))
        return false;
    SetFocus(true);
    // A second Init without a Release must not count the item twice, or the queue would never be
    // destroyed.
    if (!m_counted) {
        if (s_receivers == 0)
            CKeyboardQueue::Instance();
        ++s_receivers;
        m_counted = true;
    }
    return true;
}

void CKeyboardReceiverItem::Release()
{
    CItem::Release();
    if (s_focused == this)
        s_focused = nullptr;
    m_focus = false;
    // Release may run again from the destructor; the count drops only once.
    if (!m_counted)
        return;
    m_counted = false;
    if (--s_receivers == 0)
        CKeyboardQueue::Destroy();
}

void CKeyboardReceiverItem::SetFocus(bool focus)
{
    if (focus) {
        if (s_focused && s_focused != this)
            s_focused->m_focus = false;
        s_focused = this;
    }
    m_focus = focus;
}

int32_t CKeyboardReceiverItem::OnKeys(int32_t time)
{
    if (CKeyboardQueue* queue = CKeyboardQueue::Get())
        queue->Repeat(time);
    return 0;
}

int32_t CKeyboardReceiverItem::UpdateReceiver(int32_t time)
{
    if (!m_enabled)
        return 0;
    CItem::Update(time);
    return m_focus ? OnKeys(time) : 0;
}

void CKeyboardReceiverItem::Update(int32_t time) { UpdateReceiver(time); }
