// The hall seen from its door on the running sample game, on the game clock
// the test steps: the frame "Back" on its picture is a zone that leads back
// to the hall's panorama.
#include "tests/e2e/SampleHall.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace e2e;

class SampleHallBackTest : public SampleHallOnAHandClock {};

TEST_F(SampleHallBackTest, TheFrameBackLeadsToTheHallsPanorama)
{
    ASSERT_TRUE(GoToHall()) << m_game.Log();
    RunPasses(3);
    const SampleScreenRect& back = kSampleHallBackOnScreen;
    // Its white frame is drawn on the picture, the picture's colour inside.
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
    const auto at = [&](int32_t x, int32_t y) { return picture[size_t(y) * size_t(width) + size_t(x)]; };
    const int32_t middleX = back.x + back.width / 2, middleY = back.y + back.height / 2;
    EXPECT_TRUE(NearColour(at(back.x + 3, middleY), 0xFFFFFF, 40));
    EXPECT_TRUE(NearColour(at(back.x + back.width - 4, middleY), 0xFFFFFF, 40));
    EXPECT_TRUE(NearColour(at(middleX, back.y + back.height - 4), 0xFFFFFF, 40));
    EXPECT_TRUE(NearColour(at(middleX, middleY + 30), kSampleHallPictureColour, 12));

    const C3DVector heroBefore = Hero()->GetPosition();
    PlayerClick(m_game, middleX, middleY);
    ASSERT_TRUE(RunUntil([this] { return IsCurrent(*m_core, 2) && !m_core->IsTransitionRunning(); }))
        << m_game.Log();
    EXPECT_TRUE(RunUntil([this] { return CentreShowsPlace(m_game, 2); }));
    EXPECT_EQ(Global(*m_core, "HALL_CLICKS"), "0") << "the click is the zone's alone";
    EXPECT_LT((Hero()->GetPosition() - heroBefore).Length(), 0.01f);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
