// The cut between two places of the sample game, hidden by a cross-fade:
// played on a clock the test moves by hand, read back from the presented
// picture during the fade and after it.
#include "core/InputRecorder.h"
#include "framework/Mouse.h"
#include "items/PanoramaLook.h"
#include "items/WarpItem.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/SequenceWriter.h"
#include "ui/ScreenTransition.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

constexpr uint64_t kMillisecond = 1'000'000;

class SampleGameTransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        // The first place fades in from black; clicks wait for its end.
        ASSERT_TRUE(RunUntil(
            [this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning() && CentreShowsPlace(m_game, 0); }))
            << m_game.Log();
    }

    // One scheduler pass per step of the game's clock.
    bool RunUntil(const std::function<bool()>& done, uint64_t step = 10 * kMillisecond, int maxPasses = 400)
    {
        m_game.SetClockStep(uint32_t(step / kMillisecond));
        return m_game.RunUntil(done, maxPasses);
    }

    void ClickCentre()
    {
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
    }

    const CScreenTransition* Running() const
    {
        return m_core->IsTransitionRunning() ? dynamic_cast<const CScreenTransition*>(m_core->GetTransition())
                                             : nullptr;
    }

    CSampleGame m_game{CSampleGame::Mode::kInstalled, CSampleGame::Intro::kSkipped, CSampleGame::Clock::kStepped};
    CAdventureCore* m_core = nullptr;
};

uint32_t CentrePixel(const CSampleGame& game)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    return picture.empty() ? 0 : picture[size_t(height / 2 - 16) * width + width / 2 - 16];
}

TEST_F(SampleGameTransitionTest, TheDoorCrossFadesFromTheGardenGateToTheHall)
{
    ClickCentre();
    ASSERT_TRUE(RunUntil([this] { return Running() != nullptr; })) << m_game.Log();
    EXPECT_TRUE(CWarpItem::Look().IsCameraLocked()) << "the view holds still while it runs";
    // Halfway through the fade, both places show through each other.
    ASSERT_TRUE(RunUntil([this] { return !Running() || Running()->GetProgress() >= 0.45f; }, 5 * kMillisecond));
    ASSERT_NE(Running(), nullptr) << "the fade lasts longer than a few frames";
    const float t = Running()->GetProgress();
    EXPECT_LE(t, 0.6f);
    const uint32_t mixed = CentrePixel(m_game);
    EXPECT_FALSE(CentreShowsPlace(m_game, 0)) << std::hex << mixed;
    EXPECT_FALSE(CentreShowsPlace(m_game, 2)) << std::hex << mixed;
    const uint32_t red = (mixed >> 16) & 0xFF;
    EXPECT_GT(red, 60u) << "redder than the garden's reddest shade: " << std::hex << mixed;
    EXPECT_LT(red, 200u) << std::hex << mixed;
    // Then the hall alone, the camera free again.
    ASSERT_TRUE(RunUntil([this] { return !Running() && CentreShowsPlace(m_game, 2); })) << m_game.Log();
    EXPECT_TRUE(IsCurrent(*m_core, 2));
    EXPECT_FALSE(CWarpItem::Look().IsCameraLocked());
}

// A script that turns the running fade's drawing off sees the frame under
// it: one place whole, while the transition still runs.
TEST_F(SampleGameTransitionTest, AScriptTurnsTheFadesDrawingOff)
{
    ClickCentre();
    ASSERT_TRUE(RunUntil([this] { return Running() != nullptr; })) << m_game.Log();
    ASSERT_TRUE(RunUntil([this] { return !Running() || Running()->GetProgress() >= 0.3f; }, 5 * kMillisecond));
    ASSERT_NE(Running(), nullptr) << m_game.Log();
    ASSERT_FALSE(CentreShowsPlace(m_game, 0) || CentreShowsPlace(m_game, 2)) << "the fade mixes the places";
    m_core->GetScriptManager().ExecuteString("r = SetStateTransition(0)");
    EXPECT_EQ(Global(*m_core, "r"), "0");
    EXPECT_TRUE(RunUntil([this] { return CentreShowsPlace(m_game, 0) || CentreShowsPlace(m_game, 2); },
                         5 * kMillisecond, 20))
        << std::hex << CentrePixel(m_game);
    EXPECT_NE(Running(), nullptr) << "the fade waits, undrawn";
    m_core->GetScriptManager().ExecuteString("r = SetStateTransition(1)");
    ASSERT_TRUE(RunUntil([this] { return !Running() && CentreShowsPlace(m_game, 2); })) << m_game.Log();
}

}  // namespace
