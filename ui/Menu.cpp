/*
 * Keeps a screen's pages by name and passes updates, drawing and surface handling on to the active
 * one. AddPage takes ownership, ActivePage switches by name, and m_activePage merely points into
 * the map, so it is cleared before the page it names is destroyed. A null name stands for the
 * empty key throughout.
 */
#include "ui/Menu.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjects.h"
#include "ui/Page.h"

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    DeletePages();
    ForgetScriptObject(this);
}

void CMenu::DeletePages()
{
    m_activePage = nullptr;
    // Pages go one at a time, so that a page's items never outlive it in
    // the map.
    while (!m_pages.empty()) {
        // The page leaves the map before it is destroyed, so a lookup made from its destructor
        // cannot find it half gone.
        std::unique_ptr<CPage> page = std::move(m_pages.begin()->second);
        m_pages.erase(m_pages.begin());
        page.reset();
    }
}

void CMenu::ReleaseScript()
{
    ReleaseSoundManager();
    // The pages must be gone before the screen releases its own script.
    DeletePages();
    CScreen::ReleaseScript();
}

void CMenu::Update(int32_t milliseconds)
{
    CScreen::Update(milliseconds);
    if (m_activePage)
        m_activePage->Update(milliseconds);
}

void CMenu::Draw()
{
    if (m_activePage)
        m_activePage->Draw();
}

void CMenu::ReleaseSurfaces()
{
    if (m_activePage)
        m_activePage->ReleaseSurfaces();
}

void CMenu::RestoreSurfaces()
{
    if (m_activePage)
        m_activePage->RestoreSurfaces();
}

void CMenu::OnReload()
{
    if (m_activePage)
        m_activePage->Reload();
}

bool CMenu::AddPage(const char* name, CPage* page)
{
    const std::string key = name ? name : "";
    // Checked before a unique_ptr is made, which would delete the refused page on return.
    if (m_pages.contains(key)) {
        LogMessage("Erreur( CMenu \\ AddPage ) : Erreur page existant !\n");
        return false;
    }
    m_pages.emplace(key, std::unique_ptr<CPage>(page));
    return true;
}

bool CMenu::SupPage(const char* name)
{
    const auto found = m_pages.find(name ? name : "");
    if (found == m_pages.end()) {
        LogMessage("Erreur( CMenu \\ SupPage ) : Erreur page inexistant !\n");
        return false;
    }
    if (m_activePage == found->second.get())
        m_activePage = nullptr;
    // Held until the return, so the page is destroyed after its entry is erased.
    std::unique_ptr<CPage> page = std::move(found->second);
    m_pages.erase(found);
    return true;
}

bool CMenu::ActivePage(const char* name)
{
    // Requested before the lookup, so an unknown name starts the transition too.
    GetCore()->StartTransition(kPageTransition);
    const auto found = m_pages.find(name ? name : "");
    if (found == m_pages.end()) {
        LogMessage("Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !\n");
        return false;
    }
    // Naming the page already shown also passes through here, so it is deactivated before the
    // check below.
    if (m_activePage && m_activePage->IsActive())
        m_activePage->Deactivate();
    // Set before Activate, so that code run by the activation already sees this page as the active
    // one.
    m_activePage = found->second.get();
    if (!m_activePage->IsActive())
        m_activePage->Activate();
    return true;
}

CPage* CMenu::FindPagePtr(const char* name) const
{
    const std::string key = name ? name : "";
    const auto found = m_pages.find(key);
    if (found == m_pages.end()) {
        LogMessage("Erreur( CMenu \\ FindPagePtr ) : Erreur page %s inexistant !\n", key.c_str());
        return nullptr;
    }
    return found->second.get();
}

void CMenu::ChangeScriptPage(const char* name, const char* scriptFile)
{
    const auto found = m_pages.find(name ? name : "");
    if (found == m_pages.end()) {
        LogMessage("Erreur( CMenu \\ ChangeScriptPage ) : Erreur page inexistant !\n");
        return;
    }
    found->second->ChangeScript(scriptFile);
}

void CMenu::NotifyEscape()
{
    // An id of -1 means the page has no script to tell.
    if (m_activePage && m_activePage->GetScriptId() != -1)
        GetCore()->GetScriptManager().PostActionNotify(m_activePage->GetScriptId(), "Keyboard", "Esc", 0, 0);
}
