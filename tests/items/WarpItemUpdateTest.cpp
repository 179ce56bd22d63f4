/*
 * Drives the panorama item through Update at chosen mouse positions and times, and checks which
 * cursor it picks and what it tells its script. Without a script the result lands in the core's
 * current cursor; with one it arrives as queued action strings. The camera look is shared by all
 * warp items, so the fixture resets it before each test.
 */
#include "items/WarpItem.h"

#include "framework/Mouse.h"
#include "tests/items/ItemFixture.h"

#include <numbers>

namespace {

class WarpItemUpdateTest : public ItemTest {
protected:
    WarpItemUpdateTest()
    {
        CPanoramaLook& look = CWarpItem::Look();
        look.SetCameraScreen({0, 1, 0, 1});
        look.SetDeadScreen({0.1f, 0.9f, 0.1f, 0.9f});
        look.LockCamera(false);
        look.CenterCameraOn(ViewTarget{}, false);
        // Neutral comes first, left fourth and up-right seventh, which gives the 8, 7 and 2
        // expected below.
        m_warp.SetCursors(8, 1, 5, 7, 3, 0, 2, 6, 4);
    }
    void MouseAt(float fx, float fy)
    {
        GetMouse().SetPosition(int32_t(fx * m_core->GetScreenWidth()), int32_t(fy * m_core->GetScreenHeight()));
    }

    CWarpItem m_warp{"Pano"};
};

TEST_F(WarpItemUpdateTest, WithoutAScriptTheCoreShowsTheCursor)
{
    MouseAt(0, 0.5f);
    m_warp.Update(1000);
    EXPECT_EQ(m_core->GetCurrentCursor(), 7);  // left
    MouseAt(0.5f, 0.5f);
    m_warp.Update(1100);
    EXPECT_EQ(m_core->GetCurrentCursor(), 8);  // neutral
    EXPECT_TRUE(FlushActions().empty());
}

TEST_F(WarpItemUpdateTest, AScriptHearsTheCursorAndTheEndOfASmoothView)
{
    m_warp.SetScriptId(4);
    m_warp.SetNotify(true, nullptr);
    MouseAt(0.99f, 0.01f);
    m_warp.Update(1000);
    EXPECT_EQ(FlushActions(), (std::vector<std::string>{"4|Pano|SetCursor|0|2"}));  // up-right

    MouseAt(0.5f, 0.5f);
    ViewTarget view;
    view.rotation = CQuaternion::FromAxisAngle(C3DVector(0, 1, 0), std::numbers::pi_v<float> / 2);
    CWarpItem::CenterCameraOn(view, true);
    EXPECT_TRUE(m_warp.IsSmoothMoveRunning());
    int32_t smoothViews = 0;
    // Sixteen updates cover the turn and some time after it, so a repeated end message would raise
    // the count above 1. The comma makes Update run before its actions are flushed.
    for (int32_t time = 1100; time <= 2600; time += 100)
        for (const std::string& action : (m_warp.Update(time), FlushActions()))
            smoothViews += action == "4|Pano|SmoothView|0|1";
    EXPECT_EQ(smoothViews, 1);
    EXPECT_FALSE(m_warp.IsSmoothMoveRunning());
}

TEST_F(WarpItemUpdateTest, ALockedCameraChoosesNoCursor)
{
    CWarpItem::Look().LockCamera(true);
    MouseAt(0, 0.5f);
    m_warp.Update(1000);
    m_warp.SetScriptId(4);
    m_warp.SetNotify(true, nullptr);
    m_warp.Update(1100);
    EXPECT_TRUE(FlushActions().empty());
    CWarpItem::Look().LockCamera(false);
}

}  // namespace
