// The sample's credits in the running game: opened by the game's screen
// factory over the garden, the paged viewer shows its first page, a replayed
// click on "next" shows the second, and a click there brings the garden back.
#include "core/Interface.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/MediaViewer2.h"
#include "ui/MediaViewer2Interface.h"
#include "ui/Widget.h"
#include "ui/WidgetContainer.h"

namespace e2e {
namespace {

// The viewer is asked for anew at each use, because the current interface changes during the test:
// the accessor gives null before the viewer opens and after the garden returns.
class SampleCreditsTest : public SampleGameAtTheGate {
protected:
    CMediaViewer2Interface* Viewer() const { return dynamic_cast<CMediaViewer2Interface*>(m_core->GetInterface()); }
    bool ShowsBackground() const
    {
        return NearColour(PixelAt(100, 100), kSampleCredits.colour, 24);
    }
    bool ShowsNext() const
    {
        // The probe lies 8 pixels inside the button's top left corner, and the mask leaves only
        // the colour's RGB part.
        const SampleScreenRect& next = kSampleCredits.next;
        return NearColour(PixelAt(next.x + 8, next.y + 8), kSampleCredits.nextColour & 0xFFFFFF, 24);
    }
    // Where the viewer and its "next" button stand, for a failure's message.
    std::string Where() const
    {
        std::string where = "page " + (Viewer() ? std::to_string(Viewer()->GetCurrentPage()) : std::string("none"));
        // The button is looked up only when there is a viewer, so the message can also be built
        // after it has closed.
        if (const CWidget* next = Viewer() ? Viewer()->GetRoot()->FindWidget("MV_NextPage") : nullptr)
            where += ", next at " + std::to_string(next->GetX()) + " " + std::to_string(next->GetY()) + " " +
                     std::to_string(next->GetWidth()) + " " + std::to_string(next->GetHeight()) +
                     (next->IsEnabled() ? " enabled" : " disabled");
        return where + ", mouse " + std::to_string(GetMouse().GetX()) + " " + std::to_string(GetMouse().GetY()) +
               (m_core->GetInputSwitch().IsOn() ? ", input on\n" : ", input off\n");
    }
    // The replayed click carries no position, so the pointer is placed first. Transitions are
    // waited out before that. Callers then run the game until the click shows its effect.
    void ClickAt(int32_t x, int32_t y)
    {
        m_game.RunUntil([this] { return !m_core->IsTransitionRunning(); });
        GetMouse().SetPosition(x, y);
        ReplayLeftClick(*m_core);
    }
};

TEST_F(SampleCreditsTest, NextShowsTheSecondPageAndAClickThereBringsTheGardenBack)
{
    // Kept to check at the end that this same interface object comes back.
    CInterface* game = m_core->GetInterface();
    ASSERT_NE(dynamic_cast<CMediaViewer2*>(m_core->CreateInterface("Credits")), nullptr);
    ASSERT_TRUE(m_game.RunUntil([this] { return Viewer() && Viewer()->GetCurrentPage() == 1; })) << m_game.Log();
    // The page number can be set before its picture is presented, so the pixels get a wait of
    // their own.
    ASSERT_TRUE(m_game.RunUntil([this] { return ShowsBackground() && ShowsNext(); }))
        << std::hex << PixelAt(100, 100) << " " << PixelAt(kSampleCredits.next.x + 8, kSampleCredits.next.y + 8);
    EXPECT_EQ(Global(*m_core, "CREDITS_PAGE"), "1");

    const SampleScreenRect& next = kSampleCredits.next;
    ClickAt(next.x + next.width / 2, next.y + next.height / 2);
    // The global tells the two clicks apart: "0" after the one that turned the page, "1" after the
    // one that leaves.
    ASSERT_TRUE(m_game.RunUntil([this] { return Global(*m_core, "CREDITS_QUIT") == "0"; })) << Where() << m_game.Log();
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(Viewer()->GetCurrentPage(), 2u);
    // Ten more passes give a late exit time to show itself.
    m_game.RunPasses(10);
    EXPECT_NE(Viewer(), nullptr) << "the click that turned the page does not leave";

    ClickAt(512, 200);
    ASSERT_TRUE(m_game.RunUntil([this, game] { return m_core->GetInterface() == game; })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CREDITS_QUIT"), "1");
    EXPECT_EQ(m_core->GetCurScreen(), nullptr);
    // The interface is back before the picture need be, hence a second wait, this time on the
    // screen's centre.
    ASSERT_TRUE(m_game.RunUntil([this] { return CentreShowsPlace(m_game, 0); })) << "the garden shows again";
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
