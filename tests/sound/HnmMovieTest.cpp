// The movie as the movie item uses it: pictures into the screen at the
// item's rectangle with borders, nothing before the first picture or between
// two, clipped to the screen; a player that stalls is stopped.
#include "framework/MipSurface.h"
#include "framework/PixelFormat.h"
#include "platform/VirtualClock.h"
#include "sound/HnmMovie.h"
#include "sound/HnmPlayer.h"
#include "sound/SoundManager.h"
#include "sound/StaticSoundManager.h"
#include "tests/support/HnmTestMovies.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/SoundLibraryFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr uint32_t kMarker = 0xFF123456;
constexpr uint32_t kBorder = 0xFF0000FF;

struct Screen {
    CMipSurface surface;

    Screen(int32_t w, int32_t h, int32_t format = CPixelFormat::kX8R8G8B8)
    {
        surface.Create(w, h, format, 0, 1);
        CMovie::SetScreenSizeForTests(w, h);
        Mark();
    }
    ~Screen() { CMovie::SetScreenSizeForTests(0, 0); }

    void Mark() { Ondrel::CSurface::Fill(surface, kMarker); }

    // 0xRRGGBB of a 32-bit pixel.
    uint32_t At(int32_t x, int32_t y)
    {
        Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
        const uint8_t* p = surface.PixelAt(x, y);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

bool Grey(uint32_t rgb, int32_t level)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int32_t((rgb >> shift) & 0xFF) - level) > 3)
            return false;
    return true;
}

// A movie from memory on the virtual clock (silent: its timer follows the
// clock), with the next picture waited for.
struct PlayingMovie {
    Platform::CVirtualClock clock;
    CHnmMovie movie;

    explicit PlayingMovie(const HnmTestMovie& made)
    {
        movie.OpenMemory(MakeHnmTestMovie(made));
        movie.SetBackgroundColor(kBorder);
        EXPECT_EQ(movie.Play(), kHnmOk);
    }

    void NextPicture()
    {
        clock.Advance(40);
        movie.Update();
    }
};

}  // namespace

TEST(HnmMovieTest, APictureSitsInItsRectangleWithBordersOnlyWhenANewOneCame)
{
    Screen screen(800, 600);
    PlayingMovie playing({3, HnmTestSound::kNone, 640, 480});
    EXPECT_EQ(playing.movie.GetWidth(), 640);
    EXPECT_EQ(playing.movie.GetFrameCount(), 3);
    const CViewport rect(80, 60, 719, 539);  // what the item centres a 640 x 480 picture at
    // Nothing before the first picture: no picture, no border.
    playing.movie.UploadFrame(screen.surface, rect, true);
    EXPECT_EQ(screen.At(400, 300), kMarker & 0xFFFFFF);
    EXPECT_EQ(screen.At(0, 0), kMarker & 0xFFFFFF);

    playing.clock.Advance(40);  // the timer's first tick is skipped
    playing.NextPicture();
    ASSERT_EQ(playing.movie.GetCurrentFrame(), 1);
    playing.movie.UploadFrame(screen.surface, rect, true);
    for (auto [x, y] : {std::pair{80, 60}, {719, 60}, {80, 539}, {719, 539}, {400, 300}})
        EXPECT_TRUE(Grey(screen.At(x, y), HnmTestLevel(0))) << x << "," << y;
    for (auto [x, y] : {std::pair{79, 300}, {720, 300}, {400, 59}, {400, 540}, {0, 0}, {799, 599}})
        EXPECT_EQ(screen.At(x, y), kBorder & 0xFFFFFF) << x << "," << y;

    // Between two pictures nothing is drawn.
    screen.Mark();
    playing.movie.UploadFrame(screen.surface, rect, true);
    EXPECT_EQ(screen.At(400, 300), kMarker & 0xFFFFFF);
    EXPECT_EQ(screen.At(0, 0), kMarker & 0xFFFFFF);

    playing.NextPicture();
    playing.movie.UploadFrame(screen.surface, rect, true);
    EXPECT_TRUE(Grey(screen.At(400, 300), HnmTestLevel(1)));
}

TEST(HnmMovieTest, APictureLargerThanTheScreenIsClipped)
{
    struct Case {
        int32_t format;
        CViewport rect;
    };
    // 800 x 600 centred on 640 x 480 starts at -80, -60; and one hanging off the bottom right.
    const Case cases[] = {{CPixelFormat::kX8R8G8B8, CViewport(-80, -60, 719, 539)},
                          {CPixelFormat::kR5G6B5, CViewport(-80, -60, 719, 539)},
                          {CPixelFormat::kX8R8G8B8, CViewport(600, 400, 1399, 999)}};
    for (const Case& c : cases) {
        Screen screen(640, 480, c.format);
        PlayingMovie playing({2, HnmTestSound::kNone, 800, 600});
        playing.clock.Advance(40);
        playing.NextPicture();
        ASSERT_EQ(playing.movie.GetCurrentFrame(), 1);
        playing.movie.UploadFrame(screen.surface, c.rect, true);
        if (c.format == CPixelFormat::kX8R8G8B8) {
            EXPECT_TRUE(Grey(screen.At(639, 479), HnmTestLevel(0)));
            if (c.rect.left < 0)
                EXPECT_TRUE(Grey(screen.At(0, 0), HnmTestLevel(0)));
            else
                EXPECT_EQ(screen.At(599, 399), kBorder & 0xFFFFFF);
        }
    }
}

// A movie's sound is a stream of the engine's one sound library manager, and
// that stream paces the pictures; nothing goes through a device of its own.
// The player may end between two engine frames, right after decoding its last
// picture: that picture is still shown, for one frame, before the movie stops.
TEST(HnmMovieTest, APlayerThatEndsBeforeTheNextUpdateStillShowsItsLastPicture)
{
    Screen screen(64, 48);
    PlayingMovie playing({3, HnmTestSound::kNone});
    const CHnmPlayer* player = playing.movie.GetPlayer();
    const auto waitFor = [](const auto& done) {
        for (int32_t i = 0; i < 5000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    playing.clock.Advance(40);  // the timer's first tick is skipped
    for (int32_t frame = 1; frame <= 3; ++frame) {
        playing.clock.Advance(40);
        ASSERT_TRUE(waitFor([&] { return player->GetFramesDecoded() >= frame; })) << frame;
    }
    ASSERT_TRUE(waitFor([&] { return !player->IsPlaying(); }));

    playing.movie.Update();
    EXPECT_EQ(playing.movie.GetState(), CMovie::kPlaying);
    EXPECT_EQ(playing.movie.GetCurrentFrame(), 3);
    playing.movie.UploadFrame(screen.surface, CViewport(16, 12, 47, 35), false);
    EXPECT_TRUE(Grey(screen.At(32, 24), HnmTestLevel(2)));
    playing.movie.Update();
    EXPECT_EQ(playing.movie.GetState(), CMovie::kStopped);
}

TEST(HnmMovieTest, AMoviesSoundIsAStreamOfTheEnginesSoundLibrary)
{
    for (const HnmTestSound sound : {HnmTestSound::kApc, HnmTestSound::kVorbis}) {
        TestSupport::CSoundLibraryFixture library(*GetStaticSoundManager());
        CHnmMovie movie;
        movie.OpenMemory(MakeHnmTestMovie({60, sound}));
        ASSERT_EQ(movie.Play(), kHnmOk);
        const CHnmPlayer* player = movie.GetPlayer();
        EXPECT_EQ(player->GetSoundManager(), GetStaticSoundManager());
        EXPECT_EQ(player->GetWaveOut(), nullptr);
        const SoundHandle* stream = player->GetStreamHandle();
        ASSERT_NE(stream, nullptr);
        EXPECT_GE(GetStaticSoundManager()->GetInstanceIndex(stream->instance), 0);
        movie.Update();
        const int32_t first = movie.GetCurrentFrame();
        // Each segment the stream plays decodes one more frame.
        for (int32_t i = 0; i < 5; ++i) {
            library.Run(40);
            movie.Update();
        }
        EXPECT_GT(movie.GetCurrentFrame(), first);
        EXPECT_EQ(movie.GetState(), CMovie::kPlaying);
        movie.Stop();
        EXPECT_EQ(player->GetStreamHandle(), nullptr);
    }
}

TEST(HnmMovieTest, APlayerWithoutPicturesForTwoSecondsIsStopped)
{
    TestSupport::CSoundLibraryFixture library(*GetStaticSoundManager());
    CHnmMovie movie;
    movie.OpenMemory(MakeHnmTestMovie({20, HnmTestSound::kApc}));
    ASSERT_EQ(movie.Play(), kHnmOk);
    for (int32_t i = 0; i < 3; ++i) {
        library.Run(40);
        movie.Update();
    }
    EXPECT_EQ(movie.GetState(), CMovie::kPlaying);
    // The sound stops moving: no more pictures come.
    library.Manager().PauseSound(movie.GetPlayer()->GetStreamHandle());
    int32_t waited = 0;
    while (movie.GetState() == CMovie::kPlaying && waited < 5000) {
        library.Run(100);
        waited += 100;
        movie.Update();
    }
    EXPECT_EQ(movie.GetState(), CMovie::kStopped);
    EXPECT_GE(waited, 1900);
    EXPECT_LE(waited, 2200);
}

TEST(HnmMovieTest, OpenFailuresAndTheUnsupportedSoundTrack)
{
    CHnmMovie movie;
    EXPECT_THROW(movie.OpenMemory({1, 2, 3}), Ondrel::CHnmMovieException);
    EXPECT_THROW(movie.Open("/nonexistent/movie.hnm"), Ondrel::CMovieException);
    EXPECT_EQ(movie.Play(), kHnmReadError);
    EXPECT_EQ(movie.GetFrameSurface(), nullptr);
    try {
        movie.SoundTrack(2);
        ADD_FAILURE() << "SoundTrack gave no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CHnmMovie::SoundTrack : not supported");
    }
    movie.Stop();  // nothing open: nothing happens
    EXPECT_EQ(movie.GetState(), CMovie::kStopped);
}

TEST(HnmMovieTest, XvidPicturesConvertFromTheDecodersPlanes)
{
    constexpr int32_t kW = 64, kH = 48;
    CXvidWriter encoder(kW, kH);
    CHnmWriter writer(kW, kH, 8);
    for (int32_t f = 0; f < 3; ++f)
        writer.AddRecord({{"XV", 0, encoder.Encode(MakeMoviePicture(kW, kH, f), f == 0)}});
    for (const int32_t format : {int32_t(CPixelFormat::kX8R8G8B8), int32_t(CPixelFormat::kR5G6B5)}) {
        Screen screen(kW, kH, format);
        Platform::CVirtualClock clock;
        CHnmMovie movie;
        movie.OpenMemory(writer.Build());
        ASSERT_EQ(movie.Play(), kHnmOk);
        clock.Advance(80);
        movie.Update();
        ASSERT_EQ(movie.GetCurrentFrame(), 1);
        movie.UploadFrame(screen.surface, CViewport(0, 0, kW - 1, kH - 1), true);
        if (format != CPixelFormat::kX8R8G8B8)
            continue;
        const std::vector<uint8_t> made = MakeMoviePicture(kW, kH, 0);
        double error = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const uint32_t shown = screen.At(x, y);
                const uint8_t* p = &made[(size_t(y) * kW + x) * 3];
                error += std::abs(int32_t(shown & 0xFF) - p[0]) + std::abs(int32_t((shown >> 8) & 0xFF) - p[1]) +
                         std::abs(int32_t((shown >> 16) & 0xFF) - p[2]);
            }
        EXPECT_LT(error / (kW * kH * 3), 8);
    }
}
