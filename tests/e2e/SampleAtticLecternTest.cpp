// The keeper's lectern on the running sample game, on the game clock the test
// steps: the attic's picture marks it with a square, and a click anywhere in
// that square sends the keeper there to talk.
#include "tests/e2e/SampleAttic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// The bounds of the pixels of the presented picture near a colour (0xRRGGBB).
SampleScreenRect FindColour(const CSampleGame& game, uint32_t colour)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    int32_t left = width, top = height, right = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (NearColour(picture[size_t(y) * size_t(width) + size_t(x)], colour, 12)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {0, 0, 0, 0};
    return {int16_t(left), int16_t(top), int16_t(right - left + 1), int16_t(bottom - top + 1)};
}

// A point of the mark, as fractions of its width and height.
struct Spot {
    const char* name;
    float x, y;
};

class SampleAtticLecternTest : public SampleGameAtTheGate, public ::testing::WithParamInterface<Spot> {
protected:
    SampleAtticLecternTest() : SampleGameAtTheGate(CSampleGame::Clock::kStepped) {}
};

TEST_P(SampleAtticLecternTest, AClickOnTheMarkedLecternSendsTheKeeperToTalk)
{
    ASSERT_TRUE(ClimbToTheAtticView(m_game)) << m_game.Log();
    m_game.RunPasses(3);
    const SampleScreenRect mark = FindColour(m_game, kSampleAtticLecternColour);
    const SampleScreenRect& painted = kSampleAtticLecternOnScreen;
    EXPECT_NEAR(mark.x, painted.x, 2);
    EXPECT_NEAR(mark.y, painted.y, 2);
    EXPECT_NEAR(mark.width, painted.width, 4);
    EXPECT_NEAR(mark.height, painted.height, 4);
    ASSERT_GT(mark.width, 100) << "the lectern is marked on the picture";

    const Spot& spot = GetParam();
    const std::string before = Global(*m_core, "ATTIC_ARRIVALS");
    GetMouse().SetPosition(mark.x + int32_t(spot.x * float(mark.width)), mark.y + int32_t(spot.y * float(mark.height)));
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([&] { return Global(*m_core, "ATTIC_ARRIVALS") != before; })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "ATTIC_TALK"), "3201") << spot.name;
    // The talk is let end, the other answer chosen.
    CAdventureInterface* hud = AtticHud(*m_core);
    ASSERT_TRUE(m_game.RunUntil([hud] { return hud->IsInChoiceList(); })) << m_game.Log();
    m_game.RunPasses(2);
    ASSERT_TRUE(ChooseInTheAttic(m_game, 3203));
    ASSERT_TRUE(m_game.RunUntil([hud] { return !hud->IsInDialog(); })) << m_game.Log();
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

INSTANTIATE_TEST_SUITE_P(Spots, SampleAtticLecternTest,
                         ::testing::Values(Spot{"Centre", 0.5f, 0.5f}, Spot{"NearCorner", 0.05f, 0.95f},
                                           Spot{"FarCorner", 0.95f, 0.05f}),
                         [](const ::testing::TestParamInfo<Spot>& info) { return std::string(info.param.name); });

}  // namespace
