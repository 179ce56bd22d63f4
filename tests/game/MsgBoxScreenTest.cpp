// The game's scripted question, opened through the game core's screen
// factory over a small install: its elements, its answer to the script that
// asked, the cursor it locks and what its closing gives back.
#include "core/Interface.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "game/MsgBoxInterface.h"
#include "game/MsgBoxScreen.h"
#include "platform/Clock.h"
#include "script/ScriptFunction.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/WindowFixture.h"
#include "ui/ButtonItem2.h"
#include "ui/KeyboardQueue.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The iterator-range constructor copies by length, so the zero bytes found in sprites, sounds and
// string tables survive on their way into WriteData. Building the string from a bare char pointer
// would stop at the first zero.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A sprite of one frame of w x h drawn at (x, y) of the reference screen.
std::string Sprite(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The frame carries its own screen position, which is how a question's element learns where it
    // sits: expectBox further down measures the widgets against these same numbers. Positions are
    // narrowed to 16 bits, so they have to fit an int16_t; the largest one used here is 604.
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(SpriteImage::Filled(w, h, 0xFF406080), int16_t(x), int16_t(y));
    return Bytes(writer.Build());
}

// Where the question's pieces sit, in pixels: x, y, width, height.
struct Box {
    int32_t x, y, w, h;
};
// The three buttons lie wholly inside the background: they span x 300 to 724 and y 460 to 500,
// within 262 to 762 and 234 to 534. That leaves room for a press that hits the background but no
// button, which the press test needs.
const Box kBackground = {262, 234, 500, 300};
const Box kButtons[3] = {{300, 460, 120, 40}, {452, 460, 120, 40}, {604, 460, 120, 40}};

// Each test gets its own core with its game page already open. The tests open a question with
// Open, drive it with Pointer, read what the script heard with Answers and leave with Close.
class MsgBoxScreenTest : public ::testing::Test {
protected:
    // The order matters here. The clock is set first so that the core is built on controlled time,
    // then the whole install is written, and the core is created over the finished folder.
    MsgBoxScreenTest()
    {
        // The last argument 0 keeps a driver already set in the environment, so a run can still be
        // made with another one.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        s_clock = 1000000;
        // The clock counts milliseconds while the source hands out a figure a million times
        // larger, that is nanoseconds. The lambda captures nothing, which works because s_clock is
        // static.
        Platform::SetTimeSource([] { return s_clock * 1000000; });
        std::string list = "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                           "AddFile(\"Txt\\demo.bin\",255,0)\n";
        for (const char* file : {"Scp\\Interface\\MsgBox.scp", "Scp\\Interface\\MsgboxInterface.scp",
                                 "Spr\\I_fond_popup.SPR", "Spr\\I_popup_non.SPR", "Spr\\I_popup_close.SPR",
                                 "Spr\\I_popup_oui.SPR", "Spr\\Cursor.spr", "WAV\\choixmenu.wav", "WAV\\ouverturemenu.wav"})
            list += std::string("AddFile(\"") + file + "\",255,0)\n";
        m_install.WriteData("INS/Install.ins", list);
        // ActionNotify appends "action:name;" to one growing string, although the name is its
        // first parameter. A click on the second button therefore adds "Clic:MsgBox_Button2;", and
        // the order of answers can be read from the string.
        m_install.WriteData("Scp/Interface.scp",
                            "INTERFACE = {}\nANSWERS = ''\nfunction INTERFACE.Initialize() end\n"
                            "function INTERFACE.ActionNotify(n, a, v1, v2) ANSWERS = ANSWERS .. a .. ':' .. n .. ';' "
                            "end\n");
        m_install.WriteData("Scp/Interface/MsgBox.scp", "MSGBOX = {}\nfunction MSGBOX.Initialize() return 1 end\n");
        // Update does nothing but count its calls, so a test can compare PAGEUPDATES with the
        // number of updates it made itself.
        m_install.WriteData("Scp/Interface/MsgboxInterface.scp",
                            "MSGBOXINTERFACE = {}\nPAGEUPDATES = 0\n"
                            "function MSGBOXINTERFACE.Initialize() return 1 end\n"
                            "function MSGBOXINTERFACE.Update(ms) PAGEUPDATES = PAGEUPDATES + 1 end\n");
        m_install.WriteData("Spr/I_fond_popup.SPR", Sprite(kBackground.x, kBackground.y, kBackground.w, kBackground.h));
        // The order of these files has to match kButtons, because the loop below pairs them by
        // index: I_popup_oui gets the third box, the one button 3 is checked against.
        const char* sprites[3] = {"Spr/I_popup_non.SPR", "Spr/I_popup_close.SPR", "Spr/I_popup_oui.SPR"};
        for (int i = 0; i < 3; ++i)
            m_install.WriteData(sprites[i], Sprite(kButtons[i].x, kButtons[i].y, kButtons[i].w, kButtons[i].h));
        m_install.WriteData("Spr/Cursor.spr", Sprite(0, 0, 8, 8));
        // 4410 samples of two bytes at 22050 Hz make 0.2 s of silence. A sound just started is
        // thus still running when the test asks whether it plays.
        const std::vector<uint8_t> pcm(4410 * 2, 0);
        const std::string wav = Bytes(MakeWav(1, 22050, 16, pcm));
        m_install.WriteData("WAV/choixmenu.wav", wav);
        m_install.WriteData("WAV/ouverturemenu.wav", wav);
        CStringTableWriter strings;
        strings.Add(1313, "Disc %d");
        strings.Add(12, "Leave the island?");
        for (uint32_t id : {40u, 41u, 42u})
            strings.Add(id, "label " + std::to_string(id));
        m_install.WriteData("Txt/demo.bin", Bytes(strings.Build()));

        CCore::SetInstance(nullptr);
        m_core = new CAdventureCore(m_install.ExecutablePath());
        CCore::SetInstance(m_core);
        // gtest's ASSERT macros return from the function they stand in and cannot be used in a
        // constructor, hence EXPECT. The page current after Create is kept in m_game, as the one
        // that closing a question must bring back.
        EXPECT_TRUE(m_core->Create(CCoreInstall::Parameters()));
        m_game = m_core->GetInterface();
    }
    ~MsgBoxScreenTest() override
    {
        // The mouse, the keyboard queue, the core instance and the time source outlive the
        // fixture, so they are put back for the next test. The time source goes last, which keeps
        // the hand-driven clock in place while the core is being let go.
        GetMouse().SetButtons(0);
        GetMouse().SetPosition(0, 0);
        CKeyboardQueue::Destroy();
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        Platform::SetTimeSource({});
    }

    // Asks the factory for the question and lets the core open it.
    CMsgBoxInterface* Open(int32_t text, int32_t b1, int32_t b2, int32_t b3)
    {
        // A null result has two causes: the factory gave no question screen, or after the queue
        // ran the current page is not a question. The second is how a page that failed to open
        // shows itself to the tests.
        auto* screen = dynamic_cast<CMsgBoxScreen*>(m_core->CreateInterface("MsgBox"));
        if (!screen)
            return nullptr;
        // The numbers have to be in place before the queue runs, since that is when the screen
        // opens and its elements are chosen from them.
        screen->SetParameters(text, b1, b2, b3);
        m_core->RunCommandQueue();
        m_screen = screen;
        return dynamic_cast<CMsgBoxInterface*>(m_core->GetInterface());
    }
    void Close()
    {
        // The queue runs right after the request, so that whatever the closing has left in it is
        // done before the caller looks at the current page.
        m_core->CloseScreen();
        m_core->RunCommandQueue();
    }
    // One page update with the left button as given, the pointer at (x, y).
    void Pointer(CMsgBoxInterface& page, int32_t x, int32_t y, bool down)
    {
        // The core samples the buttons after the mouse has been changed and before the page
        // updates, otherwise the page would work with the previous state. The clock moves 20 ms
        // per call, so successive updates never share a time.
        GetMouse().SetPosition(x, y);
        GetMouse().SetButtons(down ? CMouse::kLeft : 0);
        m_core->SampleMouseButtons();
        s_clock += 20;
        page.Update(int32_t(m_core->GetTime()));
    }
    std::string Answers()
    {
        // Notifications wait in the script manager until flushed, so reading the global without
        // this step could miss the latest answer. ANSWERS is not emptied by the read: a later call
        // returns the earlier answers as well.
        m_core->GetScriptManager().FlushActionNotifies();
        std::string answers;
        CScriptFunction::GetGlobalString("ANSWERS", answers);
        return answers;
    }
    std::string Log() const { return m_install.Folder().Read("bin/report.log"); }

    // Milliseconds, set back to 1000000 by the constructor for each test. It is static so that the
    // time source can read it without capturing the fixture.
    static inline uint64_t s_clock = 0;
    // Members are destroyed after the destructor's body, so the install folder still exists while
    // the core is being let go.
    CCoreInstall m_install;
    CAdventureCore* m_core = nullptr;
    CInterface* m_game = nullptr;
    CMsgBoxScreen* m_screen = nullptr;
};

// Text first, then buttons 1 to 3: a -1 leaves its element out.
TEST_F(MsgBoxScreenTest, EachParameterOtherThanMinusOneShowsItsElement)
{
    struct Case {
        int32_t text, b1, b2, b3;
        const char* shown;  // text, buttons 1 to 3: x shown, . left out
    };
    const Case kCases[] = {
        {12, -1, -1, 40, "x..x"},
        {-1, -1, -1, -1, "...."},
        {12, 40, 41, 42, "xxxx"},
        {-1, 41, -1, -1, ".x.."},
    };
    // The cases share one core, so each question is closed before the next opens; otherwise the
    // next would have this one as its previous page instead of the game's. The first case, 12 -1
    // -1 40, reads as text, no button 1, no button 2, button 3: "x..x".
    for (const Case& c : kCases) {
        CMsgBoxInterface* page = Open(c.text, c.b1, c.b2, c.b3);
        ASSERT_NE(page, nullptr) << c.shown << Log();
        std::string shown = page->GetText() ? "x" : ".";
        for (int n = 1; n <= 3; ++n)
            shown += page->GetButton(n) ? "x" : ".";
        EXPECT_EQ(shown, c.shown);
        ASSERT_NE(page->GetBackground(), nullptr) << "the background always shows";
        EXPECT_FALSE(page->GetBackground()->IsEnabled());
        // The root holds the background, the buttons and the text in that order.
        std::vector<std::string> order;
        for (CWidget* widget : page->GetRoot()->GetChildren())
            order.push_back(widget->GetName());
        // The expected list is built from what the page reports, so an element that was left out
        // must also be absent from the root and not merely hidden there.
        std::vector<std::string> expected = {"MessageBox"};
        for (int n = 1; n <= 3; ++n)
            if (page->GetButton(n))
                expected.push_back("MsgBox_Button" + std::to_string(n));
        if (page->GetText())
            expected.push_back("MsgBox_Txt");
        EXPECT_EQ(order, expected) << c.shown;
        Close();
        EXPECT_EQ(m_core->GetInterface(), m_game) << c.shown;
    }
}

// The command word hands its numbers over as text, then buttons 1 to 3.
TEST_F(MsgBoxScreenTest, TheCommandWordGivesTheTextFirst)
{
    // The word's answer "1" comes before the page is current: the queue still has to run, as it
    // does in Open.
    EXPECT_EQ(m_core->ExecuteCommand("MsgBox", "12 -1 -1 40"), "1");
    m_core->RunCommandQueue();
    auto* page = dynamic_cast<CMsgBoxInterface*>(m_core->GetInterface());
    ASSERT_NE(page, nullptr) << Log();
    ASSERT_NE(page->GetText(), nullptr);
    auto* text = dynamic_cast<CTxtItem*>(page->GetText()->GetItem());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Leave the island?");
    EXPECT_EQ(page->GetButton(1), nullptr);
    EXPECT_EQ(page->GetButton(2), nullptr);
    ASSERT_NE(page->GetButton(3), nullptr);
    auto* button = dynamic_cast<CButtonItem2*>(page->GetButton(3)->GetItem());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetLabel(), nullptr);
    EXPECT_EQ(button->GetLabel()->GetText(), "label 40");
    Close();
}

TEST_F(MsgBoxScreenTest, TheElementsCarryTheirStringsAndSpriteZones)
{
    CMsgBoxInterface* page = Open(12, -1, -1, 40);
    ASSERT_NE(page, nullptr) << Log();
    const float w = m_core->GetScreenWidth();
    const float h = m_core->GetScreenHeight();
    // Widgets hold positions and sizes as fractions of the screen, so they are multiplied back to
    // pixels. The 0.01 pixel tolerance absorbs the float rounding of that round trip.
    const auto expectBox = [&](const CWidget* widget, const Box& box) {
        EXPECT_NEAR(widget->GetX() * w, box.x, 0.01) << widget->GetName();
        EXPECT_NEAR(widget->GetY() * h, box.y, 0.01) << widget->GetName();
        EXPECT_NEAR(widget->GetWidth() * w, box.w, 0.01) << widget->GetName();
        EXPECT_NEAR(widget->GetHeight() * h, box.h, 0.01) << widget->GetName();
    };
    expectBox(page->GetBackground(), kBackground);
    CWidget* third = page->GetButton(3);
    ASSERT_NE(third, nullptr);
    expectBox(third, kButtons[2]);
    EXPECT_TRUE(third->IsEnabled());
    auto* button = dynamic_cast<CButtonItem2*>(third->GetItem());
    ASSERT_NE(button, nullptr);
    // The item inside is called "Button3", while its widget is MsgBox_Button3. Scripts receive the
    // widget's name, so the two must not be mixed up.
    EXPECT_EQ(button->GetName(), "Button3");
    ASSERT_NE(button->GetLabel(), nullptr);
    EXPECT_EQ(button->GetLabel()->GetText(), "label 40");
    EXPECT_EQ(button->GetDisabledColour(), 0xFF808080u);
    EXPECT_EQ(button->GetHighlightedColour(), 0xFFFFFFFFu);

    CWidget* text = page->GetText();
    ASSERT_NE(text, nullptr);
    auto* item = dynamic_cast<CTxtItem*>(text->GetItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetText(), "Leave the island?");
    EXPECT_EQ(item->GetFont(), 9);
    EXPECT_EQ(item->GetHorizontalAlign(), 2);
    // The text has no sprite to take a place from. Its corner lies 62 pixels right of and 72 below
    // the background's corner at (262, 234).
    EXPECT_NEAR(text->GetX() * w, 324, 0.01);
    EXPECT_NEAR(text->GetY() * h, 306, 0.01);
    EXPECT_FALSE(text->IsEnabled());
}

TEST_F(MsgBoxScreenTest, APressPlaysChoixAndItsReleaseAnswersThePreviousScript)
{
    CMsgBoxInterface* page = Open(12, 40, 41, 42);
    ASSERT_NE(page, nullptr) << Log();
    EXPECT_EQ(page->GetPreviousInterface(), m_game);
    CSoundManagerEx* sounds = page->GetSoundManager();
    ASSERT_TRUE(sounds->HasSound("Choix"));
    ASSERT_TRUE(sounds->HasSound("Ouverture"));
    const Box& second = kButtons[1];
    // The middle of the second button: 452 + 60 = 512 across and 460 + 20 = 480 down.
    const int32_t x = second.x + second.w / 2;
    const int32_t y = second.y + second.h / 2;
    // A first update with the button up places the pointer, so the next one is a real change from
    // up to down and not a button already held when the page first looked.
    Pointer(*page, x, y, false);
    EXPECT_FALSE(sounds->IsSndPlaying("Choix"));
    Pointer(*page, x, y, true);
    EXPECT_TRUE(sounds->IsSndPlaying("Choix")) << "on the press";
    EXPECT_EQ(Answers(), "") << "nothing before the release";
    Pointer(*page, x, y, false);
    EXPECT_EQ(Answers(), "Clic:MsgBox_Button2;");

    // A press and release on the background, or off the box, answers nothing.
    for (const auto& [px, py] : {std::pair{kBackground.x + 10, kBackground.y + 10}, std::pair{5, 5}}) {
        Pointer(*page, px, py, true);
        Pointer(*page, px, py, false);
    }
    EXPECT_EQ(Answers(), "Clic:MsgBox_Button2;");
    // Three updates for the click and two for each of the two misses make 7. A new Pointer call
    // above changes this number.
    float updates = 0;
    EXPECT_TRUE(CScriptFunction::GetGlobalNumber("PAGEUPDATES", updates));
    EXPECT_EQ(updates, 7.0f) << "the page script runs at every update";
}

TEST_F(MsgBoxScreenTest, WhileOpenTheCursorIsFourteenAndTheReleaseFreesIt)
{
    // Both cursors use the same file, so the checks below compare the cursor items themselves and
    // not their pictures.
    for (int32_t index : {8, 14})
        ASSERT_TRUE(m_core->Cursor(index, "Spr\\Cursor.spr")) << Log();
    // Cursor 8 is chosen before the question opens, which gives the closing something definite to
    // bring back.
    m_core->SetCurCursor(8);
    CMsgBoxInterface* page = Open(12, 40, -1, -1);
    ASSERT_NE(page, nullptr) << Log();
    EXPECT_EQ(m_core->GetCurCursorItem(), static_cast<CItem*>(m_core->GetCursorSprite(14)));
    // Hovering a button asks for the pointing cursor: the lock keeps 14.
    Pointer(*page, kButtons[0].x + 5, kButtons[0].y + 5, false);
    EXPECT_EQ(m_core->GetCurCursorItem(), static_cast<CItem*>(m_core->GetCursorSprite(14)));

    // The keys are pushed while the question is open, so an empty queue after Close can only be
    // the work of closing.
    CKeyboardQueue::Instance().Push('a');
    CKeyboardQueue::Instance().Push('b');
    Close();
    EXPECT_EQ(m_core->GetInterface(), m_game);
    EXPECT_EQ(CKeyboardQueue::Instance().GetCount(), 0) << "keys typed at the question are dropped";
    EXPECT_EQ(CKeyboardQueue::Instance().Pop(), 0);
    EXPECT_EQ(m_core->GetCurCursorItem(), static_cast<CItem*>(m_core->GetCursorSprite(8)));
}

TEST_F(MsgBoxScreenTest, APageWithoutItsScriptNeverBecomesCurrent)
{
    // The script is replaced after the core was created with a good one, so this relies on the
    // page's script being read when the question opens. The text is a Lua syntax error, so the
    // page cannot load it.
    m_install.WriteData("Scp/Interface/MsgboxInterface.scp", "this is not lua (");
    EXPECT_EQ(Open(12, 40, -1, -1), nullptr);
    EXPECT_EQ(m_core->GetInterface(), m_game);
    EXPECT_EQ(m_core->GetCurScreen(), nullptr) << "the screen closed at once";
}

TEST_F(MsgBoxScreenTest, ASecondQuestionAnswersTheFirst)
{
    CMsgBoxInterface* first = Open(12, 40, -1, -1);
    ASSERT_NE(first, nullptr);
    // The second question opens on top of the first, whose page is kept meanwhile. Each Close then
    // takes away one level: second to first, then first to the game's page.
    CMsgBoxInterface* second = Open(12, -1, 41, -1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPreviousInterface(), first);
    Close();
    EXPECT_EQ(m_core->GetInterface(), first);
    Close();
    EXPECT_EQ(m_core->GetInterface(), m_game);
}

}  // namespace
