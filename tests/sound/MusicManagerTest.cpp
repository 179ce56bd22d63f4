/*
 * Drives the music manager through fades, loop delays, single plays, overrides and stops on a
 * simulated clock. Each test makes a request, steps the fixture frame by frame and reads back
 * state, channel and stream volumes. Device, sound manager and music advance by the same
 * milliseconds, so the expected fade levels can be worked out by hand. Music alternates between
 * two streams so that pieces can overlap, while an override has a stream of its own.
 */
#include "sound/MusicManager.h"

#include "sound/SoundManagerEx.h"
#include "tests/support/SoundFrontEnd.h"

#include <gtest/gtest.h>

using TestSupport::CSoundFrontEnd;

namespace {

const char* const kChannel0 = "AmbientMusicStream1";
const char* const kChannel1 = "AmbientMusicStream2";
const char* const kOverride = "MusicStreamOverride";

// The music manager over a front end of one-second pieces, on a clock the
// test moves (the device, the sound manager's frame and the music's frame).
class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both callbacks capture the fixture: m_clock is read anew at each call, so moving it
        // moves the manager's time, and script texts are collected instead of run.
        m_music.SetClockForTests([this] { return m_clock; });
        m_music.SetScriptRunnerForTests([this](const char* text) { m_scripts.push_back(text); });
    }
    // The order matters: the device plays the time, the sound manager is updated with the moved
    // clock, and the music comes last so that it sees the streams as this frame left them.
    // Frame(0) hands over the current clock without letting time pass.
    void Frame(uint32_t milliseconds)
    {
        m_world.Library().Run(milliseconds);
        m_clock += milliseconds;
        m_world.Sounds().Update(int32_t(m_clock));
        m_music.Update();
    }
    int32_t Volume(const char* stream) { return m_world.Sounds().GetSoundVolume(stream); }
    bool Playing(const char* stream) { return m_world.Sounds().HasSound(stream) && m_world.Sounds().IsSndPlaying(stream); }

    CSoundFrontEnd m_world{{"a.wav", "b.wav", "o.wav"}, 1000};
    // Has to be declared after m_world, since its initializer takes the address of that front
    // end's sound manager.
    CMusicManager m_music{&m_world.Sounds()};
    uint32_t m_clock = 100000;
    std::vector<std::string> m_scripts;
};

}  // namespace

TEST_F(MusicManagerTest, ANewPieceFadesInOnTheOtherChannelWhileTheOldOneFadesOut)
{
    m_music.SetMusicLoopDelay(0);
    m_music.Playmusic("a.wav", 80);
    EXPECT_EQ(m_music.GetChannel(), 0);
    Frame(0);
    Frame(500);
    EXPECT_EQ(Volume(kChannel0), 20);  // 2 s fade-in to 80
    Frame(1500);
    EXPECT_EQ(Volume(kChannel0), 80);
    m_music.Playmusic("b.wav", 80);
    EXPECT_EQ(m_music.GetChannel(), 1);
    EXPECT_EQ(m_music.GetState(), CMusicManager::kPlaying);
    Frame(1000);
    EXPECT_EQ(Volume(kChannel0), 64);  // 5 s fade-out from 80
    EXPECT_EQ(Volume(kChannel1), 40);
    m_music.Playmusic("b.wav", 30);  // the same piece again: nothing, not even the volume
    Frame(1000);
    EXPECT_EQ(Volume(kChannel1), 80);
    EXPECT_EQ(m_music.GetVolume(), 80);
    EXPECT_TRUE(m_music.IsMusicPlaying());
}

TEST_F(MusicManagerTest, ALoopDelayRestartsThePieceThatLongAfterItsEndWithoutAFade)
{
    m_music.SetMusicLoopDelay(10);
    m_music.SetMusicFadeIn(0);
    m_music.Playmusic("a.wav", 100);
    Frame(0);
    for (int i = 0; i < 3; ++i)
        Frame(500);
    EXPECT_EQ(m_music.GetState(), CMusicManager::kWaiting);
    EXPECT_FALSE(Playing(kChannel0));
    // The one-second piece ended 1000 to 1500 ms after its start, so at most 8500 ms of the 10 s
    // delay are over here; the next 2000 ms complete it.
    Frame(8000);
    EXPECT_EQ(m_music.GetState(), CMusicManager::kWaiting);
    Frame(2000);
    EXPECT_EQ(m_music.GetState(), CMusicManager::kPlaying);
    EXPECT_TRUE(Playing(kChannel0));
    EXPECT_EQ(m_world.Sounds().GetFadeCount(), 0u);
    EXPECT_EQ(Volume(kChannel0), 100);
}

TEST_F(MusicManagerTest, APieceToPlayOnceTellsTheScriptsAndResetsAllButTheFadeTimes)
{
    m_music.SetMusicFadeOut(1234);
    m_music.Playmusic("a.wav", 70);
    Frame(0);
    for (int i = 0; i < 4; ++i)
        Frame(500);
    EXPECT_EQ(m_scripts, std::vector<std::string>{"CleanMusicManager()"});
    EXPECT_EQ(m_music.GetState(), CMusicManager::kStopped);
    EXPECT_EQ(m_music.GetMusic(), "");
    EXPECT_EQ(m_music.GetLoopDelay(), -1);
    EXPECT_EQ(m_music.GetChannel(), 1);
    EXPECT_EQ(m_music.GetFadeOut(), 1234);
    EXPECT_FALSE(m_world.Sounds().HasSound(kChannel0));
    Frame(500);
    EXPECT_EQ(m_scripts.size(), 1u);
}

TEST_F(MusicManagerTest, AnOverrideSilencesTheMusicAndGivesItBackFromItsStart)
{
    m_music.SetMusicLoopDelay(0);
    m_music.Playmusic("a.wav", 90);
    Frame(0);
    Frame(2000);
    m_music.PlayOverride("o.wav", 100);
    EXPECT_TRUE(m_music.IsOverrideActive());
    EXPECT_EQ(m_music.GetState(), CMusicManager::kPaused);
    EXPECT_TRUE(Playing(kOverride));
    Frame(500);
    EXPECT_LT(Volume(kChannel0), 90);  // fading out
    // Leaves the loop in the very frame that ends the override: another 500 ms would already lift
    // the returning music above volume 0.
    for (int i = 0; i < 6 && m_music.IsOverrideActive(); ++i)
        Frame(500);
    EXPECT_FALSE(m_music.IsOverrideActive());
    EXPECT_FALSE(m_world.Sounds().HasSound(kOverride));
    EXPECT_EQ(m_music.GetState(), CMusicManager::kPlaying);
    EXPECT_TRUE(Playing(kChannel0));
    EXPECT_EQ(Volume(kChannel0), 0);  // fading in again
}

TEST_F(MusicManagerTest, StoppingTheMusicResetsTheLoopDelayAndDuringAnOverrideLeavesNothingToReturn)
{
    m_music.SetMusicLoopDelay(5);
    m_music.Playmusic("a.wav", 90);
    m_music.Playmusic("", 0);
    EXPECT_EQ(m_music.GetLoopDelay(), -1);
    EXPECT_EQ(m_music.GetState(), CMusicManager::kStopped);

    m_music.Playmusic("b.wav", 90);
    m_music.PlayOverride("o.wav", 100);
    m_music.Playmusic("", 0);
    EXPECT_EQ(m_music.GetMusic(), "");
    // Four seconds outlast the one-second override, so a piece kept for its return would be
    // playing by now.
    for (int i = 0; i < 8; ++i)
        Frame(500);
    EXPECT_FALSE(m_music.IsOverrideActive());
    EXPECT_FALSE(m_music.IsMusicPlaying());
}
