/*
 * Runs short Lua texts against the bound script functions and checks three things: the answer left
 * in the global r, the text in the log, and the calls that the fake core recorded. The path is
 * from Lua through the argument checks of a binding into the function and on to the core, whose
 * public fields let a test take away the scene, the interface or a success. Run clears the log and
 * r first, while the core's list of calls grows until a test clears it. State outside the fixture,
 * such as the random generator, the clock and the mouse, is shared with the rest of the program.
 */
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "script/ScriptTypes.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScriptApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
    }

    // Runs the text; answers the global r, with the log cleared first.
    std::string Run(const std::string& text)
    {
        m_fixture.ClearLog();
        m_fixture.Eval("r = nil");
        return m_fixture.Eval(text);
    }

    // Declared before the fixture and therefore destroyed after it, so the manager's pointer to
    // the core stays valid while the scripts are taken down.
    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
};

}  // namespace

TEST_F(ScriptApiTest, ArgumentChecks)
{
    struct Case {
        const char* call;
        const char* error;  // "" when the call passes
    };
    // Checks follow Lua's conversions: a number passes as text and '5' as a number, but 'abc' does
    // not. Nil passes for a text or a script object, whereas an absent argument is an error, as is
    // one too many. The last three cases show that tostring is replaced by a function that takes
    // numbers only, which makes print fail on a text as well.
    const Case kCases[] = {
        {"Log()", "error in function 'Log'.\n     argument #1 is 'no value'; 'string' expected.\n"},
        {"Log(nil)", ""},
        {"Log(12)", ""},
        {"Log('a', 'b')", "error in function 'Log'.\n     argument #2 is 'string'; 'no value' expected.\n"},
        {"r = Random('5')", ""},
        {"r = Random('abc')", "error in function 'Random'.\n     argument #1 is 'string'; 'number' expected.\n"},
        {"r = Random({})", "argument #1 is 'table'; 'number' expected."},
        {"r = Random()", "argument #1 is 'no value'; 'number' expected."},
        {"r = SetCurCamera(5, 1, 2, 3, 4, 5, 6, 7, 8)", "argument #1 is 'number'; 'CScript' expected."},
        {"r = SetCurCamera(nil, 1, 2, 3, 4, 5, 6, 7, 8)", ""},
        {"r = SetCurCamera(nil, 1, 2, 3, 4, 5, 6, 7)", "argument #9 is 'no value'; 'number' expected."},
        {"r = tostring('abc')", "error in function 'tostring'.\n     argument #1 is 'string'; 'number' expected.\n"},
        {"r = tostring(nil)", "error in function 'tostring'."},
        {"print('x')", "error in function 'tostring'."},
    };
    for (const Case& c : kCases) {
        Run(c.call);
        const std::string log = m_fixture.Log();
        // A passing call may still write to the log, as Log(12) does, so only the error heading
        // must be absent.
        if (*c.error == 0) {
            EXPECT_EQ(log.find("/** LUA ERROR"), std::string::npos) << c.call << "\n" << log;
        } else {
            EXPECT_NE(log.find("/** LUA ERROR"), std::string::npos) << c.call;
            EXPECT_NE(log.find(c.error), std::string::npos) << c.call << "\n" << log;
        }
    }
}

TEST_F(ScriptApiTest, LogWritesTextUnchanged)
{
    // The text is not used as a format: the percent signs come through as they are.
    Run("Log('100% of %s')");
    EXPECT_EQ(m_fixture.Log(), "100% of %s\n");
    Run("Log(nil)");
    // Nil is accepted but writes nothing at all, not even the line end.
    EXPECT_EQ(m_fixture.Log(), "");
    Run("Log(1/3)");
    EXPECT_EQ(m_fixture.Log(), "0.3333333333333333\n");
}

TEST_F(ScriptApiTest, OverloadChainOfSaveWarpState)
{
    // Lua is handed the addresses of these two locals, so they have to live as long as scripts use
    // the globals q and v.
    CQuaternion rotation{1, 2, 3, 4};
    C3DVector position{5, 6, 7};
    lua_State* L = m_fixture.Lua();
    PushScriptObject(L, &rotation, "CQuaternion");
    lua_setglobal(L, "q");
    PushScriptObject(L, &position, "C3DVector");
    lua_setglobal(L, "v");

    // The form without arguments takes the place from the core, hence the fake's "Level1".
    EXPECT_EQ(Run("r = SaveWarpState()"), "0");
    EXPECT_EQ(m_fixture.Global("CurLevel"), "Level1");
    EXPECT_EQ(Run("r = SaveWarpState('f.lvl', 'L', 'D', 'S', q, v, 0.5)"), "0");
    EXPECT_EQ(m_fixture.Eval("r = CurLevelFile .. CurLevel .. CurDecor .. CurScene"), "f.lvlLDS");
    // Three values joined without a gap: component 3 of the rotation is 4, component 0 of the
    // position is 5, and the field of view is 0.5.
    EXPECT_EQ(m_fixture.Eval("r = CurViewQuaternion3 .. CurViewTranslation0 .. CurViewFOV"), "450.5");
    Run("r = SaveWarpState(1)");
    const std::string log = m_fixture.Log();
    EXPECT_NE(log.find("error in function 'SaveWarpState'."), std::string::npos);
    // First and last match are at the same place, so the error was raised once, although the call
    // was tried against more than one form.
    EXPECT_EQ(log.find("error in function"), log.rfind("error in function"));
}

int32_t TestAnswerCount = 0;
// Counts its calls before it answers, which lets the test see whether a binding reached the
// function at all.
bool IsPositive(int32_t n) { return ++TestAnswerCount, n > 0; }
const char* MaybeText(int32_t n) { return n ? "text" : nullptr; }
CScript* Same(CScript* script) { return script; }

TEST_F(ScriptApiTest, ResultsAsTheScriptsExpectThem)
{
    lua_State* L = m_fixture.Lua();
    const ScriptFunctionEntry entries[] = {
        {"IsPositive", Bind<&IsPositive>}, {"MaybeText", Bind<&MaybeText>}, {"Same", Bind<&Same>}};
    for (const ScriptFunctionEntry& entry : entries) {
        lua_pushstring(L, entry.name);
        // The name pushed just before becomes the closure's one upvalue and leaves the stack, so
        // each binding carries its own script name with it.
        lua_pushcclosure(L, entry.binding, 1);
        lua_setglobal(L, entry.name);
    }
    EXPECT_EQ(Run("r = IsPositive(3)"), "1");
    // False becomes nil and not 0, because Lua would take 0 as true in a condition.
    EXPECT_EQ(Run("r = IsPositive(-3)"), "nil");
    EXPECT_EQ(Run("r = MaybeText(1)"), "text");
    EXPECT_EQ(Run("r = MaybeText(0)"), "nil");
    TestAnswerCount = 0;
    Run("IsPositive(1, 2)");
    // The surplus argument is found before the function is called, so the counter stays at 0.
    EXPECT_EQ(TestAnswerCount, 0);

    m_fixture.AddFile("Scp\\Self.scp", "SELF = {}\nfunction SELF.Initialize() end");
    const int32_t id = CScriptManager::NewScriptId();
    ASSERT_TRUE(m_fixture.Manager().CreateScript(nullptr, id, "Scp\\Self.scp"));
    ASSERT_TRUE(m_fixture.Manager().InitializeScript(id));
    EXPECT_EQ(Run("r = Same(SELF.this) == SELF.this"), "true");
    EXPECT_EQ(Run("r = SetCurCamera(SELF.this, 0, 0, 0, 1, 0, 0, 0, 1)"), "0");
    m_fixture.Manager().DestroyScript(id);
    // The script's table SELF outlives the script, but the object in it no longer leads anywhere:
    // it arrives as null and comes back as nil. Functions that need a script then answer -1
    // instead of using a destroyed one.
    EXPECT_EQ(Run("r = Same(SELF.this)"), "nil");
    EXPECT_EQ(Run("r = SetCurCamera(SELF.this, 0, 0, 0, 1, 0, 0, 0, 1)"), "-1");
}

TEST_F(ScriptApiTest, ValueHelpers)
{
    // Numbers are cut toward zero, so 3.9 gives 3 and -2.5 gives -2. Text is read as far as it is
    // a decimal number: '12abc' gives 12, while '0x10' stops after the 0. 16777217 turns into
    // 16777216 because a float holds 24 significant bits. And(-1, 255) is 255 since -1 has all
    // bits set.
    const std::pair<const char*, const char*> kCases[] = {
        {"tonumber('3.9')", "3"},      {"tonumber('-2.5')", "-2"},  {"tonumber('12abc')", "12"},
        {"tonumber('abc')", "0"},      {"tonumber(7)", "7"},        {"tonumber(nil)", "0"},
        {"tonumber('  1e3')", "1000"}, {"tonumber('0x10')", "0"},   {"tonumber('-0.5')", "0"},
        {"tostring(3.9)", "3"},        {"tostring(-0.5)", "0"},     {"tostring(16777217)", "16777216"},
        {"And(6, 3)", "2"},            {"Or(6, 3)", "7"},           {"And(-1, 255)", "255"},
        {"tonumber('inf')", "0"},
    };
    for (const auto& [expression, expected] : kCases)
        EXPECT_EQ(Run(std::string("r = ") + expression), expected) << expression;
}

TEST_F(ScriptApiTest, RandomFollowsTheEngineGenerator)
{
    Platform::SeedRandom(1);
    // The generator is shared by C++ and scripts. The draw is taken here first, and the script
    // then sets the same seed to get the same draw again.
    const int draw = Platform::Random();
    EXPECT_EQ(Run("SeedRandom(1)\nr = Random(100)"), std::to_string(static_cast<int>(draw * (1.0f / 32767.0f) * 100.0f)));
    EXPECT_EQ(Run("r = Random(0)"), "0");
    // A seed whose first draw is the largest, and one whose first draw is one less.
    int top = -1, belowTop = -1;
    // Looks for seeds by trial, because the two draws wanted are the edges of the scaling. The
    // search ends when both are found or after ten million seeds, in which case the checks below
    // fail.
    for (int seed = 0; seed < 10000000 && (top < 0 || belowTop < 0); ++seed) {
        Platform::SeedRandom(seed);
        const int value = Platform::Random();
        if (value == 32767 && top < 0)
            top = seed;
        if (value == 32766 && belowTop < 0)
            belowTop = seed;
    }
    ASSERT_GE(top, 0);
    ASSERT_GE(belowTop, 0);
    // The largest draw scales to exactly 1, so the upper limit itself can come out: Random(1)
    // gives 1 and Random(1000) gives 1000.
    EXPECT_EQ(Run("SeedRandom(" + std::to_string(top) + ")\nr = Random(1)"), "1");
    // One less is 32766 / 32767, about 0.99997, which is cut to 0. The upper limit therefore
    // appears only on the largest draw.
    EXPECT_EQ(Run("SeedRandom(" + std::to_string(belowTop) + ")\nr = Random(1)"), "0");
    EXPECT_EQ(Run("SeedRandom(" + std::to_string(top) + ")\nr = Random(1000)"), "1000");
}

TEST_F(ScriptApiTest, SeedRandomAnswersTheSeedItUsed)
{
    EXPECT_EQ(Run("r = SeedRandom(42)"), "42");
    // A fixed clock makes the seed predictable: -1 asks for the time, and the source's 5000 times
    // a million comes out as 5000.
    Platform::SetTimeSource([] { return uint64_t{5000} * 1000000; });
    EXPECT_EQ(Run("r = SeedRandom(-1)"), "5000");
    // The time source is global, so the fixed one is taken away before other tests read the clock.
    Platform::SetTimeSource({});
    Platform::SeedRandom(5000);
    const int expected = Platform::Random();
    Run("SeedRandom(5000)");
    // Seeding from a script and from C++ must lead to the same sequence, here compared by its
    // first draw.
    EXPECT_EQ(Platform::Random(), expected);
}

TEST_F(ScriptApiTest, ChangesOfPlaceGoToTheCoresQueue)
{
    // The backslashes are unescaped twice, by C++ and then by Lua, so four in the source are one
    // in the path.
    EXPECT_EQ(Run("r = LoadLevel('Lvl\\\\Level2.lvl')"), "0");
    EXPECT_EQ(Run("r = SetStateLevel('L', 'D', 'S', 'V')"), "0");
    EXPECT_EQ(Run("r = SendCommand('Open', 'Menu')"), "answer:Menu");
    EXPECT_EQ(Run("r = SendCommand('none', 'x')"), "nil");
    EXPECT_EQ(Run("r = DestroyLevel(nil)"), "-1");
    EXPECT_EQ(Run("r = DestroyLevel('L')"), "0");
    EXPECT_EQ(Run("r = DestroyAllLevel()"), "0");
    EXPECT_EQ(Run("r = DestroyAllLevelIm()"), "-1");
    EXPECT_EQ(Run("r = SetCameraView('missing', 1)"), "-1");
    EXPECT_EQ(Run("r = SetCameraView('View2', 0)"), "0");
    // The order matters as much as the entries. DestroyLevel(nil) and DestroyAllLevelIm answered
    // -1 and left no entry, while SetCameraView with a missing view was passed on and refused by
    // the core. The word "smooth" stands for the flag 1 of that call.
    const std::vector<std::string> expected = {
        "LoadLevel Lvl\\Level2.lvl",
        "InterfaceCommand SetHandleIsolatedZone 1",
        "SetStateLevel L D S [V]",
        "ExecuteCommand Open Menu",
        "ExecuteCommand none x",
        "DestroyLevel L",
        "DestroyAllLevels",
        "SetCameraView missing smooth",
        "SetCameraView View2",
    };
    EXPECT_EQ(m_core.calls, expected);
}

TEST_F(ScriptApiTest, WhereThePlayerIs)
{
    // GetCurSceneName2 puts the decor's short name before the scene's: "P1" and "Door" give
    // "P1Door". BuildCmnPath joins its argument to the base folder without checking it, so an
    // empty text gives the folder alone.
    const std::pair<const char*, const char*> kCases[] = {
        {"GetCurLevelName()", "Level1"},   {"GetLevelName()", "nil"},         {"GetCurLevelFileName()", "Lvl\\Level1.lvl"},
        {"GetCurDecorName()", "Hall"},     {"GetCurSceneName()", "Door"},     {"GetCurSceneName2()", "P1Door"},
        {"GetLastDecorName()", "OldHall"}, {"GetLastSceneName()", ""},        {"GetCurDecorShortCut()", "P1"},
        {"GetLastDecorShortCut()", "P0"},  {"BuildCmnPath('Scp\\\\A.scp')", "D:\\Data\\CMN\\CMN\\Scp\\A.scp"},
        {"BuildCmnPath('')", "D:\\Data\\CMN\\CMN\\"}, {"GetTime()", "1234"}, {"GetMouseX()", "10.5"},
        {"GetMouseY()", "20.25"},
    };
    for (const auto& [expression, expected] : kCases)
        EXPECT_EQ(Run(std::string("r = ") + expression), expected) << expression;
    m_core.levelName = nullptr;
    m_core.decorShortCut = nullptr;
    EXPECT_EQ(Run("r = GetCurLevelName()"), "nil");
    EXPECT_EQ(Run("r = GetCurDecorShortCut()"), "nil");
    // Without a short name there is nothing to put in front, and the plain scene name is answered
    // rather than nil.
    EXPECT_EQ(Run("r = GetCurSceneName2()"), "Door");
}

TEST_F(ScriptApiTest, SavedViewStateRoundTrip)
{
    Run("SaveWarpState()");
    EXPECT_EQ(m_fixture.Eval("r = CurViewQuaternion0 .. ' ' .. CurViewTranslation2 .. ' ' .. CurViewFOV"), "0.5 3 1.5");
    // Forgets what came before, so that the list below holds only what the restoring functions
    // did.
    m_core.calls.clear();
    EXPECT_EQ(Run("r = RestaureOrientation()"), "0");
    EXPECT_EQ(Run("r = RestaureWarpState()"), "0");
    // The saved rotation, position and field of view go back to the camera in one call. The level
    // must then be loaded before its state is set; the last field of that state is empty.
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"SetCurCamera 0.5 0.25 0.125 1 1 2 3 1.5",
                                                       "LoadLevel Lvl\\Level1.lvl", "SetStateLevel Level1 Hall Door []"}));
    m_core.calls.clear();
    EXPECT_EQ(Run("r = RestaureWarpStateSceneUnactivate()"), "0");
    // Only the first call is compared: the current scene has to be deactivated before the level
    // change starts.
    EXPECT_EQ(m_core.calls.front(), "DeactivateCurScene");
}

TEST_F(ScriptApiTest, SavedViewStateOutsidePanoramas)
{
    m_core.sceneType = 2;
    // A mark to recognize later: a scene of type 2 still saves its name but must leave the view
    // variables alone, so the 9 has to survive.
    m_fixture.Eval("CurViewFOV = 9");
    Run("SaveWarpState()");
    EXPECT_EQ(m_fixture.Global("CurScene"), "Door");
    EXPECT_EQ(m_fixture.Global("CurViewFOV"), "9");
    m_core.scene = false;
    Run("SaveWarpState()");
    EXPECT_EQ(m_fixture.Log(), "Bad scene ptr : savewarpstate\n");
    Run("RestaureOrientation()");
    EXPECT_EQ(m_fixture.Log(), "Bad scene ptr : resaureorientation\n");
    // Nothing saved: no rotation is applied, and there is no level to go back to.
    m_core.scene = true;
    m_core.sceneType = 0;
    // Creating the manager again starts without the variables saved above, which the last part
    // needs.
    ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
    m_core.calls.clear();
    // Answers 0 although nothing was restored; the empty list of calls below shows that the camera
    // was not touched.
    EXPECT_EQ(Run("r = RestaureOrientation()"), "0");
    EXPECT_EQ(Run("r = RestaureWarpState()"), "-1");
    EXPECT_TRUE(m_core.calls.empty());
}

TEST_F(ScriptApiTest, MemoVariables)
{
    EXPECT_EQ(Run("r = SetMemoVar('nBright', '45')"), "0");
    // The form without a section writes to "OPTION".
    EXPECT_EQ(m_core.memo["OPTION/nBright"], "45");
    EXPECT_EQ(Run("r = GetMemoVar('nBright')"), "45");
    EXPECT_EQ(Run("r = SetSectionMemoVar('INSTALL', 'PATH', 'D:\\\\')"), "0");
    EXPECT_EQ(Run("r = GetSectionMemoVar('INSTALL', 'PATH')"), "D:\\");
    m_core.memo["OPTION/empty"] = "";
    // An empty value can't be told from a missing one: both are read as nil and count as a read
    // error.
    EXPECT_EQ(Run("r = GetMemoVar('empty')"), "nil");
    EXPECT_EQ(m_fixture.Log(), "empty\n\nErreur ( CScriptFunction \\ GetMemoVar ) : Erreur lecture variable mémo !\n");
    EXPECT_EQ(Run("r = GetMemoVar('missing')"), "nil");
    m_core.memoWrites = false;
    EXPECT_EQ(Run("r = SetMemoVar('nBright', '50')"), "-1");
    // The variable's name is written first, then an empty line, then the message.
    EXPECT_EQ(m_fixture.Log(), "nBright\n\nErreur ( CScriptFunction \\ SetMemoVar ) : Erreur ecriture variable mémo !\n");
    EXPECT_EQ(Run("r = SetMemoVar(nil, '50')"), "-1");
    m_core.memoWrites = true;
    Run("SetMemoVar('third', 1/3)");
    // A number is stored as the text Lua makes of it, with the same sixteen digits that Log shows.
    EXPECT_EQ(m_core.memo["OPTION/third"], "0.3333333333333333");
}

TEST_F(ScriptApiTest, MouseAndCursor)
{
    EXPECT_EQ(Run("r = SetMousePos(12, 34)"), "0");
    EXPECT_EQ(GetMouse().GetX(), 12);
    EXPECT_EQ(GetMouse().GetY(), 34);
    EXPECT_EQ(Run("r = CenterMouse()"), "0");
    // The centre is the middle of an 800 x 600 screen.
    EXPECT_EQ(GetMouse().GetX(), 400);
    EXPECT_EQ(GetMouse().GetY(), 300);
    EXPECT_EQ(Run("r = SetCursor(3, 'Spr\\\\Hand.spr')"), "0");
    // The refusal comes from the core: the call for cursor 99 is still recorded below.
    EXPECT_EQ(Run("r = SetCursor(99, 'Spr\\\\Hand.spr')"), "-1");
    EXPECT_EQ(Run("r = ShowCursor(2)"), "0");
    Run("CenterView(2)");
    Run("CenterView(1)");
    Run("ReleaseCursor()");
    // The two flags are read differently. ShowCursor takes 2 as on, while for CenterView only 1 is
    // on and 2 counts as 0.
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"Cursor 3 Spr\\Hand.spr", "Cursor 99 Spr\\Hand.spr",
                                                       "ShowCursor 1", "CenterView 0", "CenterView 1",
                                                       "ReleaseCursor"}));
}

TEST_F(ScriptApiTest, ChangeCursorQueuesAnActionForTheInterface)
{
    std::vector<std::string> actions;
    // Takes a copy of the current host and replaces one callback, so the others stay as the
    // fixture set them.
    ScriptHost host = m_fixture.Manager().GetHost();
    host.actionNotify = [&](int32_t id, const char* name, const char* action, int32_t value, int32_t value2) {
        actions.push_back(std::to_string(id) + " " + name + " " + action + " " + std::to_string(value) + " " +
                          std::to_string(value2));
    };
    m_fixture.Manager().SetHost(host);
    EXPECT_EQ(Run("r = ChangeCursor(5)"), "0");
    // Nothing arrives during the call itself. The action waits until the manager flushes its
    // queue.
    EXPECT_TRUE(actions.empty());
    m_fixture.Manager().FlushActionNotifies();
    // The cursor number travels as the second value; the first is 0.
    EXPECT_EQ(actions, (std::vector<std::string>{"77 dummy SetCursor 0 5"}));
    m_core.interface = false;
    EXPECT_EQ(Run("r = ChangeCursor(5)"), "-1");
}

TEST_F(ScriptApiTest, ReInitGameStopsAtTheFirstFailure)
{
    // Counts its own runs. Create makes it 1, and the 2 after ReInitGame shows that the file ran
    // again with the earlier globals still in place.
    m_fixture.AddFile("Scp\\Global.scp", "loaded = (loaded or 0) + 1\n");
    ASSERT_TRUE(m_fixture.Manager().Create("Scp\\Global.scp"));
    EXPECT_EQ(Run("r = ReInitGame()"), "0");
    EXPECT_EQ(m_fixture.Global("loaded"), "2");
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"ReloadInterface", "ClearSaveVariables", "ClearIdleAnimations",
                                                       "CreateCaptureTool"}));
    m_core.calls.clear();
    m_core.reloadInterface = false;
    EXPECT_EQ(Run("r = ReInitGame()"), "-1");
    // The first step failed, so none of the later ones, from clearing the saved variables onward,
    // was tried.
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"ReloadInterface"}));
}

TEST_F(ScriptApiTest, EngineStateAndUtilities)
{
    EXPECT_EQ(Run("SetGameVersion(1, 12, 3)\nr = GetGameVersion()"), "1.12.3");
    // Five answers in one text, in the order of the calls: 1, 0, 1, 1, 0.
    EXPECT_EQ(Run("r = IsVideoPlaying() .. IsTransitionRunning() .. IsRenderHardware() .. IsDevMode() .. IsDemoMode()"),
              "10110");
    EXPECT_EQ(Run("r = IsSmoothChangingView()"), "0");
    m_core.viewSettled = false;
    EXPECT_EQ(Run("r = IsSmoothChangingView()"), "1");
    m_core.scene = false;
    // Without a scene the answer is 0, as if the view were at rest, although viewSettled is still
    // false. Only the log line tells the difference.
    EXPECT_EQ(Run("r = IsSmoothChangingView()"), "0");
    EXPECT_EQ(m_fixture.Log(), "IsSmoothChangingView : bad scene ptr\n");
    m_core.calls.clear();
    EXPECT_EQ(Run("r = GfxEngineUpdate(1, 0, 1, 2.5, 9)"), "1");
    // The 2.5 given for the resolution is stored as the whole number 2.
    EXPECT_EQ(m_core.memo["OPTION/bScreenResolution"], "2");
    EXPECT_EQ(m_core.memo["OPTION/bUseHardware"], "1");
    EXPECT_EQ(m_core.memo["OPTION/bUse32BitsSprites"], "0");
    Run("StartTransition(20)\nSkipFlips(2)\nPlaySequence('seq.rec')\nPlaySequence(nil)\nDisableAmbianceDuringVideo()");
    // PlaySequence(nil) left no entry: a missing name is dropped before the core is asked.
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"RequestResetDisplay", "StartTransition 20", "SkipFlips 2",
                                                       "PlaySequence seq.rec", "SetAmbianceDuringVideo 0"}));
}

TEST_F(ScriptApiTest, MoviesAndTransitionStates)
{
    EXPECT_EQ(Run("r = StartVideo('Intro.hnm', 'Intro.txt')"), "0");
    EXPECT_EQ(Run("r = StartVideo2('A.hnm', '', 300, -1, 16)"), "0");
    EXPECT_EQ(Run("r = StartVideo(nil, '')"), "-1");
    Run("SetStateTransition(1)\nSetStateTransition(2)");
    // The colour has a full first byte and then one byte for each component. Values outside 0 to
    // 255 become FF, both 300 and -1, while 16 becomes 10. StartVideo without a colour uses black.
    // The nil name left no entry, and SetStateTransition takes only 1 as on.
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"PlayVideo Intro.hnm -1 -1 -1 -1 [Intro.txt] FF000000",
                                                       "PlayVideo A.hnm -1 -1 -1 -1 [] FFFFFF10",
                                                       "SetStateTransition 1", "SetStateTransition 0"}));
}

TEST_F(ScriptApiTest, ExecuteScriptLoadsAndInitializes)
{
    m_fixture.AddFile("Scp\\Extra.scp", "EXTRA = {}\nfunction EXTRA.Initialize() extra = 1 end");
    EXPECT_EQ(Run("r = ExecuteScript('Scp\\\\Extra.scp')"), "0");
    // The variable is set inside EXTRA.Initialize, so the file was not only loaded but its script
    // was initialized too.
    EXPECT_EQ(m_fixture.Global("extra"), "1");
    EXPECT_EQ(Run("r = ExecuteScript('Scp\\\\Missing.scp')"), "-1");
    EXPECT_EQ(Run("r = ExecuteScript(nil)"), "-1");
}

TEST_F(ScriptApiTest, WithoutACoreFunctionsGiveTheirFailureAnswers)
{
    m_fixture.Manager().SetCore(nullptr);
    // Without a core each function gives the answer of its own kind: -1, nil, an empty text or 0.
    // SetStateLevel is the odd one and still answers 0, so its result doesn't tell a script
    // whether anything happened.
    const std::pair<const char*, const char*> kCases[] = {
        {"SendCommand('a', 'b')", "nil"}, {"LoadLevel('x')", "-1"},     {"ChangeCursor(1)", "-1"},
        {"SetCursor(1, 'x')", "-1"},      {"ReInitGame()", "-1"},       {"BuildCmnPath('x')", ""},
        {"GetCurLevelName()", "nil"},     {"GetCurDecorName()", ""},    {"IsVideoPlaying()", "0"},
        {"GetGameVersion()", "0.0.0"},    {"RestaureWarpState()", "-1"}, {"SetStateLevel('a', 'b', 'c', 'd')", "0"},
    };
    for (const auto& [expression, expected] : kCases)
        EXPECT_EQ(Run(std::string("r = ") + expression), expected) << expression;
}

TEST_F(ScriptApiTest, CloseStepClearsEveryName)
{
    lua_State* L = m_fixture.Lua();
    // The protected call turns a Lua error into a non-zero status that the test can report, where
    // an unprotected one would end the program.
    ASSERT_EQ(lua_cpcall(L, [](lua_State* state) { return CloseScriptApi(state), 0; }, nullptr), 0);
    for (const ScriptFunctionEntry& entry : ScriptApiFunctions()) {
        lua_getglobal(L, entry.name);
        EXPECT_TRUE(lua_isnil(L, -1)) << entry.name;
        // Takes the looked-up value off again, so the stack doesn't grow with the number of
        // functions.
        lua_pop(L, 1);
    }
}

TEST_F(ScriptApiTest, ValueClasses)
{
    // Both Vector3D:new and Vector3D.new make an object. Operators give a new one and leave their
    // operands alone: a - b is (0, 1, 2) and a.x is still 1, which reads "0121". Adding to a
    // deleted vector is no error and yields 0.
    const std::pair<const char*, const char*> kCases[] = {
        {"local v = Vector3D:new(1, 2, 3) + Vector3D:new(1, 1, 1)\nr = v.x .. v.y .. v.z", "234"},
        {"local a, b = Vector3D:new(1, 2, 3), Vector3D:new(1, 1, 1)\nlocal c = a - b\nr = c.x .. c.y .. c.z .. a.x",
         "0121"},
        {"local v = Vector3D:new()\nr = v.x .. v.y .. v.z", "000"},
        {"local v = Vector3D.new(4, 5, 6)\nv.y = 7.5\nr = v.y", "7.5"},
        {"local v = Vector3D:new(1, 2, 3)\nr = v.operator_add(v, v).z", "6"},
        {"local q = Quaternion3D:new()\nr = q.x .. q.y .. q.z .. q.w", "0001"},
        {"local q = Quaternion3D:new()\nq.w = 0.5\nr = q.w", "0.5"},
        {"local a, b = Vector3D:new(1, 2, 3), Vector3D:new(1, 1, 1)\na:delete()\nr = (a + b).x", "0"},
    };
    for (const auto& [code, expected] : kCases)
        EXPECT_EQ(Run(code), expected) << code << "\n" << m_fixture.Log();
}

TEST_F(ScriptApiTest, ValueClassErrors)
{
    // After delete the Lua variable still exists but its object is gone, so reading, writing and a
    // second delete each raise an error that names the member. An assignment of the wrong type is
    // refused before it changes the value.
    const std::pair<const char*, const char*> kCases[] = {
        {"local v = Vector3D:new(1, 2, 3)\nv.x = 'a'",
         "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"},
        {"local v = Vector3D:new()\nv:delete()\nr = v.x", "invalid 'self' in accessing variable 'x'"},
        {"local q = Quaternion3D:new()\nq:delete()\nq.w = 1", "invalid 'self' in accessing variable 'w'"},
        {"local v = Vector3D:new()\nv:delete()\nv:delete()", "invalid 'self' in function 'delete'"},
        {"Vector3D.delete(5)", "error in function 'delete'.\n     argument #1 is 'number'; 'Vector3D' expected."},
        {"Vector3D:new('a')", "error in function 'new'."},
        {"Quaternion3D:new(1)", "error in function 'new'."},
    };
    for (const auto& [code, error] : kCases) {
        Run(code);
        EXPECT_NE(m_fixture.Log().find(error), std::string::npos) << code << "\n" << m_fixture.Log();
    }
    // The error of an overloaded name is raised once, by its first form.
    Run("Vector3D:new('a')");
    const std::string log = m_fixture.Log();
    // Both searches must find the same place; a second form that raised its own error would move
    // the last match.
    EXPECT_EQ(log.find("error in function"), log.rfind("error in function"));
}

TEST_F(ScriptApiTest, CloseStepClearsTheClasses)
{
    lua_State* L = m_fixture.Lua();
    ASSERT_EQ(lua_cpcall(L, [](lua_State* state) { return CloseScriptApi(state), 0; }, nullptr), 0);
    // The classes are globals of their own and are cleared by the same close step as the
    // functions.
    EXPECT_EQ(m_fixture.Global("Vector3D"), "nil");
    EXPECT_EQ(m_fixture.Global("Quaternion3D"), "nil");
}
