// The sample game's sounds, read through the engine's readers from the data
// the build wrote (the archive when installed, loose files in developer mode),
// give the PCM they were made from.
#include "sample/SampleBuilder.h"
#include "sound/ApcReader.h"
#include "sound/OggReader.h"
#include "sound/WavReader.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// The three calls of one sound format. Each takes its context as void*, so ReadWhole can serve all
// formats, but its Context argument must be the type these functions expect: the compiler cannot
// catch a mismatch.
struct Reader {
    int32_t (*open)(const char*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, void*);
    int32_t (*read)(void*, uint32_t, void*);
    int32_t (*close)(void*);
};

// Opens, reads whole and closes name with a reader of the core's file manager.
template <typename Context>
Bytes ReadWhole(const Reader& reader, const char* name, uint32_t& rate, uint32_t& channels)
{
    Context context;
    uint32_t bytes = 0, bits = 0;
    // Samples of another width give an empty result, as a failed open does, since the test
    // compares 16-bit values.
    if (!reader.open(name, &bytes, &rate, &bits, &channels, &context) || bits != 16)
        return {};
    Bytes pcm(bytes);
    const bool read = reader.read(pcm.data(), bytes, &context);
    reader.close(&context);
    return read ? pcm : Bytes{};
}

class SampleSoundsTest : public ::testing::TestWithParam<CSampleGame::Mode> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        InstallFastIOProc();
    }
    // Runs even when an assertion stopped SetUp before the install. The game is a member, so it is
    // still alive here and is destroyed afterwards.
    void TearDown() override { RemoveFastIOProc(); }

    e2e::CIntactSampleGame m_game{GetParam()};
};

TEST_P(SampleSoundsTest, EverySoundGivesThePcmItWasMadeFrom)
{
    for (const SampleSound& sound : kSampleSounds) {
        const std::vector<int16_t> made = SampleSoundPcm(sound);
        const std::string name = sound.name;
        // The last three letters choose the reader; an ending other than wav or apc goes to the
        // Ogg reader.
        const std::string kind = name.substr(name.size() - 3);
        uint32_t rate = 0, channels = 0;
        Bytes pcm;
        if (kind == "wav")
            pcm = ReadWhole<WavReaderContext>({WavOpen, WavRead, WavClose}, sound.name, rate, channels);
        else if (kind == "apc")
            pcm = ReadWhole<ApcReaderContext>({ApcOpen, ApcRead, ApcClose}, sound.name, rate, channels);
        else
            pcm = ReadWhole<OggReaderContext>({OggOpen, OggRead, OggClose}, sound.name, rate, channels);
        // Two bytes a sample: 1000 samples made need 2000 bytes read. An empty result from
        // ReadWhole stops the test here, before the samples are compared, and the remaining sounds
        // go unchecked.
        ASSERT_EQ(pcm.size(), made.size() * 2) << name;
        EXPECT_EQ(rate, sound.rate) << name;
        EXPECT_EQ(channels, sound.channels) << name;
        const std::vector<int16_t> samples = PcmSamples(pcm);
        // Wav must match sample for sample. The lossy formats need a ratio strictly above 20 for
        // apc and 15 for Ogg.
        if (kind == "wav")
            EXPECT_EQ(samples, made) << name;
        else  // within the codecs' error
            EXPECT_GT(SignalToNoise(made, samples), kind == "apc" ? 20 : 15) << name;
    }
    EXPECT_TRUE(m_game.ErrorLines().empty());
}

// Each mode gets its own fixture, and so its own game start.
INSTANTIATE_TEST_SUITE_P(Modes, SampleSoundsTest,
                         ::testing::Values(CSampleGame::Mode::kInstalled, CSampleGame::Mode::kDeveloper));

}  // namespace
