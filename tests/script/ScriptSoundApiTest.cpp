// Script functions of named sounds as scripts call them, over a real sound
// manager on the null device: values out of range are refused before the
// manager is asked, accepted calls change the sounds, and without a sound
// manager every call answers -1.
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/SoundFrontEnd.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* call;
    const char* answer;
};

class ScriptSoundApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The core only points at the manager that m_world owns. A test can set this pointer to
        // null to play a game without sound and still inspect the sounds through m_world.
        m_core.sounds = &m_world.Sounds();
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        ASSERT_TRUE(Sounds().CreateSound("Door", "wav\\Door.wav", 0, false, true));
    }
    void TearDown() override
    {
        // The category volumes are shared by every manager.
        Sounds().SetSfxVolume(100.0f);
        Sounds().SetVoiceVolume(100.0f);
        Sounds().SetAmbientVolume(100.0f);
        Sounds().SetSfx3dVolume(100.0f);
    }

    std::string Run(const std::string& call)
    {
        // A call stopped by the argument check never assigns r, so it reads back as nil and can be
        // told from a refusal, which answers -1. The log is not cleared here and grows over the
        // whole test.
        m_fixture.Eval("r = nil");
        return m_fixture.Eval("r = " + call);
    }
    // The cases run in order on the same manager, so a later one sees the sounds and settings left
    // by those before it.
    void RunCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(c.call), c.answer) << c.call;
    }
    CSoundManagerEx& Sounds() { return m_world.Sounds(); }
    CSound& Sound(const char* name) { return m_world.Sound(name); }

    // Declared first and so destroyed last, after the core that points at its sound manager and
    // the fixture that uses the core.
    TestSupport::CSoundFrontEnd m_world{{"wav\\Door.wav", "wav\\Bell.wav", "wav\\Line.wav"}, 200};
    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
};

}  // namespace

TEST_F(ScriptSoundApiTest, ValuesOutOfRangeAndNilNamesAreRefusedBeforeTheManagerIsAsked)
{
    // Many of the values lie just outside a limit: a loop count of -2 where -1 is allowed, volume
    // 101, frequencies 0 and 44101. For an unknown name GetPanSnd answers 0, which is also a valid
    // pan, while GetVolumeSnd answers -1.
    RunCases({
        {"CreateSnd('A', 'wav\\\\Bell.wav', 2, 0)", "-1"},
        {"CreateSnd('A', 'wav\\\\Bell.wav', -1, 0)", "-1"},
        {"CreateSnd(nil, 'wav\\\\Bell.wav', 0, 0)", "-1"},
        {"CreateSnd('A', nil, 0, 0)", "-1"},
        {"CreateStream('A', 'wav\\\\Bell.wav', 0, 3)", "-1"},
        {"CreateStream('A', 'wav\\\\Bell.wav', 0, -1)", "-1"},
        {"CreateStream('A', 'wav\\\\Bell.wav', 2, 0)", "-1"},
        {"CreateStream(nil, 'wav\\\\Bell.wav', 0, 0)", "-1"},
        {"PlaySnd('Door', -2)", "-1"},
        {"PlaySnd(nil, 0)", "-1"},
        {"PlaySnd3dEntity('Door', -2, 'Hero', 'Walk')", "-1"},
        {"PlaySnd3dEntity('Door', 0, nil, 'Walk')", "-1"},
        {"PlaySnd3dEntity('Door', 0, 'Hero', nil)", "-1"},
        {"FadeInSnd('Door', 1000, 101, 100, 0)", "-1"},
        {"FadeInSnd('Door', 1000, -1, 20, 0)", "-1"},
        {"FadeInSnd('Door', 1000, 0, 20, -2)", "-1"},
        {"FadeInSnd('Door', 1000, 80, 20, 0)", "-1"},  // the manager refuses a fade-in that lowers
        {"FadeOutSnd('Door', 1000, 20, 80)", "-1"},    // and a fade-out that raises
        {"FadeOutSnd('Door', 1000, 100, -1)", "-1"},
        {"SetVolumeSnd('Door', 101)", "-1"},
        {"SetVolumeSnd('Door', -1)", "-1"},
        {"SetFrequencySnd('Door', 0)", "-1"},
        {"SetFrequencySnd('Door', 44101)", "-1"},
        {"SetPanSnd('Door', -50)", "-1"},
        {"SetPanSnd('Door', 101)", "-1"},
        {"StopSnd(nil)", "-1"},
        {"PauseSound(nil)", "-1"},
        {"ResumeSnd(nil)", "-1"},
        {"DestroySnd(nil)", "-1"},
        {"SetVolumeSfx(101)", "-1"},
        {"SetVolumeSfx3d(-1)", "-1"},
        {"SetVolumeVoice(-100)", "-1"},
        {"SetVolumeAmbient(1000)", "-1"},
        {"GetVolumeSnd('Nobody')", "-1"},
        {"GetPanSnd('Nobody')", "0"},
        {"GetVolumeSnd(nil)", "-1"},
        {"GetPanSnd(nil)", "-1"},
        {"PauseSoundMenu('Music')", "-1"},  // no menu screen
        {"ResumeSoundMenu('Music')", "-1"},
    });
    EXPECT_EQ(Sounds().GetSounds().size(), 1u) << "nothing made";
    EXPECT_FALSE(Sound("Door").IsPlaying());
    EXPECT_EQ(Sound("Door").GetVolume(), 100);
    EXPECT_EQ(Sound("Door").GetPan(), 0);
    EXPECT_EQ(Sounds().GetFadeCount(), 0u);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_core.calls.empty()) << m_core.calls.front();
}

TEST_F(ScriptSoundApiTest, AcceptedCallsChangeTheNamedSounds)
{
    // For a stream the third argument is the auto-destroy flag and the fourth the category, as the
    // checks on 'Line' show. Reusing the name 'Bell' is refused and leaves the first sound with
    // its own file.
    RunCases({{"CreateSnd('Bell', 'wav\\\\Bell.wav', 0, 1)", "0"},
              {"CreateSnd('Bell', 'wav\\\\Door.wav', 0, 0)", "-1"},  // the name is taken
              {"CreateStream('Line', 'wav\\\\Line.wav', 1, 2)", "0"},
              {"CreateStream('Gone', nil, 1, 2)", "-1"}});
    EXPECT_FALSE(Sound("Bell").IsStreamed());
    EXPECT_EQ(Sound("Bell").GetFileName(), "wav\\Bell.wav");
    EXPECT_TRUE(Sound("Line").IsStreamed());
    EXPECT_TRUE(Sound("Line").IsAutoDestroy());
    EXPECT_EQ(Sound("Line").GetCategory(), 2);
    EXPECT_FALSE(Sounds().HasSound("Gone"));

    // A loop count of -1 repeats without end. Frequencies 1 and 44100 are both ends of the
    // accepted range, and the last call wins, so 1 is read back below.
    RunCases({{"PlaySnd('Bell', -1)", "0"}, {"SetVolumeSnd('Bell', 40)", "0"}, {"GetVolumeSnd('Bell')", "40"},
              {"SetPanSnd('Bell', 100)", "0"}, {"GetPanSnd('Bell')", "100"}, {"SetFrequencySnd('Bell', 11025)", "0"},
              {"SetFrequencySnd('Bell', 44100)", "0"}, {"SetFrequencySnd('Bell', 1)", "0"}});
    EXPECT_EQ(Sound("Bell").GetRemainingLoops(), -1);
    EXPECT_EQ(Sound("Bell").GetFrequency(), 1);
    m_world.Library().Run(500);  // more than the tone: it loops on
    EXPECT_TRUE(Sound("Bell").IsPlaying());

    EXPECT_EQ(Run("PauseSound('Bell')"), "0");
    EXPECT_TRUE(Sound("Bell").IsPaused());
    EXPECT_EQ(Run("ResumeSnd('Bell')"), "0");
    EXPECT_FALSE(Sound("Bell").IsPaused());
    EXPECT_EQ(Run("StopSnd('Bell')"), "0");
    EXPECT_FALSE(Sound("Bell").IsPlaying());

    // A fade-in starts a stopped sound and sets its starting volume at once; no time passes here,
    // so 20 is read back.
    EXPECT_EQ(Run("FadeInSnd('Bell', 1000, 20, 80, 2)"), "0");
    EXPECT_TRUE(Sound("Bell").IsPlaying());
    EXPECT_EQ(Sound("Bell").GetVolume(), 20);
    EXPECT_EQ(Sounds().GetFadeCount(), 1u);
    // A new fade on the same sound replaces the running one: the count stays at 1 and the volume
    // jumps to the new start of 80.
    EXPECT_EQ(Run("FadeOutSnd('Bell', 500, 80, 0)"), "0");
    EXPECT_EQ(Sound("Bell").GetVolume(), 80);
    EXPECT_EQ(Sounds().GetFadeCount(), 1u);

    // Destroying the sound also removes its fade, so the count falls to 0, and the name is unknown
    // to every later call.
    RunCases({{"DestroySnd('Bell')", "0"}, {"DestroySnd('Bell')", "-1"}, {"PlaySnd('Bell', 0)", "-1"},
              {"GetVolumeSnd('Bell')", "-1"}});
    EXPECT_FALSE(Sounds().HasSound("Bell"));
    EXPECT_EQ(Sounds().GetFadeCount(), 0u);
}

TEST_F(ScriptSoundApiTest, CategoryVolumesGoToTheCoreAndAreReadBack)
{
    RunCases({{"SetVolumeSfx(0)", "0"}, {"SetVolumeSfx3d(100)", "0"}, {"SetVolumeVoice(30)", "0"},
              {"SetVolumeAmbient(75)", "0"}});
    // The setters are passed on to the core, which only records them here, in the order they were
    // called.
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"SetVolumeSfx 0", "SetVolumeSfx3d 100", "SetVolumeVoice 30",
                                                      "SetVolumeAmbient 75"}));
    // Sfx 55 and 3D sfx 5 differ from the 0 and 100 the script sent, which shows that the getters
    // read the sound manager and not the last value set.
    Sounds().SetSfxVolume(55.0f);
    Sounds().SetVoiceVolume(30.0f);
    Sounds().SetAmbientVolume(75.0f);
    Sounds().SetSfx3dVolume(5.0f);
    RunCases({{"GetVolumeSfx()", "55"}, {"GetVolumeVoice()", "30"}, {"GetVolumeAmbient()", "75"},
              {"GetVolumeSfx3d()", "5"}});
}

TEST_F(ScriptSoundApiTest, WithoutASoundManagerEveryCallAnswersMinusOne)
{
    m_core.sounds = nullptr;
    // Every argument is valid, so -1 can come only from the missing manager. That includes
    // GetPanSnd, which answers 0 when just the name is unknown.
    RunCases({
        {"CreateSnd('A', 'wav\\\\Bell.wav', 0, 0)", "-1"},
        {"CreateStream('A', 'wav\\\\Bell.wav', 0, 0)", "-1"},
        {"DestroySnd('Door')", "-1"},
        {"PlaySnd('Door', 0)", "-1"},
        {"PlaySnd3dEntity('Door', 0, 'Hero', 'Walk')", "-1"},
        {"StopSnd('Door')", "-1"},
        {"PauseSound('Door')", "-1"},
        {"ResumeSnd('Door')", "-1"},
        {"FadeInSnd('Door', 1000, 0, 100, 0)", "-1"},
        {"FadeOutSnd('Door', 1000, 100, 0)", "-1"},
        {"SetVolumeSnd('Door', 50)", "-1"},
        {"SetFrequencySnd('Door', 22050)", "-1"},
        {"SetPanSnd('Door', 50)", "-1"},
        {"SetVolumeSfx3d(50)", "-1"},
        {"SetVolumeSfx(50)", "-1"},
        {"SetVolumeVoice(50)", "-1"},
        {"SetVolumeAmbient(50)", "-1"},
        {"GetVolumeSfx()", "-1"},
        {"GetVolumeSfx3d()", "-1"},
        {"GetVolumeVoice()", "-1"},
        {"GetVolumeAmbient()", "-1"},
        {"GetVolumeSnd('Door')", "-1"},
        {"GetPanSnd('Door')", "-1"},
    });
    // The category setters would be recorded here if they reached the core, so they too must check
    // for the sound manager first.
    EXPECT_TRUE(m_core.calls.empty());
    EXPECT_FALSE(Sound("Door").IsPlaying());
}

TEST_F(ScriptSoundApiTest, ArgumentsAreCheckedAsEveryBindingChecksThem)
{
    // A wrong number of arguments, too few or too many, is a script error and not a refusal: the
    // call is abandoned and the log names the function.
    EXPECT_EQ(Run("PlaySnd('Door')"), "nil");
    EXPECT_NE(m_fixture.Log().find("error in function 'PlaySnd'."), std::string::npos) << m_fixture.Log();
    EXPECT_EQ(Run("SetVolumeSfx(50, 1)"), "nil");
    EXPECT_NE(m_fixture.Log().find("error in function 'SetVolumeSfx'."), std::string::npos);
    EXPECT_EQ(Run("PlaySnd('Door', '0')"), "0") << "a number's text is a number";
    EXPECT_TRUE(Sound("Door").IsPlaying());
}
