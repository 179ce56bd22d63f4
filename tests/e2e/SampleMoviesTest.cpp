// The sample game's movies, read from the data the build wrote through the
// started game's file manager, decode frame by frame to the pictures and the
// sound they were made from, within the codecs' error.
#include "core/Core.h"
#include "game/AdventureCore.h"
#include "sample/SampleBuilder.h"
#include "sound/HnmPlayer.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bytes = std::vector<uint8_t>;

class SampleMoviesTest : public ::testing::TestWithParam<CSampleGame::Mode> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
    }

    e2e::CIntactSampleGame m_game{GetParam()};
};

// Mean difference per channel of a 32-bit picture against 3-byte pixels.
double MeanError(const uint8_t* bgra, const Bytes& bgr)
{
    double sum = 0;
    for (size_t i = 0; i < bgr.size() / 3; ++i)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(bgra[i * 4 + c]) - int(bgr[i * 3 + c]));
    return sum / double(bgr.size());
}

TEST_P(SampleMoviesTest, EveryFrameGivesThePictureAndSoundItWasMadeFrom)
{
    for (const SampleMovie& movie : kSampleMovies) {
        Bytes file;
        ASSERT_TRUE(m_game.Core()->GetFileManager().ReadWholeFile(movie.name, file)) << movie.name;
        CHnmPlayer player;
        ASSERT_EQ(player.ReadHeader(file, kHnmOutput32), kHnmOk);
        player.StartCodecs();
        EXPECT_EQ(player.GetHeader().frameCount, movie.frames);
        const std::vector<std::span<const uint8_t>> records = HnmRecords(file);
        ASSERT_EQ(records.size(), size_t(movie.frames)) << movie.name;
        ASSERT_EQ(player.PrepareSound(records[0]), kHnmOk) << movie.name;
        const uint32_t perFrame = player.GetPcmBytesPerFrame();
        EXPECT_EQ(perFrame, SampleMovieSamplesPerFrame(movie) * movie.channels * 2) << movie.name;

        Bytes pcm;
        for (int32_t f = 0; f < movie.frames; ++f) {
            // APC fills the stream's first 32 frames at once, then one a frame.
            Bytes piece(size_t(perFrame) * (movie.xvid && f == 0 ? 32 : 1));
            ASSERT_EQ(player.DecodeFrame(records[size_t(f)], f, piece.data(), uint32_t(piece.size())), kHnmOk);
            pcm.insert(pcm.end(), piece.begin(), piece.end());
            const auto* picture = static_cast<const uint8_t*>(player.GetOutput());
            EXPECT_LT(MeanError(picture, MakeMoviePicture(movie.width, movie.height, f)), 8) << movie.name << f;
        }
        std::vector<int16_t> made = SampleMovieSound(movie);
        made.resize(pcm.size() / 2, 0);
        EXPECT_GT(SignalToNoise(made, PcmSamples(pcm)), movie.xvid ? 20 : 12) << movie.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleMoviesTest,
                         ::testing::Values(CSampleGame::Mode::kInstalled, CSampleGame::Mode::kDeveloper));

}  // namespace
