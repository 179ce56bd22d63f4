/*
 * Holds what a comics script sets, such as frame times, texts and file names, and opens the page
 * that plays it. Create makes the page, runs the comics script so its words fill this object, then
 * creates the page, which reads those values back through its owner pointer. ReleaseScript undoes
 * this and also runs from the destructor.
 */
#include "game/Comics.h"

#include "core/Core.h"
#include "game/AdventureInterface.h"
#include "game/ComicsInterface.h"
#include "game/FadingPanel.h"
#include "script/ScriptFunction.h"

CComics::~CComics() { CComics::ReleaseScript(); }

void CComics::SetFrameTime(int32_t frame, int32_t milliseconds)
{
    m_frameTimes[frame] = milliseconds;
    int32_t before = 0;
    if (frame != 0) {
        const auto found = m_frameEnds.find(frame - 1);
        before = found == m_frameEnds.end() ? 0 : found->second;
    }
    // Ends add up from frame 0: times of 2000 and 1500 give ends of 2000 and 3500. Set frames in
    // ascending order, since a missing predecessor counts as 0 and later ends are not recomputed.
    m_frameEnds[frame] = milliseconds + before;
}

void CComics::SetFrameText(int32_t frame, int32_t id, int32_t kind) { m_frameTexts[frame] = {id, kind}; }

std::optional<int32_t> CComics::GetFrameTime(int32_t frame) const
{
    const auto found = m_frameTimes.find(frame);
    return found == m_frameTimes.end() ? std::nullopt : std::optional<int32_t>(found->second);
}

std::optional<int32_t> CComics::GetFrameEnd(int32_t frame) const
{
    const auto found = m_frameEnds.find(frame);
    return found == m_frameEnds.end() ? std::nullopt : std::optional<int32_t>(found->second);
}

std::optional<CComics::FrameText> CComics::GetFrameText(int32_t frame) const
{
    const auto found = m_frameTexts.find(frame);
    return found == m_frameTexts.end() ? std::nullopt : std::optional<FrameText>(found->second);
}

bool CComics::Create()
{
    if (!CScriptOwner::Create("Comics", "scp\\Interface\\Comics.scp", 100.0f))
        return false;
    RememberPrevious();
    m_page = new CComicsInterface();
    // Must come before the page's Create, which asks the owner for its sprite and sound files.
    m_page->SetOwner(this);
    m_page->SetPreviousInterface(m_previous);
    // The comics script's words fill this screen, already the core's current one.
    if (!m_comicsScript.empty())
        CScriptFunction::SendCommand("include", m_comicsScript.c_str());
    if (!m_page->Create("scp\\Interface\\ComicsInterface.scp")) {
        delete m_page;
        m_page = nullptr;
        return false;
    }
    MakeCurrent(m_page);
    return true;
}

void CComics::ReleaseScript()
{
    if (m_page) {
        if (auto* hud = dynamic_cast<CAdventureInterface*>(GetCore()->GetMainInterface())) {
            if (CFadingPanel* panel = hud->GetCurrentPanel()) {
                panel->SetText("");
                panel->SetVisible(false);
            }
        }
        CComicsInterface* page = m_page;
        // Cleared before the delete, so GetPage returns null while the page is torn down.
        m_page = nullptr;
        delete page;
    }
    GiveBackPrevious();
    CScriptOwner::ReleaseScript();
}
