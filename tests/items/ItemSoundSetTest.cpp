#include "framework/ByteReader.h"
#include "items/ItemSoundSet.h"
#include "platform/Random.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/ItemRecordWriter.h"

#include <gtest/gtest.h>

namespace {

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
        manager.StopAllSounds();
        set.Update(manager, {1.0f, 2.0f, 3.0f}, now);
        for (const auto& [name, state] : manager.GetSounds())
            if (state.playing)
                started = name + "/" + std::to_string(state.loops);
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
    const Case kCases[] = {
        {"delay 2: a sound, then 2 s of silence", 2, {0, 100, 2099, 2100},
         "0:step/1 100:- 2099:- 2100:step/1 "},
        {"-1: one sound per start", -1, {0, 100, 5000}, "0:step/1 100:- 5000:- "},
        {"-2: back to back", -2, {0, 100, 200}, "0:step/1 100:step/1 200:step/1 "},
    };
    for (const Case& c : kCases) {
        CSoundManagerEx manager;
        CItemSoundSet set = Loaded(c.delay, 100, {"step"});
        set.CreateSounds(manager);
        EXPECT_EQ(Schedule(set, manager, c.times), c.trace) << c.what;
    }
}

TEST(ItemSoundSetTest, DelayZeroWithFullChancePlaysOneSoundEndlessly)
{
    CSoundManagerEx manager;
    CItemSoundSet set = Loaded(0, 100, {"hum"});
    set.CreateSounds(manager);
    set.InitParams();
    set.Update(manager, {1.0f, 2.0f, 3.0f}, 10);
    EXPECT_EQ(manager.GetSounds().at("hum").loops, -1);
    EXPECT_EQ(manager.GetSounds().at("hum").volume, 80);
    EXPECT_EQ(manager.GetSounds().at("hum").pitch, 2);
    EXPECT_EQ(manager.GetSounds().at("hum").category, 3);
    EXPECT_FLOAT_EQ(set.GetParams().position.z, 3.0f);
    EXPECT_FLOAT_EQ(set.GetParams().maxDistance, 50.0f);
    EXPECT_FLOAT_EQ(set.GetParams().coneOrientation.z, -50.0f);
}

TEST(ItemSoundSetTest, OneShotSetPlaysAgainOnlyAfterRestart)
{
    CSoundManagerEx manager;
    CItemSoundSet set = Loaded(-1, 100, {"bell"});
    set.CreateSounds(manager);
    EXPECT_EQ(Schedule(set, manager, {0, 500, 900}), "0:bell/1 500:- 900:- ");
    set.RestartDelay();
    EXPECT_EQ(Schedule(set, manager, {1000}), "1000:bell/1 ");
    set.StopAll(manager);
    EXPECT_FALSE(manager.IsSndPlaying("bell"));
    EXPECT_EQ(set.GetLastStart(), -2);
}

TEST(ItemSoundSetTest, EmptySetNeverPlaysNorFails)
{
    CSoundManagerEx manager;
    for (int32_t delay : {-2, -1, 0, 2}) {
        CItemSoundSet set = Loaded(delay, 100, {});
        for (int32_t now = 0; now < 10000; now += 500)
            EXPECT_TRUE(set.Update(manager, {}, now));
        EXPECT_TRUE(manager.GetSounds().empty());
    }
}

TEST(ItemSoundSetTest, ChanceZeroPlaysOnlyOnARollOfZero)
{
    CSoundManagerEx manager;
    CItemSoundSet set = Loaded(-2, 0, {"drip"});
    set.CreateSounds(manager);
    Platform::SeedRandom(3);
    int started = 0;
    for (int32_t now = 0; now < 20200; now += 10) {
        set.Update(manager, {}, now);
        if (manager.IsSndPlaying("drip")) {
            ++started;
            manager.StopSound("drip");
        }
    }
    EXPECT_GT(started, 0);
    EXPECT_LT(started, 40);
}

TEST(ItemSoundSetTest, LyingSoundCountIsRefused)
{
    CItemRecordWriter out;
    out.I32(100).I32(0).I32(100).F32(1.0f).F32(2.0f).I32(0).I32(1000000);
    CByteReader in(out.Data());
    CItemSoundSet set;
    EXPECT_FALSE(set.Load(in));
    EXPECT_FALSE(in.Ok());
}

}  // namespace
