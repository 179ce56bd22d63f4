#pragma once
#include "ui/Screen.h"

#include <map>
#include <memory>
#include <string>

class CPage;

// A screen with named pages, one of them shown at a time: the engine's menu
// "Menu" and the script type "CMenu". The menu owns its pages.
class CMenu : public CScreen {
public:
    CMenu();
    ~CMenu() override;

    // Opening the menu as a screen always succeeds.
    bool Create() override { return true; }
    using CScreen::Create;
    // The screen's release, then every page.
    void ReleaseScript() override;
    void Update(int32_t milliseconds) override;
    void Draw() override;
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;
    void OnReload() override;

    // Takes the page; a name already present is refused (the caller keeps
    // the page).
    bool AddPage(const char* name, CPage* page);
    bool SupPage(const char* name);
    // Asks for transition 30, then shows the page: the active one is
    // deactivated and the new one activated.
    bool ActivePage(const char* name);
    CPage* FindPagePtr(const char* name) const;
    void ChangeScriptPage(const char* name, const char* scriptFile);
    // Tells the active page's script that Escape was pressed.
    void NotifyEscape();

    CPage* GetActivePage() const { return m_activePage; }
    size_t GetPageCount() const { return m_pages.size(); }

    static constexpr int32_t kPageTransition = 30;

private:
    void DeletePages();

    std::map<std::string, std::unique_ptr<CPage>> m_pages;
    std::string m_nameText;
    CPage* m_activePage = nullptr;
};
