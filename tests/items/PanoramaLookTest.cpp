/*
 * Drives the panorama's look with made-up mouse input and frame times, and checks how the view
 * turns, tilts, shakes, rolls and moves to a target. Each Update takes one frame's input, changes
 * the look frame and the camera, and reports the cursor region and events such as the end of a
 * smooth move. Screen rectangles are fractions in the order left, right, top, bottom. The mouse
 * turns the view from the band between the dead rectangle and the screen's edge, unless the mouse
 * is centred, when its relative motion does. The look carries its state from frame to frame, so
 * the order of updates matters.
 */
#include "items/PanoramaLook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class PanoramaLookTest : public ::testing::Test {
protected:
    PanoramaLookTest()
    {
        // On this 800 by 600 screen the dead rectangle runs from 80 to 720 across and from 60 to
        // 540 down; outside it the mouse turns the view.
        m_look.SetUpCamera(800, 600);
        m_look.SetCameraScreen({0, 1, 0, 1});
        m_look.SetDeadScreen({0.1f, 0.9f, 0.1f, 0.9f});
    }

    SLookOutput Update(int32_t x, int32_t y, int32_t elapsed = 100)
    {
        // Time moves on by the same amount as the elapsed value, so the two agree over a run of
        // calls as they would in a game loop.
        m_time += elapsed;
        SLookInput input;
        input.time = m_time;
        input.elapsed = elapsed;
        input.mouseX = x;
        input.mouseY = y;
        input.screenWidth = 800;
        input.screenHeight = 600;
        SLookOutput output;
        m_look.Update(input, output);
        return output;
    }

    // Degrees between the look frame's down axis and the world's.
    float Tilt()
    {
        const C3DVector down = m_look.GetLookFrame().GetRotation(CFrame::Root()).Rotate(C3DVector(0, 1, 0));
        // Rounding can push the component just past 1, where acos gives NaN, so it is clamped
        // first.
        return std::acos(std::clamp(down.y, -1.0f, 1.0f)) * 180.0f / kPi;
    }

    CPanoramaLook m_look;
    int32_t m_time = 1000;
};

TEST_F(PanoramaLookTest, EdgeTable)
{
    // The full turn for one update: a quarter turn per second over 100 milliseconds, about 0.157
    // radians.
    const float k = kPi * 0.5f * 100 * 0.001f;
    struct Case {
        int32_t x, y;
        int32_t region;
        float yaw, pitch;
    };
    // The speed grows evenly from 0 at the dead rectangle to k at the screen's edge. At x = 799
    // the mouse is at 0.99875, which is 0.09875 into a margin of 0.1, so it gets 0.9875 of k. At x
    // = 0 it is fully at the edge and gets all of k, so left and right differ slightly. Corners
    // combine both axes independently.
    const Case kCases[] = {
        {400, 300, CPanoramaLook::kNeutral, 0, 0},
        {80, 60, CPanoramaLook::kNeutral, 0, 0},  // on the dead rectangle's corner: inside
        {0, 300, CPanoramaLook::kLeft, -k, 0},
        {799, 300, CPanoramaLook::kRight, k / 0.1f * (799 / 800.0f - 0.9f), 0},
        {400, 0, CPanoramaLook::kUp, 0, -k},
        {400, 599, CPanoramaLook::kDown, 0, k / 0.1f * (599 / 600.0f - 0.9f)},
        {0, 0, CPanoramaLook::kUpLeft, -k, -k},
        {799, 0, CPanoramaLook::kUpRight, k / 0.1f * (799 / 800.0f - 0.9f), -k},
        {0, 599, CPanoramaLook::kDownLeft, -k, k / 0.1f * (599 / 600.0f - 0.9f)},
        {799, 599, CPanoramaLook::kDownRight, k / 0.1f * (799 / 800.0f - 0.9f), k / 0.1f * (599 / 600.0f - 0.9f)},
    };
    for (const Case& c : kCases) {
        const SLookOutput output = Update(c.x, c.y);
        EXPECT_EQ(output.cursorRegion, c.region) << c.x << "," << c.y;
        if (c.region == CPanoramaLook::kNeutral)
            continue;
        EXPECT_NEAR(m_look.GetYawSpeed(), c.yaw, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(m_look.GetPitchSpeed(), c.pitch, 1e-5f) << c.x << "," << c.y;
    }
}

// Turning at an edge brings what lay towards that edge to the middle of the
// view: a point seen left of centre comes closer to the centre after the
// mouse rested at the left edge, and so on for every edge.
TEST_F(PanoramaLookTest, EachEdgeTurnsTheViewTowardsIt)
{
    struct Case {
        const char* edge;
        int32_t x, y;
        C3DVector seen;  // where a point lies in the view at the start (x right, y down)
    };
    const Case kCases[] = {
        {"left", 0, 300, {-5, 0, 5}},
        {"right", 799, 300, {5, 0, 5}},
        {"top", 400, 0, {0, -5, 5}},
        {"bottom", 400, 599, {0, 5, 5}},
    };
    for (const Case& c : kCases) {
        // A new look for each edge keeps the turns of one case out of the next.
        CPanoramaLook look;
        look.SetUpCamera(800, 600);
        look.SetCameraScreen({0, 1, 0, 1});
        look.SetDeadScreen({0.1f, 0.9f, 0.1f, 0.9f});
        SLookInput input;
        input.mouseX = c.x;
        input.mouseY = c.y;
        input.screenWidth = 800;
        input.screenHeight = 600;
        input.elapsed = 50;
        // Three frames of 50 milliseconds turn the view by at most about 13.5 degrees, while the
        // point starts 45 degrees off centre. It must come closer without crossing the middle.
        for (int i = 0; i < 3; ++i) {
            input.time += input.elapsed;
            SLookOutput output;
            look.Update(input, output);
        }
        // The inverse rotation takes the fixed point into the turned view's own axes. Dividing by
        // depth then gives its place on the screen, which makes sense only while z is positive.
        const C3DVector now = look.GetLookFrame().GetRotation(CFrame::Root()).InverseRotate(c.seen);
        ASSERT_GT(now.z, 0.0f) << c.edge;
        const float before = c.seen.x != 0 ? c.seen.x / c.seen.z : c.seen.y / c.seen.z;
        const float after = c.seen.x != 0 ? now.x / now.z : now.y / now.z;
        EXPECT_LT(std::abs(after), std::abs(before) - 0.01f) << c.edge;
        // A positive product means that the point is still on the side where it began.
        EXPECT_GT(after * before, 0.0f) << c.edge << ": turned past it in a few frames";
    }
}

// With the cursor hidden the view does not follow the mouse to the edges: the
// neutral cursor is chosen and nothing turns; a locked camera chooses none.
TEST_F(PanoramaLookTest, AHiddenCursorTurnsNothing)
{
    SLookInput input;
    input.mouseX = 0;
    input.mouseY = 0;
    input.screenWidth = 800;
    input.screenHeight = 600;
    input.cursorShown = false;
    input.elapsed = 100;
    input.time = 1100;
    SLookOutput output;
    m_look.Update(input, output);
    EXPECT_EQ(output.cursorRegion, CPanoramaLook::kNeutral);
    // The w of a rotation is the cosine of half its angle, so 1 means not turned at all.
    EXPECT_NEAR(m_look.GetLookFrame().GetRotation(CFrame::Root()).w, 1.0f, 1e-6f);
    m_look.LockCamera(true);
    input.time += 100;
    SLookOutput locked;
    m_look.Update(input, locked);
    EXPECT_EQ(locked.cursorRegion, -1);
}

TEST_F(PanoramaLookTest, AZeroMarginStopsTurningButKeepsTheCursors)
{
    // Only the left margin is zero, and the mouse is at the right edge, whose margin is still 0.1.
    // One empty margin is thus enough to stop turning on both axes, while the region is still
    // reported for the cursor.
    m_look.SetDeadScreen({0, 0.9f, 0.1f, 0.9f});
    const SLookOutput output = Update(799, 300);
    EXPECT_EQ(output.cursorRegion, CPanoramaLook::kRight);
    EXPECT_EQ(m_look.GetYawSpeed(), 0.0f);
    EXPECT_EQ(m_look.GetPitchSpeed(), 0.0f);
}

TEST_F(PanoramaLookTest, ALockedCameraChoosesNoCursorAndStays)
{
    m_look.LockCamera(true);
    const CQuaternion before = m_look.GetLookFrame().GetRotation(CFrame::Root());
    for (auto [x, y] : {std::pair{400, 300}, std::pair{0, 0}, std::pair{799, 300}})
        EXPECT_EQ(Update(x, y).cursorRegion, -1) << x << "," << y;
    EXPECT_EQ(m_look.GetLookFrame().GetRotation(CFrame::Root()).w, before.w);
}

TEST_F(PanoramaLookTest, OutsideTheCameraScreenNothingTurns)
{
    // An empty rectangle leaves the mouse at the left edge outside the camera's screen, so no
    // region is chosen, not even the neutral one.
    m_look.SetCameraScreen({0, 0, 0, 0});
    EXPECT_EQ(Update(0, 300).cursorRegion, -1);
    EXPECT_NEAR(m_look.GetLookFrame().GetRotation(CFrame::Root()).w, 1.0f, 1e-6f);
}

TEST_F(PanoramaLookTest, PitchStopsAtTheVertical)
{
    // A frame of 200 milliseconds turns up to 18 degrees, so the vertical is reached in about five
    // frames and the rest push against the limit. The tilt is checked in every frame, so that a
    // brief overshoot would be caught too.
    for (int32_t frame = 0; frame < 60; ++frame) {
        Update(400, 0, 200);  // keep looking up
        ASSERT_LE(Tilt(), 90.01f) << frame;
    }
    EXPECT_NEAR(Tilt(), 90.0f, 0.01f);
    // From straight up to straight down is 180 degrees, about eleven frames at this speed; the
    // others again push against the stop.
    for (int32_t frame = 0; frame < 60; ++frame)
        Update(400, 599, 200);  // and down
    EXPECT_NEAR(Tilt(), 90.0f, 0.01f);
}

TEST_F(PanoramaLookTest, CentredMouseTurnsByRelativeMotion)
{
    SLookInput input;
    input.elapsed = 16;
    input.mouseX = 400;
    input.mouseY = 300;
    input.motionX = 80;
    input.motionY = -30;
    input.screenWidth = 800;
    input.screenHeight = 600;
    input.centredMouse = true;
    SLookOutput output;
    m_look.SetMouseVelocity(3.0f);
    m_look.Update(input, output);
    EXPECT_EQ(output.cursorRegion, CPanoramaLook::kNeutral);
    EXPECT_TRUE(output.centrePointer);
    // Here the speed is velocity times the motion as a share of the screen, without the elapsed
    // time: 3 * 80 / 800 = 0.3 across and 3 * -30 / 600 = -0.15 down.
    EXPECT_FLOAT_EQ(m_look.GetYawSpeed(), 3.0f * 80 / 800);
    EXPECT_FLOAT_EQ(m_look.GetPitchSpeed(), 3.0f * -30 / 600);
}

TEST_F(PanoramaLookTest, ASmoothMoveArrivesAndEndsOnce)
{
    ViewTarget view;
    view.rotation = CQuaternion::FromAxisAngle(C3DVector(0, 1, 0), kPi / 2);
    view.fieldOfView = kPi / 3;
    m_look.CenterCameraOn(view, true);
    int32_t ended = 0;
    for (int32_t frame = 0; frame < 9; ++frame)
        ended += Update(400, 300, 100).smoothViewEnded;
    // Nine frames of 100 make 900, just short of the 1000 the move takes, so it must still be
    // running. The tenth ends it, and the five after that must not report the end again.
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(m_look.IsSmoothMoveRunning());
    ended += Update(400, 300, 100).smoothViewEnded;  // 1000 units of elapsed time
    for (int32_t frame = 0; frame < 5; ++frame)
        ended += Update(400, 300, 100).smoothViewEnded;
    EXPECT_EQ(ended, 1);
    const CQuaternion reached = m_look.GetCamera().Node().GetRotation(CFrame::Root());
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(CQuaternion::Dot(reached, view.rotation)), 1.0f, 1e-4f);
    EXPECT_NEAR(m_look.GetCamera().Fov(), kPi / 3, 1e-5f);
}

TEST_F(PanoramaLookTest, SmoothViewTimeIsValidated)
{
    struct Case {
        int32_t time;
        bool accepted;
        int32_t step;
    };
    // The accepted rows fit a step of a sixth of the time and at least 1: 6000 gives 1000, 60
    // gives 10, and 3 would give 0 but is raised to 1. The rows share one look, so the refused
    // times come first, while the step is still at its initial 1000.
    const Case kCases[] = {{0, false, 1000}, {-5, false, 1000}, {6000, true, 1000}, {60, true, 10}, {3, true, 1}};
    for (const Case& c : kCases) {
        EXPECT_EQ(m_look.SetSmoothViewTime(c.time), c.accepted) << c.time;
        EXPECT_EQ(m_look.GetSmoothViewStep(), c.step) << c.time;
    }
    // A very short move still ends, without NaN.
    m_look.CenterCameraOn(ViewTarget{}, true);
    // The last row left a step of 1. The second update runs only if the one with no elapsed time
    // did not end the move, so either may report it.
    EXPECT_TRUE(Update(400, 300, 0).smoothViewEnded || Update(400, 300, 1).smoothViewEnded);
    EXPECT_TRUE(std::isfinite(m_look.GetCamera().Fov()));
}

TEST_F(PanoramaLookTest, CentringAtOnceTakesTheView)
{
    ViewTarget view;
    view.rotation = CQuaternion::FromAxisAngle(C3DVector(0, 1, 0), 1.0f);
    view.position = C3DVector(5, 6, 7);
    view.fieldOfView = 1.0f;
    m_look.CenterCameraOn(view, false);
    EXPECT_FALSE(m_look.IsSmoothMoveRunning());
    // The position is read from the look frame and the rotation from the camera's node, so both
    // must have been brought to the target.
    EXPECT_EQ((m_look.GetLookFrame().GetPosition(CFrame::Root())), view.position);
    EXPECT_NEAR(CQuaternion::Dot(m_look.GetCamera().Node().GetRotation(CFrame::Root()), view.rotation), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m_look.GetCamera().Fov(), 1.0f);
}

// A new game starts facing ahead, not where the game before it turned the
// view, and a smooth move of the game before does not go on.
TEST_F(PanoramaLookTest, ResetViewFacesAheadAndDropsAMoveUnderWay)
{
    ViewTarget turned;
    turned.rotation = CQuaternion::FromAxisAngle(C3DVector(0, 1, 0), kPi / 2);
    m_look.CenterCameraOn(turned, false);
    ViewTarget back;
    back.rotation = CQuaternion::FromAxisAngle(C3DVector(0, 1, 0), -kPi / 2);
    m_look.CenterCameraOn(back, true);
    // One frame of 100 out of 1000 leaves the move under way. The mouse at 700 is inside the dead
    // rectangle, so it adds no turn of its own.
    Update(700, 300, 100);
    ASSERT_TRUE(m_look.IsSmoothMoveRunning());
    m_look.ResetView();
    EXPECT_FALSE(m_look.IsSmoothMoveRunning());
    EXPECT_FLOAT_EQ(m_look.GetYawSpeed(), 0.0f);
    // The extra frames would show a move that was merely paused, since it would go on turning the
    // view here.
    for (int32_t frame = 0; frame < 3; ++frame)
        Update(400, 300, 100);
    EXPECT_NEAR(std::abs(CQuaternion::Dot(m_look.GetCamera().Node().GetRotation(CFrame::Root()), CQuaternion())), 1.0f,
                1e-5f);
    EXPECT_NEAR(std::abs(CQuaternion::Dot(m_look.GetLookFrame().GetRotation(CFrame::Root()), CQuaternion())), 1.0f,
                1e-5f);
}

TEST_F(PanoramaLookTest, ShakeSwingsAroundTheCentre)
{
    m_look.StartShake(0.1f, 1000);
    m_look.StartShake(0.3f, 10);  // ignored while one runs
    // The start values lie beyond the expected range on the wrong side, so the first frame
    // replaces both.
    float highest = 0, lowest = 1;
    for (int32_t frame = 0; frame < 100; ++frame) {
        Update(400, 300, 100);
        highest = std::max(highest, m_look.GetViewCentreY());
        lowest = std::min(lowest, m_look.GetViewCentreY());
    }
    // A hundred frames of 100 cover ten periods, enough to meet both extremes: 0.5 plus and minus
    // 0.1. Had the second shake replaced the first, they would be 0.8 and 0.2.
    EXPECT_FLOAT_EQ(highest, 0.6f);
    EXPECT_FLOAT_EQ(lowest, 0.4f);
    EXPECT_FLOAT_EQ(m_look.GetCamera().CenterY(), 600 * m_look.GetViewCentreY());
    m_look.StopShake();
    EXPECT_EQ(m_look.GetViewCentreY(), 0.5f);
    // A period of 0 would make NaN: refused.
    m_look.StartShake(0.1f, 0);
    EXPECT_FALSE(m_look.IsShaking());
}

TEST_F(PanoramaLookTest, StoppingARollTurnsItBack)
{
    m_look.StartRoll(0.2f, 1000);
    Update(400, 300, 100);
    Update(400, 300, 100);
    // After 200 of a period of 1000 the roll has climbed to a fifth of 0.2, that is 0.04.
    EXPECT_NEAR(m_look.GetRollValue(), 0.04f, 1e-6f);
    m_look.StopRoll();
    EXPECT_EQ(m_look.GetRollValue(), 0.0f);
    // The rolls applied at each update (0.02 then 0.04) less the 0.04 of the stop.
    const CQuaternion rotation = m_look.GetLookFrame().GetRotation(CFrame::Root());
    // The angle is twice the arc cosine of w: 0.02 + 0.04 - 0.04 leaves 0.02. Limiting w to 1
    // keeps rounding from making NaN.
    EXPECT_NEAR(2 * std::acos(std::min(1.0f, std::abs(rotation.w))), 0.02f, 1e-3f);
}

TEST_F(PanoramaLookTest, LockWarpTwiceThenUnlockKeepsTheWholeScreen)
{
    m_look.LockWarp();
    m_look.LockWarp();
    m_look.UnlockWarp();
    // Locking widens the dead rectangle to the whole screen, so no edge is left to turn the view.
    // The second lock finds it already widened, and unlocking then brings back that whole screen,
    // not the rectangle from before the first lock.
    EXPECT_EQ(m_look.GetDeadScreen(), (SScreenRect{0, 1, 0, 1}));
    // A rectangle has to be set anew here, because the one from the fixture did not come back; a
    // single lock and unlock then restores it.
    m_look.SetDeadScreen({0.2f, 0.8f, 0.2f, 0.8f});
    m_look.LockWarp();
    m_look.UnlockWarp();
    EXPECT_EQ(m_look.GetDeadScreen(), (SScreenRect{0.2f, 0.8f, 0.2f, 0.8f}));
}

TEST_F(PanoramaLookTest, FocaleAndFloatingMovement)
{
    m_look.SetFocale(90);
    // SetFocale takes degrees while the camera's Fov is in radians.
    EXPECT_FLOAT_EQ(m_look.GetCamera().Fov(), kPi / 2);
    m_look.StartSpaceMovement(0);
    EXPECT_FALSE(m_look.IsSpaceMoving());
    m_look.StartSpaceMovement(100);
    Update(400, 300, 100);
    // The mouse rests in the middle, so any turn away from w = 1 comes from the floating movement
    // alone.
    EXPECT_LT(m_look.GetLookFrame().GetRotation(CFrame::Root()).w, 1.0f);
    m_look.StopSpaceMovement();
    EXPECT_FALSE(m_look.IsSpaceMoving());
}

}  // namespace
