// The hall's mirror and projector on the running sample game, on the game
// clock the test steps: once Hero has walked from the door to other points
// of the floor's near arm, even by way of the far arm, the mirror still
// shows him where the camera sees his image, and the projector's colour
// still lies on him: neither keeps what it drew at his first frame.
#include "tests/e2e/SampleHall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace e2e;

// The points Hero walks to, one after the other; the effects are read at
// the last.
using Walk = std::vector<C3DVector>;

class SampleHallWalkEffectsTest : public SampleHallOnAHandClock, public ::testing::WithParamInterface<Walk> {
protected:
    // Sends Hero by a click to a point of the floor and waits for his arrival.
    bool WalkHeroTo(const C3DVector& point)
    {
        const std::string before = Global(*m_core, "HALL_ARRIVALS");
        const C3DVector click = OnScreen(point);
        GetMouse().SetPosition(int32_t(click.x), int32_t(click.y));
        ReplayLeftClick(*m_core);
        return RunUntil([&] { return Global(*m_core, "HALL_ARRIVALS") != before; }, 10 * kMillisecond, 800);
    }
    // His image in the mirror's plane for a point where he stands.
    C3DVector MirrorImage(const C3DVector& standing) const
    {
        CVector4 plane;
        EXPECT_TRUE(View()->GetMirrorPlane(plane));
        const C3DVector middle = standing + C3DVector(0, -5, 0);
        const C3DVector n(plane.x, plane.y, plane.z);
        return middle - n * (2.0f * (C3DVector::Dot(n, middle) + plane.w));
    }
};

TEST_P(SampleHallWalkEffectsTest, TheMirrorAndTheProjectorFollowHero)
{
    const auto [view, hero] = EnterHall();
    ASSERT_NE(view, nullptr) << m_game.Log();
    ASSERT_NE(hero, nullptr);
    for (const C3DVector& point : GetParam())
        ASSERT_TRUE(WalkHeroTo(point)) << point.x << " " << point.z << "\n" << m_game.Log();
    RunPasses(60);
    const C3DVector standing = hero->GetPosition();
    ASSERT_LT((standing - GetParam().back()).Length(), 1.0f);

    // His image in the mirror's plane, with the mirror and without it.
    const C3DVector image = MirrorImage(standing);
    const int shown = HeroPixels(image);
    C3DObject* const mirror = view->mirrorObject;
    view->mirrorObject = nullptr;
    RunPasses(2);
    const int without = HeroPixels(image);
    view->mirrorObject = mirror;
    EXPECT_GT(shown, 20) << "his image in the mirror";
    EXPECT_EQ(without, 0);

    // The projector's colour on him: his green halves.
    const auto [projected, plain] = GreenOverRedWithAndWithoutProjector(*view, standing);
    ASSERT_GT(projected, 0.0);
    ASSERT_GT(plain, 0.0);
    EXPECT_NEAR(projected / plain, 0.5, 0.1) << projected << " " << plain;
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

INSTANTIATE_TEST_SUITE_P(NearArm, SampleHallWalkEffectsTest,
                         ::testing::Values(Walk{{15, 0, 3}}, Walk{{18, 0, 8}}, Walk{{4, 0, 17}, {15, 0, 3}}));

}  // namespace
