#include "core/level/Ambiance.h"
#include "core/level/LevelReader.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/LevelFileWriter.h"

#include <gtest/gtest.h>

namespace {

int s_draw = 0;
int Draw() { return s_draw; }

class AmbianceTest : public ::testing::Test {
protected:
    AmbianceTest() { CAmbiance::SetRandomSource(&Draw); }
    ~AmbianceTest() override { CAmbiance::SetRandomSource(nullptr); }

    static void Read(CAmbiance& list, const std::vector<LevelFileAmbiance>& records)
    {
        std::vector<uint8_t> bytes;
        CLevelFileWriter::AppendAmbiance(bytes, records);
        CLevelReader in(bytes);
        ASSERT_TRUE(list.Read(in));
    }
    const CSoundManagerEx::SoundState& Sound(const std::string& name) const { return m_sounds.GetSounds().at(name); }

    CSoundManagerEx m_sounds;
};

}  // namespace

TEST_F(AmbianceTest, CertainSoundWithoutDelayLoopsFromTheFirstUpdate)
{
    CAmbiance list;
    Read(list, {{"Rain", 60, -20, 3, 100, 0}});
    list.Start(&m_sounds);
    ASSERT_TRUE(m_sounds.HasSound("rain"));
    EXPECT_EQ(Sound("rain").file, "rain");
    EXPECT_EQ(Sound("rain").category, 0);
    EXPECT_EQ(Sound("rain").volume, 60);
    EXPECT_EQ(Sound("rain").panning, -20);
    EXPECT_EQ(Sound("rain").pitch, 3);
    list.Update(&m_sounds, 500);
    EXPECT_TRUE(Sound("rain").playing);
    EXPECT_EQ(Sound("rain").loops, -1);
    list.Stop(&m_sounds);
    EXPECT_FALSE(m_sounds.HasSound("rain"));
}

TEST_F(AmbianceTest, DelayCountsSilenceBeforeEachAttempt)
{
    CAmbiance list;
    Read(list, {{"owl", 100, 0, 0, 100, 10}});
    list.Start(&m_sounds);
    list.Update(&m_sounds, 1000);
    list.Update(&m_sounds, 10999);
    EXPECT_FALSE(Sound("owl").playing);
    list.Update(&m_sounds, 11000);
    EXPECT_TRUE(Sound("owl").playing);
    EXPECT_EQ(Sound("owl").loops, 1);
    // Nothing is counted while it plays; the wait starts when it is heard silent.
    list.Update(&m_sounds, 30000);
    m_sounds.StopSound("owl");
    list.Update(&m_sounds, 31000);
    list.Update(&m_sounds, 40999);
    EXPECT_FALSE(Sound("owl").playing);
    list.Update(&m_sounds, 41000);
    EXPECT_TRUE(Sound("owl").playing);
}

TEST_F(AmbianceTest, ProbabilityDecidesEachAttempt)
{
    struct Case {
        int probability;
        int draw;
        bool plays;
    };
    const Case cases[] = {{0, 0, true}, {0, 101, true}, {0, 1, false}, {50, 50, true}, {50, 51, false}, {100, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.probability << " " << c.draw);
        CSoundManagerEx sounds;
        CAmbiance list;
        Read(list, {{"bell", 100, 0, 0, c.probability, 1}});
        list.Start(&sounds);
        s_draw = c.draw;
        list.Update(&sounds, 0);
        list.Update(&sounds, 1000);
        EXPECT_EQ(sounds.IsSndPlaying("bell"), c.plays);
        list.Stop(&sounds);
    }
}

TEST_F(AmbianceTest, AnEarlierTimeMakesTheAttemptAtOnce)
{
    CAmbiance list;
    Read(list, {{"owl", 100, 0, 0, 100, 10}});
    list.Start(&m_sounds);
    list.Update(&m_sounds, 5000);
    list.Update(&m_sounds, 4000);
    EXPECT_TRUE(Sound("owl").playing);
}

TEST_F(AmbianceTest, TheLastStartedListDrivesASharedSound)
{
    CAmbiance decor;
    CAmbiance scene;
    Read(decor, {{"wind", 30, 0, 0, 100, 0}});
    Read(scene, {{"WIND", 90, 50, -2, 100, 5}});
    decor.Start(&m_sounds);
    scene.Start(&m_sounds);
    EXPECT_EQ(CAmbiance::GetOwner("wind"), &scene);
    EXPECT_EQ(Sound("wind").volume, 90);
    decor.Update(&m_sounds, 0);
    EXPECT_FALSE(Sound("wind").playing);
    scene.Update(&m_sounds, 0);
    scene.Update(&m_sounds, 5000);
    EXPECT_TRUE(Sound("wind").playing);
    EXPECT_EQ(Sound("wind").loops, 1);
    m_sounds.StopSound("wind");
    scene.Stop(&m_sounds);
    ASSERT_TRUE(m_sounds.HasSound("wind"));
    EXPECT_EQ(CAmbiance::GetOwner("wind"), &decor);
    EXPECT_EQ(Sound("wind").volume, 90);
    EXPECT_EQ(Sound("wind").panning, 50);
    decor.Update(&m_sounds, 6000);
    EXPECT_EQ(Sound("wind").loops, -1);
    decor.Stop(&m_sounds);
    EXPECT_FALSE(m_sounds.HasSound("wind"));
    EXPECT_EQ(CAmbiance::GetOwner("wind"), nullptr);
}

TEST_F(AmbianceTest, NoSoundManagerDoesNothingAndADeletedListLetsGo)
{
    {
        CAmbiance list;
        Read(list, {{"sea"}});
        list.Start(nullptr);
        EXPECT_EQ(CAmbiance::GetOwner("sea"), nullptr);
        list.Start(&m_sounds);
        EXPECT_EQ(CAmbiance::GetOwner("sea"), &list);
    }
    EXPECT_EQ(CAmbiance::GetOwner("sea"), nullptr);
}
