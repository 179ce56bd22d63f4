#pragma once
#include "game/PageScreen.h"

#include <cstdint>

class CMsgBoxInterface;

// The owner the game core opens for "MsgBox": it makes the question's page
// the current interface and gives the previous interface back when it closes.
class CMsgBoxScreen : public CPageScreen {
public:
    CMsgBoxScreen() = default;
    ~CMsgBoxScreen() override;

    // The string ids of the text and of the three button labels; -1 for none.
    void SetParameters(int32_t text, int32_t button1, int32_t button2, int32_t button3);
    int32_t GetTextId() const { return m_text; }
    // Buttons 1 to 3.
    int32_t GetButtonLabelId(int32_t number) const { return m_buttons[number - 1]; }

    // False, with the previous interface still current, when the owner's or
    // the page's script cannot be made.
    bool Create() override;
    void ReleaseScript() override;

    CMsgBoxInterface* GetPage() const { return m_page; }

private:
    CMsgBoxInterface* m_page = nullptr;
    int32_t m_text = -1;
    int32_t m_buttons[3] = {-1, -1, -1};
};
