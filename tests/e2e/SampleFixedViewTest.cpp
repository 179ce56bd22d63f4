// The hall seen from its door: the house's fixed view over the hall's model
// takes the player's clicks on its floor.
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Mouse.h"
#include "sample/SampleBuilder.h"
#include "tests/e2e/SampleGameChecks.h"
#include "views3d/FixedView3DItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace e2e;

// Drives the game from the garden gate into the hall by script, then replays left clicks at two
// screen points and checks what the view makes of each. The helpers look the scene and view up
// anew at every call, so they follow a change of scene. A hit shows twice, in the script's
// HALL_CLICKS counter and in the view's clickPoint, and a miss must leave both alone.
class SampleFixedViewTest : public SampleGameAtTheGate {
protected:
    bool InTheHall() const
    {
        const char* scene = m_core->GetCurSceneName();
        // The name is checked for null before a string is built from it. The transition must be
        // over too, as a click during a fade is not seen.
        return scene && std::string(scene) == kSampleHallView.scene && !m_core->IsTransitionRunning();
    }
    CFixedView3DItem* View() const
    {
        CScene* scene = m_core->GetCurScene();
        // Null when no scene is current and also when the background item is of another class.
        return scene ? dynamic_cast<CFixedView3DItem*>(scene->GetBackgroundItem()) : nullptr;
    }
    int Clicks() const { return std::atoi(Global(*m_core, "HALL_CLICKS").c_str()); }
    void ClickAt(int32_t x, int32_t y)
    {
        GetMouse().SetPosition(x, y);
        ReplayLeftClick(*m_core);
        // The replay needs passes to play its press and release.
        m_game.RunPasses(20);
    }
};

TEST_F(SampleFixedViewTest, TheHallTakesAClickOnItsFloorOnce)
{
    CDecor* house = m_core->GetCurLevel()->FindDecor(kSampleHallView.decor);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->GetScenes().size(), 4u);
    size_t scenes = 0;
    for (const char* decor : {"Garden", "House"})
        scenes += m_core->GetCurLevel()->FindDecor(decor)->GetScenes().size();
    // Six in all, four of them in the house, leaves two for the garden.
    EXPECT_EQ(scenes, 6u);
    CScene* hall = house->FindScene(kSampleHallView.scene);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->GetType(), 2);
    ASSERT_NE(m_core->GetCurScene()->FindItemRecord("Door"), nullptr);

    ASSERT_EQ(m_core->GetScriptManager().ExecuteString("GoTo(\"House\", \"Hall\", \"\")"), 0);
    ASSERT_TRUE(m_game.RunUntil([this] { return InTheHall(); })) << m_game.Log();
    CFixedView3DItem* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(hall->GetFrame(), nullptr) << "the view camera houHall";
    EXPECT_EQ(hall->GetFrame()->Name(), "houHall");
    EXPECT_EQ(view->grounds.count("#Ground"), 1u);

    // The screen's centre looks straight down onto the floor at (5, 0, 5).
    ClickAt(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
    EXPECT_EQ(Clicks(), 1);
    // A copy, so the second click has the old point to be compared with.
    const C3DVector clicked = view->clickPoint;
    EXPECT_NEAR(clicked.x, 5.0f, 1e-2f);
    EXPECT_NEAR(clicked.y, 0.0f, 1e-2f);
    EXPECT_NEAR(clicked.z, 5.0f, 1e-2f);

    // The top-left corner sees past the floor: nothing changes.
    ClickAt(0, 0);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_NEAR(view->clickPoint.x, clicked.x, 1e-6f);
    EXPECT_NEAR(view->clickPoint.z, clicked.z, 1e-6f);
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

}  // namespace
