// The core's window procedure, play clock, cursors, Alt+F4 and disc prompt.
#include "core/Core.h"

#include "core/Interface.h"
#include "core/level/Scene.h"
#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Display.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/Window.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tools/CaptureTool.h"
#include "ui/SprItem.h"

#include <algorithm>
#include <strings.h>

namespace {

// Gives slots 0 to 15; the two reserved slots below are the last ones, so a smaller count would
// put them out of range.
constexpr int32_t kCursorCount = 16;
constexpr int32_t kScriptCursor = 15;
constexpr int32_t kDiscPromptCursor = 14;
constexpr int32_t kCursorFramePeriod = 66;
constexpr int32_t kF4Key = 62;
constexpr int32_t kAltKey = 122;
constexpr uint32_t kDiscFoundPause = 1000;

// Null equals nothing, not even another null, which also keeps strcasecmp from receiving one.
bool SameText(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace

// ---- Window procedure and play clock ----------------------------------------

intptr_t CCore::WindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // A window procedure has no object of its own, so the core is found through the static
    // instance. Messages that arrive while there is none get the default handling.
    CCore* core = s_instance;
    if (!core)
        return Platform::DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case Platform::WM_ACTIVATEAPP:
        if (wParam != 0) {
            // Restarts the clock from the time saved on leaving, so time spent in another
            // application does not count. With start 1000 and offset 0, leaving at 5000 saves
            // 4000. Returning at 9000 sets offset 4000 and start 9000, so at 10000 the play time
            // is 5000.
            core->m_playClock.offset = s_savedPlayTime;
            core->m_playClock.start = CClock::GetTime();
            core->m_displayActive = true;
        } else {
            s_savedPlayTime = CClock::GetTime() - core->m_playClock.start + core->m_playClock.offset;
            core->m_displayActive = false;
        }
        break;
    case Platform::WM_SETCURSOR:
        // In full screen the message stops here, which keeps the default handling from setting a
        // system cursor. In a window it is passed on.
        if (core->m_fullScreen)
            return 0;
        break;
    case Platform::WM_COPYDATA:
        core->OnCopyData(wParam, lParam);
        break;
    case Platform::WM_SYSCOMMAND:
        // Windows uses the low four bits of this value itself, so they are masked off before
        // comparing. Stopping the command keeps the Alt key from opening the window menu.
        if ((wParam & 0xFFF0) == Platform::SC_KEYMENU)
            return 0;
        break;
    default:
        break;
    }
    // Null when no procedure was replaced, and again after ExitGame has put the old one back.
    if (!core->m_previousWindowProc)
        return Platform::DefWindowProc(window, message, wParam, lParam);
    return Platform::CallWindowProcedure(core->m_previousWindowProc, window, message, wParam, lParam);
}

void CCore::InstallKeyCallback()
{
    GetKeyboard().SetKeyUpCallback([](CKeyboard& keyboard) {
        // Acts when F4 is released with Alt still down; letting go of Alt first does not quit.
        if (keyboard.GetLastEngineKey() == kF4Key && keyboard.IsEngineKeyDown(kAltKey))
            CApplication().TerminateApplication(0);
    });
}

void CCore::ExitGame()
{
    // The window gets its old procedure back before the quit message is posted, so later messages
    // no longer come through the core. Both the procedure and the window must exist for that.
    if (m_previousWindowProc && CDisplay::GetWindowHandle())
        Platform::SetWindowProcedure(CDisplay::GetWindowHandle(), m_previousWindowProc);
    m_previousWindowProc = nullptr;
    Platform::PostQuitMessage(0);
}

// ---- Cursor table ------------------------------------------------------------

bool CCore::AllocTabCursor()
{
    // Emptying the table first matters: resizing one that already has 16 slots would keep the old
    // entries.
    FreeTabCursor();
    m_cursors.resize(kCursorCount);
    return true;
}

void CCore::FreeTabCursor()
{
    // The sprites are not deleted here, because the global item list owns them.
    m_cursors.clear();
    m_lastDrawnCursor = nullptr;
}

// Drops the pointers that the cursor code holds to an item, and has to run before they could be
// used after its deletion. It goes through the whole table because several slots may share one
// sprite. Addresses are compared, and the item itself is not read.
void CCore::LetGoOf(const CItem* item)
{
    if (m_cursorItem == item)
        m_cursorItem = nullptr;
    if (m_lastDrawnCursor == item)
        m_lastDrawnCursor = nullptr;
    for (CursorEntry& entry : m_cursors)
        if (entry.sprite == item)
            entry.sprite = nullptr;
}

// The sprite is a global item: two slots naming one file share it.
bool CCore::Cursor(int32_t index, const char* spriteFile)
{
    // The bound is the real table size, so before AllocTabCursor every index is refused.
    if (index < 0 || index >= int32_t(m_cursors.size()) || !spriteFile) {
        LogMessage("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n");
        return false;
    }
    auto* sprite = dynamic_cast<CSprItem*>(FindGlobalItem(spriteFile));
    if (!sprite) {
        // The cast gives null both for a missing item and for one of another class. If the name
        // belongs to another kind of item, the slot is refused instead of adding a second item
        // under that name.
        if (FindGlobalItem(spriteFile))
            return false;
        sprite = new CCursorItem;
        const int32_t width = m_interface ? int32_t(m_interface->GetWidth()) : int32_t(m_screenWidth);
        const int32_t height = m_interface ? int32_t(m_interface->GetHeight()) : int32_t(m_screenHeight);
        // The file name doubles as the item name, which is how a later call for the same file
        // finds this sprite.
        if (!sprite->Create(spriteFile, spriteFile, kCursorFramePeriod, 0.0f, 0.0f, width, height, 1, false)) {
            delete sprite;
            return false;
        }
        // From here the global list owns the sprite; until then a failure has to delete it by
        // hand, as above.
        AddItem(sprite);
    }
    if (SameText(spriteFile, "spr\\C_ExitZoom.SPR"))
        sprite->SetLoop(false);
    m_cursors[index] = {sprite, spriteFile};
    return true;
}

CSprItem* CCore::GetCursorSprite(int32_t index) const
{
    return index >= 0 && index < int32_t(m_cursors.size()) ? m_cursors[index].sprite : nullptr;
}

bool CCore::SetCurCursor(int32_t index)
{
    // Once the script cursor is current it stays until ReleaseCursor is called, so ordinary cursor
    // changes cannot replace it.
    if (m_currentCursor == kScriptCursor && !m_scriptCursorReleased)
        return false;
    // False also means that the slot is already current, so it is not always an error. An empty
    // slot leaves the old cursor in place.
    if (index == m_currentCursor || !GetCursorSprite(index))
        return false;
    m_currentCursor = index;
    // Selecting the script slot sets the lock again, so each selection needs its own release.
    if (index == kScriptCursor)
        m_scriptCursorReleased = false;
    return true;
}

void CCore::ReleaseCursor() { m_scriptCursorReleased = true; }

CItem* CCore::GetCurCursorItem() const
{
    // Menu mode uses a separate index, so the game's cursor choice survives the menu.
    return GetCursorSprite(m_menuCursorMode ? m_menuCursor : m_currentCursor);
}

void CCore::ShowCursor(bool show)
{
    m_inputSwitch.Set(show);
    // Set here but not cleared when hiding: CursorDrawable reads it in menu mode, and
    // PromptForDisc clears it directly.
    if (show)
        m_cursorShown = true;
    if (m_interface) {
        m_interface->ShowCursor(show);
        m_interface->ForgetHoveredWidget();
    }
    // The main interface is told separately only if it is another object, so one interface is not
    // told twice.
    if (m_mainInterface && m_mainInterface != m_interface)
        m_mainInterface->ShowCursor(show);
    m_inputSwitch.SetSecondFlag(!show);
}

void CCore::SetInterface(CInterface* interface)
{
    m_interface = interface;
    // A newly set interface takes over the present cursor state; null is allowed and simply leaves
    // none.
    if (m_interface)
        m_interface->ShowCursor(m_inputSwitch.IsOn());
}

void CCore::AttachToCursor(CItem* item, float x, float y)
{
    // The item is borrowed, not owned, and null detaches it. The offsets are fractions of the
    // screen, added to the pointer position when drawing.
    m_cursorItem = item;
    m_cursorItemX = x;
    m_cursorItemY = y;
}

void CCore::SetCursorItemOrder(bool cursorAbove, bool alwaysDrawn)
{
    m_cursorAboveItem = cursorAbove;
    m_cursorItemAlwaysDrawn = alwaysDrawn;
}

// ---- Drawing the cursor ------------------------------------------------------

void CCore::KeepCursorOnScreen(CSprItem* sprite, float& x, float& y)
{
    // The zone is in pixels and reflects the sprite's present position, while x and y are
    // fractions of the screen. At width 800 a left edge of -8 adds 0.01 to x. A right edge of 807
    // gives 808 / 800 = 1.01 and takes 0.01 off. If both sides stick out, the left one is
    // corrected.
    const CViewport zone = sprite->BuildZone();
    const float width = m_screenWidth;
    const float height = m_screenHeight;
    if (zone.left < 0)
        x -= zone.left / width;
    else if ((zone.right + 1) / width > 1.0f)
        x -= (zone.right + 1) / width - 1.0f;
    if (zone.top < 0)
        y -= zone.top / height;
    else if ((zone.bottom + 1) / height > 1.0f)
        y -= (zone.bottom + 1) / height - 1.0f;
}

bool CCore::CursorDrawable() const { return m_inputSwitch.IsOn() && !(m_menuCursorMode && m_cursorShown); }

void CCore::PaintCursor(CSprItem* sprite, bool current)
{
    // Only the game's current cursor is hidden for the capture tool; a different menu cursor is
    // still painted.
    const bool hidden = current && m_captureToolRunning && m_captureTool && m_captureTool->HidesCursor();
    if (!hidden)
        sprite->OnPaint();
}

int32_t CCore::DrawCursor()
{
    if (m_captureToolRunning && m_currentCursor < 0)
        return 0;
    CSprItem* current = GetCursorSprite(m_currentCursor);
    CSprItem* drawn = m_menuCursorMode ? GetCursorSprite(m_menuCursor) : current;
    // Holds the menu cursor on its first frame.
    if (m_menuCursorMode && drawn && drawn->GetFrameCount() > 0)
        drawn->SetCurrentFrame(0);
    const CMouse& mouse = GetMouse();
    // The mouse may lie outside the picture, so both coordinates are held between 0 and 1.
    float x = std::clamp(mouse.GetX() / float(m_screenWidth), 0.0f, 1.0f);
    float y = std::clamp(mouse.GetY() / float(m_screenHeight), 0.0f, 1.0f);
    const CScene* scene = GetCurScene();
    m_pointerCentred = m_centerViewMode && m_centerMouse && scene && scene->IsActive();
    if (m_pointerCentred)
        x = y = 0.5f;
    if (m_keepCursorOnScreen && drawn) {
        // The position has to be set before measuring, because KeepCursorOnScreen reads the zone
        // from the sprite. The corrected position is set again below.
        drawn->SetPosition(x, y);
        if (drawn == current && current != m_lastDrawnCursor && current->GetCurrentFrame() != 0)
            current->RestartAnimation();
        KeepCursorOnScreen(drawn, x, y);
    }
    m_cursorX = x;
    m_cursorY = y;
    const bool drawable = CursorDrawable();
    if (drawn) {
        drawn->SetPosition(x, y);
        if (drawable) {
            drawn->Update(StorePlayTime());
            if (!m_cursorAboveItem)
                PaintCursor(drawn, drawn == current);
        }
    }
    // An attached item can stay visible with the cursor off. It follows the corrected position, so
    // it shifts along with a cursor kept on screen.
    if (m_cursorItem && (m_inputSwitch.IsOn() || m_cursorItemAlwaysDrawn)) {
        m_cursorItem->SetPosition(x + m_cursorItemX, y + m_cursorItemY);
        m_cursorItem->OnPaint();
    }
    // Later painting lies on top: the cursor is painted after the item here, or before it above,
    // never both.
    if (drawn && drawable && m_cursorAboveItem)
        PaintCursor(drawn, drawn == current);
    m_cursorChosen = false;
    // Remembers the game's cursor even if the menu's was drawn, so a trip through the menu does
    // not count as a change of cursor.
    m_lastDrawnCursor = current;
    return 0;
}

// ---- Install discs -------------------------------------------------------------

// Answers whether the disc is now in a drive. A request for another disc
// while the prompt waits is refused: no drive holds it.
bool CCore::FindDisc(int disc, void* user)
{
    auto* core = static_cast<CCore*>(user);
    if (!core || core->m_developerMode)
        return false;
    // Requests count discs from 0 and the drive search from 1, so request 0 looks for disc 1.
    const int32_t number = disc + 1;
    if (const int32_t drive = core->FindDiscDrive(number); drive != 0) {
        core->m_fileManager.SetDiscDrive(number, drive);
        return true;
    }
    // The frames run by PromptForDisc can lead back here. Refusing keeps one waiting loop from
    // starting inside another.
    if (s_discPrompting) {
        core->m_wantedDisc = number;
        return false;
    }
    return core->PromptForDisc(number);
}

// Runs frames, with the window's messages pumped between them, until the
// disc shows up. Without a window the player is told once in a box and the
// drives are looked at once more: nothing could end a longer wait.
bool CCore::PromptForDisc(int32_t disc)
{
    CWindow* window = CWindow::GetCurrent();
    if (!window || !CDisplay::GetWindowHandle()) {
        Platform::MessageBoxA(GetDiscPromptText(disc).c_str(), GetDiscLabelText().c_str(),
                              Platform::MB_OKCANCEL | Platform::MB_ICONEXCLAMATION);
        const int32_t drive = FindDiscDrive(disc);
        if (drive != 0)
            m_fileManager.SetDiscDrive(disc, drive);
        return drive != 0;
    }
    // Set before the first frame is run, so a disc request made during the prompt is already
    // refused.
    s_discPrompting = true;
    m_inputSwitch.SetSecondFlag(false);
    ShowCursor(true);
    // Has no effect while an unreleased script cursor is current or the prompt's slot is empty.
    SetCurCursor(kDiscPromptCursor);
    m_cursorShown = false;
    ClearScreen();
    Present();
    m_scriptsPaused = true;
    m_wantedDisc = disc;
    ShowMessageTBox(nullptr, GetDiscPromptText(disc).c_str(), false, false, -1);
    m_waitingForDisc = true;
    const bool cursorOn = m_inputSwitch.IsOn();
    ShowCursor(false);
    int32_t drive = 0;
    // The drives are looked at before the first round, so a disc inserted in the meantime ends the
    // wait without another frame. Pumping messages keeps the window responding.
    while ((drive = FindDiscDrive(disc)) == 0) {
        window->Pump();
        Frame();
    }
    Platform::Sleep(kDiscFoundPause);
    CloseMessageBox();
    m_scriptsPaused = false;
    m_waitingForDisc = false;
    ShowCursor(cursorOn);
    m_fileManager.SetDiscDrive(disc, drive);
    // Cleared last, so requests made while the prompt is being taken down are still refused.
    s_discPrompting = false;
    return true;
}
