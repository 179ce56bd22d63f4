// The sample game's XviD movie played by the player from the installed
// game's archive on the null sound device: every picture arrives in order,
// one a frame period, and the movie's sound leaves the mix from the first
// picture on.
#include "core/Core.h"
#include "files/bigfile/Rivare.h"
#include "game/AdventureCore.h"
#include "sample/SampleBuilder.h"
#include "sound/HnmPlayer.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SoundLibraryFixture.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace {

using Bytes = std::vector<uint8_t>;

struct Shown {
    CHnmPlayer* player = nullptr;
    Platform::CVirtualClock* clock = nullptr;
    const SampleMovie* movie = nullptr;
    const Bytes* output = nullptr;
    std::vector<double> errors;   // mean error of picture k against the picture frame k was made from
    std::vector<uint64_t> times;  // when picture k arrived, clock nanoseconds
};

void OnFrame(void* user)
{
    auto* shown = static_cast<Shown*>(user);
    const int32_t k = int32_t(shown->errors.size());
    const Bytes made = MakeMoviePicture(shown->movie->width, shown->movie->height, k);
    double sum = 0;
    {
        std::lock_guard<std::mutex> guard(shown->player->PictureLock());
        for (size_t i = 0; i < made.size() / 3; ++i)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int((*shown->output)[i * 4 + c]) - int(made[i * 3 + c]));
    }
    shown->errors.push_back(sum / double(made.size()));
    shown->times.push_back(shown->clock->Now());
}

// The archive entry's name of a data file the file manager finds in an archive.
std::string EntryName(CBigFileManager& archive, const std::string& name)
{
    for (const char* prefix : {"CMN\\CMN\\", "CMN\\HI\\", "CMN\\LO\\", ""}) {
        int handle = 0;
        if (archive.OpenFile((prefix + name).c_str(), handle, kBigFileBinary)) {
            archive.CloseFile(handle);
            return prefix + name;
        }
    }
    return {};
}

}  // namespace

TEST(SampleMoviePlayerTest, TheIntroPlaysFromTheArchiveInOrderAndInStepWithItsSound)
{
    e2e::CIntactSampleGame game(CSampleGame::Mode::kInstalled);
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    const SampleMovie& movie = kSampleMovies[0];
    ASSERT_TRUE(movie.xvid);
    CFileManager& files = game.Core()->GetFileManager();
    uint32_t handle = 0;
    ASSERT_TRUE(files.Open(handle, movie.name, "rb"));
    CBigFileManager* archive = files.GetOpenFile(handle)->archive;
    files.Close(handle);
    ASSERT_NE(archive, nullptr) << "installed movies are read from the archive";
    const std::string entry = EntryName(*archive, movie.name);
    ASSERT_FALSE(entry.empty());

    TestSupport::CSoundLibraryFixture library(0x4000C1);
    CHnmPlayer player;
    ASSERT_EQ(player.Init(CHnmPlayer::kVersion, 0, &library.Manager()), kHnmOk);
    ASSERT_TRUE(player.SetSource(kHnmSourceBigFile, archive));
    Bytes output(size_t(movie.width) * movie.height * 4);
    Shown shown{&player, &library.Clock(), &movie, &output, {}, {}};
    ASSERT_TRUE(player.SetFrameCallback(&OnFrame, &shown));
    ASSERT_EQ(player.Open(entry.c_str(), kHnmOutput32), kHnmOk);
    ASSERT_EQ(player.Start(output.data(), kHnmStartMemory, nullptr, 16, output.size()), kHnmOk);
    std::vector<int16_t> mixed;
    for (int32_t i = 0; i < 1000 && player.IsPlaying(); ++i) {
        const std::vector<int16_t> part = library.Run(5);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetError(), kHnmOk);

    ASSERT_EQ(shown.errors.size(), size_t(movie.frames));
    for (int32_t k = 0; k < movie.frames; ++k) {
        EXPECT_LT(shown.errors[size_t(k)], 8) << "picture " << k;
        // One picture a frame period (40 ms) after the first, within a tick.
        const double at = double(shown.times[size_t(k)] - shown.times[0]) / 1e6;
        EXPECT_NEAR(at, 40.0 * k, 12.0) << "picture " << k;
    }

    // The mix, left channel, from the start of play: the movie's sound.
    std::vector<int16_t> left;
    for (size_t i = 0; i < mixed.size(); i += 2)
        left.push_back(mixed[i]);
    std::vector<int16_t> made = SampleMovieSound(movie);
    const size_t heard = std::min(left.size(), size_t(SampleMovieSamplesPerFrame(movie)) * movie.frames);
    ASSERT_GT(heard, 0u);
    made.resize(heard, 0);
    left.resize(heard);
    EXPECT_GT(SignalToNoise(made, left), 20);
    player.Stop();
}
