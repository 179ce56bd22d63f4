#pragma once
#include "game/PageScreen.h"

#include <string>

// A game screen of two scripts: the owner runs the screen's script and its
// page, the core's current interface while the screen is open, runs the
// page script. The game's gallery is made this way (its menus, credits,
// avatar, logos and knots screens are paged viewers).
class CScriptScreen : public CPageScreen {
public:
    CScriptScreen(std::string name, std::string ownerScript, std::string pageScript);
    ~CScriptScreen() override;

    // False, with the previous interface still current, when the owner's or
    // the page's script cannot be made.
    bool Create() override;
    void ReleaseScript() override;

    const std::string& GetOwnerScript() const { return m_ownerScript; }
    const std::string& GetPageScript() const { return m_pageScript; }
    CInterface* GetPage() const { return m_page; }

protected:
    // The page factory: a plain page of the screen's size.
    virtual CInterface* MakePage();

private:
    std::string m_screenName;
    std::string m_ownerScript;
    std::string m_pageScript;
    CInterface* m_page = nullptr;
};
