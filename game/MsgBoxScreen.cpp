/*
 * Opens the question's page over the current interface and closes it again. SetParameters must
 * come before Create, because the page reads the ids while it is being built.
 */
#include "game/MsgBoxScreen.h"

#include "core/Core.h"
#include "game/MsgBoxInterface.h"
#include "script/ScriptManager.h"

CMsgBoxScreen::~CMsgBoxScreen() { CMsgBoxScreen::ReleaseScript(); }

void CMsgBoxScreen::SetParameters(int32_t text, int32_t button1, int32_t button2, int32_t button3)
{
    m_text = text;
    m_buttons[0] = button1;
    m_buttons[1] = button2;
    m_buttons[2] = button3;
}

bool CMsgBoxScreen::Create()
{
    if (!CScriptOwner::Create("MsgBox", "scp\\Interface\\MsgBox.scp", 100.0f))
        return false;
    CCore& core = *GetCore();
    // The current interface has to be read before MakeCurrent replaces it; the page also needs it
    // as the receiver of its button actions.
    RememberPrevious();
    m_page = new CMsgBoxInterface(core.GetScreenWidth(), core.GetScreenHeight());
    m_page->SetOwner(this);
    m_page->SetPreviousInterface(m_previous);
    // A page that cannot be made never becomes current: the question does
    // not open and the previous interface keeps the pointer.
    if (!m_page->Create("scp\\Interface\\MsgboxInterface.scp")) {
        delete m_page;
        m_page = nullptr;
        return false;
    }
    MakeCurrent(m_page);
    return m_scriptManager ? m_scriptManager->InitializeScript(m_scriptId) : true;
}

void CMsgBoxScreen::ReleaseScript()
{
    if (m_page) {
        // The member is cleared before the page is deleted, and the page's own Release runs while
        // it is still the current interface.
        CMsgBoxInterface* page = m_page;
        m_page = nullptr;
        delete page;
    }
    GiveBackPrevious();
    CScriptOwner::ReleaseScript();
}
