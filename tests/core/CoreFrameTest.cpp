#include "tests/core/FrameFixture.h"

#include "platform/Clock.h"
#include "ui/Menu.h"
#include "ui/Screen.h"

#include <gmock/gmock.h>

#include <cstdint>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(FrameTest, ACompleteFrameDrawsTheInterfaceAndIsPresented)
{
    EXPECT_TRUE(RunFrame()) << Log();
    // Without a level the scene mode clears the screen and still draws the
    // interface.
    EXPECT_THAT(TakeEvents(), ElementsAre("InterfaceDrawing", "EndFrame 1"));
}

// The steps of a frame that runs to its end, with the mode's own frame.
static std::vector<std::string> WholeFrame(const char* modeFrame)
{
    return {"BeginFrame", "UpdateVideo", "MainLoop", "UpdateZoneTransition", "ModeFrame", modeFrame,
            "InterfaceDrawing", "DrawCursor", "DrawOverlay", "UpdateTransition", "EndFrame 1", "Present", "PostFrame"};
}

// The steps of a whole frame, in order: the early steps, the mode's frame
// (the scene's, without a level: it draws only the interface), then the
// cursor, the overlay, the transition, the end of the frame and presenting.
TEST_F(FrameTest, AFrameRunsItsStepsInOrder)
{
    m_core->recordSteps = true;
    EXPECT_TRUE(RunFrame());
    EXPECT_EQ(TakeEvents(), WholeFrame("SceneModeFrame"));
}

// A step that answers 1 ends the frame there, unpresented.
TEST_F(FrameTest, AChangeAppliedByTheMainLoopEndsTheFrameThere)
{
    m_core->recordSteps = true;
    m_core->ChangeScene("Hall", "Warp_1", "");
    EXPECT_FALSE(RunFrame());
    EXPECT_THAT(TakeEvents(), ElementsAre("BeginFrame", "UpdateVideo", "MainLoop", "Create 1", "EndFrame 0"));
}

// With a screen open and not suspended, the frame is the screen's: the scene
// is not run and the interface is drawn after the screen.
TEST_F(FrameTest, AnOpenScreenTakesTheModeFrame)
{
    class CPlainScreen : public CScreen {
    public:
        bool Create() override { return true; }
    };
    m_core->OpenScreen(new CPlainScreen);
    m_core->RunCommandQueue();
    ASSERT_TRUE(m_core->IsScreenMode());
    m_core->recordSteps = true;
    EXPECT_TRUE(RunFrame());
    EXPECT_EQ(TakeEvents(), WholeFrame("ScreenModeFrame"));
    // A scene change asked meanwhile starts the screen's transition and ends
    // the frame.
    m_core->recordSteps = false;
    m_core->makeTransitions = true;
    m_core->SetCurCamera(CQuaternion(0, 0, 0, 1), C3DVector(), 1.0f);
    m_core->recordSteps = true;
    m_core->ScreenModeFrame();
    EXPECT_THAT(TakeEvents(), ElementsAre("ScreenModeFrame", "Create 10", "Start 10"));
}

TEST_F(FrameTest, AFrameThatAppliedAChangeIsNotPresented)
{
    m_core->ChangeScene("Hall", "Warp_1", "");
    EXPECT_FALSE(RunFrame());
    EXPECT_THAT(TakeEvents(), ElementsAre("Create 1", "EndFrame 0"));
    EXPECT_FALSE(m_core->IsSceneChangeRequested());
    EXPECT_TRUE(RunFrame());
}

TEST_F(FrameTest, ACameraChangeWithoutALevelIsDroppedWithItsLogLine)
{
    m_core->SetCurCamera(CQuaternion(0, 0, 0, 1), C3DVector(1, 2, 3), 1.0f);
    EXPECT_FALSE(RunFrame());
    EXPECT_THAT(TakeEvents(), Contains("Create 5"));
    EXPECT_FALSE(m_core->IsCameraChangeRequested());
    EXPECT_THAT(Log(), HasSubstr("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n"));
}

TEST_F(FrameTest, SkippedFlipsLeaveFramesUnpresented)
{
    m_core->SkipFlips(3);
    EXPECT_FALSE(RunFrame());
    EXPECT_FALSE(RunFrame());
    EXPECT_FALSE(RunFrame());
    EXPECT_TRUE(RunFrame());
    // The skipped frames are still completed.
    EXPECT_THAT(TakeEvents(), Not(Contains("EndFrame 0")));
}

TEST_F(FrameTest, MenuModeWithoutAMenuEndsEveryFrame)
{
    m_core->SetMenuMode(true);
    EXPECT_FALSE(RunFrame());
    EXPECT_FALSE(RunFrame());
    EXPECT_THAT(TakeEvents(), ElementsAre("EndFrame 0", "EndFrame 0"));
}

TEST_F(FrameTest, AnInactiveWindowRunsNoFrame)
{
    Activate(false);
    EXPECT_FALSE(RunFrame());
    EXPECT_TRUE(TakeEvents().empty());
    Activate(true);
    EXPECT_TRUE(RunFrame());
}

TEST_F(FrameTest, PlayTimeStandsStillWhileTheWindowIsInactive)
{
    uint64_t now = 500'000'000'000;
    Platform::SetTimeSource([&now] { return now; });
    Activate(true);
    const int32_t start = m_core->GetPlayTimeMilliseconds();
    now += 2'000'000'000;
    EXPECT_EQ(m_core->GetPlayTimeMilliseconds(), start + 2000);
    Activate(false);
    now += 10'000'000'000;
    Activate(true);
    EXPECT_EQ(m_core->GetPlayTimeMilliseconds(), start + 2000);
    now += 1'000'000'000;
    EXPECT_EQ(m_core->GetPlayTimeMilliseconds(), start + 3000);
}

TEST_F(FrameTest, ATransitionRunsUntilFinishedAndIsGivenBack)
{
    m_core->makeTransitions = true;
    m_core->StartTransition(7);
    EXPECT_TRUE(m_core->IsTransitionRunning());
    m_core->SetStateTransition(3);
    RunFrame();
    EXPECT_TRUE(m_core->IsTransitionRunning());
    RunFrame();
    EXPECT_FALSE(m_core->IsTransitionRunning());
    EXPECT_THAT(TakeEvents(), ElementsAre("Create 7", "Start 7", "State1 7", "InterfaceDrawing", "EndFrame 1",
                                          "InterfaceDrawing", "End 7", "Release", "EndFrame 1"));
}

TEST_F(FrameTest, ANewTransitionGivesTheRunningOneBack)
{
    m_core->makeTransitions = true;
    m_core->StartTransition(7);
    m_core->StartTransition(8);
    EXPECT_THAT(TakeEvents(), ElementsAre("Create 7", "Start 7", "Release", "Create 8", "Start 8"));
}

// The zone's way: first view, settle, scene change, movie, end of the movie.
TEST_F(FrameTest, AZoneTransitionWalksItsStates)
{
    m_core->StartZoneTransition("Hall", "Warp_2", "North", "Movies\\Door.hnm", "East");
    const int32_t kStates[] = {5, 7, 10, 15, 20, 0};
    for (const int32_t state : kStates) {
        EXPECT_TRUE(m_core->IsZoneTransitionPending());
        m_core->UpdateZoneTransition();
        EXPECT_EQ(m_core->GetZoneTransitionState(), state);
        if (state == 10) {
            EXPECT_TRUE(m_core->IsSceneChangeRequested());
            EXPECT_EQ(m_core->GetRequestedScene(), "Warp_2");
            EXPECT_EQ(m_core->GetRequestedView(), "North");
        }
        if (state == 15) {
            ASSERT_EQ(m_core->GetQueuedCommands().size(), 1u);
            EXPECT_EQ(m_core->GetQueuedCommands()[0].type, CCore::kPlayVideo);
            EXPECT_EQ(m_core->GetQueuedCommands()[0].arguments[0], "Movies\\Door.hnm");
        }
    }
    EXPECT_FALSE(m_core->IsZoneTransitionPending());
}

// The menu's own script asks it to close; the frame after its draw does.
TEST_F(FrameTest, TheEngineMenuIsBuiltAndClosedByTheFrame)
{
    WriteData("Scp/BUILDMENU.scp", "BUILDMENU = {}\nfunction BUILDMENU.Initialize() end\n");
    ASSERT_TRUE(m_core->BuildMenu()) << Log();
    ASSERT_NE(m_core->GetMenu(), nullptr);
    m_core->SetMenuMode(true);
    EXPECT_TRUE(RunFrame());
    EXPECT_NE(m_core->GetMenu(), nullptr);
    m_core->GetMenu()->RequestClose();
    RunFrame();
    EXPECT_EQ(m_core->GetMenu(), nullptr);
    EXPECT_THAT(TakeEvents(), ElementsAre("Create 25", "EndFrame 1", "EndFrame 1", "Create 15"));
}

TEST_F(FrameTest, AMenuWithoutItsScriptIsNotBuilt)
{
    EXPECT_FALSE(m_core->BuildMenu());
    EXPECT_EQ(m_core->GetMenu(), nullptr);
}
