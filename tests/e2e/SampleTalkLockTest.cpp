// The keeper's talk in the attic holds the scene still: the places' zones
// take no click and the panorama does not turn. While he talks the player
// cannot leave for the menu; after the talk a new game is free. A game shut
// down while he talks leaves the next game started in the process free too.
#include "game/AtelierInterface.h"
#include "items/WarpItem.h"
#include "tests/e2e/SampleAttic.h"
#include "tests/e2e/SampleMenusScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace e2e;

C3DVector LecternSpot()
{
    const C3DVector centre = (kSampleAtticLectern.low + kSampleAtticLectern.high) * 0.5f;
    return {centre.x, 0.0f, centre.z};
}

class SampleTalkLockTest : public SampleGameAtTheGate {
protected:
    SampleTalkLockTest() : SampleGameAtTheGate(CSampleGame::Clock::kStepped) {}

    // Up to the attic, the keeper sent to his lectern: he says his line.
    void StartTheKeeperTalking()
    {
        ASSERT_TRUE(ClimbToTheAtticView(m_game)) << m_game.Log();
        ASSERT_TRUE(WalkTheKeeperTo(m_game, LecternSpot())) << m_game.Log();
        ASSERT_EQ(Global(*m_core, "ATTIC_TALK"), "3201");
        ASSERT_TRUE(AtticHud(*m_core)->IsInDialog());
    }
    CAtelierInterface* Workshop() const { return dynamic_cast<CAtelierInterface*>(m_core->GetInterface()); }
    bool Settle()
    {
        return m_game.RunUntil(
            [this] { return !m_core->IsTransitionRunning() && !m_core->GetInputRecorder()->IsReplaying(); });
    }
    // A right click in the middle of the screen, and frames for the workshop
    // to open; whether it did.
    bool RightClickOpensTheWorkshop()
    {
        if (!Settle())
            return false;
        GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
        ReplayRightClick(*m_core);
        return m_game.RunUntil([this] { return Workshop() != nullptr; }, 60) && Settle();
    }
    // A replayed click on the current page's widget, at the fraction across.
    bool ClickOn(const char* name, float across = 0.5f)
    {
        const CWidget* widget = Settle() ? NamedWidget(*m_core, name) : nullptr;
        if (!widget)
            return false;
        ReplayClickOn(*m_core, *widget, across);
        return true;
    }
    // Back at the garden gate, the game settled.
    bool AtTheGate()
    {
        return m_game.RunUntil([this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning(); }) &&
               Settle();
    }
    // The pointer held at the screen's left edge turns the panorama.
    bool TheViewTurnsAtTheLeftEdge()
    {
        const CQuaternion before = CWarpItem::GetPanoramaCamera().Node().WorldRotation();
        GetMouse().SetPosition(4, m_core->GetScreenHeight() / 2);
        m_game.RunPasses(20);
        const CQuaternion after = CWarpItem::GetPanoramaCamera().Node().WorldRotation();
        GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
        return std::fabs(CQuaternion::Dot(before, after)) < 0.9999f;
    }
};

// The player's road to a new game goes through the workshop, which a right
// click opens: not while the keeper says his line, nor while his answers are
// offered. Once he has done, the menu's new game starts in a free garden.
TEST_F(SampleTalkLockTest, WhileTheKeeperTalksNoMenuIsReachedAndANewGameAfterHimIsFree)
{
    ASSERT_NO_FATAL_FAILURE(StartTheKeeperTalking());
    EXPECT_FALSE(RightClickOpensTheWorkshop()) << "during his line";
    CAdventureInterface* hud = AtticHud(*m_core);
    ASSERT_TRUE(m_game.RunUntil([hud] { return hud->IsInChoiceList(); })) << m_game.Log();
    m_game.RunPasses(2);
    EXPECT_FALSE(RightClickOpensTheWorkshop()) << "while his answers are offered";
    ASSERT_TRUE(ChooseInTheAttic(m_game, 3203));
    ASSERT_TRUE(m_game.RunUntil([hud] { return !hud->IsInDialog(); })) << m_game.Log();

    ASSERT_TRUE(RightClickOpensTheWorkshop()) << m_game.Log();
    ASSERT_TRUE(ClickOn("Menu", 0.85f)) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return NamedWidget(*m_core, "NewGame") != nullptr; })) << m_game.Log();
    ASSERT_TRUE(ClickOn("NewGame")) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return m_core->GetInterface() == m_core->GetMainInterface(); }))
        << m_game.Log();
    ASSERT_TRUE(AtTheGate()) << m_game.Log();
    EXPECT_TRUE(ClickCentreAndArriveAt(m_game, 2)) << "the gate's door takes the click";
    EXPECT_TRUE(TheViewTurnsAtTheLeftEdge());
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The game is shut down while the keeper talks, and started again in the same
// process: its garden takes clicks and its view turns.
TEST_F(SampleTalkLockTest, AGameShutWhileTheKeeperTalksLeavesTheNextGameFree)
{
    ASSERT_NO_FATAL_FAILURE(StartTheKeeperTalking());
    ASSERT_TRUE(m_game.Restart()) << m_game.Log();
    m_core = m_game.Core();
    ASSERT_TRUE(AtTheGate()) << m_game.Log();
    EXPECT_FALSE(m_core->GetMainInterface()->IsInDialog());
    EXPECT_TRUE(ClickCentreAndArriveAt(m_game, 2)) << "the gate's door takes the click" << m_game.Log();
    EXPECT_TRUE(TheViewTurnsAtTheLeftEdge());
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
