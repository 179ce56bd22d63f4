// The hall's screen: a replayed click on it runs the hall's script, which
// starts the sample movie with its subtitles; the frames show the movie's
// pictures centred on black, the subtitle item holds the line during its
// interval, the script hears the end and the hall comes back.
#include "core/InputRecorder.h"
#include "framework/Mouse.h"
#include "platform/DirectSoundDevice.h"
#include "sample/SampleBuilder.h"
#include "sound/HnmMovie.h"
#include "sound/HnmPlayer.h"
#include "sound/Movie.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "sound/StaticSoundManager.h"
#include "sound/VideoItem.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/SequenceWriter.h"
#include "ui/TxtItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include <set>

namespace {

using namespace e2e;

constexpr int kHall = 2;

// 0xRRGGBB of the movie's picture for frame at x, y of the picture.
uint32_t MoviePixel(const SampleMovie& movie, int32_t frame, int32_t x, int32_t y)
{
    const std::vector<uint8_t> bgr = MakeMoviePicture(movie.width, movie.height, frame);
    const uint8_t* p = &bgr[(size_t(y) * movie.width + x) * 3];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A started game taken from the garden gate into the hall, turned to its
// front face, where the screen is.
void StartInTheHallsFront(CSampleGame& game)
{
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore* core = game.Core();
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, 0) && !core->IsTransitionRunning(); })) << game.Log();
    ASSERT_EQ(core->GetScriptManager().ExecuteString("GoTo(\"House\", \"Warp_3\", \"Front\")"), 0);
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, kHall) && !core->IsTransitionRunning(); }))
        << game.Log();
}

}  // namespace

TEST(SampleGameMovieTest, TheHallsScreenPlaysTheMovieWithItsSubtitlesAndTheHallComesBack)
{
    CIntactSampleGame game;
    ASSERT_NO_FATAL_FAILURE(StartInTheHallsFront(game));
    CAdventureCore* core = game.Core();
    game.RunPasses(3);

    GetMouse().SetPosition(core->GetScreenWidth() / 2, core->GetScreenHeight() / 2);
    const std::string sequence =
        CSequenceWriter().Mouse(0, 0, 0, 20).Mouse(CMouse::kLeft, 0, 0, 60).Mouse(0, 0, 0, 140).Build();
    core->GetInputRecorder()->SetFileReader([sequence](const std::string&, std::string& bytes) {
        bytes = sequence;
        return true;
    });
    core->GetInputRecorder()->PlaySequence("Scp\\Click.rec");
    ASSERT_TRUE(game.RunUntil([&] { return core->IsVideoPlaying(); })) << game.Log();
    EXPECT_EQ(Global(*core, "CLICKED"), "Cinema");

    // While it plays: each presented frame shows the picture of the frame
    // the movie is at, centred, on black; the subtitle line in its interval.
    const SampleMovie& movie = kSampleMovies[0];
    const int32_t left = (core->GetScreenWidth() - movie.width) / 2;
    const int32_t top = (core->GetScreenHeight() - movie.height) / 2;
    std::set<int32_t> framesSeen;
    int32_t subtitled = 0, framesChecked = 0, lastShown = 0;
    game.RunUntil(
        [&] {
            const CVideoItem* item = core->GetVideoItem();
            if (!item || !item->GetMovie())
                return !core->IsVideoPlaying();
            const int32_t frame = item->GetMovie()->GetCurrentFrame();
            const float time = item->GetMovie()->GetTime();
            if (frame <= 0 || item->GetMovie()->GetState() != CMovie::kPlaying)
                return false;
            lastShown = std::max(lastShown, frame);
            // The subtitle is looked at every pass, a picture read back once
            // a frame: a read-back is slow and the movie does not wait.
            const std::string text = core->GetSubtitleItem() ? core->GetSubtitleItem()->GetText() : "";
            if (time > kSampleSubtitle.start + 0.05f && time < kSampleSubtitle.end - 0.05f) {
                EXPECT_EQ(text, std::string(kSampleSubtitle.line)) << time;
                ++subtitled;
            }
            if (framesSeen.count(frame) != 0)
                return false;
            int32_t width = 0, height = 0;
            const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
            if (picture.empty())
                return false;
            // The movie runs on its own clock: the picture presented is the
            // frame current when it was drawn, one before it at the most, or
            // a later one its decoder had finished before the game's pass
            // counted it (on a loaded machine, any later frame).
            ++framesChecked;
            framesSeen.insert(frame);
            for (auto [x, y] : {std::pair{20, 20}, {80, 60}, {140, 100}}) {
                const uint32_t shown = picture[size_t(top + y) * width + left + x] & 0xFFFFFF;
                bool matches = false;
                for (int32_t candidate = std::max(1, frame - 1); candidate <= movie.frames && !matches; ++candidate)
                    matches = NearColour(shown, MoviePixel(movie, candidate - 1, x, y), 40);
                EXPECT_TRUE(matches) << std::hex << shown << " frame " << std::dec << frame
                                     << " at " << x << "," << y;
            }
            EXPECT_EQ(picture[size_t(10) * width + 10] & 0xFFFFFF, 0u) << "the border is black";
            return false;
        },
        2000);
    EXPECT_FALSE(core->IsVideoPlaying());
    // The movie runs on its own clock (1.6 s); a slow build on a loaded
    // machine reads back fewer frames, but always more than one.
    EXPECT_GE(framesChecked, 2);
    EXPECT_GE(framesSeen.size(), 2u);
    EXPECT_GE(subtitled, 1);
    // The movie ends on its last picture, however its player's end falls
    // between the game's frames.
    EXPECT_EQ(lastShown, movie.frames);

    // The script heard the end; the hall is back.
    ASSERT_TRUE(game.RunUntil([&] { return !Global(*core, "MOVIE_HEARD").empty(); })) << game.Log();
    EXPECT_EQ(Global(*core, "MOVIE_HEARD"), "MOVIES\\INTRO.HNM:End");
    EXPECT_TRUE(game.RunUntil([&] { return IsCurrent(*core, kHall) && CentreShowsPlace(game, kHall); }))
        << game.Log();
    EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

// The hall's movie is heard through the game's sound device: its sound is a
// stream of the engine's sound library, the one every sound of the game plays
// through, and that stream paces the pictures.
TEST(SampleGameMovieTest, TheHallsMovieIsHeardThroughTheGamesSoundDevice)
{
    CIntactSampleGame game;
    ASSERT_NO_FATAL_FAILURE(StartInTheHallsFront(game));
    CAdventureCore* core = game.Core();
    core->GetMusicManager()->Clean();  // the interface's theme would drown it

    CSoundManager* library = GetStaticSoundManager();
    Platform::CDirectSoundDevice* device = library->GetDirectSound();
    ASSERT_NE(device, nullptr);
    auto loudest = std::make_shared<std::atomic<int32_t>>(0);
    device->SetOutputTap([loudest](const int16_t* samples, uint32_t frames) {
        for (uint32_t i = 0; i < frames * 2; ++i)
            if (std::abs(int32_t(samples[i])) > *loudest)
                *loudest = std::abs(int32_t(samples[i]));
    });
    game.RunPasses(20);  // what was mixed before has gone out
    *loudest = 0;
    game.RunPasses(40);
    EXPECT_EQ(*loudest, 0) << "the hall is silent before the movie";

    ASSERT_EQ(core->GetScriptManager().ExecuteString("StartVideo(\"Movies\\\\Intro.hnm\", \"\")"), 0);
    ASSERT_TRUE(game.RunUntil([&] { return core->IsVideoPlaying(); })) << game.Log();
    int32_t playingPasses = 0, streamedPasses = 0;
    game.RunUntil(
        [&] {
            const CVideoItem* item = core->GetVideoItem();
            const auto* movie = item ? dynamic_cast<const CHnmMovie*>(item->GetMovie()) : nullptr;
            if (movie && movie->GetState() == CMovie::kPlaying) {
                const CHnmPlayer* player = movie->GetPlayer();
                const SoundHandle* stream = player->GetStreamHandle();
                ++playingPasses;
                if (player->GetSoundManager() == library && stream && library->GetInstanceIndex(stream->instance) >= 0)
                    ++streamedPasses;
            }
            return !core->IsVideoPlaying();
        },
        2000);
    device->SetOutputTap(nullptr);
    EXPECT_FALSE(core->IsVideoPlaying());
    EXPECT_GT(playingPasses, 0);
    EXPECT_EQ(streamedPasses, playingPasses) << "the movie's sound was not a stream of the game's sound library";
    EXPECT_GT(*loudest, 1000) << "the movie was not heard";
}
