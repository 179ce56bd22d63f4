/*
 * Plays sounds through a front end while a hand-set clock runs, then checks the text the sound
 * trace writes or the number of records it holds. The fixture starts the trace at 100 s, a test
 * moves g_now and plays, and Written stops the trace into a temporary file and reads it back.
 * Times in the file are therefore g_now minus 100. The last test checks the number format by
 * itself, without the fixture.
 */
#include "sound/SoundTrace.h"

#include "sound/SoundManagerEx.h"
#include "tests/support/SoundFrontEnd.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using TestSupport::CSoundFrontEnd;

namespace {

// At namespace scope, so the clock lambda in SetUp can read it without a capture.
double g_now = 0.0;

class SoundTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock and its source must be in place before StartSoundTrace, which takes the
        // current reading as zero: a play at 112.25 is written as 12.25.
        g_now = 100.0;
        SetSoundTraceSourceForTests([] { return g_now; }, [] { return true; });
        StartSoundTrace();  // origin 100 s
    }
    void TearDown() override
    {
        // The trace is not part of the fixture and would run on into the next test. A null path
        // ends it without a file, also when the test has already stopped it.
        StopSoundTrace(nullptr, 0.0);
        SetSoundTraceSourceForTests(nullptr, nullptr);
    }
    void Play(CSoundManagerEx& sounds, const std::string& name, uint32_t volume, int32_t loops, bool libraryLoop)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(sounds.SetSoundVolume(name, volume));
        ASSERT_TRUE(sounds.PlaySound(name, loops, libraryLoop));
    }
    std::string Written(double end)
    {
        StopSoundTrace(m_folder.File("trace.txt").c_str(), end);
        return m_folder.Read("trace.txt");
    }

    CTemporaryFolder m_folder;
};

}  // namespace

TEST_F(SoundTraceTest, OneLinePerPlayWithItsStartLengthEndAndVolume)
{
    CSoundFrontEnd world({"wav\\Door.wav"}, 1500);
    CSoundManagerEx& sounds = world.Sounds();
    ASSERT_TRUE(sounds.CreateSound("door", "wav\\Door.wav", int32_t(SoundCategory::Sfx), false, true));
    ASSERT_TRUE(sounds.CreateSound("door80", "wav\\Door.wav", int32_t(SoundCategory::Sfx), false, true));
    g_now = 112.25;
    Play(sounds, "door", 50, 1, false);
    g_now = 120.0;
    Play(sounds, "door80", 80, 1, false);
    // The end is start plus length: 12.25 + 1.5 = 13.75. Both sounds use one wave, and the line
    // names that file rather than the sound. An end time of 0.0 cuts nothing.
    EXPECT_EQ(Written(0.0),
              "12.250000 <standard> \"cmn\\cmn\\wav\\Door.wav\" <length> 1.500000 <offset> 0.000000 <endtime> "
              "13.750000 <volume> 0.500000\r\n"
              "20.000000 <standard> \"cmn\\cmn\\wav\\Door.wav\" <length> 1.500000 <offset> 0.000000 <endtime> "
              "21.500000 <volume> 0.799999\r\n");
}

TEST_F(SoundTraceTest, AnEndTimeCutsALoopAndAVoiceIsADialogEvenWhenItLoops)
{
    CSoundFrontEnd world({"amb\\Rain.wav", "voice\\Hello.wav"}, 90000);
    CSoundManagerEx& sounds = world.Sounds();
    ASSERT_TRUE(sounds.CreateSound("rain", "amb\\Rain.wav", int32_t(SoundCategory::Ambient), false, true));
    ASSERT_TRUE(sounds.CreateSound("hello", "voice\\Hello.wav", int32_t(SoundCategory::Voice), false, true));
    g_now = 110.0;
    Play(sounds, "rain", 100, -1, true);
    Play(sounds, "hello", 100, -1, true);
    g_now = 170.0;
    // The clock stands at 70 in trace time, so the expected 60 can only come from this argument.
    // Uncut, the 90 s wave started at 10 would run to 100.
    const std::string trace = Written(60.0);
    EXPECT_NE(trace.find("10.000000 <loop> \"cmn\\cmn\\wav\\Rain.wav\" <length> 90.000000 <offset> 0.000000 "
                         "<endtime> 60.000000 <volume> 1.000000\r\n"),
              std::string::npos)
        << trace;
    // Both sounds were played with the same loop arguments; the Voice category alone turns the tag
    // into dialog and the path into the localized one.
    EXPECT_NE(trace.find("<dialog> \"\\loc\\FR\\cmn\\wav\\Hello.wav\""), std::string::npos) << trace;
}

TEST_F(SoundTraceTest, ALoopStoppedBeforeTheWriteEndsThere)
{
    CSoundFrontEnd world({"amb\\Rain.wav"}, 1000);
    CSoundManagerEx& sounds = world.Sounds();
    ASSERT_TRUE(sounds.CreateSound("rain", "amb\\Rain.wav", int32_t(SoundCategory::Ambient), false, true));
    g_now = 105.0;
    Play(sounds, "rain", 100, -1, true);
    g_now = 107.5;
    ASSERT_TRUE(sounds.StopSound("rain"));
    // The clock at 50 and the end time of 30 both lie past the stop, so neither can produce the
    // 7.5 that StopSound left at 107.5.
    g_now = 150.0;
    EXPECT_NE(Written(30.0).find("<length> 1.000000 <offset> 0.000000 <endtime> 7.500000"), std::string::npos);
}

TEST_F(SoundTraceTest, OnlyPlaysWhileTheTraceIsOnAreRecordedAndABadPathDropsThem)
{
    // SetUp has already started the trace; this play has to happen with it off.
    StopSoundTrace(nullptr, 0.0);
    CSoundFrontEnd world({"wav\\Door.wav"});
    CSoundManagerEx& sounds = world.Sounds();
    ASSERT_TRUE(sounds.CreateSound("door", "wav\\Door.wav", int32_t(SoundCategory::Sfx), false, true));
    Play(sounds, "door", 100, 1, false);
    EXPECT_EQ(GetSoundTraceRecordCount(), 0u);
    StartSoundTrace();
    Play(sounds, "door", 100, 1, false);
    EXPECT_EQ(GetSoundTraceRecordCount(), 1u);
    // The folder does not exist, so no file can be created, yet the records are gone afterwards
    // just as after a good write.
    StopSoundTrace(m_folder.File("no/such/folder/trace.txt").c_str(), 0.0);
    EXPECT_EQ(GetSoundTraceRecordCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("no/such/folder/trace.txt")));
    EXPECT_TRUE(sounds.StopSound("door"));  // after the write: nothing to change
    EXPECT_EQ(GetSoundTraceRecordCount(), 0u);
}

TEST(SoundTraceNumber, PrintsBothPartsTruncated)
{
    struct Case {
        float value;
        const char* text;
    };
    // As a float, 80 * 0.01f lies just under 0.8. Cutting after six digits gives 0.799999 where
    // rounding would give 0.800000.
    const Case cases[] = {{0.0f, "0.000000"}, {12.25f, "12.250000"}, {80 * 0.01f, "0.799999"}, {60.0f, "60.000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatTraceNumber(c.value), c.text) << c.value;
}
