// Sounds of the engine on a started game: the sample's door sound and
// ambience play from its data through the core's file manager on the null
// device, and a voice line tells the lip sync when its speaker pauses.
#include "sound/Sound.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundLibraryFixture.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Widening to 32 bits before abs keeps -32768 from overflowing. An empty mix gives 0.
int32_t Loudest(const std::vector<int16_t>& mixed)
{
    int32_t loudest = 0;
    for (const int16_t s : mixed)
        loudest = std::max(loudest, std::abs(int32_t(s)));
    return loudest;
}

// Each test runs once for each mode listed at the end. The sample game is started for every run,
// since the sounds read their files through what it sets up.
class SoundObjectTest : public ::testing::TestWithParam<CSampleGame::Mode> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
    }

    TestSupport::CSoundLibraryFixture m_library;
    e2e::CIntactSampleGame m_game{GetParam()};
};

TEST_P(SoundObjectTest, TheSamplesDoorSoundAndAmbiencePlayFromItsData)
{
    // Both sounds are locals, so they are gone before the fixture's library is destroyed.
    CSound door, ambience;
    ASSERT_TRUE(door.Create("Snd\\Door.wav", int32_t(SoundCategory::Sfx), true, true, &m_library.Manager()));
    ASSERT_TRUE(ambience.CreateStream("Snd\\Ambience.ogg", int32_t(SoundCategory::Ambient), false,
                                      &m_library.Manager()));
    ASSERT_TRUE(door.Play(1, false));
    EXPECT_GT(Loudest(m_library.Run(100)), 6000);
    ASSERT_TRUE(door.Stop());
    ASSERT_TRUE(ambience.Play(-1, true));
    EXPECT_DOUBLE_EQ(ambience.GetLength(), 2.0);
    EXPECT_GT(Loudest(m_library.Run(100)), 2000);
    ASSERT_TRUE(ambience.Stop());
    // The door and the ambience are both stopped by now, so the mix has to be exactly zero, not
    // just quiet.
    EXPECT_EQ(Loudest(m_library.Run(50)), 0);
    EXPECT_TRUE(m_game.ErrorLines().empty());
}

TEST_P(SoundObjectTest, AVoiceReadsSilentExactlyDuringItsPauses)
{
    // 200 ms stretches at 22050 Hz: voice, pause, voice, pause, voice.
    constexpr uint32_t kStretch = 4410;
    std::vector<int16_t> samples;
    // Even stretches carry the square wave and odd ones zeros, which makes 22050 frames, one
    // second in all.
    for (int stretch = 0; stretch < 5; ++stretch) {
        const std::vector<int16_t> voice = MakeSquare(kStretch, 1, 22050, 180, 9000);
        for (uint32_t i = 0; i < kStretch; ++i)
            samples.push_back(stretch % 2 ? int16_t(0) : voice[i]);
    }
    // Declared before the voice, so it is destroyed after it and the file manager lent to the
    // voice stays valid.
    CSoundFiles files;
    files.Add("Voice\\Line.wav", MakeWav(1, 22050, 16, PcmBytes(samples)));
    CSound voice;
    voice.SetFileManager(&files.Archived());
    ASSERT_TRUE(voice.Create("Voice\\Line.wav", int32_t(SoundCategory::Voice), false, true, &m_library.Manager()));
    // Pauses count as segments too: three of voice and two of silence.
    ASSERT_EQ(voice.GetVoiceSegments().size(), 5u);
    ASSERT_TRUE(voice.Play(1, false));
    int checked = 0;
    // 48 steps of 20 ms make 960 ms, which stops short of the line's 1000 ms.
    for (int step = 0; step < 48; ++step) {
        m_library.Run(20);
        voice.UpdateVoiceLevel();
        uint32_t cursor = 0;
        ASSERT_EQ(m_library.Manager().GetPositionByIndex(voice.GetInstanceIndex(), &cursor), 1);
        // The cursor counts bytes, and a 16-bit mono frame has two of them.
        const uint32_t frame = cursor / 2;
        const uint32_t inStretch = frame % kStretch;
        // Near a stretch's edge the walk may still be one update behind.
        if (inStretch < 1000 || inStretch > kStretch - 1000 || frame >= 5 * kStretch)
            continue;
        // Frame 6000 lies in stretch 1, 1590 frames in, so it is a pause; frame 5000 is only 590
        // in and was skipped above.
        const bool pause = (frame / kStretch) % 2 == 1;
        EXPECT_EQ(voice.IsSilent(), pause) << "frame " << frame;
        ++checked;
    }
    // About 55 percent of each stretch is far enough from its edges, some 26 of the 48 steps.
    // Without this count the test would pass even if every step were skipped.
    EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Modes, SoundObjectTest,
                         ::testing::Values(CSampleGame::Mode::kInstalled, CSampleGame::Mode::kDeveloper));

}  // namespace
