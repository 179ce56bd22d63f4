// The road of a click through the sample game: input replayed by the input
// recorder, zones, scene scripts and the engine frame that applies the moves.
#include "core/InputRecorder.h"
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Mouse.h"
#include "framework/Window.h"
#include "game/ApplicationCallbacks.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "sample/SampleBuilder.h"
#include "platform/DirectSoundDevice.h"
#include "platform/InjectedInput.h"
#include "platform/Profile.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/StaticSoundManager.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/SequenceWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

using namespace e2e;

// The road of a click, replayed by the input recorder.
class SampleGamePlayTest : public SampleGameAtTheGate {
protected:
    bool ClickCentreAndArriveAt(int place) { return e2e::ClickCentreAndArriveAt(m_game, place); }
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

// The garden's path, on its right face, arrives at the pond facing the pond's
// one zone rather than keeping the heading of the click.
TEST_F(SampleGamePlayTest, ThePathArrivesAtThePondFacingItsZone)
{
    ASSERT_TRUE(m_core->SetCameraView("Right", false));
    m_game.RunPasses(3);
    ASSERT_TRUE(ClickCentreAndArriveAt(1)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Path");
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_core->IsTransitionRunning(); }));
    const auto rotation = CWarpItem::GetPanoramaCamera().Node().WorldRotation();
    EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-4f) << rotation.x << " " << rotation.y << " " << rotation.z;
}

// A press and release between two frames, as a quick tap or a touchpad gives
// them, is still one click.
TEST_F(SampleGamePlayTest, AClickShorterThanAFrameIsTaken)
{
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_core->IsTransitionRunning(); }));
    const int32_t x = m_core->GetScreenWidth() / 2, y = m_core->GetScreenHeight() / 2;
    GetMouse().SetPosition(x, y);
    m_game.RunPasses(2);
    Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, true, x, y);
    Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, false, x, y);
    EXPECT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 2); })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Door");
}

// The hall's script answers yes: the stairs' own target applies.
TEST_F(SampleGamePlayTest, AZoneWhoseScriptAnswersYesLeadsToItsTarget)
{
    ASSERT_TRUE(ClickCentreAndArriveAt(2)) << m_game.Log();
    ASSERT_TRUE(ClickCentreAndArriveAt(3)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Stairs");
}

// In a death test's child: the game started with the program's own
// callbacks, its first place shown; the child ends with 1 when it cannot.
void StartAsTheProgramDoes(CSampleGame& game)
{
    Ondrel::BindApplicationCallbacks();
    Ondrel::SetSettleMilliseconds(0);
    if (!game.Start() || !game.RunUntil([&] { return CentreShowsPlace(game, 0); }))
        std::exit(1);
}

// Closing the window takes the game's quit road: the window goes first, then
// the terminate callback releases the engine, and the process ends with 0.
TEST(SampleGameQuitDeathTest, ClosingTheWindowEndsTheGameCleanly)
{
    EXPECT_EXIT(
        {
            CSampleGame game;
            StartAsTheProgramDoes(game);
            Platform::InjectClose(CWindow::GetCurrent()->GetHandle());
            game.RunPasses(400);
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

// Asked to stop (SIGTERM, as kill or a service manager sends it), the game
// quits as it does when its window closes: the engine is released, the
// player's settings are kept, and the exit code, 128 + 15, says it was
// stopped.
TEST(SampleGameQuitDeathTest, AStopSignalQuitsCleanlyAndTheExitCodeSaysSo)
{
    EXPECT_EXIT(
        {
            CSampleGame game;
            StartAsTheProgramDoes(game);
            game.Core()->ExecuteCommand("SetProfileVar", "nWarpSpeed 4");
            static const std::string settings = CAdventureCore::ProfileSettingsFile("Profile1").value_or("");
            std::atexit([] {
                std::fprintf(stderr, "released %d, nWarpSpeed %s\n", CCore::FindInstance() == nullptr,
                             Platform::GetProfileString("OPTIONS", "nWarpSpeed", "", settings).c_str());
            });
            std::raise(SIGTERM);
            game.RunPasses(400);
            std::exit(2);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "released 1, nWarpSpeed 4\n");
}

}  // namespace

// The garden's ambience plays through the game's sound device while the player
// is in the garden and is gone once he has entered the house.
TEST_F(SampleGamePlayTest, TheGardensAmbienceIsHeardThereAndStopsInTheHouse)
{
    m_core->GetMusicManager()->Clean();  // the interface's theme would drown it
    Platform::CDirectSoundDevice* device = GetStaticSoundManager()->GetDirectSound();
    ASSERT_NE(device, nullptr);
    auto loudest = std::make_shared<std::atomic<int32_t>>(0);
    device->SetOutputTap([loudest](const int16_t* samples, uint32_t frames) {
        for (uint32_t i = 0; i < frames * 2; ++i)
            if (std::abs(int32_t(samples[i])) > *loudest)
                *loudest = std::abs(int32_t(samples[i]));
    });
    EXPECT_TRUE(m_game.RunUntil([&] { return *loudest > 1000; })) << "the garden is silent";
    CDecor* garden = m_core->GetCurLevel()->FindDecor("Garden");
    ASSERT_NE(garden, nullptr);
    ASSERT_NE(garden->GetSoundManager(), nullptr);
    EXPECT_TRUE(garden->GetSoundManager()->IsSndPlaying("snd\\ambience.ogg"));
    ASSERT_TRUE(ClickCentreAndArriveAt(2)) << m_game.Log();
    EXPECT_EQ(garden->GetSoundManager(), nullptr);
    // The listener looks where the hall's camera looks (its view "Right") once the view has settled.
    ASSERT_TRUE(m_game.RunUntil(
        [this] { return !m_core->IsTransitionRunning() && m_core->GetCurScene()->IsViewSettled(); }));
    m_game.RunPasses(3);
    const C3DVector front =
        m_core->GetCurScene()->GetCameraFrame().GetRotation(CFrame::Root()).Rotate(C3DVector{0.0f, 0.0f, 1.0f});
    const Platform::D3DVECTOR& listening = GetStaticSoundManager()->GetListenerBlock().ds.vOrientFront;
    EXPECT_NEAR(listening.x, front.x, 1e-3f);
    EXPECT_NEAR(listening.z, front.z, 1e-3f);
    EXPECT_GT(std::abs(front.x), 0.5f) << "the camera turned to its right face";
    m_game.RunPasses(20);  // what was mixed before the stop has gone out
    *loudest = 0;
    m_game.RunPasses(40);
    EXPECT_EQ(*loudest, 0) << "the ambience still sounds in the house";
    device->SetOutputTap(nullptr);
}
