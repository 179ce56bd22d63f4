/*
 * Runs a screen whose page is already the core's current interface while the page's script is
 * being created. Create and ReleaseScript both hand the previous interface back, and m_page is
 * non-null only while a page exists.
 */
#include "game/ScriptScreen.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "script/ScriptManager.h"

CScriptScreen::CScriptScreen(std::string name, std::string ownerScript, std::string pageScript)
    : m_screenName(std::move(name)), m_ownerScript(std::move(ownerScript)), m_pageScript(std::move(pageScript))
{
}

CScriptScreen::~CScriptScreen() { CScriptScreen::ReleaseScript(); }

CInterface* CScriptScreen::MakePage()
{
    const CCore& core = *GetCore();
    return new CInterface(core.GetScreenWidth(), core.GetScreenHeight());
}

bool CScriptScreen::Create()
{
    if (!CScriptOwner::Create(m_screenName.c_str(), m_ownerScript.c_str(), 100.0f))
        return false;
    RememberPrevious();
    m_page = MakePage();
    MakeCurrent(m_page);
    if (!m_page->Create(m_pageScript.c_str()) || !m_page->PostCreate(m_pageScript.c_str())) {
        // The previous interface returns before the page is deleted, so the core is not left with
        // a pointer to a deleted page.
        GiveBackPrevious();
        delete m_page;
        m_page = nullptr;
        return false;
    }
    return m_scriptManager ? m_scriptManager->InitializeScript(m_scriptId) : true;
}

void CScriptScreen::ReleaseScript()
{
    if (m_page) {
        CInterface* page = m_page;
        m_page = nullptr;
        delete page;
    }
    // Does nothing when Create has already given the interface back or never replaced it.
    GiveBackPrevious();
    CScriptOwner::ReleaseScript();
}
