// The core's window procedure, play clock, cursors and disc prompt. Until
// they are built there is no cursor table and keys reach no handler.
#include "core/Core.h"

#include "platform/Window.h"

bool CCore::AllocTabCursor() { return true; }

void CCore::FreeTabCursor() {}

bool CCore::SetCurCursor(int32_t index)
{
    m_currentCursor = index;
    return true;
}

CItem* CCore::GetCurCursorItem() const { return nullptr; }

int32_t CCore::DrawCursor() { return 0; }

void CCore::InstallKeyCallback() {}

bool CCore::FindDisc(int, void*) { return false; }

void CCore::ExitGame() { Platform::PostQuitMessage(0); }

bool CCore::Cursor(int32_t, const char*) { return false; }

void CCore::ReleaseCursor() { m_scriptCursorReleased = true; }

void CCore::ShowCursor(bool show)
{
    m_inputSwitch.Set(show);
    if (show)
        m_cursorShown = true;
    m_inputSwitch.SetSecondFlag(!show);
}

intptr_t CCore::WindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const Platform::WindowProcedure previous = GetCore()->m_previousWindowProc;
    if (!previous)
        return Platform::DefWindowProc(window, message, wParam, lParam);
    return Platform::CallWindowProcedure(previous, window, message, wParam, lParam);
}
