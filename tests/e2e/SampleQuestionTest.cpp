// The game's question in the running sample game: opened by the game's
// screen factory over the garden, it shades the screen around its box, locks
// the cursor, and a replayed click on its third button answers the game's
// interface script, which closes it.
#include "core/Interface.h"
#include "game/MsgBoxInterface.h"
#include "game/MsgBoxScreen.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/ButtonItem2.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <string>

namespace e2e {
namespace {

class SampleQuestionTest : public SampleGameAtTheGate {
protected:
    CMsgBoxInterface* Question() const { return dynamic_cast<CMsgBoxInterface*>(m_core->GetInterface()); }
};

TEST_F(SampleQuestionTest, TheThirdButtonAnswersTheInterfaceScript)
{
    CInterface* game = m_core->GetInterface();
    const uint32_t garden = PixelAt(100, 100);

    auto* screen = dynamic_cast<CMsgBoxScreen*>(m_core->CreateInterface("MsgBox"));
    ASSERT_NE(screen, nullptr);
    screen->SetParameters(kSampleQuestion, 186, -1, 185);
    ASSERT_TRUE(m_game.RunUntil([this] { return Question() != nullptr; })) << m_game.Log();
    CMsgBoxInterface* page = Question();
    m_game.RunPasses(3);
    ASSERT_NE(page->GetButton(1), nullptr);
    EXPECT_EQ(page->GetButton(2), nullptr);
    ASSERT_NE(page->GetButton(3), nullptr);
    EXPECT_EQ(Global(*m_core, "QUESTION_OPEN"), "1");
    EXPECT_NE(Global(*m_core, "QUESTION_UPDATES"), "0") << "the page script runs";

    const SampleScreenRect& box = kSampleQuestionBox;
    EXPECT_TRUE(NearColour(PixelAt(box.x + 12, box.y + 12), kSampleQuestionColour & 0xFFFFFF, 24))
        << std::hex << PixelAt(box.x + 12, box.y + 12);
    // The shade is black at 180 of 255, drawn every frame over the last one: each channel of the garden falls to
    // 75/255 of itself or below.
    const uint32_t shaded = PixelAt(100, 100);
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_LE((shaded >> shift) & 0xFF, ((garden >> shift) & 0xFF) * 75 / 255 + 2)
            << "the shade darkens the screen around the box: " << std::hex << shaded << " from " << garden;
    const SampleScreenRect& yes = kSampleQuestionButtons[2];
    EXPECT_TRUE(NearColour(PixelAt(yes.x + 4, yes.y + 4), kSampleQuestionButtonColour & 0xFFFFFF, 24))
        << std::hex << PixelAt(yes.x + 4, yes.y + 4);
    EXPECT_EQ(m_core->GetCurCursorItem(), static_cast<CItem*>(m_core->GetCursorSprite(CMsgBoxInterface::kCursor)));

    GetMouse().SetPosition(yes.x + yes.width / 2, yes.y + yes.height / 2);
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([this, game] {
        return Global(*m_core, "QUESTION_ANSWER") == "MsgBox_Button3" && m_core->GetInterface() == game;
    })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "LAST_CLIC"), "MsgBox_Button3");
    EXPECT_EQ(m_core->GetCurScreen(), nullptr);
    ASSERT_TRUE(m_game.RunUntil([this] { return CentreShowsPlace(m_game, 0); })) << "the garden shows again";
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// A script asks through the command word: its numbers are the text, then
// buttons 1 to 3, so "text -1 -1 Yes" shows the question and only the third
// button, labelled "Yes".
TEST_F(SampleQuestionTest, TheCommandWordShowsItsTextAndTheButtonsAfterIt)
{
    CInterface* game = m_core->GetInterface();
    const std::string ask = "r = SendCommand('MsgBox', '" + std::to_string(kSampleQuestion) + " -1 -1 185')";
    ASSERT_EQ(m_core->GetScriptManager().ExecuteString(ask.c_str()), 0) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "r"), "1");
    ASSERT_TRUE(m_game.RunUntil([this] { return Question() != nullptr; })) << m_game.Log();
    CMsgBoxInterface* page = Question();
    m_game.RunPasses(3);
    ASSERT_NE(page->GetText(), nullptr);
    const auto* text = dynamic_cast<const CTxtItem*>(page->GetText()->GetItem());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Leave the garden?");
    EXPECT_EQ(page->GetButton(1), nullptr);
    EXPECT_EQ(page->GetButton(2), nullptr);
    ASSERT_NE(page->GetButton(3), nullptr);
    const auto* yes = dynamic_cast<const CButtonItem2*>(page->GetButton(3)->GetItem());
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(yes->GetLabel(), nullptr);
    EXPECT_EQ(yes->GetLabel()->GetText(), "Yes");
    const SampleScreenRect& third = kSampleQuestionButtons[2];
    EXPECT_TRUE(NearColour(PixelAt(third.x + 4, third.y + 4), kSampleQuestionButtonColour & 0xFFFFFF, 24))
        << std::hex << PixelAt(third.x + 4, third.y + 4);

    GetMouse().SetPosition(third.x + third.width / 2, third.y + third.height / 2);
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([this, game] {
        return Global(*m_core, "QUESTION_ANSWER") == "MsgBox_Button3" && m_core->GetInterface() == game;
    })) << m_game.Log();
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
