/*
 * Swaps the current interface for the workshop page and back. Create remembers the interface in
 * use, makes the page current before building it, and undoes the swap if the page fails;
 * ReleaseScript deletes the page and puts the old interface back. m_previous and m_page carry this
 * between the two calls.
 */
#include "game/Atelier.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "game/AtelierInterface.h"
#include "game/WorkshopHud.h"

#include <memory>

CAtelier::~CAtelier() { CAtelier::ReleaseScript(); }

bool CAtelier::Create()
{
    if (!CScriptOwner::Create("Atelier", "scp\\Interface\\Atelier.scp", 100.0f))
        return false;
    CCore* core = CCore::FindInstance();
    m_previous = core->GetInterface();
    auto page = std::make_unique<CAtelierInterface>(core->GetScreenWidth(), core->GetScreenHeight());
    page->SetOwner(this);
    page->SetPreviousInterface(m_previous);
    core->SetInterface(page.get());
    if (!page->Create("scp\\Interface\\AtelierInterface.scp")) {
        // A page that cannot be made is not shown: the screen does not open.
        LogMessage("Erreur( CAtelier \\ Create ) : the workshop page cannot be created.\n");
        page.reset();
        core->SetInterface(m_previous);
        m_previous = nullptr;
        return false;
    }
    // From here the raw m_page owns the page, and ReleaseScript has to delete it.
    m_page = page.release();
    GetWorkshopHud().ShowTextArea(true);
    return true;
}

void CAtelier::ReleaseScript()
{
    if (m_page) {
        GetWorkshopHud().ClearTextArea();
        GetWorkshopHud().ShowTextArea(false);
    }
    if (m_previous) {
        delete m_page;
        m_page = nullptr;
        if (CCore* core = CCore::FindInstance())
            core->SetInterface(m_previous);
        m_previous = nullptr;
    }
    CScriptOwner::ReleaseScript();
}
