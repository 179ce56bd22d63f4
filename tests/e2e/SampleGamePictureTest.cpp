// The sample's picture view shows its picture, upright, over the whole
// screen.
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e;

// Starts the sample game, waits for its first place to settle, moves by script to the picture view
// and samples single pixels of one presented frame, so each stage relies on the one before it
// having finished.
TEST(SampleGamePictureTest, ThePictureViewShowsItsPictureUpright)
{
    CIntactSampleGame game;
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore* core = game.Core();
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, 0) && !core->IsTransitionRunning(); })) << game.Log();

    const std::string goTo =
        std::string("GoTo(\"") + kSamplePictureView.decor + "\", \"" + kSamplePictureView.scene + "\")";
    core->GetScriptManager().ExecuteString(goTo.c_str());
    // Polled until it holds: with no current level or no scene name it answers false and the wait
    // goes on, since building a std::string from a null pointer would be undefined.
    const auto inView = [&] {
        const char* scene = core->GetCurLevel() ? core->GetCurSceneName() : nullptr;
        return scene && std::string(scene) == kSamplePictureView.scene && !core->IsTransitionRunning();
    };
    ASSERT_TRUE(game.RunUntil(inView)) << game.Log();
    game.RunPasses(3);

    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    ASSERT_FALSE(picture.empty());
    // Pixels lie row by row from the top: with a width of 1024, at(2, 3) reads index 3 * 1024 + 2
    // = 3074.
    const auto at = [&](int32_t x, int32_t y) { return picture[size_t(y) * size_t(width) + size_t(x)]; };
    // The dark quarter is the top-left one; the rest is the hall's colour,
    // to the screen's edges.
    EXPECT_TRUE(NearColour(at(width / 4, height / 4), kSamplePictureView.markColour, 12)) << std::hex << at(width / 4, height / 4);
    // A picture mirrored left to right would put its dark quarter here.
    EXPECT_TRUE(NearColour(at(width * 3 / 4, height / 4), kSamplePictureView.colour, 12)) << std::hex << at(width * 3 / 4, height / 4);
    // A picture upside down would be dark here, below the middle on the left.
    EXPECT_TRUE(NearColour(at(width / 4, height * 3 / 4 - 40), kSamplePictureView.colour, 12));
    EXPECT_TRUE(NearColour(at(2, height - 3), kSamplePictureView.colour, 12)) << std::hex << at(2, height - 3);
    EXPECT_TRUE(NearColour(at(width - 3, 2), kSamplePictureView.colour, 12)) << std::hex << at(width - 3, 2);
    EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

}  // namespace
