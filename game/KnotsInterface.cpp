/*
 * Lends the in-game interface's text panel and arrows to a viewer page for as long as the page is
 * open. Create hides the rest of that interface and keeps its state, Update and SetItemState drive
 * the scrolling, and Release hands everything back. A non-null m_hud marks the loan; without an
 * in-game interface the page works as a plain viewer page.
 */
#include "game/KnotsInterface.h"

#include "core/Core.h"
#include "game/HeldObjectFrame.h"
#include "ui/Widget.h"

namespace {

bool IsShown(const CWidget* widget) { return widget && widget->IsVisible(); }

void Show(CWidget* widget, bool visible)
{
    if (widget)
        widget->SetVisible(visible);
}

}  // namespace

CKnotsInterface::~CKnotsInterface() { CKnotsInterface::Release(); }

bool CKnotsInterface::Create(const char* scriptFile)
{
    auto* hud = dynamic_cast<CAdventureInterface*>(GetCore()->GetMainInterface());
    // The arrows' visibility is read before the base page is created and written over the state
    // HideHud fills, so Release restores what was shown before this page opened.
    const bool up = hud && IsShown(hud->GetTxtUp());
    const bool down = hud && IsShown(hud->GetTxtDown());
    if (!CMediaViewer2Interface::Create(scriptFile))
        return false;
    if (!hud)
        return true;
    m_hud = hud;
    hud->HideHud(GetRoot(), m_hudState);
    m_hudState.txtUp = up;
    m_hudState.txtDown = down;
    hud->SetTextMode(0);
    Show(hud->GetTxtInfo(), false);
    Show(hud->GetCurrentPanel(), true);
    Show(hud->GetInHand(), false);
    Show(hud->GetTaken(), false);
    hud->ShowInventoryButtons(false);
    return true;
}

void CKnotsInterface::Release()
{
    if (m_hud) {
        CAdventureInterface* hud = m_hud;
        // Clearing the member first makes a second Release, such as the destructor's, skip the
        // hand-back.
        m_hud = nullptr;
        hud->SetScrollText("");
        hud->UpdateScrollArrows();
        hud->RestoreHud(GetRoot(), m_hudState, true);
    }
    CMediaViewer2Interface::Release();
}

void CKnotsInterface::Update(int32_t milliseconds)
{
    CMediaViewer2Interface::Update(milliseconds);
    if (m_hud)
        m_hud->UpdateScrollArrows();
}

void CKnotsInterface::SetItemState(CWidget* widget, int32_t event, intptr_t value)
{
    CMediaViewer2Interface::SetItemState(widget, event, value);
    if (!m_hud || !widget || event != kRelease || value != 1)
        return;
    if (widget == m_hud->GetTxtUp() || widget == m_hud->GetTxtDown())
        m_hud->ScrollText(widget);
}
