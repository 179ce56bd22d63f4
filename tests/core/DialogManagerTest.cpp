/*
 * Drives the dialogue manager through its own calls and through the core's text commands. Two logs
 * are compared as exact text, order included: the calls the main page receives, gathered in a
 * string, and the notifications the dialogue script receives, gathered in a Lua global. The
 * fixture creates the core first and attaches the manager afterwards; tests that expect script
 * notifications call StartScript before anything else, and the others run without a dialogue
 * script. The last test builds a core of its own, because it needs a running capture tool.
 */
#include "tests/core/CoreFixture.h"

#include "core/DialogManager.h"
#include "core/Interface.h"
#include "sound/MusicManager.h"
#include "tools/CaptureTool.h"
#include "views3d/3DSceneManager.h"

#include <lua5.1/lua.hpp>

#include <memory>

namespace {

// The main page, noting the dialogue manager's calls.
class NotingPage : public CInterface {
public:
    NotingPage(std::string& calls) : CInterface(640, 480), m_calls(calls) {}
    void ProposeSubjects() override { m_calls += "Propose;"; }
    void ContinueRetort() override { m_calls += "Continue;"; }
    void StopDialog() override
    {
        // The page's own stop still runs after the note, while the two overrides above are noted
        // and do nothing more.
        m_calls += "Stop;";
        CInterface::StopDialog();
    }

private:
    std::string& m_calls;
};

// A manager whose dialogue script is set up by the test.
class TestDialogManager : public CDialogManager {
public:
    // Sets the handle directly instead of going through StartDial, which fails in this fixture
    // because no scene is current.
    void UseScript(int32_t handle) { m_scriptHandle = handle; }
};

class DialogManagerTest : public CoreTest {
protected:
    DialogManagerTest() : m_core(MakeCore())
    {
        WriteData("INS/Install.ins", "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                                     "AddFile(\"Txt\\demo.bin\",255,0)\nAddFile(\"Scp\\Dial.scp\",255,0)\n"
                                     "AddFile(\"Music\\Theme.wav\",255,0)\n");
        WriteSquareWav("Music/Theme.wav");
        WriteData("Scp/Dial.scp", "DIAL = {}\nHEARD = ''\n"
                                  "function DIAL.ActionNotify(name, action, value, value2)\n"
                                  "  HEARD = HEARD .. action .. ':' .. name .. ':' .. value2 .. ';'\nend\n");
        CoreStartup parameters = Parameters();
        // The page keeps a reference to m_calls, which exists by now because members are
        // constructed before the constructor's body runs.
        parameters.interface = std::make_unique<NotingPage>(m_calls);
        EXPECT_TRUE(m_core.Create(std::move(parameters)));
        m_core.SetDialogManager(&m_dialog);
    }
    // The manager is a member and dies right after this body, so the core must let go of its
    // pointer first.
    ~DialogManagerTest() override { m_core.SetDialogManager(nullptr); }

    void StartScript()
    {
        const int32_t handle = CScriptManager::NewScriptId();
        // A failed ASSERT leaves this helper but not the calling test, which would then go on
        // without a script handle.
        ASSERT_TRUE(m_core.GetScriptManager().CreateScript(nullptr, handle, "Scp\\Dial.scp"));
        m_dialog.UseScript(handle);
    }
    std::string Heard()
    {
        lua_State* L = m_core.GetScriptManager().GetLuaState();
        lua_getglobal(L, "HEARD");
        // The text is copied before the pop, because Lua may free a string once it is off the
        // stack. lua_tostring gives null for nil, which becomes "".
        std::string heard = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return heard;
    }
    std::string Command(const char* command, const char* arguments = "")
    {
        return m_core.ExecuteCommand(command, arguments).value_or("<none>");
    }

    CCore& m_core;
    std::string m_calls;
    TestDialogManager m_dialog;
};

// WhoHasToTalk names the state as well as the speaker: "NoDial" without a subject, the speaker's
// name while a line waits, "Running" once ContinueRetort has started it, and "SubjectEnd" after
// the last line. Each line therefore needs the pair ContinueRetort and EndRetort before the next
// speaker comes up.
TEST_F(DialogManagerTest, ConversationWalksThroughItsStates)
{
    StartScript();
    m_dialog.AddSubject("Weather", 7, true);
    m_dialog.AddSubjectRetort("Weather", "Bob", 501);
    m_dialog.AddSubjectRetort("Weather", "Ann", 502);
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "NoDial");
    EXPECT_TRUE(m_dialog.StartSubject("Weather"));
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "Bob");
    EXPECT_TRUE(m_dialog.ContinueRetort());
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "Running");
    EXPECT_TRUE(m_dialog.EndRetort(501));
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "Ann");
    EXPECT_EQ(m_dialog.GetLastSpeaker(), "Bob");
    m_dialog.ContinueRetort();
    EXPECT_TRUE(m_dialog.EndRetort(502));
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "SubjectEnd");
    // Ending the subject also forgets the last speaker and stops the page's dialogue, but the
    // script hears nothing of it.
    EXPECT_TRUE(m_dialog.EndSubject());
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "NoDial");
    EXPECT_EQ(m_dialog.GetLastSpeaker(), "NoDial");
    EXPECT_EQ(Heard(), "StartSubject:Weather:0;StartRetort:Weather:501;EndRetort:Weather:501;"
                       "StartRetort:Weather:502;EndRetort:Weather:502;");
    EXPECT_EQ(m_calls, "Continue;Continue;Stop;");
}

TEST_F(DialogManagerTest, SubjectWithoutRetortsEndsAtOnceButIsAnnounced)
{
    StartScript();
    m_dialog.AddSubject("Silence", 1, true);
    // False here means that there is no line to say, not that nothing happened: the script has
    // been told and the state is "SubjectEnd".
    EXPECT_FALSE(m_dialog.StartSubject("Silence"));
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "SubjectEnd");
    EXPECT_EQ(Heard(), "StartSubject:Silence:0;");
    // A failed start isn't neutral: an unknown name leaves no current subject.
    EXPECT_FALSE(m_dialog.StartSubject("Unknown"));
    EXPECT_EQ(m_dialog.GetCurrentSubject(), nullptr);
}

TEST_F(DialogManagerTest, StaleOrEarlyEndRetortChangesNothing)
{
    m_dialog.AddSubject("Weather", 7, true);
    m_dialog.AddSubjectRetort("Weather", "Bob", 501);
    m_dialog.StartSubject("Weather");
    // EndRetort needs a running line and a matching number. Here 501 matches but is still waiting;
    // below, a line runs but 999 is not its number.
    EXPECT_FALSE(m_dialog.EndRetort(501)) << "nothing runs yet";
    m_dialog.ContinueRetort();
    EXPECT_FALSE(m_dialog.EndRetort(999));
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "Running");
    EXPECT_EQ(m_dialog.GetLastSpeaker(), "NoDial");
}

TEST_F(DialogManagerTest, ContinueWithoutAPendingRetortDoesNothing)
{
    // The result is true even with nothing to start, so it doesn't tell whether a line began.
    EXPECT_TRUE(m_dialog.ContinueRetort());
    EXPECT_EQ(m_dialog.WhoHasToTalk(), "NoDial");
    EXPECT_EQ(m_calls, "");
}

TEST_F(DialogManagerTest, NameOperationsActOnTheFirstOfTwoSubjects)
{
    m_dialog.AddSubject("Twin", 1, false);
    m_dialog.AddSubject("Twin", 2, true);
    m_dialog.AddSubjectRetort("Twin", "Bob", 10);
    // The third argument of AddSubject decides bit 1 of the flags, so the twins start at 0 and 1.
    // Setting bit 4 by name reaches the first one alone: 0 becomes 4 and the second stays at 1.
    m_dialog.SetDialogFlag("Twin", 4, true);
    EXPECT_EQ(m_dialog.GetSubjects()[0].data.flags, 4);
    EXPECT_EQ(m_dialog.GetSubjects()[1].data.flags, 1);
    EXPECT_EQ(m_dialog.GetSubjects()[0].data.retorts.size(), 1u);
    EXPECT_TRUE(m_dialog.GetDialogFlag("Twin", 4));
    EXPECT_FALSE(m_dialog.GetDialogFlag("Nobody", 4));
    m_dialog.RemoveSubject("Twin");
    ASSERT_EQ(m_dialog.GetSubjects().size(), 1u);
    EXPECT_EQ(m_dialog.GetSubjects()[0].data.id, 2);
}

TEST_F(DialogManagerTest, PlaySubjectIdStartsTheFirstAcceptedSubject)
{
    m_dialog.AddSubject("A", 5, false);
    m_dialog.AddSubject("B", 5, true);
    m_dialog.AddSubjectRetort("B", "Bob", 1);
    // Both subjects have the number 5. The filter passes over A, whose flags are 0, and accepts B,
    // whose flags are 1.
    EXPECT_TRUE(m_dialog.PlaySubjectId(5, [](const CDialogManager::SubjectData& d) { return d.flags == 1; }));
    EXPECT_EQ(m_dialog.GetCurrentSubject()->name, "B");
    // An empty filter accepts the first match. A becomes current although the call returns false.
    EXPECT_FALSE(m_dialog.PlaySubjectId(5, {})) << "A has no retort";
    EXPECT_EQ(m_dialog.GetCurrentSubject()->name, "A");
    EXPECT_FALSE(m_dialog.PlaySubjectId(6, {}));
}

TEST_F(DialogManagerTest, SpeakersAreFoundOnlyDuringARetort)
{
    m_dialog.AddSpeaker("Bob", 0xFF000000);
    // Adding a name again replaces its colour. The entry can't be found until a subject starts,
    // and ResetSubjects clears the speakers too.
    m_dialog.AddSpeaker("Bob", 0xFF112233);
    m_dialog.AddSubject("Weather", 7, true);
    m_dialog.AddSubjectRetort("Weather", "Bob", 501);
    EXPECT_EQ(m_dialog.FindSpeaker("Bob"), nullptr);
    m_dialog.StartSubject("Weather");
    ASSERT_NE(m_dialog.FindSpeaker("Bob"), nullptr);
    EXPECT_EQ(m_dialog.FindSpeaker("Bob")->colour, 0xFF112233u);
    m_dialog.ResetSubjects();
    EXPECT_TRUE(m_dialog.GetSpeakers().empty());
}

TEST_F(DialogManagerTest, StartDialWithoutASceneFailsAndStopDialForgetsIt)
{
    EXPECT_FALSE(m_dialog.StartDial("Scp\\Dial.scp"));
    // The failed start still leaves a script handle behind, so StopDial is needed even after a
    // false result.
    EXPECT_NE(m_dialog.GetScriptHandle(), -1);
    m_dialog.StopDial();
    EXPECT_EQ(m_dialog.GetScriptHandle(), -1);
}

// ---- Engine text commands --------------------------------------------------

TEST_F(DialogManagerTest, CommandsDriveAConversation)
{
    struct Step {
        const char* command;
        const char* arguments;
        const char* answer;
    };
    // The rows form one conversation, so their order matters. The mixed spellings show that case
    // is ignored in command names. The flags go from 1 to 7 when 6 is set, and to 5 when 2 is
    // cleared.
    const Step kSteps[] = {
        {"currentsubject", "", "NoDial"},
        {"CurrentRetort", "", "-1"},
        {"CurrentSpeaker", "", "NoDial"},
        {"AddSubject", "Weather 7 1", "1"},
        {"ADDSUBJECTRETORT", "Weather Bob 501", "1"},
        {"PlaySubject", "Weather", "1"},
        {"CurrentSubject", "", "Weather"},
        {"WhoHasToTalk", "", "Bob"},
        {"CurrentRetort", "", "501"},
        {"ContinueRetort", "", "1"},
        {"CurrentSpeaker", "", "Bob"},
        {"EndCurrentRetort", "502", "0"},
        {"EndCurrentRetort", "501", "1"},
        {"LastSpeaker", "", "Bob"},
        {"WhoHasToTalk", "", "SubjectEnd"},
        {"SetDialogFlag", "Weather 6 1", "1"},
        {"GetDialogFlag", "Weather 2", "1"},
        {"SetDialogFlag", "Weather 2 0", "1"},
        {"GetDialogFlag", "Weather 2", "0"},
        {"EndSubject", "", "1"},
        {"CurrentSubject", "", "NoDial"},
        {"PlaySubjectId", "7", "1"},
        {"ResetSubjects", "", "1"},
        {"WhoHasToTalk", "", "NoDial"},
        {"ProposeSubjects", "", "1"},
        {"CloseSubjects", "", "<none>"},
        {"StopDial", "", "1"},
        {"StartDial", "Scp\\Dial.scp", "0"},
        {"NoSuchCommand", "", "<none>"},
    };
    for (const Step& step : kSteps)
        EXPECT_EQ(Command(step.command, step.arguments), step.answer) << step.command << " " << step.arguments;
    // The first Stop comes from EndSubject; PlaySubjectId and ResetSubjects add nothing before
    // Propose.
    EXPECT_EQ(m_calls, "Continue;Stop;Propose;Stop;");
}

TEST_F(DialogManagerTest, SpeakerColoursArePackedWithOutOfRangeComponentsAsFull)
{
    // A component outside 0 to 255 becomes 255, even a negative one: 300, -5 and 128 give FF, FF
    // and 80 behind a full alpha of FF.
    EXPECT_EQ(Command("AddSpeaker", "Bob 300 -5 128"), "1");
    EXPECT_EQ(Command("AddSpeaker", "Ann 1 2 3"), "1");
    EXPECT_EQ(Command("AddSpeaker", "Cid 16"), "1") << "missing fields read as 0";
    EXPECT_EQ(m_dialog.GetSpeakers().at("Bob").colour, 0xFFFFFF80u);
    EXPECT_EQ(m_dialog.GetSpeakers().at("Ann").colour, 0xFF010203u);
    EXPECT_EQ(m_dialog.GetSpeakers().at("Cid").colour, 0xFF100000u);
}

TEST_F(DialogManagerTest, MusicCommandsWorkAndAnswerNothing)
{
    CMusicManager& music = *m_core.GetMusicManager();
    EXPECT_EQ(Command("PlayAmbientMusic", "80 Music\\Theme.wav"), "<none>");
    EXPECT_EQ(music.GetMusic(), "Music\\Theme.wav");
    EXPECT_EQ(music.GetVolume(), 80);
    EXPECT_EQ(Command("IsMusicPlaying"), "1");
    EXPECT_EQ(Command("SetMusicFadeOut", "1500"), "<none>");
    EXPECT_EQ(music.GetFadeOut(), 1500);
    EXPECT_EQ(Command("SetMusicLoopDelay", "4"), "<none>");
    EXPECT_EQ(music.GetLoopDelay(), 4);
    EXPECT_EQ(Command("PauseMusic"), "<none>");
    // With a fade-out of 1500 set, the manager already counts as paused while the sound is still
    // fading.
    EXPECT_TRUE(music.IsPaused());  // fading out
    EXPECT_EQ(Command("StopAmbientMusic"), "<none>");
    EXPECT_EQ(music.GetLoopDelay(), -1);
    EXPECT_EQ(music.GetState(), CMusicManager::kStopped);
    // The argument is a percentage: 45 becomes 0.45.
    EXPECT_EQ(Command("SetGamma", "45"), "<none>");
    EXPECT_FLOAT_EQ(m_core.Get3DSceneManager()->GetGamma(), 0.45f);
}

TEST_F(DialogManagerTest, WithoutADialogueManagerOnlyClearScreenIsKnown)
{
    m_core.SetDialogManager(nullptr);
    // This command is answered without a dialogue manager, whereas even the music query below then
    // gets no answer.
    EXPECT_EQ(Command("cLeArScReEn"), "1");
    EXPECT_EQ(Command("WhoHasToTalk"), "<none>");
    EXPECT_EQ(Command("IsMusicPlaying"), "<none>");
}

// A core whose capture tool runs.
class CaptureCore : public CCore {
public:
    using CCore::CCore;
    void StartCapture()
    {
        m_captureTool = std::make_unique<CCaptureTool>(640, 480, true);
        m_captureToolRunning = true;
    }
};

// The capture tool is asked when the engine gives no answer, and that includes commands the engine
// has carried out. "PlayAmbientMusic" shows it: the music is set, yet the result is the tool's
// nullopt.
TEST_F(CoreTest, WhileTheCaptureToolRunsItHearsOnlyTheCommandsTheEngineDoesNotAnswer)
{
    CCore::SetInstance(nullptr);
    auto* core = new CaptureCore(ExecutablePath());
    CCore::SetInstance(core);
    ASSERT_TRUE(core->Create(Parameters()));
    CDialogManager dialog;
    core->SetDialogManager(&dialog);
    core->StartCapture();
    EXPECT_EQ(core->ExecuteCommand("IsMusicPlaying", ""), "0");
    EXPECT_EQ(core->ExecuteCommand("WhoHasToTalk", ""), "NoDial");
    EXPECT_EQ(core->ExecuteCommand("PlayAmbientMusic", "50 a.ogg"), std::nullopt) << "the tool knows no such command";
    EXPECT_EQ(core->GetMusicManager()->GetMusic(), "a.ogg");
    // The manager is a local object, so it is detached before it goes out of scope.
    core->SetDialogManager(nullptr);
}

} // namespace
