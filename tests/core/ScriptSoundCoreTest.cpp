// The script functions of sounds answered by the engine's own core: the
// category volumes reach every registered sound manager, the menu screen's
// music is stopped and started again from its beginning, and the interface's
// script hears when a sound of the core ends.
#include "tests/core/CoreFixture.h"

#include "script/ScriptManager.h"
#include "platform/DirectSoundBuffer.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/StaticSoundManager.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundSamples.h"
#include "ui/Menu.h"

#include <lua5.1/lua.hpp>

namespace {

class ScriptSoundCoreTest : public CoreTest {
protected:
    ScriptSoundCoreTest() : m_core(MakeCore())
    {
        WriteData("INS/Install.ins", "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                                     "AddFile(\"Txt\\demo.bin\",255,0)\nAddFile(\"Snd\\Tone.wav\",255,0)\n"
                                     "AddFile(\"Scp\\BUILDMENU.scp\",255,0)\n");
        // One second of tone.
        const std::vector<uint8_t> tone = MakeWav(1, 22050, 16, PcmBytes(MakeSquare(22050, 1, 22050, 220, 5000)));
        WriteData("Snd/Tone.wav", std::string(tone.begin(), tone.end()));
        WriteData("Scp/BUILDMENU.scp", "BUILDMENU = {}\nfunction BUILDMENU.Initialize() end\n");
        // The script collects each notification in HEARD, so a test can read what arrived and in
        // which order. "Tone:011;" stands for looped 0, ended 1, category 1.
        WriteData("Scp/Interface.scp", "INTERFACE = {}\nHEARD = ''\nfunction INTERFACE.Initialize() end\n"
                                       "function INTERFACE.SoundNotify(name, looped, ended, category)\n"
                                       "  HEARD = HEARD .. name .. ':' .. looped .. ended .. category .. ';'\nend\n");
        EXPECT_TRUE(m_core.Create(Parameters())) << Log();
    }
    // Puts the four category volumes back to 100, so that a level set by a test, such as 50 for
    // the effects, is not carried into the next one.
    ~ScriptSoundCoreTest() override
    {
        for (auto set : {&CCore::SetVolumeSfx, &CCore::SetVolumeVoice, &CCore::SetVolumeAmbient, &CCore::SetVolumeSfx3d})
            (m_core.*set)(100);
    }

    // Runs "r = call"; the text of r ("nil" when it is not text).
    std::string Run(const std::string& call)
    {
        // The text belongs to Lua and is valid only while the value is on the stack, so it is
        // copied before the pop. Setting r to nil afterwards makes a call that fails next time
        // show as "nil" and not as the old answer.
        lua_State* L = m_core.GetScriptManager().GetLuaState();
        m_core.GetScriptManager().ExecuteString(("r = " + call).c_str());
        lua_getglobal(L, "r");
        const char* text = lua_tostring(L, -1);
        const std::string value = text ? text : "nil";
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_setglobal(L, "r");
        return value;
    }
    static int32_t Millibels(const CSound& sound)
    {
        const SoundInstance* instance = GetStaticSoundManager()->GetInstance(sound.GetInstanceIndex());
        // DirectSound volumes run from -10000 to 0, so a result of 1 means that the sound has no
        // buffer.
        int32_t millibels = 1;
        if (instance && instance->buffer)
            instance->buffer->GetVolume(&millibels);
        return millibels;
    }

    CCore& m_core;
};

}  // namespace

TEST_F(ScriptSoundCoreTest, CategoryVolumesReachEveryRegisteredSoundManager)
{
    CSoundManagerEx other;
    // The core now holds a pointer to this local manager, so it has to be taken off the list
    // before the function ends.
    m_core.RegisterSoundManager(&other);
    ASSERT_EQ(Run("CreateSnd('Tone', 'Snd\\\\Tone.wav', 0, 0)"), "0") << Log();
    ASSERT_EQ(Run("PlaySnd('Tone', -1)"), "0");
    ASSERT_TRUE(other.CreateSound("Tone", "Snd\\Tone.wav", 0, false, true));
    ASSERT_TRUE(other.PlaySound("Tone", -1, false));
    const CSound& own = *m_core.GetSoundManager()->GetSounds().at("Tone");
    const CSound& theirs = *other.GetSounds().at("Tone");
    // Both sounds start equally loud, so one starting value serves for comparing the two managers.
    const int32_t full = Millibels(own);
    ASSERT_EQ(Millibels(theirs), full);

    EXPECT_EQ(Run("SetVolumeSfx(50)"), "0");
    EXPECT_EQ(Run("GetVolumeSfx()"), "50");
    // More than 500 hundredths of a decibel, that is 5 dB, quieter. The margin proves a real
    // change without fixing the exact curve.
    EXPECT_LT(Millibels(own), full - 500);
    EXPECT_EQ(Millibels(theirs), Millibels(own));
    EXPECT_EQ(Run("SetVolumeVoice(10)"), "0");
    EXPECT_EQ(Millibels(theirs), Millibels(own)) << "a voice volume leaves the effects as they were";

    other.DestroyAllSounds();
    m_core.UnRegisterSoundManager(&other);
}

TEST_F(ScriptSoundCoreTest, TheMenuMusicPausedAndResumedStartsAgainFromItsBeginningAtFullVolume)
{
    // Without a menu the call fails. Once there is one, it answers 0 even for a name the menu does
    // not know, as the end of this test shows.
    EXPECT_EQ(Run("PauseSoundMenu('Music')"), "-1") << "no menu yet";
    ASSERT_TRUE(m_core.BuildMenu()) << Log();
    CSoundManagerEx& sounds = *m_core.GetMenu()->GetSoundManager();
    ASSERT_TRUE(sounds.CreateSound("Music", "Snd\\Tone.wav", 2, false, false));
    ASSERT_TRUE(sounds.PlaySound("Music", 0, false));
    // Volume 40 and position 600 ms, inside the one-second tone, differ from what resuming must
    // set. Had the sound merely gone on, both would still be seen.
    ASSERT_TRUE(sounds.SetSoundVolume("Music", 40));
    ASSERT_TRUE(sounds.SetPlayPositionSnd("Music", 600));
    CSound& music = *sounds.GetSounds().at("Music");
    // Some slack, since the position read back need not be exactly 600.
    ASSERT_GE(music.GetPlayPositionMs(), 590.0);

    EXPECT_EQ(Run("PauseSoundMenu('Music')"), "0");
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(Run("ResumeSoundMenu('Music')"), "0");
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(sounds.GetSoundVolume("Music"), 100);
    // The music was started with 0 loops, so the endless loop comes from ResumeSoundMenu and not
    // from the first PlaySound.
    EXPECT_EQ(music.GetRemainingLoops(), -1) << "looping endlessly";
    // The sound is already running again when it is measured, so the limit allows some time but
    // stays well below the 600 ms of before.
    EXPECT_LT(music.GetPlayPositionMs(), 300.0);

    // A name the menu has not is left alone; both still answer 0.
    EXPECT_EQ(Run("PauseSoundMenu('Other')"), "0");
    EXPECT_EQ(Run("ResumeSoundMenu(nil)"), "0");
    EXPECT_TRUE(music.IsPlaying());
}

TEST_F(ScriptSoundCoreTest, TheInterfaceHearsTheEndOfASoundTheCorePlays)
{
    // The two last arguments are the category, which comes back in the notification, and the wish
    // that the sound be removed when it ends.
    ASSERT_EQ(Run("CreateSnd('Tone', 'Snd\\\\Tone.wav', 1, 1)"), "0") << Log();
    ASSERT_EQ(Run("PlaySnd('Tone', 0)"), "0");
    // Starting a sound notifies nobody; HEARD is still the empty text the script gave it.
    EXPECT_EQ(Run("HEARD"), "");
    // Stopping counts as an end, so the test need not wait for the tone to run out.
    EXPECT_EQ(Run("StopSnd('Tone')"), "0");
    EXPECT_EQ(Run("HEARD"), "Tone:011;");
    EXPECT_FALSE(m_core.GetSoundManager()->HasSound("Tone")) << "made to go when it ends";
}
