// The engine's message box over the running sample game: shown from the
// string table with the game's frame and buttons, answered by a replayed
// click that reaches the interface script, then closed.
#include "tests/e2e/SampleGardenTest.h"
#include "ui/ButtonItem.h"
#include "ui/MsgBox.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

using SampleMessageBoxTest = SampleGardenTest;

TEST_F(SampleMessageBoxTest, TheBoxShowsItsQuestionAndAClickedButtonReachesTheInterfaceScript)
{
    const int32_t centreX = m_core->GetScreenWidth() / 2;
    const int32_t centreY = m_core->GetScreenHeight() / 2;
    // Inside the frame, off its centred text.
    const int32_t frameX = centreX - kSampleBoxWidth / 2 + 6;
    const int32_t frameY = centreY - kSampleBoxHeight / 2 + 6;
    EXPECT_FALSE(NearColour(PixelAt(frameX, frameY), kSampleBoxColour));

    ASSERT_TRUE(m_core->ShowMessageHBox(nullptr, kSampleQuestion, true, true, 0));
    ASSERT_TRUE(m_game.RunUntil([&] { return NearColour(PixelAt(frameX, frameY), kSampleBoxColour); }, 20))
        << "the frame is drawn over the garden";
    ASSERT_EQ(CMsgBox::GetButtonCount(), 2);
    // Where the first button's sprite was drawn in the last frame.
    const CViewport zone = CMsgBox::GetButton(1)->GetSprite()->BuildZone();
    const int32_t yesX = (zone.left + zone.right) / 2;
    const int32_t yesY = (zone.top + zone.bottom) / 2;
    EXPECT_TRUE(NearColour(PixelAt(yesX - kSampleButtonWidth / 2 + 5, yesY), kSampleButtonColour))
        << "the first button is drawn where it takes the pointer";

    GetMouse().SetPosition(yesX, yesY);
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([&] { return Global(*m_core, "LAST_CLIC") == "MsgBox_Button1"; }, 60))
        << m_game.Log();

    m_core->CloseMessageBox();
    ASSERT_TRUE(m_game.RunUntil([&] { return !NearColour(PixelAt(frameX, frameY), kSampleBoxColour); }, 20));
    EXPECT_TRUE(CentreShowsPlace(m_game, 0)) << "the garden is back";
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

} // namespace
