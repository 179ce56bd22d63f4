/*
 * Drives screen transitions with made-up clock values and checks their progress, their end and
 * their side effects. A transition is given its parameters, started, and then updated and drawn
 * once per frame; the first update sets the zero of its clock, and Draw answers true once the end
 * is reached. The last test asks the game core's factory for transitions by number and follows the
 * camera lock and the kept transition through a release.
 */
#include "tests/ui/UiFixture.h"

#include "game/AdventureCore.h"
#include "items/PanoramaLook.h"
#include "items/WarpItem.h"
#include "ui/BlackFadeTransition.h"
#include "ui/CrossFadeTransition.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A cross-fade that counts its captures of the new picture.
class CCountingCrossFade : public CCrossFadeTransition {
public:
    // Does not call the base method, so a capture moves the counter and nothing else.
    void CaptureNew() override { ++captures; }
    int captures = 0;
};

CScreenTransition& Started(CScreenTransition& transition, int32_t duration)
{
    // The duration goes in before Start, and no update is made here, so the clock is not running
    // yet when the caller gets its own transition back.
    TransitionParameters parameters;
    parameters.duration = duration;
    transition.SetParameters(parameters);
    transition.Start();
    return transition;
}

TEST(TransitionAlphaTest, AlphaFallsWithProgressAndIsOpaqueOutsideIt)
{
    struct Case {
        float t;
        int32_t alpha;
    };
    // Fractions round up: 255 * 0.5 = 127.5 gives 128, and 255 * 0.001 = 0.255 still gives 1.
    // Progress above 1, below 0 or not a number gives the opaque 255, while exactly 1 gives 0.
    const Case kCases[] = {{0.0f, 255}, {0.5f, 128}, {1.0f, 0}, {0.999f, 1},  {1.5f, 255},
                           {-0.1f, 255}, {std::numeric_limits<float>::quiet_NaN(), 255}};
    for (const Case& c : kCases)
        EXPECT_EQ(CScreenTransition::AlphaOf(c.t), c.alpha) << c.t;
}

using TransitionTest = UiTest;

TEST_F(TransitionTest, FirstDrawBeforeAnyUpdateDrawsNothing)
{
    CCrossFadeTransition fade;
    Started(fade, 200);
    EXPECT_FALSE(fade.IsDrawing());
    EXPECT_FALSE(fade.Draw());
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u);
}

TEST_F(TransitionTest, TimingRunsFromTheFirstUpdateAndEndsAtExactlyOne)
{
    CCrossFadeTransition fade;
    Started(fade, 200);
    EXPECT_FALSE(fade.IsFinished());
    struct Step {
        int32_t now;
        float t;
        bool over;
    };
    // The first update at 5000 becomes the start, so 5100 is 100 / 200 = 0.5. The clock may run
    // backwards: 5050 returns to 0.25, and 4000, before the start, is held at 0. At 5210 the
    // quotient would be 1.05 and is held at 1.
    const Step kSteps[] = {{5000, 0.0f, false}, {5100, 0.5f, false}, {5050, 0.25f, false},
                           {4000, 0.0f, false}, {5210, 1.0f, true}};
    for (const Step& step : kSteps) {
        EXPECT_TRUE(fade.Update(step.now));
        EXPECT_EQ(fade.Draw(), step.over) << step.now;
        EXPECT_FLOAT_EQ(fade.GetProgress(), step.t) << step.now;
    }
    EXPECT_TRUE(fade.IsFinished());
    EXPECT_EQ(CScreenTransition::AlphaOf(fade.GetProgress()), 0) << "the last frame shows the old picture gone";
    EXPECT_TRUE(fade.Finish()) << "already finished";
}

TEST_F(TransitionTest, NoDurationEndsAtOnceWithoutDividing)
{
    CCrossFadeTransition fade;
    // A duration of zero would make the first frame 0 / 0; instead the first draw after an update
    // ends at progress 1.
    Started(fade, 0);
    fade.Update(100);
    EXPECT_TRUE(fade.Draw());
    EXPECT_FLOAT_EQ(fade.GetProgress(), 1.0f);
}

TEST_F(TransitionTest, DrawingSwitchedOffHoldsTheProgressAtZero)
{
    CCrossFadeTransition fade;
    Started(fade, 100);
    fade.Update(0);
    fade.SetDrawEnabled(false);
    // 500 is five times the duration, yet with drawing off the update is refused and the progress
    // stays put.
    EXPECT_FALSE(fade.Update(500));
    EXPECT_FLOAT_EQ(fade.GetProgress(), 0.0f);
    EXPECT_FALSE(fade.Draw());
    fade.SetDrawEnabled(true);
    // The start taken at 0 still counts, so this one update is enough to reach the end; a clock
    // restarted here would give progress 0.
    fade.Update(500);
    EXPECT_TRUE(fade.Draw());
}

TEST_F(TransitionTest, CrossFadeCapturesTheNewPictureOnce)
{
    CCountingCrossFade fade;
    Started(fade, 1000);
    // Four frames, at 0, 100, 200 and 300 of 1000, all fall inside the transition, so a capture
    // per frame would count 4.
    for (int32_t now = 0; now <= 300; now += 100) {
        fade.Update(now);
        fade.Draw();
    }
    EXPECT_EQ(fade.captures, 1);
    fade.Start();
    fade.Update(0);
    fade.Draw();
    EXPECT_EQ(fade.captures, 2) << "a new start captures again";
}

TEST_F(TransitionTest, BlackFadeTellsItsScriptAtTheEndOnly)
{
    struct Case {
        int32_t scriptId;
        size_t told;
    };
    // A script id of -1 stands for no script, so the fade ends without queuing a notification.
    for (const Case& c : {Case{7, 1}, Case{-1, 0}}) {
        CScriptManager& scripts = m_core->GetScriptManager();
        // Drops whatever is already queued, since the checks below count the whole list.
        scripts.FlushActionNotifies();
        CBlackFadeTransition fade;
        fade.SetParameters({100, c.scriptId});
        fade.Start();
        fade.Update(0);
        fade.Draw();
        fade.Update(50);
        fade.Draw();
        EXPECT_TRUE(scripts.GetPendingActions().empty()) << "not before the end";
        // The clock began at 0, so 150 is past the duration of 100 and this draw is the last one.
        fade.Update(150);
        EXPECT_TRUE(fade.Draw());
        ASSERT_EQ(scripts.GetPendingActions().size(), c.told);
        // The list is empty in the -1 case, so its first entry may be read only when one was told.
        if (c.told) {
            EXPECT_EQ(scripts.GetPendingActions()[0].scriptId, 7);
            EXPECT_EQ(scripts.GetPendingActions()[0].name, "Fader");
            EXPECT_EQ(scripts.GetPendingActions()[0].action, "Black");
        }
        scripts.FlushActionNotifies();
    }
}

TEST_F(TransitionTest, GameFactoryChoosesTheKindAndDuration)
{
    CAdventureCore game(m_folder.File("bin/game2"));
    CCore::SetInstance(m_core);  // making a core forgets the installed one
    struct Case {
        int32_t kind;
        const char* type;  // "" none
        int32_t duration;
    };
    // Numbers from 32000 up give a black fade of 700, except 33000 with 2000. Below that the
    // listed cross-fades last 350, 2000 or 200, and zero, negative numbers and unlisted neighbours
    // such as 9, 11 and 19 give none.
    const Case kCases[] = {
        {1, "cross", 350},   {25, "cross", 350},   {10, "cross", 2000}, {20, "cross", 200},
        {30, "cross", 200},  {31999, "cross", 200}, {32000, "black", 700}, {33000, "black", 2000},
        {40000, "black", 700}, {0, "", 0},          {-3, "", 0},          {2, "", 0},
        {9, "", 0},          {11, "", 0},          {19, "", 0},
    };
    for (const Case& c : kCases) {
        // Read before the call, so that a refused number can be shown to leave the kept transition
        // alone.
        CTransition* kept = game.GetKeptTransition();
        CTransition* made = game.CreateTransition(c.kind);
        if (std::string(c.type).empty()) {
            EXPECT_EQ(made, nullptr) << c.kind;
            EXPECT_EQ(game.GetKeptTransition(), kept) << "the previous one stays: " << c.kind;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.kind;
        const bool black = dynamic_cast<CBlackFadeTransition*>(made) != nullptr;
        EXPECT_EQ(black, std::string(c.type) == "black") << c.kind;
        // The static cast relies on the factory making CScreenTransition objects for the numbers
        // that succeed.
        EXPECT_EQ(static_cast<CScreenTransition*>(made)->GetDuration(), c.duration) << c.kind;
        EXPECT_TRUE(CWarpItem::Look().IsCameraLocked()) << c.kind;
        // The camera stays locked from the creation to this release. The release does not give up
        // the object, which the game goes on holding as its kept transition.
        game.ReleaseTransition(made);
        EXPECT_FALSE(CWarpItem::Look().IsCameraLocked());
        EXPECT_EQ(game.GetKeptTransition(), made) << "kept after its release";
    }
}

}  // namespace
