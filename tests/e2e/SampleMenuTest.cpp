// The engine's menu over the running sample game: the pond's sign opens the
// page its scripts build (read back from the screen), and a replayed click on
// "Back" returns to the pond.
#include "tests/e2e/SampleGardenTest.h"
#include "ui/ButtonItem.h"
#include "ui/LstBoxItem.h"
#include "ui/Menu.h"
#include "ui/Page.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class SampleMenuTest : public SampleGardenTest {
protected:
    // A point of the page's picture that no item covers.
    bool ShowsMenuPicture() const { return NearColour(PixelAt(950, 720), 0xFF000000u | kSampleMenuPage.colour); }
    bool Settled() const { return !m_core->IsTransitionRunning(); }
};

TEST_F(SampleMenuTest, ThePondsSignOpensTheMenuAndBackReturnsToThePond)
{
    // The game's start-up builds the menu.
    ASSERT_NE(m_core->GetMenu(), nullptr) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return Settled(); }));
    ASSERT_TRUE(m_core->SetCameraView("Right", false));
    m_game.RunPasses(3);
    ASSERT_TRUE(ClickCentreAndArriveAt(m_game, 1)) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return Settled(); }));
    ASSERT_TRUE(m_core->SetCameraView("Right", false));
    ASSERT_TRUE(m_game.RunUntil([this] { return Settled(); }));
    m_game.RunPasses(3);
    EXPECT_FALSE(ShowsMenuPicture());

    // The sign, in the middle of the pond's right face.
    GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([this] { return m_core->IsMenuMode() && ShowsMenuPicture(); }, 120))
        << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Sign");
    const CPage* page = m_core->GetMenu()->GetActivePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "Main");
    // The builder filled the list and set the slider.
    EXPECT_EQ(Global(*m_core, "PLACES"), "2");
    EXPECT_EQ(Global(*m_core, "VOLUME"), "70");
    const auto* places = dynamic_cast<const CLstBoxItem*>(m_core->FindItem("Places"));
    ASSERT_NE(places, nullptr);
    EXPECT_EQ(places->GetSelection(), 1);
    EXPECT_EQ(places->GetLine(1), "Pond");

    // "Back", where its sprite was drawn.
    const auto* back = dynamic_cast<const CButtonItem*>(m_core->FindItem("Back"));
    ASSERT_NE(back, nullptr);
    const CViewport zone = back->GetSprite()->BuildZone();
    const int32_t backX = (zone.left + zone.right) / 2, backY = (zone.top + zone.bottom) / 2;
    EXPECT_TRUE(NearColour(PixelAt(backX, backY), 0xFF000000u | kSampleButtonSprite.colours[1]) ||
                NearColour(PixelAt(backX, backY), 0xFF000000u | kSampleButtonSprite.colours[0]))
        << "the button is drawn where it takes the pointer";
    GetMouse().SetPosition(backX, backY);
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_core->IsMenuMode(); }, 120)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "MENU_ACTION"), "Back:Clic");
    GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
    ASSERT_TRUE(m_game.RunUntil([this] { return !ShowsMenuPicture() && CentreShowsPlace(m_game, 1); }, 60))
        << "the pond is back";
    EXPECT_TRUE(IsCurrent(*m_core, 1));
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
