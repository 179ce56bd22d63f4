// "New game" chosen in the game's menu, opened over the workshop with a
// right click and the workshop's "Menu" button: the menu and the workshop
// close, and the garden shows its first view, whichever way the player was
// looking.
#include "items/WarpItem.h"
#include "tests/e2e/SampleMenusScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace e2e {
namespace {

using SampleNewGameTest = SampleMenusScreen;

TEST_F(SampleNewGameTest, ANewGameClosesTheWorkshopAndFacesTheGardensFirstView)
{
    const auto start = CWarpItem::GetPanoramaCamera().Node().WorldRotation();
    ASSERT_TRUE(m_core->SetCameraView("Right", false));
    RunPasses(3);
    ASSERT_LT(std::fabs(CWarpItem::GetPanoramaCamera().Node().WorldRotation().w), 0.9f) << "turned right";
    ASSERT_TRUE(OpenTheWorkshop() && OpenMenusFromTheWorkshop()) << m_game.Log();
    ASSERT_TRUE(ClickOn("NewGame")) << m_game.Log();
    ASSERT_TRUE(RunUntil([this] {
        return m_core->GetCurScreen() == nullptr && IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning();
    })) << m_game.Log();
    RunPasses(20);
    EXPECT_EQ(m_core->GetCurScreen(), nullptr) << "no screen over the game";
    EXPECT_EQ(m_core->GetInterface(), m_core->GetMainInterface()) << "the workshop is closed";
    EXPECT_EQ(Workshop(), nullptr);
    const auto rotation = CWarpItem::GetPanoramaCamera().Node().WorldRotation();
    EXPECT_NEAR(std::fabs(rotation.x * start.x + rotation.y * start.y + rotation.z * start.z + rotation.w * start.w),
                1.0f, 1e-4f)
        << "the garden's first view: " << rotation.x << " " << rotation.y << " " << rotation.z << " " << rotation.w;
    EXPECT_TRUE(CentreShowsPlace(m_game, 0));
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
