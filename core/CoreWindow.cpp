// The core's window procedure, play clock, cursors and disc prompt. Until
// they are built there is no cursor table and keys reach no handler.
#include "core/Core.h"

bool CCore::AllocTabCursor() { return true; }

void CCore::FreeTabCursor() {}

bool CCore::SetCurCursor(int32_t index)
{
    m_currentCursor = index;
    return true;
}

int32_t CCore::DrawCursor() { return 0; }

void CCore::InstallKeyCallback() {}

bool CCore::FindDisc(int, void*) { return false; }
