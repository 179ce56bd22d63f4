/*
 * Swaps the core's current interface for a page and back, restoring only after a swap has really
 * happened.
 */
#include "game/PageScreen.h"

#include "core/Core.h"

void CPageScreen::RememberPrevious() { m_previous = GetCore()->GetInterface(); }

void CPageScreen::MakeCurrent(CInterface* page)
{
    GetCore()->SetInterface(page);
    m_previousKept = true;
}

void CPageScreen::GiveBackPrevious()
{
    if (!m_previousKept)
        return;
    GetCore()->SetInterface(m_previous);
    m_previousKept = false;
}
