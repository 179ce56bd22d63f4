// The comics screen, opened through the game core's screen factory over a
// small install whose in-game interface is the game's: frames advancing by
// time, by click and by voice, the fade, the sound's jumps, captions and the
// end told to the page's script and the scene's.
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "game/AdventureInterface.h"
#include "game/Comics.h"
#include "game/ComicsInterface.h"
#include "platform/Clock.h"
#include "script/ScriptFunction.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/WindowFixture.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives a comics page opened from a small install on disk, on a clock that the tests move by
// hand, so nothing waits for real time. The fixture writes scripts, sprites, sound and a level,
// then starts the core with a HUD that records what reaches it. Open queues the screen and runs
// the command queue to get the page; Tick moves the clock, sets the mouse button and updates the
// page. The end told to the scripts gathers in Lua globals, read after the action notifies are
// flushed. Clock and settings are process-wide, so the destructor resets them.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The in-game interface, noting the words passed on to it and counting its
// drawings.
class CWordHud : public CAdventureInterface {
public:
    using CAdventureInterface::CAdventureInterface;
    void Draw() override
    {
        // Counts before handing on, so the HUD still draws as usual and a test can zero the
        // counter and see whether one page drawing reached it.
        ++draws;
        CAdventureInterface::Draw();
    }
    // Answers with a fixed word instead of calling the base class. A test that gets "hud" back
    // from the page knows that the answer came from here. A null argument is noted as empty, since
    // a string cannot be made from a null pointer.
    std::optional<std::string> ExecuteCommand(const char* word, const char* argument) override
    {
        words.push_back(std::string(word) + "(" + (argument ? argument : "") + ")");
        return std::string("hud");
    }
    std::vector<std::string> words;
    int32_t draws = 0;
};

class ComicsScreenTest : public ::testing::Test {
protected:
    // The strip's frames are 0 to 2, so a current frame of 3 means that the comics has run past
    // its last one.
    static constexpr int32_t kFrames = 3;

    ComicsScreenTest()
    {
        // The final 0 keeps a video driver already set in the environment; offscreen is the choice
        // when there is none.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The clock counts milliseconds and the time source multiplies by 1000000 to give
        // nanoseconds. It starts well above zero because one test steps it back by 500, which
        // would wrap an unsigned value near zero.
        s_clock = 1000000;
        Platform::SetTimeSource([] { return s_clock * 1000000; });
        std::string list = "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                           "AddFile(\"Txt\\demo.bin\",255,0)\n";
        for (const char* file : {"Scp\\Interface\\Comics.scp", "Scp\\Interface\\ComicsInterface.scp",
                                 "Spr\\Strip.spr", "Spr\\bdiStrip.spr", "Snd\\Strip.wav", "Levels\\Gate.lvl",
                                 "Scp\\Gate.scp"})
            list += std::string("AddFile(\"") + file + "\",255,0)\n";
        m_install.WriteData("INS/Install.ins", list);
        m_install.WriteData("Scp/Interface/Comics.scp", "COMICS = {}\nfunction COMICS.Initialize() return 1 end\n");
        // ActionNotify appends action, colon, name and semicolon to ENDS. It adds rather than
        // overwrites, so a notice sent twice would show as two entries.
        m_install.WriteData("Scp/Interface/ComicsInterface.scp",
                            "COMICSINTERFACE = {}\nENDS = ''\nfunction COMICSINTERFACE.Initialize() return 1 end\n"
                            "function COMICSINTERFACE.ActionNotify(n, a, v1, v2) ENDS = ENDS .. a .. ':' .. n .. ';' "
                            "end\n");
        CSpriteWriter strip = CSpriteWriter::Sprite();
        // Each image is 64 wide and placed 70 further right than the one before, at 0, 70 and 140,
        // so the frames do not overlap. The blue part rises from 0x40 to 0x80 and 0xC0 to tell
        // them apart.
        for (int32_t i = 0; i < kFrames; ++i)
            strip.AddFrame(SpriteImage::Filled(64, 48, 0xFF000000u | uint32_t(0x40 * (i + 1))), int16_t(70 * i), 0);
        m_install.WriteData("Scp/Gate.scp", "GATE = {}\nGATE_ENDS = ''\nfunction GATE.Initialize() end\n"
                                            "function GATE.ActionNotify(n, a) GATE_ENDS = GATE_ENDS .. a .. ':' .. n "
                                            ".. ';' end\n");
        CLevelFileWriter level("Level1");
        // The reference points into the level being built, so name and script have to be filled in
        // through it before Build is called.
        LevelFileScene& gate = level.AddDecor("Garden", "Garden").scenes.emplace_back();
        gate.name = "Gate";
        gate.scriptFile = "Scp\\Gate.scp";
        m_install.WriteData("Levels/Gate.lvl", Bytes(level.Build()));
        m_install.WriteData("Spr/Strip.spr", Bytes(strip.Build()));
        m_install.WriteData("Spr/bdiStrip.spr", Bytes(strip.Build()));
        // One second takes 22050 samples of two bytes. Four of them leave room for the jump to
        // 1000 ms that the sound test checks.
        const std::vector<uint8_t> pcm(22050 * 2 * 4, 0);  // four seconds
        m_install.WriteData("Snd/Strip.wav", Bytes(MakeWav(1, 22050, 16, pcm)));
        CStringTableWriter strings;
        strings.Add(1313, "Disc %d");
        strings.Add(300, "A caption");
        strings.Add(301, "Another caption");
        m_install.WriteData("Txt/demo.bin", Bytes(strings.Build()));

        // The core takes ownership of the HUD, so m_hud is found again through the core and is a
        // borrowed pointer. The install's files are written before this call. A fatal ASSERT
        // cannot stand in a constructor, hence EXPECT.
        EXPECT_TRUE(m_install.StartGameCore(std::make_unique<CWordHud>(1024, 768), m_core));
        m_hud = dynamic_cast<CWordHud*>(m_core->GetMainInterface());
    }
    ~ComicsScreenTest() override
    {
        // The body runs before the members are destroyed, so the core instance is dropped while
        // m_install still exists. The logging switch, time source and centring flag are shared by
        // the whole process and would leak into the next test.
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        Platform::SetTimeSource({});
        CComicsInterface::SetCenterMouseAfterComics(true);
    }

    // The factory's comics over the HUD, filled as its script's words would,
    // frame times in milliseconds (-1 for none).
    CComicsInterface* Open(const char* sprite, const std::vector<int32_t>& times,
                           const std::vector<CComics::FrameText>& texts = {})
    {
        // A null result covers both a factory that made nothing and one that made another kind of
        // screen. The fields are filled in before the command queue runs, because the page becomes
        // the current interface during that run.
        auto* comics = dynamic_cast<CComics*>(m_core->CreateInterface("Comics"));
        if (!comics)
            return nullptr;
        comics->SetComicsScript("Scp\\Comics\\Strip.scp");
        comics->SetSpriteFile(sprite);
        comics->SetSoundFile("Snd\\Strip.wav");
        // A negative time skips the call, which leaves the frame without any time instead of
        // giving it a time of zero. Such a frame waits for a click.
        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] >= 0)
                comics->SetFrameTime(int32_t(i), times[i]);
        // The position in the list is the frame number, so earlier frames without a text need a
        // filler such as {-1, 0}.
        for (size_t i = 0; i < texts.size(); ++i)
            comics->SetFrameText(int32_t(i), texts[i].id, texts[i].kind);
        m_core->RunCommandQueue();
        m_comics = comics;
        // The cast gives null when the current interface is still the HUD, which is how a page
        // that could not be made shows in the tests.
        auto* page = dynamic_cast<CComicsInterface*>(m_core->GetInterface());
        if (page) {
            // The transition of the comics closed before is over.
            m_core->EndTransition();
            page->OnEndFrame(true);
        }
        return page;
    }
    // One page update after milliseconds, with or without a fresh click.
    void Tick(CComicsInterface& page, uint32_t milliseconds, bool click = false)
    {
        // The clock moves first, so the update sees the new time. The button counts as freshly
        // pressed because it is down now and up in the last state; it is released afterwards so
        // that the click does not last into the next update.
        s_clock += milliseconds;
        m_core->GetMouseButtons()[0] = click ? 1 : 0;
        m_core->GetLastMouseButtons()[0] = 0;
        page.Update(int32_t(m_core->GetTime()));
        m_core->GetMouseButtons()[0] = 0;
    }
    // The scene "Gate", whose script notes what it hears in GATE_ENDS.
    void EnterTheGate()
    {
        // An ASSERT that fails here leaves this helper but not the calling test. The level is
        // loaded before its state, decor and scene are set, since those are looked up by name in
        // it.
        ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Gate.lvl")) << Log();
        ASSERT_TRUE(m_core->RunSetStateLevel("Level1", "Garden", "Gate", ""));
        ASSERT_TRUE(m_core->SetCurDecor("Garden"));
        ASSERT_TRUE(m_core->SetCurScene("Gate"));
        ASSERT_NE(m_core->GetCurScene(), nullptr);
    }
    static std::string Ends(const char* global = "ENDS")
    {
        // Starts empty, and the result of the lookup is not checked, so a global that was not read
        // compares as no notices at all.
        std::string ends;
        CScriptFunction::GetGlobalString(global, ends);
        return ends;
    }
    std::string Log() const { return m_install.Folder().Read("bin/report.log"); }

    // Static, so that the time source's lambda can read it without a capture. The constructor sets
    // it again for each test.
    static inline uint64_t s_clock = 0;
    CCoreInstall m_install;
    CAdventureCore* m_core = nullptr;
    CWordHud* m_hud = nullptr;
    // Belongs to the latest successful factory call in Open and is not cleared when that screen
    // closes, so use it while its page is open.
    CComics* m_comics = nullptr;
};

TEST_F(ComicsScreenTest, FramesAdvanceByTimeOrClickAndAFrameWithoutTimeWaits)
{
    // Frame 0 shows 100 ms, frame 1 has no time, frame 2 shows 100 ms.
    CComicsInterface* page = Open("Spr\\Strip.spr", {100, -1, 100});
    ASSERT_NE(page, nullptr) << Log();
    struct Step {
        uint32_t after;
        bool click;
        int32_t frame;
        bool playing;
    };
    // Each step gives the time to add, whether to click, and the frame and playing state expected
    // afterwards. The rows build on each other: frame 2 starts at the click in the fifth row, so
    // the last click comes 50 ms into its 100 ms.
    const Step kSteps[] = {
        {0, false, 0, true},      // the first update shows frame 0 at once
        {100, false, 0, true},    // exactly its time: not yet
        {1, false, 1, true},      // past it
        {5000, false, 1, true},   // no time: waits
        {10, true, 2, true},      // the click
        {50, true, 3, false},     // a click before the time; past the last frame the comics ends
    };
    for (const Step& s : kSteps) {
        Tick(*page, s.after, s.click);
        EXPECT_EQ(page->GetCurrentFrame(), s.frame) << s.after << (s.click ? " click" : "");
        EXPECT_EQ(page->IsPlaying(), s.playing) << s.after;
    }
    EXPECT_TRUE(page->HasEnded());
    // Notifies wait in the script manager until they are flushed; read before that, ENDS would
    // still lack the end.
    m_core->GetScriptManager().FlushActionNotifies();
    EXPECT_EQ(Ends(), "ComicsEnd:Scp\\Comics\\Strip.scp;");
    Tick(*page, 10);
    EXPECT_EQ(Ends(), "ComicsEnd:Scp\\Comics\\Strip.scp;") << "once";
    // The page has ended but its screen is closed through the command queue, so the HUD is current
    // again after this run.
    m_core->RunCommandQueue();
    EXPECT_EQ(m_core->GetCurScreen(), nullptr) << "the comics closed its screen";
    EXPECT_EQ(m_core->GetInterface(), m_hud);
}

TEST_F(ComicsScreenTest, TheEndReachesThePageScriptAndTheScenesOnce)
{
    EnterTheGate();
    CComicsInterface* page = Open("Spr\\Strip.spr", {10, 10, 10});
    ASSERT_NE(page, nullptr) << Log();
    // The first update shows frame 0 and the next three each pass a 10 ms frame, since 11 is more
    // than 10. Four updates therefore end at frame 3.
    for (int i = 0; i < 4; ++i)
        Tick(*page, 11);
    ASSERT_TRUE(page->HasEnded());
    // An extra update after the end and before the flush: a second notice would be queued here and
    // show up doubled in both globals.
    Tick(*page, 11);
    m_core->GetScriptManager().FlushActionNotifies();
    EXPECT_EQ(Ends(), "ComicsEnd:Scp\\Comics\\Strip.scp;");
    EXPECT_EQ(Ends("GATE_ENDS"), "ComicsEnd:Scp\\Comics\\Strip.scp;");
}

// Cleared, the frames show over black; otherwise over the interface that
// was current when the comics opened.
TEST_F(ComicsScreenTest, TheClearFlagOffShowsThePreviousInterfaceBehind)
{
    for (const bool clear : {true, false}) {
        CComicsInterface* page = Open("Spr\\Strip.spr", {-1, -1, -1});
        ASSERT_NE(page, nullptr) << Log();
        ASSERT_EQ(page->GetPreviousInterface(), m_hud);
        // Set after the page is open, so the flag has to be read from the comics when drawing and
        // not be fixed at opening.
        m_comics->SetClear(clear);
        Tick(*page, 0);
        // Forgets drawings made while opening, so the count covers the one page drawing that
        // follows.
        m_hud->draws = 0;
        page->Draw();
        EXPECT_EQ(m_hud->draws, clear ? 0 : 1) << "clear " << clear;
        // Each pass has to give the HUD back as the current interface, or the next page would take
        // this one as its previous interface.
        m_core->CloseScreen();
        m_core->RunCommandQueue();
        ASSERT_EQ(m_core->GetInterface(), m_hud);
    }
}

TEST_F(ComicsScreenTest, AVoiceHoldsTheEndUntilItsOwnEndVoixOff)
{
    CComicsInterface* page =
        Open("Spr\\Strip.spr", {10, 10, 10}, {{-1, 0}, {-1, 0}, {77, CComics::kVoiceOff}});
    ASSERT_NE(page, nullptr) << Log();
    for (int i = 0; i < 4; ++i)
        Tick(*page, 11);
    EXPECT_EQ(page->GetCurrentFrame(), 3);
    EXPECT_EQ(page->GetVoiceState(), 77);
    EXPECT_TRUE(page->IsPlaying()) << "held by the voice";

    // The id differs from the 77 that is held, so the voice state stays, yet the word still goes
    // to the HUD and its answer comes back.
    EXPECT_EQ(page->ExecuteCommand("EndVoixOff", "78"), std::optional<std::string>("hud"));
    Tick(*page, 11);
    EXPECT_TRUE(page->IsPlaying()) << "another voice's end is ignored";
    page->ExecuteCommand("EndVoixOff", "77");
    EXPECT_EQ(page->GetVoiceState(), CComicsInterface::kNoVoice);
    // The word clears the voice but does not end the comics itself; the next update does that.
    Tick(*page, 11);
    EXPECT_TRUE(page->HasEnded());
    EXPECT_EQ(m_hud->words, (std::vector<std::string>{"EndVoixOff(78)", "EndVoixOff(77)"})) << "both passed on";
}

TEST_F(ComicsScreenTest, TheFadeFollowsTheTimeAddedUpEverySixtyTwoMilliseconds)
{
    CComicsInterface* page = Open("Spr\\Strip.spr", {-1, -1, -1});
    ASSERT_NE(page, nullptr) << Log();
    struct Step {
        uint32_t after;
        int32_t level;
    };
    // The level is read when more than 62 ms passed since the last reading:
    // the time added up, x 0.0005 x 32, at most 31.
    const Step kSteps[] = {{0, 0}, {62, 0}, {138, 4}, {3000, 31}};
    // The first 62 ms are not more than 62, so no reading is made. Adding 138 gives 200 ms, for
    // which the formula yields 3.2 and the expected level is 4, the next whole number. After 3000
    // more it yields 51.2, held at 31.
    for (const Step& s : kSteps) {
        Tick(*page, s.after);
        EXPECT_EQ(page->GetFadeLevel(), s.level) << "after " << s.after;
    }
    Tick(*page, 0, true);
    EXPECT_EQ(page->GetFadeLevel(), 0) << "a new frame fades in again";
    // A clock stepping back counts as no time.
    s_clock -= 500;
    Tick(*page, 0);
    EXPECT_EQ(page->GetFadeLevel(), 0);
}

TEST_F(ComicsScreenTest, AClickJumpsTheSoundToTheEndOfTheFrameItLeaves)
{
    CComicsInterface* page = Open("Spr\\Strip.spr", {1000, -1, 1000});
    ASSERT_NE(page, nullptr) << Log();
    Tick(*page, 0);
    // The sound is looked up under its file name once the first update has shown frame 0.
    CSound* sound = page->GetSoundManager()->GetNameSnd("Snd\\Strip.wav");
    ASSERT_NE(sound, nullptr);
    Tick(*page, 100, true);
    EXPECT_EQ(page->GetCurrentFrame(), 1);
    EXPECT_NEAR(sound->GetPlayPositionMs(), 1000.0, 30.0) << "the end of frame 0";
    // Moved well away from 1000, so that a jump made on leaving frame 1 would be seen.
    sound->SetPlayPosition(400);
    Tick(*page, 100, true);
    EXPECT_EQ(page->GetCurrentFrame(), 2);
    EXPECT_NEAR(sound->GetPlayPositionMs(), 400.0, 30.0) << "frame 1 has no end: the sound stays";
}

TEST_F(ComicsScreenTest, CaptionsOfKindTwoNeedSubtitlesAndKindThreeShowsAlways)
{
    struct Case {
        int32_t kind;
        bool subtitles;
        bool shown;
    };
    const Case kCases[] = {{CComics::kCaption, true, true},
                           {CComics::kCaption, false, false},
                           {CComics::kText, false, true},
                           {CComics::kText, true, true}};
    for (const Case& c : kCases) {
        m_hud->SetSubtitles(c.subtitles);
        // Clears the text left by the case before, so that what is visible later comes from this
        // one.
        m_hud->ShowInfo(nullptr, 0);
        CComicsInterface* page = Open("Spr\\Strip.spr", {-1, -1, -1}, {{300, c.kind}});
        ASSERT_NE(page, nullptr) << Log();
        Tick(*page, 0);
        EXPECT_EQ(m_hud->GetTxtInfo()->IsVisible(), c.shown) << c.kind << " subtitles " << c.subtitles;
        // Holds even for the caption hidden because subtitles are off: the state tells that the
        // frame had a text, not that it is on screen.
        EXPECT_EQ(page->GetVoiceState(), CComicsInterface::kCaptionShown);
        Tick(*page, 0, true);
        EXPECT_EQ(page->GetVoiceState(), CComicsInterface::kNoVoice) << "the next frame drops the caption";
        m_core->CloseScreen();
        m_core->RunCommandQueue();
        ASSERT_EQ(m_core->GetInterface(), m_hud);
    }
}

TEST_F(ComicsScreenTest, ABdiSpriteKeepsTheHudWidgetsAndTextModeZero)
{
    struct Case {
        const char* sprite;
        bool keeps;
        int32_t textMode;
    };
    const Case kCases[] = {{"Spr\\bdiStrip.spr", true, 0}, {"Spr\\Strip.spr", false, 1}};
    for (const Case& c : kCases) {
        EXPECT_EQ(CComicsInterface::KeepsHudWidgets(c.sprite), c.keeps) << c.sprite;
        // Shown before the page opens, so a hidden button afterwards is the page's doing.
        m_hud->GetBackToGame()->SetVisible(true);
        CComicsInterface* page = Open(c.sprite, {-1, -1, -1});
        ASSERT_NE(page, nullptr) << Log();
        EXPECT_EQ(m_hud->GetTextMode(), c.textMode) << c.sprite;
        EXPECT_EQ(m_hud->GetBackToGame()->IsVisible(), c.keeps) << c.sprite;
        EXPECT_FALSE(m_core->GetInputSwitch().IsOn()) << "clicks on the scene are off";
        m_core->CloseScreen();
        m_core->RunCommandQueue();
        EXPECT_TRUE(m_core->GetInputSwitch().IsOn()) << c.sprite;
        EXPECT_EQ(m_core->GetInterface(), m_hud);
    }
    // The test is on the file name after the last slash of either kind, in any case. A folder
    // called bdi does not count, nor does bdi further inside the name.
    for (const char* name : {"bdi", "BDI_x.spr", "Spr\\Bdi2", "Spr/bdiA.SPR"})
        EXPECT_TRUE(CComicsInterface::KeepsHudWidgets(name)) << name;
    for (const char* name : {"", "bd.spr", "bdi\\x.spr", "Spr\\xbdi.spr"})
        EXPECT_FALSE(CComicsInterface::KeepsHudWidgets(name)) << name;
}

TEST_F(ComicsScreenTest, ASpriteThatDoesNotLoadEndsAtOnce)
{
    CComicsInterface* page = Open("Spr\\Missing.spr", {100});
    ASSERT_NE(page, nullptr) << Log();
    // The page itself opens; its first update ends it, although frame 0 was given 100 ms.
    Tick(*page, 0);
    EXPECT_TRUE(page->HasEnded());
    m_core->GetScriptManager().FlushActionNotifies();
    EXPECT_EQ(Ends(), "ComicsEnd:Scp\\Comics\\Strip.scp;");
}

TEST_F(ComicsScreenTest, AComicsWithoutItsPageScriptDoesNotOpen)
{
    // Replaced after the core has started, which works because the page's script is read when the
    // page opens.
    m_install.WriteData("Scp/Interface/ComicsInterface.scp", "not lua (");
    EXPECT_EQ(Open("Spr\\Strip.spr", {100}), nullptr);
    EXPECT_EQ(m_core->GetInterface(), m_hud);
    EXPECT_EQ(m_core->GetCurScreen(), nullptr);
}

TEST(ComicsFrames, EachFrameEndsAfterTheEndOfTheOneBefore)
{
    CComics comics;
    comics.SetFrameTime(0, 500);
    comics.SetFrameTime(1, 300);
    comics.SetFrameTime(3, 200);  // frame 2 has no time: counts as ending at 0
    // Times are lengths and ends add up: frame 1 ends at 500 + 300 = 800. A frame without a time
    // breaks the sum, so frame 3 ends at 0 + 200.
    EXPECT_EQ(comics.GetFrameEnd(0), 500);
    EXPECT_EQ(comics.GetFrameEnd(1), 800);
    EXPECT_EQ(comics.GetFrameEnd(2), std::nullopt);
    EXPECT_EQ(comics.GetFrameEnd(3), 200);
    comics.SetFrameText(1, 10, CComics::kText);
    comics.SetFrameText(1, 11, CComics::kDialogue);
    ASSERT_TRUE(comics.GetFrameText(1));
    EXPECT_EQ(comics.GetFrameText(1)->id, 11) << "the later text replaces the earlier";
}

}  // namespace
