// The road of a click through the sample game: input replayed by the input
// recorder, zones, scene scripts and the engine frame that applies the moves.
#include "core/InputRecorder.h"
#include "framework/Mouse.h"
#include "framework/Window.h"
#include "game/ApplicationCallbacks.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "sample/SampleBuilder.h"
#include "platform/InjectedInput.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/SequenceWriter.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace e2e;

// The road of a click, replayed by the input recorder.
class SampleGamePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning(); }))
            << m_game.Log();
    }

    // Replays a click at the screen's centre and runs frames until place is
    // current (or the frames run out).
    bool ClickCentreAndArriveAt(int place)
    {
        // A click while the screen fades is not seen.
        m_game.RunUntil([this] { return !m_core->IsTransitionRunning(); });
        GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
        const std::string sequence = CSequenceWriter()
                                         .Mouse(0, 0, 0, 20)
                                         .Mouse(CMouse::kLeft, 0, 0, 60)
                                         .Mouse(0, 0, 0, 140)
                                         .Build();
        CInputRecorder* recorder = m_core->GetInputRecorder();
        recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
            bytes = sequence;
            return true;
        });
        recorder->PlaySequence("Scp\\Click.rec");
        return m_game.RunUntil([&] { return IsCurrent(*m_core, place) && CentreShowsPlace(m_game, place); });
    }

    CSampleGame m_game;
    CAdventureCore* m_core = nullptr;
};

// The garden's database places the gate's camera at the frame "warp001".
TEST_F(SampleGamePlayTest, TheFirstFramesShowTheGardenGate)
{
    EXPECT_TRUE(m_game.RunUntil([this] { return CentreShowsPlace(m_game, 0); }));
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
    EXPECT_EQ(CWarpItem::GetPanoramaCamera().Node().WorldPosition(), C3DVector(1.0f, -1.5f, 2.0f));
}

// The butterfly has no frame in the garden's database: its own database
// moves it, frame by frame of its flight.
TEST_F(SampleGamePlayTest, TheButterflyFollowsItsTrack)
{
    auto* butterfly = dynamic_cast<CSpwItem*>(m_core->FindItem("Butterfly"));
    ASSERT_NE(butterfly, nullptr);
    std::set<int32_t> framesSeen;
    m_game.RunUntil([&] {
        const SpwAnim* anim = butterfly->GetCurrentAnimation();
        if (!anim)
            return false;
        EXPECT_EQ(butterfly->GetWorldPosition(), ButterflyPlace(anim->currentFrame)) << anim->currentFrame;
        framesSeen.insert(anim->currentFrame);
        return framesSeen.size() >= 3;
    });
    EXPECT_GE(framesSeen.size(), 3u);
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

// The door's script moves the player itself (its own target is the pond).
TEST_F(SampleGamePlayTest, AClickOnTheScriptedDoorRunsItsScriptToTheHall)
{
    ASSERT_TRUE(ClickCentreAndArriveAt(2)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Door");
    // The script asked for the hall's view "Right": its right face, painted
    // in the 110 % shade of the hall's colour, fills the centre.
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_core->IsTransitionRunning(); }));
    m_game.RunPasses(3);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
    ASSERT_FALSE(picture.empty());
    const uint32_t centre = picture[size_t(height / 2 - 16) * width + width / 2 - 16];
    uint32_t right = 0;
    for (int shift : {0, 8, 16})
        right |= std::min<uint32_t>(255, ((kSamplePlaces[2].colour >> shift) & 0xFF) * 110 / 100) << shift;
    EXPECT_TRUE(NearColour(centre, right, 12)) << std::hex << centre << " " << right;
}

// The hall's script answers yes: the stairs' own target applies.
TEST_F(SampleGamePlayTest, AZoneWhoseScriptAnswersYesLeadsToItsTarget)
{
    ASSERT_TRUE(ClickCentreAndArriveAt(2)) << m_game.Log();
    ASSERT_TRUE(ClickCentreAndArriveAt(3)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Stairs");
}

// Closing the window takes the game's quit road: the window goes first, then
// the terminate callback releases the engine, and the process ends with 0.
TEST(SampleGameQuitDeathTest, ClosingTheWindowEndsTheGameCleanly)
{
    EXPECT_EXIT(
        {
            Ondrel::BindApplicationCallbacks();
            Ondrel::SetSettleMilliseconds(0);
            CSampleGame game;
            if (!game.Start() || !game.RunUntil([&] { return CentreShowsPlace(game, 0); }))
                std::exit(1);
            Platform::InjectClose(CWindow::GetCurrent()->GetHandle());
            game.RunPasses(400);
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
