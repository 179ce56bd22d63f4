// The encyclopedia's card on the running sample game, on the game clock the
// test steps: the keeper's answer about the stone wall opens the card's page
// over the attic, with the card's title and text drawn; the player's one
// click closes it, and the next click on the hatch goes down.
#include "core/level/Scene.h"
#include "tests/e2e/SampleAttic.h"
#include "ui/LinkTextItem.h"
#include "ui/TxtItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace e2e;

// Pixels of a rectangle of the presented picture (fractions of the screen)
// near a colour (0xRRGGBB).
int PixelsIn(const CSampleGame& game, float left, float top, float right, float bottom, uint32_t colour,
             int tolerance)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    int count = 0;
    for (int32_t y = int32_t(top * float(height)); y < int32_t(bottom * float(height)); ++y)
        for (int32_t x = int32_t(left * float(width)); x < int32_t(right * float(width)); ++x)
            count += NearColour(picture[size_t(y) * size_t(width) + size_t(x)], colour, tolerance);
    return count;
}

bool ShowsTheCardPage(const CSampleGame& game)
{
    return PixelsIn(game, 0.05f, 0.05f, 0.95f, 0.2f, kSampleCardPage.colour, 12) > 50000;
}

const char* CardText(int32_t id)
{
    for (const SampleText& text : kSampleEncyclopediaTexts)
        if (text.id == id)
            return text.text;
    return "";
}

TEST(SampleAtticCardTest, TheCardIsDrawnAndOneClickClosesIt)
{
    CIntactSampleGame game(CSampleGame::Mode::kInstalled, CSampleGame::Intro::kSkipped, CSampleGame::Clock::kStepped);
    ASSERT_NO_FATAL_FAILURE(StartAndPlayTheAttic(game));
    CAdventureCore& core = *game.Core();
    ASSERT_TRUE(game.RunUntil([&] { return ShowsTheCardPage(game); }, 100)) << game.Log();
    EXPECT_EQ(Global(core, "ENCYCLOPEDIA_CARD"), std::to_string(kSampleAtticCard));

    // The card's title, read from the encyclopedia, over its text.
    const auto* title = dynamic_cast<const CTxtItem*>(core.FindItem("CardTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), CardText(3020));
    const auto* text = dynamic_cast<const CLinkTextItem*>(core.FindItem("CardText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetStrippedText(), CardText(3021));
    EXPECT_GT(PixelsIn(game, 0.2f, 0.25f, 0.8f, 0.31f, kSampleCardPage.titleColour, 40), 50) << "the title";
    EXPECT_EQ(PixelsIn(game, 0.2f, 0.25f, 0.8f, 0.31f, 0xFFFFFF, 40), 0);
    EXPECT_GT(PixelsIn(game, 0.2f, 0.33f, 0.8f, 0.4f, 0xFFFFFF, 40), 100) << "the text";
    EXPECT_EQ(PixelsIn(game, 0.2f, 0.33f, 0.8f, 0.4f, kSampleCardPage.titleColour, 40), 0);

    // One click, on the hatch, closes the card and goes no further.
    const SampleBox& lid = kSampleAtticHatch;
    const C3DVector hatch = {(lid.low.x + lid.high.x) * 0.5f, lid.low.y, (lid.low.z + lid.high.z) * 0.5f};
    CAdventureInterface* hud = AtticHud(core);
    const SampleScreenRect& hatchOnScreen = kSampleAtticHatchOnScreen;
    PlayerClick(game, hatchOnScreen.x + hatchOnScreen.width / 2, hatchOnScreen.y + hatchOnScreen.height / 2);
    ASSERT_TRUE(game.RunUntil([&] { return !hud->IsBaseDocShown() && !ShowsTheCardPage(game); }, 60)) << game.Log();
    EXPECT_EQ(Global(core, "ENCYCLOPEDIA_CARD"), "");
    EXPECT_FALSE(core.IsMenuMode());
    game.RunPasses(20);
    ASSERT_TRUE(InTheAtticView(core));

    // The next click on the hatch goes down to the attic.
    const C3DVector onScreen = SceneOnScreen(core, hatch);
    PlayerClick(game, int32_t(onScreen.x), int32_t(onScreen.y));
    EXPECT_TRUE(game.RunUntil([&] { return IsCurrent(core, 3) && !core.IsTransitionRunning(); })) << game.Log();
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

}  // namespace
