/*
 * Feeds ambiance lists, read from level bytes, to a sound manager with hand-picked times and a
 * scripted random draw, so that each wait and each attempt can be predicted. A list goes through
 * Read, Start, Update with the current time in milliseconds, then Stop: Start loads its sounds,
 * Update decides what plays, Stop gives up its hold. Which list drives a sound is state shared by
 * all lists and asked through GetOwner.
 */
#include "core/level/Ambiance.h"
#include "core/level/LevelReader.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/SoundFrontEnd.h"

#include <gtest/gtest.h>

namespace {

// Not reset between tests: the probability test leaves 100 here, which still lets a sound of
// probability 100 play.
int s_draw = 0;
int Draw() { return s_draw; }

class AmbianceTest : public ::testing::Test {
protected:
    // The random source belongs to the class, not to one list, so the destructor has to clear it
    // or Draw would stay installed for later tests.
    AmbianceTest() { CAmbiance::SetRandomSource(&Draw); }
    ~AmbianceTest() override { CAmbiance::SetRandomSource(nullptr); }

    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on with whatever
    // the list then holds.
    static void Read(CAmbiance& list, const std::vector<LevelFileAmbiance>& records)
    {
        std::vector<uint8_t> bytes;
        CLevelFileWriter::AppendAmbiance(bytes, records);
        CLevelReader in(bytes);
        ASSERT_TRUE(list.Read(in));
    }
    CSound& Sound(const std::string& name) { return m_world.Sound(name); }

    TestSupport::CSoundFrontEnd m_world{{"rain.wav", "owl.wav", "bell.wav", "wind.wav", "sea.wav"}};
    // Bound to a part of m_world, so it must stay declared after it.
    CSoundManagerEx& m_sounds = m_world.Sounds();
};

}  // namespace

TEST_F(AmbianceTest, CertainSoundWithoutDelayLoopsFromTheFirstUpdate)
{
    CAmbiance list;
    // Fields in order: name, volume, pan, pitch, probability in percent, delay in seconds.
    Read(list, {{"Rain.wav", 60, -20, 3, 100, 0}});
    list.Start(&m_sounds);
    ASSERT_TRUE(m_sounds.HasSound("rain.wav"));
    EXPECT_EQ(Sound("rain.wav").GetFileName(), "rain.wav");
    EXPECT_EQ(Sound("rain.wav").GetCategory(), 0);
    EXPECT_EQ(Sound("rain.wav").GetVolume(), 60);
    EXPECT_EQ(Sound("rain.wav").GetPan(), -20);
    EXPECT_EQ(Sound("rain.wav").GetPitch(), 3);
    list.Update(&m_sounds, 500);
    EXPECT_TRUE(Sound("rain.wav").IsPlaying());
    EXPECT_EQ(Sound("rain.wav").GetRemainingLoops(), -1);
    list.Stop(&m_sounds);
    EXPECT_FALSE(m_sounds.HasSound("rain.wav"));
}

TEST_F(AmbianceTest, DelayCountsSilenceBeforeEachAttempt)
{
    CAmbiance list;
    Read(list, {{"owl.wav", 100, 0, 0, 100, 10}});
    list.Start(&m_sounds);
    // The first update only starts the wait: 1000 plus 10 seconds is 11000, so 10999 is still one
    // too early.
    list.Update(&m_sounds, 1000);
    list.Update(&m_sounds, 10999);
    EXPECT_FALSE(Sound("owl.wav").IsPlaying());
    list.Update(&m_sounds, 11000);
    EXPECT_TRUE(Sound("owl.wav").IsPlaying());
    EXPECT_EQ(Sound("owl.wav").GetRemainingLoops(), 0);  // once
    // Nothing is counted while it plays; the wait starts when it is heard silent.
    list.Update(&m_sounds, 30000);
    m_sounds.StopSound("owl.wav");
    // The first update to find the sound silent, so the next attempt falls at 31000 + 10000 =
    // 41000.
    list.Update(&m_sounds, 31000);
    list.Update(&m_sounds, 40999);
    EXPECT_FALSE(Sound("owl.wav").IsPlaying());
    list.Update(&m_sounds, 41000);
    EXPECT_TRUE(Sound("owl.wav").IsPlaying());
}

TEST_F(AmbianceTest, ProbabilityDecidesEachAttempt)
{
    struct Case {
        int probability;
        int draw;
        bool plays;
    };
    // The cases fit a draw taken modulo 101 that plays when it is not above the probability: 101
    // becomes 0 and plays even at 0, while 51 fails against 50.
    const Case cases[] = {{0, 0, true}, {0, 101, true}, {0, 1, false}, {50, 50, true}, {50, 51, false}, {100, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.probability << " " << c.draw);
        const std::unique_ptr<CSoundManagerEx> other = m_world.MakeManager();
        CSoundManagerEx& sounds = *other;
        CAmbiance list;
        Read(list, {{"bell.wav", 100, 0, 0, c.probability, 1}});
        list.Start(&sounds);
        s_draw = c.draw;
        list.Update(&sounds, 0);
        list.Update(&sounds, 1000);
        EXPECT_EQ(sounds.IsSndPlaying("bell.wav"), c.plays);
        list.Stop(&sounds);
    }
}

TEST_F(AmbianceTest, AnEarlierTimeMakesTheAttemptAtOnce)
{
    CAmbiance list;
    Read(list, {{"owl.wav", 100, 0, 0, 100, 10}});
    list.Start(&m_sounds);
    list.Update(&m_sounds, 5000);
    // Going back from 5000 to 4000 ends the wait, though none of the 10 seconds has passed.
    list.Update(&m_sounds, 4000);
    EXPECT_TRUE(Sound("owl.wav").IsPlaying());
}

TEST_F(AmbianceTest, TheLastStartedListDrivesASharedSound)
{
    CAmbiance decor;
    CAmbiance scene;
    Read(decor, {{"wind.wav", 30, 0, 0, 100, 0}});
    Read(scene, {{"WIND.wav", 90, 50, -2, 100, 5}});
    decor.Start(&m_sounds);
    scene.Start(&m_sounds);
    EXPECT_EQ(CAmbiance::GetOwner("wind.wav"), &scene);
    EXPECT_EQ(Sound("wind.wav").GetVolume(), 90);
    // Without delay this list would loop its sound at once, but it no longer owns it.
    decor.Update(&m_sounds, 0);
    EXPECT_FALSE(Sound("wind.wav").IsPlaying());
    scene.Update(&m_sounds, 0);
    scene.Update(&m_sounds, 5000);
    EXPECT_TRUE(Sound("wind.wav").IsPlaying());
    EXPECT_EQ(Sound("wind.wav").GetRemainingLoops(), 0);  // once
    m_sounds.StopSound("wind.wav");
    // Ownership falls back to the earlier list and the sound stays loaded, but volume and pan keep
    // the values of the list that left.
    scene.Stop(&m_sounds);
    ASSERT_TRUE(m_sounds.HasSound("wind.wav"));
    EXPECT_EQ(CAmbiance::GetOwner("wind.wav"), &decor);
    EXPECT_EQ(Sound("wind.wav").GetVolume(), 90);
    EXPECT_EQ(Sound("wind.wav").GetPan(), 50);
    decor.Update(&m_sounds, 6000);
    EXPECT_EQ(Sound("wind.wav").GetRemainingLoops(), -1);
    decor.Stop(&m_sounds);
    EXPECT_FALSE(m_sounds.HasSound("wind.wav"));
    EXPECT_EQ(CAmbiance::GetOwner("wind.wav"), nullptr);
}

TEST_F(AmbianceTest, NoSoundManagerDoesNothingAndADeletedListLetsGo)
{
    {
        CAmbiance list;
        Read(list, {{"sea.wav"}});
        list.Start(nullptr);
        EXPECT_EQ(CAmbiance::GetOwner("sea.wav"), nullptr);
        list.Start(&m_sounds);
        EXPECT_EQ(CAmbiance::GetOwner("sea.wav"), &list);
    }
    // The destructor alone released the sound; Stop was not called.
    EXPECT_EQ(CAmbiance::GetOwner("sea.wav"), nullptr);
}
