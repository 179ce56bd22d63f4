/*
 * Drives the panorama camera with script text and checks the effect on the object that
 * CWarpItem::Look() returns. That object comes from a static function and is not part of the
 * fixture, so SetUp resets its delay, lock and view size before each test. Run evaluates the text
 * and hands back the script global r, while the fake core's flags decide whether a panorama or a
 * scene exists for the call.
 */
#include "items/WarpItem.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

class ScriptPanoramaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        Look().StopMouseDelay();
        Look().LockCamera(false);
        Look().SetUpCamera(800, 600);
    }

    std::string Run(const std::string& text)
    {
        // The log and r carry over between evaluations; unless both are wiped, a call that sets
        // nothing would seem to return the previous answer.
        m_fixture.ClearLog();
        m_fixture.Eval("r = nil");
        return m_fixture.Eval(text);
    }
    static CPanoramaLook& Look() { return CWarpItem::Look(); }

    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
};

TEST_F(ScriptPanoramaTest, RectanglesComeLeftTopRightBottom)
{
    Run("SetCameraScreen(0.1, 0.2, 0.3, 0.4)");
    // Scripts pass left, top, right, bottom but SScreenRect holds left, right, top, bottom, so the
    // script's 0.2 ends up third.
    EXPECT_EQ(Look().GetCameraScreen(), (SScreenRect{0.1f, 0.3f, 0.2f, 0.4f}));
    Run("SetCameraDeadScreen(0.15, 0.25, 0.85, 0.75)");
    EXPECT_EQ(Look().GetDeadScreen(), (SScreenRect{0.15f, 0.85f, 0.25f, 0.75f}));
    // After two locks a single unlock still leaves the dead zone at the full 0 to 1 range, not at
    // the rectangle set above.
    Run("LockWarp() LockWarp() UnlockWarp()");
    EXPECT_EQ(Look().GetDeadScreen(), (SScreenRect{0, 1, 0, 1}));
    Run("SetCameraScreen(0.1, 0.2, 0.3)");
    EXPECT_NE(m_fixture.Log().find("argument #4 is 'no value'; 'number' expected."), std::string::npos);
}

TEST_F(ScriptPanoramaTest, SettingsReachTheCamera)
{
    EXPECT_EQ(Run("SetFocale(90) r = 0"), "0");
    EXPECT_FLOAT_EQ(Look().GetCamera().Fov(), std::numbers::pi_v<float> / 2);
    EXPECT_EQ(Run("SetMouseVelocity(3.5) r = GetMouseVelocity()"), "3.5");
    Run("SetPosPlayer(0.25, 0.75)");
    // Fractions of the 800 by 600 view: 0.25 * 800 = 200 and 0.75 * 600 = 450.
    EXPECT_FLOAT_EQ(Look().GetCamera().CenterX(), 200);
    EXPECT_FLOAT_EQ(Look().GetCamera().CenterY(), 450);
    Run("SetSpeed(2)");
    EXPECT_EQ(Look().GetSpeed(), 2.0f);
}

TEST_F(ScriptPanoramaTest, SmoothViewTimeMustBePositive)
{
    EXPECT_EQ(Run("r = SetTimeSmoothView(0)"), "-1");
    EXPECT_EQ(m_fixture.Log(), "Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !\n");
    EXPECT_EQ(Run("r = SetTimeSmoothView(1200)"), "0");
    EXPECT_EQ(Look().GetSmoothViewStep(), 200);
}

TEST_F(ScriptPanoramaTest, DelayAndEchoShareOneEffect)
{
    Run("StartMouseDelay(100)");
    EXPECT_TRUE(Look().IsMouseDelayed());
    Run("StopMouseEcho()");
    EXPECT_FALSE(Look().IsMouseDelayed());
    Run("StartMouseEcho(100)");
    EXPECT_TRUE(Look().IsMouseDelayed());
    Run("StopMouseDelay()");
    EXPECT_FALSE(Look().IsMouseDelayed());
}

TEST_F(ScriptPanoramaTest, ShakeRollAndFloatingStartAndStop)
{
    Run("StartShake(0.1, 500) StartRool(0.2, 500) StartSpaceMovement(50)");
    EXPECT_TRUE(Look().IsShaking());
    EXPECT_TRUE(Look().IsRolling());
    EXPECT_TRUE(Look().IsSpaceMoving());
    Run("StopShake() StopRool() StopSpaceMovement()");
    EXPECT_FALSE(Look().IsShaking());
    EXPECT_FALSE(Look().IsRolling());
    EXPECT_FALSE(Look().IsSpaceMoving());
}

TEST_F(ScriptPanoramaTest, LockCameraNeedsAPanorama)
{
    m_core.panorama = false;
    Run("LockCamera(1)");
    EXPECT_FALSE(Look().IsCameraLocked());
    m_core.panorama = true;
    Run("LockCamera(1)");
    EXPECT_TRUE(Look().IsCameraLocked());
    Run("LockCamera(0)");
    EXPECT_FALSE(Look().IsCameraLocked());
}

TEST_F(ScriptPanoramaTest, CenterCameraOnTurnsTowardsTheItem)
{
    CFrame statue;
    statue.SetPosition(CFrame::Root(), C3DVector(10, 0, 0));
    m_core.itemFrames["Statue"] = &statue;
    Look().GetCamera().Node().SetPosition(CFrame::Root(), C3DVector(0, 0, 0));
    Look().GetCamera().Node().SetRotation(CFrame::Root(), CQuaternion());

    EXPECT_EQ(Run("r = CenterCameraOn('Nobody')"), "-1");
    // A w of 1 is the identity rotation, so the refused call has not turned the camera.
    EXPECT_EQ(Look().GetCamera().Node().GetRotation(CFrame::Root()).w, 1.0f);
    m_core.scene = false;
    EXPECT_EQ(Run("r = CenterCameraOn('Statue')"), "-1");
    m_core.scene = true;
    m_core.panorama = false;
    EXPECT_EQ(Run("r = CenterCameraOn('Statue')"), "-1");
    m_core.panorama = true;

    EXPECT_EQ(Run("r = CenterCameraOn('Statue')"), "0");
    // Rotating the +Z axis gives the view direction; the statue lies on +X as seen from the
    // origin, so x must come out near 1.
    const C3DVector forward = Look().GetCamera().Node().GetRotation(CFrame::Root()).Rotate(C3DVector(0, 0, 1));
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(Look().GetCamera().Fov(), 76 * std::numbers::pi_v<float> / 180, 1e-5f);

    Look().GetCamera().Node().SetRotation(CFrame::Root(), CQuaternion());
    EXPECT_EQ(Run("r = CenterCameraOnSmooth('Statue')"), "0");
    EXPECT_TRUE(Look().IsSmoothMoveRunning());
    // The look outlives this test but the local statue does not, so it is given an empty target
    // while that frame still exists.
    Look().CenterCameraOn(ViewTarget{}, false);
}

}  // namespace
