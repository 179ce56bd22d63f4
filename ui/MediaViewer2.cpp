/*
 * Opens the viewer and gives the screen back. Create saves the core's current interface before the
 * page replaces it, and ReleaseScript swaps it back in. Surface calls go on to that saved
 * interface when there is one.
 */
#include "ui/MediaViewer2.h"

#include "core/Core.h"
#include "script/ScriptManager.h"
#include "ui/MediaViewer2Interface.h"

CMediaViewer2::CMediaViewer2(const char* scriptFile, const char* interfaceScriptFile)
    : m_interfaceScriptFile(interfaceScriptFile ? interfaceScriptFile : kInterfaceScript)
{
    m_scriptFile = scriptFile ? scriptFile : kScript;
}

CMediaViewer2::~CMediaViewer2() { CMediaViewer2::ReleaseScript(); }

bool CMediaViewer2::Create()
{
    if (!CScriptOwner::Create("MediaViewer2", nullptr, 100.0f))
        return false;
    m_previous = GetCore()->GetInterface();
    // Set before the page is made, so that ReleaseScript also undoes a page that failed. A flag is
    // needed because the saved interface may itself be null.
    m_previousSaved = true;
    // A page that cannot run its script would leave the screen open with no
    // one to answer it: the screen fails and the core closes it again.
    if (!CreateViewerPage())
        return false;
    return m_scriptManager->InitializeScript(m_scriptId);
}

bool CMediaViewer2::CreateViewerPage() { return ShowPage(new CMediaViewer2Interface); }

bool CMediaViewer2::ShowPage(CMediaViewer2Interface* page)
{
    m_page = page;
    // The page is already current when its Create runs.
    GetCore()->SetInterface(m_page);
    return m_page->Create(m_interfaceScriptFile.c_str());
}

void CMediaViewer2::ReleaseScript()
{
    if (m_previousSaved) {
        // Cleared first, so a second call, such as the destructor's, skips the page.
        m_previousSaved = false;
        delete m_page;
        m_page = nullptr;
        GetCore()->SetInterface(m_previous);
    }
    CScriptOwner::ReleaseScript();
}

void CMediaViewer2::ReleaseSurfaces()
{
    if (m_previous)
        m_previous->ReleaseSurfaces();
}

void CMediaViewer2::RestoreSurfaces()
{
    if (m_previous)
        m_previous->RestoreSurfaces();
}
