// The attic's window asks "Open the window?" in the message box before it
// opens: the first button takes the player back to the garden gate, the
// second leaves the player in the attic. Both answers are replayed clicks.
#include "tests/e2e/SampleGardenTest.h"
#include "tests/e2e/SampleMessageBox.h"
#include "ui/TxtItem.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class SampleWindowQuestionTest : public SampleGardenTest {
protected:
    void SetUp() override
    {
        SampleGardenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GoToTheAtticWindow(m_game)) << m_game.Log();
    }

    bool AskAtTheWindow() { return AskAtTheAtticWindow(m_game); }
    void ClickButton(int32_t number) { ClickMessageBoxButton(*m_core, number); }

    bool BoxShown() const { return MessageBoxShown(*m_core); }
};

TEST_F(SampleWindowQuestionTest, TheFirstButtonOpensTheWindowToTheGardenGate)
{
    ASSERT_TRUE(AskAtTheWindow()) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Window");
    ASSERT_NE(CMsgBox::GetText(), nullptr);
    EXPECT_EQ(CMsgBox::GetText()->GetText(), "Open the window?");
    EXPECT_TRUE(IsCurrent(*m_core, kAtticPlace)) << "the window waits for the answer";

    ClickButton(1);
    ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 0) && CentreShowsPlace(m_game, 0); }))
        << m_game.Log() << Global(*m_core, "WINDOW_ANSWER") << " " << Global(*m_core, "LAST_CLIC") << " "
        << IsCurrent(*m_core, 0) << BoxShown();
    EXPECT_EQ(Global(*m_core, "WINDOW_ANSWER"), "MsgBox_Button1");
    EXPECT_FALSE(BoxShown());
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

TEST_F(SampleWindowQuestionTest, TheSecondButtonKeepsThePlayerInTheAttic)
{
    ASSERT_TRUE(AskAtTheWindow()) << m_game.Log();
    ClickButton(2);
    ASSERT_TRUE(m_game.RunUntil([this] { return Global(*m_core, "WINDOW_ANSWER") == "MsgBox_Button2"; }, 60))
        << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return !BoxShown() && CentreShowsPlace(m_game, kAtticPlace); }, 20));
    m_game.RunPasses(20);
    EXPECT_TRUE(IsCurrent(*m_core, kAtticPlace));
    EXPECT_TRUE(CentreShowsPlace(m_game, kAtticPlace)) << "the box is gone and the attic stays";
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The script functions over the running game: one flag gives one button, a
// box sprite given once stays for later boxes, a refused script id opens
// nothing and leaves the sprite.
TEST_F(SampleWindowQuestionTest, ScriptsOpenBoxesWithTheirSpriteAndButtons)
{
    CScriptManager& scripts = m_core->GetScriptManager();
    const auto run = [&](const std::string& chunk) {
        scripts.ExecuteString(("r = " + chunk).c_str());
        return Global(*m_core, "r");
    };
    EXPECT_EQ(run("ShowMessageHBox(0, 'spr\\\\i_popup_h.spr', WINDOW_QUESTION, 1, 0)"), "0");
    EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\i_popup_h.spr");
    EXPECT_EQ(CMsgBox::GetButtonCount(), 1);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(run("CloseMessageBox()"), "0");
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(run("CloseMessageBox()"), "-1") << "no box is open";

    EXPECT_EQ(run("ShowMessageHBox(0, nil, WINDOW_QUESTION, 1, 1)"), "0");
    EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\i_popup_h.spr");
    EXPECT_EQ(CMsgBox::GetButtonCount(), 2);
    ASSERT_TRUE(m_game.RunUntil([this] { return !CentreShowsPlace(m_game, kAtticPlace); }, 20)) << "the box is drawn";
    EXPECT_EQ(run("CloseMessageBox()"), "0");

    EXPECT_EQ(run("ShowMessageTBox(-1, 'Spr\\\\Other.spr', 'Never', 1, 1)"), "-1");
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\i_popup_h.spr");
    ASSERT_TRUE(m_game.RunUntil([this] { return CentreShowsPlace(m_game, kAtticPlace); }, 20));
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
