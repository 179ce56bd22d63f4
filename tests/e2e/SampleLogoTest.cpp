// The game's first screen on the running sample game, on the game clock the
// test steps: the logo page shows its picture for the logos' time, then the
// game's menu takes its place.
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace e2e;

constexpr const char* kLogos = "SCP\\logos.scp";
constexpr const char* kMenus = "SCP\\Interface\\Menus.scp";

std::string CurrentScreen(const CSampleGame& game)
{
    const CScriptOwner* screen = game.Core()->GetCurScreen();
    return screen ? screen->GetScriptFile() : std::string();
}

// How many pixels of a grid (every step pixels) over the presented picture
// show a colour (0xRRGGBB), within a tolerance.
int PixelsOf(const CSampleGame& game, uint32_t colour, int32_t step = 16, int tolerance = 12)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    int count = 0;
    for (int32_t y = step / 2; y < height; y += step)
        for (int32_t x = step / 2; x < width; x += step)
            count += NearColour(picture[size_t(y) * size_t(width) + size_t(x)], colour, tolerance);
    return count;
}

TEST(SampleLogoTest, TheLogoPageShowsItsPictureThenTheMenu)
{
    CIntactSampleGame game(CSampleGame::Mode::kInstalled, CSampleGame::Intro::kShown, CSampleGame::Clock::kStepped);
    ASSERT_TRUE(game.HasData());
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_TRUE(game.RunUntil([&] { return CurrentScreen(game) == kLogos; }, 400)) << game.Log();
    const uint32_t opened = game.Now();
    // The logo fades in; it covers the screen but for the game's name, in
    // white.
    const int grid = (1024 / 16) * (768 / 16);
    ASSERT_TRUE(game.RunUntil([&] { return PixelsOf(game, kSampleLogo.colour) > grid * 95 / 100; }, 60))
        << game.Log();
    // The picture's white letters come back near white from the picture's
    // compression.
    EXPECT_GT(PixelsOf(game, 0xFFFFFF, 2, 64), 1000) << "the game's name";
    ASSERT_TRUE(game.RunUntil([&] { return CurrentScreen(game) == kMenus; }, 400)) << game.Log();
    EXPECT_GE(game.Now() - opened, 1000u) << "the logo stays for the logos' time";
    game.RunPasses(5);
    EXPECT_EQ(PixelsOf(game, kSampleLogo.colour), 0);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

}  // namespace
