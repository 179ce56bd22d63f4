// The movie player's own window: the display thread copies each picture to
// it, a window mode widens the pictures, the display mode switches and comes
// back on every way a play ends.
#include "platform/BitmapWindow.h"
#include "platform/Window.h"
#include "sound/HnmPlayer.h"
#include "tests/support/HnmTestMovies.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

constexpr int32_t kLevelTolerance = 8;

struct WindowMovie {
    CTemporaryFolder folder;
    std::string path;
    CHnmPlayer player;

    explicit WindowMovie(const HnmTestMovie& movie)
    {
        const std::vector<uint8_t> bytes = MakeHnmTestMovie(movie);
        path = folder.File("Movie.hnm");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        player.Init(CHnmPlayer::kVersion, 0, nullptr);
    }

    ~WindowMovie() { Platform::SetDisplaySwitchForTests(nullptr); }

    void WaitForEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (player.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
            Platform::CollectEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The grey level the window shows at x, y.
    int32_t LevelAt(int32_t x, int32_t y, int32_t& width, int32_t& height)
    {
        std::vector<uint32_t> pixels;
        if (!Platform::ReadWindowPixels(static_cast<Platform::WindowHandle>(player.GetWindow()), pixels, width,
                                        height) ||
            x >= width || y >= height)
            return -1;
        return int32_t(pixels[size_t(y) * width + x] & 0xFF);
    }

    // The display thread draws the last picture once the play is over, as
    // soon as it is scheduled: the level is read until it is near `expected`
    // or a few seconds have passed.
    int32_t LevelOnceShown(int32_t x, int32_t y, int32_t expected, int32_t& width, int32_t& height)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int32_t level = -1;
        do {
            Platform::CollectEvents();
            level = LevelAt(x, y, width, height);
            if (std::abs(level - expected) <= kLevelTolerance)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return level;
    }
};

// On a display (Xvfb) the checks run in a process of their own with the X11
// driver, whose libraries keep some allocations past their unloading; without
// one, on the headless driver.
template <typename Checks>
void OnDisplay(Checks checks)
{
    if (!std::getenv("DISPLAY")) {
        UseHeadlessVideo();
        checks();
        return;
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            // The child reports nothing of its own: its failures are
            // gathered and written where the parent's report shows them.
            ::testing::TestPartResultArray failures;
            {
                ::testing::ScopedFakeTestPartResultReporter gather(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
                checks();
            }
            for (int i = 0; i < failures.size(); ++i)
                std::fprintf(stderr, "%s\n", ::testing::PrintToString(failures.GetTestPartResult(i)).c_str());
            Platform::QuitWindowSystem();
            std::_Exit(failures.size() > 0 ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

void ShowsThePictures()
{
    WindowMovie movie({5, HnmTestSound::kNone});
    movie.player.SetUseSoundLibrary(false);
    ASSERT_EQ(movie.player.OpenInWindow(movie.path.c_str(), 0, nullptr), kHnmOk);
    ASSERT_NE(movie.player.GetWindow(), nullptr);
    EXPECT_TRUE(movie.player.IsPlaying());
    movie.WaitForEnd();
    EXPECT_FALSE(movie.player.IsPlaying());
    int32_t width = 0, height = 0;
    EXPECT_NEAR(movie.LevelOnceShown(16, 12, HnmTestLevel(4), width, height), HnmTestLevel(4), kLevelTolerance);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);
    EXPECT_EQ(movie.player.Stop(), kHnmOk);
    EXPECT_EQ(movie.player.GetWindow(), nullptr);
}

void WidensAndKeepsTheDisplay()
{
    WindowMovie movie({3, HnmTestSound::kNone, 640, 480});
    Platform::SetDisplaySwitchForTests([](int32_t, int32_t) { return false; });
    const int32_t displayWidth = Platform::GetDisplayWidth();
    ASSERT_TRUE(movie.player.SetWindowMode(800));
    movie.player.SetUseSoundLibrary(false);
    ASSERT_EQ(movie.player.OpenInWindow(movie.path.c_str(), 0, nullptr), kHnmOk);
    EXPECT_TRUE(movie.player.KeepsDisplayMode());
    EXPECT_EQ(Platform::GetDisplayWidth(), displayWidth);
    movie.WaitForEnd();
    int32_t width = 0, height = 0;
    EXPECT_NEAR(movie.LevelOnceShown(799, 599, HnmTestLevel(2), width, height), HnmTestLevel(2), kLevelTolerance);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    movie.player.Stop();
}

void RestoresTheDisplay()
{
    enum class End { kAfterTheLastFrame, kWhilePlaying, kTwice };
    for (const End end : {End::kAfterTheLastFrame, End::kWhilePlaying, End::kTwice}) {
        WindowMovie movie({end == End::kAfterTheLastFrame ? 3 : 200, HnmTestSound::kNone});
        std::vector<std::pair<int32_t, int32_t>> switches;
        Platform::SetDisplaySwitchForTests([&](int32_t w, int32_t h) {
            switches.emplace_back(w, h);
            return true;
        });
        const int32_t displayWidth = Platform::GetDisplayWidth();
        ASSERT_EQ(movie.player.OpenInWindow(movie.path.c_str(), 0, nullptr), kHnmOk) << int(end);
        EXPECT_FALSE(movie.player.KeepsDisplayMode());
        EXPECT_EQ(Platform::GetDisplayWidth(), 32);
        if (end == End::kAfterTheLastFrame)
            movie.WaitForEnd();
        movie.player.Stop();
        if (end == End::kTwice)
            movie.player.Stop();
        EXPECT_EQ(Platform::GetDisplayWidth(), displayWidth) << int(end);
        ASSERT_EQ(switches.size(), 2u) << int(end);
        EXPECT_EQ(switches[0], std::make_pair(32, 24));
    }
}

}  // namespace

TEST(HnmPlayerWindowTest, TheWindowShowsThePicturesAndTheLastOneStays) { OnDisplay(&ShowsThePictures); }

TEST(HnmPlayerWindowTest, Mode800WidensThePicturesAndARefusedSwitchKeepsTheDisplay)
{
    OnDisplay(&WidensAndKeepsTheDisplay);
}

TEST(HnmPlayerWindowTest, TheDisplayModeComesBackOnEveryStop) { OnDisplay(&RestoresTheDisplay); }
