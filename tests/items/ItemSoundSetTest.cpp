/*
 * Loads sound sets from records built in memory, steps them with made-up clock values and asks the
 * sound manager what is playing. The sounds must be created in the manager after loading and
 * before the first update that should start one. Delays are stored in seconds while the clock
 * counts milliseconds, and the delays -1 and -2 select other schedules.
 */
#include "framework/ByteReader.h"
#include "items/ItemSoundSet.h"
#include "platform/Random.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/SoundFrontEnd.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kWaves = {"step.wav", "hum.wav", "bell.wav", "drip.wav"};

// The fields are written in the order Load reads them: 80 comes back as the volume, 2 as the pitch
// and 50 as the greatest distance. No byte may remain, which catches a field read with the wrong
// size.
CItemSoundSet Loaded(int32_t delay, int32_t chance, const std::vector<std::string>& sounds)
{
    CItemRecordWriter out;
    out.I32(80).I32(2).I32(chance).F32(10.0f).F32(50.0f).I32(delay).I32(int32_t(sounds.size()));
    for (const std::string& sound : sounds)
        out.String(sound);
    CByteReader in(out.Data());
    CItemSoundSet set;
    EXPECT_TRUE(set.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    return set;
}

// "t:name/loops" for every start, "t:-" for an update that started nothing;
// every sound ends before the next update.
std::string Schedule(CItemSoundSet& set, CSoundManagerEx& manager, const std::vector<int32_t>& times)
{
    std::string trace;
    for (int32_t now : times) {
        std::string started;
        // Stopping comes before the update, so a sound found playing afterwards must have been
        // started by that update.
        manager.StopAllSounds();
        set.Update(manager, {1.0f, 2.0f, 3.0f}, now);
        for (const auto& [name, sound] : manager.GetSounds())
            if (sound->IsPlaying())
                started = name + "/" + std::to_string(sound->GetRemainingLoops());
        trace += std::to_string(now) + ":" + (started.empty() ? "-" : started) + " ";
    }
    return trace;
}

TEST(ItemSoundSetTest, SchedulesByStoredDelay)
{
    struct Case {
        const char* what;
        int32_t delay;
        std::vector<int32_t> times;
        const char* trace;
    };
    // The silence is counted from the update that finds the sound over, not from its start. With
    // delay 2 the sound starts at 0 and is found ended at 100, so 100 + 2000 = 2100 is the first
    // time it may play again and 2099 is still silent.
    const Case kCases[] = {
        {"delay 2: a sound, then 2 s of silence", 2, {0, 100, 2099, 2100},
         "0:step.wav/0 100:- 2099:- 2100:step.wav/0 "},
        {"-1: one sound per start", -1, {0, 100, 5000}, "0:step.wav/0 100:- 5000:- "},
        {"-2: back to back", -2, {0, 100, 200}, "0:step.wav/0 100:step.wav/0 200:step.wav/0 "},
    };
    for (const Case& c : kCases) {
        // A new front end per case keeps sounds of the case before out of the trace.
        TestSupport::CSoundFrontEnd world(kWaves);
        CSoundManagerEx& manager = world.Sounds();
        CItemSoundSet set = Loaded(c.delay, 100, {"step.wav"});
        set.CreateSounds(manager);
        EXPECT_EQ(Schedule(set, manager, c.times), c.trace) << c.what;
    }
}

TEST(ItemSoundSetTest, DelayZeroWithFullChancePlaysOneSoundEndlessly)
{
    TestSupport::CSoundFrontEnd world(kWaves);
    CSoundManagerEx& manager = world.Sounds();
    CItemSoundSet set = Loaded(0, 100, {"hum.wav"});
    set.CreateSounds(manager);
    set.InitParams();
    set.Update(manager, {1.0f, 2.0f, 3.0f}, 10);
    const CSound& hum = world.Sound("hum.wav");
    EXPECT_TRUE(hum.IsPlaying());
    // -1 means looping without end; the sounds in the schedule tests show 0.
    EXPECT_EQ(hum.GetRemainingLoops(), -1);
    EXPECT_EQ(hum.GetVolume(), 80);
    EXPECT_EQ(hum.GetPitch(), 2);
    EXPECT_EQ(hum.GetCategory(), 3);
    // Placed in 3D at the item's position.
    const SoundInstance* instance = world.Library().Manager().GetInstance(hum.GetInstanceIndex());
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->buffer3D, nullptr);
    EXPECT_FLOAT_EQ(set.GetParams().position.z, 3.0f);
    EXPECT_FLOAT_EQ(set.GetParams().maxDistance, 50.0f);
    EXPECT_FLOAT_EQ(set.GetParams().coneOrientation.z, -50.0f);
}

TEST(ItemSoundSetTest, OneShotSetPlaysAgainOnlyAfterRestart)
{
    TestSupport::CSoundFrontEnd world(kWaves);
    CSoundManagerEx& manager = world.Sounds();
    CItemSoundSet set = Loaded(-1, 100, {"bell.wav"});
    set.CreateSounds(manager);
    EXPECT_EQ(Schedule(set, manager, {0, 500, 900}), "0:bell.wav/0 500:- 900:- ");
    // Restarting makes a spent one-shot set ready again, so the next update plays at once.
    set.RestartDelay();
    EXPECT_EQ(Schedule(set, manager, {1000}), "1000:bell.wav/0 ");
    set.StopAll(manager);
    EXPECT_FALSE(manager.IsSndPlaying("bell.wav"));
    // StopAll replaces the last start time with a negative mark that none of the clock values used
    // here could give.
    EXPECT_EQ(set.GetLastStart(), -2);
}

TEST(ItemSoundSetTest, EmptySetNeverPlaysNorFails)
{
    TestSupport::CSoundFrontEnd world(kWaves);
    CSoundManagerEx& manager = world.Sounds();
    // The four values take the four paths of the schedule. With no sound to pick, an update must
    // still succeed on each of them.
    for (int32_t delay : {-2, -1, 0, 2}) {
        CItemSoundSet set = Loaded(delay, 100, {});
        for (int32_t now = 0; now < 10000; now += 500)
            EXPECT_TRUE(set.Update(manager, {}, now));
        EXPECT_TRUE(manager.GetSounds().empty());
    }
}

TEST(ItemSoundSetTest, ChanceZeroPlaysOnlyOnARollOfZero)
{
    TestSupport::CSoundFrontEnd world(kWaves);
    CSoundManagerEx& manager = world.Sounds();
    CItemSoundSet set = Loaded(-2, 0, {"drip.wav"});
    set.CreateSounds(manager);
    // A fixed seed makes the number of starts repeatable.
    Platform::SeedRandom(3);
    int started = 0;
    // This makes 2020 updates. Between 1 and 39 starts are accepted, which is under two in a
    // hundred: rare, but not ruled out by a chance of 0.
    for (int32_t now = 0; now < 20200; now += 10) {
        set.Update(manager, {}, now);
        if (manager.IsSndPlaying("drip.wav")) {
            ++started;
            // The sound is stopped so that one start is not counted again and the next update is
            // free to roll.
            manager.StopSound("drip.wav");
        }
    }
    EXPECT_GT(started, 0);
    EXPECT_LT(started, 40);
}

TEST(ItemSoundSetTest, LyingSoundCountIsRefused)
{
    CItemRecordWriter out;
    // The count claims a million names and none follow, so both Load and the reader must report
    // failure.
    out.I32(100).I32(0).I32(100).F32(1.0f).F32(2.0f).I32(0).I32(1000000);
    CByteReader in(out.Data());
    CItemSoundSet set;
    EXPECT_FALSE(set.Load(in));
    EXPECT_FALSE(in.Ok());
}

}  // namespace
