/*
 * Runs a core through single frames and direct calls to check its cursors, centre-view mode, disc
 * prompt and handling of system keys. Cursor loads a sprite into a slot, SetCurCursor makes a slot
 * current, and DrawCursor places its sprite at the mouse and steps its animation. Opened screens
 * and posted script actions take effect later, when the command queue or a frame runs, so the
 * tests run these before they look at the result.
 */
#include "tests/core/FrameFixture.h"

#include "framework/Application.h"
#include "framework/Display.h"
#include "framework/KeyNames.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"
#include "tests/support/SpriteWriter.h"
#include "ui/Screen.h"
#include "ui/SprItem.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

using ::testing::HasSubstr;

class CursorTest : public FrameTest {
protected:
    CursorTest()
    {
        WriteSprite("spr/C_Arrow.SPR", 32);
        WriteSprite("spr/C_Hand.SPR", 16);
    }
    // Gives each sprite two frames, because the animation test needs a second one to move on to.
    void WriteSprite(const std::string& name, int32_t size) const
    {
        CSpriteWriter writer = CSpriteWriter::Sprite();
        writer.AddFrame(SpriteImage::Filled(size, size, 0xFFFFFFFF));
        writer.AddFrame(SpriteImage::Filled(size, size, 0xFF000000));
        const std::vector<uint8_t> bytes = writer.Build();
        WriteRootFile(name, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(CursorTest, ASlotOutsideTheTableIsRefused)
{
    // The slots run from 0 to 15, so these are the nearest values outside on either side.
    for (const int32_t index : {16, -1}) {
        EXPECT_FALSE(m_core->Cursor(index, "spr\\C_Arrow.SPR"));
        EXPECT_THAT(Log(), HasSubstr("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n"));
    }
    EXPECT_FALSE(m_core->Cursor(3, "spr\\Missing.SPR"));
    EXPECT_EQ(m_core->GetCursorSprite(3), nullptr);
}

TEST_F(CursorTest, TwoSlotsOfOneFileShareOneSprite)
{
    const size_t items = m_core->GetGlobalItems().size();
    ASSERT_TRUE(m_core->Cursor(2, "spr\\C_Arrow.SPR")) << Log();
    ASSERT_TRUE(m_core->Cursor(5, "SPR\\c_arrow.spr"));
    EXPECT_EQ(m_core->GetCursorSprite(2), m_core->GetCursorSprite(5));
    // The second name differs only in case, so it finds the sprite already loaded and the global
    // items grow by one, not two.
    EXPECT_EQ(m_core->GetGlobalItems().size(), items + 1);
}

TEST_F(CursorTest, TheScriptCursorStaysUntilReleased)
{
    ASSERT_TRUE(m_core->Cursor(3, "spr\\C_Arrow.SPR"));
    ASSERT_TRUE(m_core->Cursor(15, "spr\\C_Hand.SPR"));
    EXPECT_TRUE(m_core->SetCurCursor(15));
    // While slot 15 is current, other slots are refused until ReleaseCursor.
    EXPECT_FALSE(m_core->SetCurCursor(3));
    EXPECT_EQ(m_core->GetCurCursor(), 15);
    m_core->ReleaseCursor();
    EXPECT_TRUE(m_core->SetCurCursor(3));
    // False also when nothing changes: slot 3 is already current, and slot 4 below has no sprite.
    EXPECT_FALSE(m_core->SetCurCursor(3));
    EXPECT_FALSE(m_core->SetCurCursor(4));
    EXPECT_EQ(m_core->GetCurCursor(), 3);
}

// A cursor asked for by an item's script is chosen when the frame delivers
// the actions, which no frame does while a transition runs.
TEST_F(CursorTest, ACursorActionWaitsForTheEndOfATransition)
{
    ASSERT_TRUE(m_core->Cursor(3, "spr\\C_Arrow.SPR"));
    m_core->makeTransitions = true;
    m_core->transitionUpdates = 1;
    m_core->StartTransition(7);
    // The transition takes up the first frame, so the action stays queued and slot 8 remains
    // current; the second frame delivers it and selects slot 3.
    m_core->GetScriptManager().PostActionNotify(-1, "dummy", "SetCursor", 0, 3);
    RunFrame();
    EXPECT_EQ(m_core->GetCurCursor(), 8);
    RunFrame();
    EXPECT_EQ(m_core->GetCurCursor(), 3);
}

struct EdgeCase {
    int32_t mouseX;
    int32_t mouseY;
    float x;
    float y;
};

TEST_F(CursorTest, TheCursorIsKeptOnTheScreen)
{
    ASSERT_TRUE(m_core->Cursor(8, "spr\\C_Arrow.SPR"));
    const float w = m_core->GetScreenWidth();
    const float h = m_core->GetScreenHeight();
    // Mouse positions are pixels, results fractions of the screen. The 32 pixel sprite is kept
    // wholly visible: on a screen 640 wide, a mouse at 630 gives (640 - 32) / 640 = 0.95, and a
    // negative position gives 0.
    const EdgeCase kCases[] = {
        {100, 100, 100 / w, 100 / h},
        {int32_t(w) - 10, 50, (w - 32) / w, 50 / h},
        {20, int32_t(h) - 1, 20 / w, (h - 32) / h},
        {int32_t(w) + 500, -40, (w - 32) / w, 0.0f},
    };
    for (const EdgeCase& c : kCases) {
        GetMouse().SetPosition(c.mouseX, c.mouseY);
        m_core->DrawCursor();
        EXPECT_NEAR(m_core->GetCursorX(), c.x, 1e-5) << c.mouseX;
        EXPECT_NEAR(m_core->GetCursorY(), c.y, 1e-5) << c.mouseY;
    }
}

TEST_F(CursorTest, ANewCurrentCursorRestartsItsAnimation)
{
    ASSERT_TRUE(m_core->Cursor(8, "spr\\C_Arrow.SPR"));
    ASSERT_TRUE(m_core->Cursor(3, "spr\\C_Hand.SPR"));
    uint64_t now = 100'000'000'000;
    Platform::SetTimeSource([&now] { return now; });
    Activate(true);
    CSprItem* hand = m_core->GetCursorSprite(3);
    // Moved off frame 0 by hand, so that the return to 0 at the first draw shows the restart.
    hand->SetCurrentFrame(1);
    ASSERT_TRUE(m_core->SetCurCursor(3));
    m_core->DrawCursor();
    EXPECT_EQ(hand->GetCurrentFrame(), 0);
    now += 70'000'000;
    m_core->DrawCursor();
    EXPECT_EQ(hand->GetCurrentFrame(), 1);
}

TEST_F(CursorTest, CentreViewNeedsTheCentreMouseOption)
{
    m_core->CenterView(true);
    EXPECT_FALSE(m_core->IsCenterViewMode());
}

class CentredCursorTest : public FrameTest {
protected:
    // These settings carry bCenterMouse=1; without it CenterView(true) has no effect, as the test
    // above shows.
    CentredCursorTest() : FrameTest("[OPTION]\nLOG=1\nDEVMODE=1\nbCenterMouse=1\n") {}
};

// A screen turns centre-view mode off while it is open and gives it back
// when it closes.
TEST_F(CentredCursorTest, AScreenKeepsTheCentreViewModeOfItsOpener)
{
    m_core->CenterView(true);
    EXPECT_TRUE(m_core->IsCenterViewMode());
    class CPlainScreen : public CScreen {
    public:
        bool Create() override { return true; }
    };
    // Opening and closing are only queued; the mode changes when RunCommandQueue carries them out.
    m_core->OpenScreen(new CPlainScreen);
    m_core->RunCommandQueue();
    EXPECT_FALSE(m_core->IsCenterViewMode());
    m_core->CloseScreen();
    m_core->RunCommandQueue();
    EXPECT_TRUE(m_core->IsCenterViewMode());
}

TEST_F(FrameTest, TheWindowProcedureAnswersForTheSystemCursorAndMenuKey)
{
    Platform::WindowHandle window = CDisplay::GetWindowHandle();
    m_core->SetFullScreen(true);
    EXPECT_EQ(CCore::WindowProc(window, Platform::WM_SETCURSOR, 0, 0), 0);
    // The system uses the low four bits of this parameter itself, so the command must be
    // recognised with the 3 mixed in. Answering 0 keeps the key from opening the window menu.
    EXPECT_EQ(CCore::WindowProc(window, Platform::WM_SYSCOMMAND, Platform::SC_KEYMENU | 3, 0), 0);
}

class DiscTest : public FrameTest {
protected:
    // Empty settings leave developer mode off, in which FindDisc would return false without a
    // prompt.
    DiscTest() : FrameTest("") {}
};

// The prompt runs frames until the disc shows up; a request for another disc
// meanwhile is refused, since no drive holds it.
TEST_F(DiscTest, ThePromptWaitsForItsDiscAndRefusesAnother)
{
    Platform::SetTimeSource([] { return uint64_t(1'000'000'000); });
    int32_t calls = 0;
    bool nested = true;
    // FindDisc counts discs from 0, this callback from 1: FindDisc(1) looks for disc 2, which is
    // found from the fourth call on. The nested FindDisc(2) looks for disc 3, which gets 0 at any
    // call.
    m_core->findDisc = [&](int32_t disc) {
        ++calls;
        if (calls == 2) {
            EXPECT_TRUE(m_core->IsWaitingForDisc());
            nested = CCore::FindDisc(2, m_core);
        }
        return calls < 4 || disc != 2 ? 0 : 5;
    };
    const uint32_t presented = m_core->GetPresentedFrames();
    EXPECT_TRUE(CCore::FindDisc(1, m_core));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(m_core->IsWaitingForDisc());
    EXPECT_GT(m_core->GetPresentedFrames(), presented + 1);
}

TEST_F(FrameTest, DeveloperModeNeverAsksForADisc)
{
    // Reports the disc as present, so the false below comes from developer mode and not from a
    // failed search.
    m_core->findDisc = [](int32_t) { return 5; };
    EXPECT_FALSE(CCore::FindDisc(0, m_core));
}

// Alt+F4 ends the program through its terminate callback when the key is
// released; F4 alone does not. The callback leaves with a code of its own.
TEST_F(FrameTest, AltF4EndsTheProgram)
{
    // This style starts the test program afresh for the child instead of going on from a bare
    // fork, which would carry over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetTerminateCallback([](CApplication&) { std::_Exit(7); });
    CKeyboard& keyboard = GetKeyboard();
    keyboard.InstallKeyTable(DirectInputKeyTable(), nullptr);
    const auto release = [&keyboard](const char* key) {
        // ReportKeyRelease takes no key, so the released one has to be set first.
        keyboard.SetLastKey(keyboard.ToPlatformCode(KeyCodeFromName(key)));
        keyboard.ReportKeyRelease();
    };
    // If F4 alone ended the program, the test process itself would leave here with code 7.
    release("f4");
    // The block runs in the child process, so Alt is not left held down for later tests.
    EXPECT_EXIT(
        {
            keyboard.SetKeyDown(keyboard.ToPlatformCode(KeyCodeFromName("alt")), true);
            release("f4");
        },
        ::testing::ExitedWithCode(7), "");
    SetTerminateCallback(nullptr);
}
