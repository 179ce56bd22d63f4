#pragma once
#include "items/Item.h"

// An item that reads typed keys from the keyboard queue. The queue lives
// from the first receiver's Init to the last one's Release; one receiver at
// a time has the focus: the one initialised last or last given it.
class CKeyboardReceiverItem : public CItem {
public:
    static constexpr int32_t kKind = 4;

    CKeyboardReceiverItem() : CItem(kKind) {}
    ~CKeyboardReceiverItem() override;

    // Takes the focus and makes the queue for the first receiver.
    bool Init(const std::string& name, float x, float y, float width, float height) override;
    // Gives the focus up and destroys the queue with the last receiver.
    void Release() override;
    // The keys of the frame when the item has the focus.
    void Update(int32_t time) override;
    virtual bool HasFocus() const { return m_focus; }
    virtual void SetFocus(bool focus);
    // Subclasses read the queue here; the base only runs the repetition.
    virtual int32_t OnKeys(int32_t time);

    static CKeyboardReceiverItem* GetFocused() { return s_focused; }
    static int32_t GetReceiverCount() { return s_receivers; }

protected:
    // Update's answer (0 without focus).
    int32_t UpdateReceiver(int32_t time);

private:
    bool m_focus = false;
    bool m_counted = false;

    static inline CKeyboardReceiverItem* s_focused = nullptr;
    static inline int32_t s_receivers = 0;
};
