// The in-game interface on the running sample game: its widgets start hidden,
// the back-to-game button and the object in hand appear where they belong,
// a panel of clues from the sample's string table scrolls by visual line, and
// the combination history, opened by the interface script, borrows the
// widgets and gives them back.
#include "game/AdventureInterface.h"
#include "game/CombiHistory.h"
#include "game/HeldObjectFrame.h"
#include "game/ScrollTextItem.h"
#include "tests/e2e/SampleGardenTest.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// Adds the in-game interface to the sample garden game. The tests drive it by command or script,
// run passes so that the change reaches the picture, then compare pixels at fixed page points with
// the sample sprites' colours.
class SampleHudTest : public SampleGardenTest {
protected:
    void SetUp() override
    {
        SampleGardenTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function; without this check
        // the lines below would go on with a game that may not have started.
        if (HasFatalFailure())
            return;
        m_hud = dynamic_cast<CAdventureInterface*>(m_core->GetMainInterface());
        ASSERT_NE(m_hud, nullptr) << "the game's main interface is the in-game interface";
    }
    // The presented picture's pixel at a point of the 1024 x 768 page.
    uint32_t PixelAt(float x, float y)
    {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        // Scales the page point to the real picture size: with an 800 x 600 picture, the button's
        // centre (968, 689) reads pixel (756, 538). A point on the right edge, x = 1024, maps to
        // the width itself and so counts as outside.
        const auto px = int32_t(x / 1024.0f * float(width)), py = int32_t(y / 768.0f * float(height));
        if (picture.empty() || px < 0 || py < 0 || px >= width || py >= height)
            return 0;
        return picture[size_t(py) * size_t(width) + size_t(px)];
    }
    static uint32_t HudColour(const char* name)
    {
        // The name must match the table's entry exactly, folder and letter case included; an
        // unknown name gives 0.
        for (const SampleHudSprite& sprite : kSampleHudSprites)
            if (std::string(sprite.name) == name)
                return sprite.colour;
        return 0;
    }

    // Set by SetUp from the core's main interface and never deleted here.
    CAdventureInterface* m_hud = nullptr;
};

TEST_F(SampleHudTest, TheBackToGameButtonAndTheObjectInHandAppearWhereTheyBelong)
{
    for (const CWidget* widget : m_hud->GetRoot()->GetChildren())
        EXPECT_FALSE(widget->IsVisible()) << widget->GetName() << " starts hidden";
    const uint32_t button = HudColour("Spr\\I_Quitter.SPR");
    const uint32_t frame = HudColour("Spr\\A_Cadre_objet_tenu.SPR");
    // The button's centre, and the frame's corner beside the object.
    const float buttonX = 968.0f, buttonY = 689.0f, frameX = 8.0f, frameY = 50.0f, objectX = 64.0f, objectY = 105.0f;
    // The colours must be absent before the commands run, so that finding them afterwards proves
    // the commands drew them.
    m_game.RunPasses(2);
    EXPECT_FALSE(NearColour(PixelAt(buttonX, buttonY), button));
    EXPECT_FALSE(NearColour(PixelAt(frameX, frameY), frame));

    auto* key = new CSprItem();
    ASSERT_TRUE(key->Create("SampleKey", "Spr\\Button.spr", -1, 0.0f, 0.0f, 1024, 768, 0, false));
    // The item is registered with the core before it is put in hand, and the test never deletes
    // it.
    m_core->AddItem(key);
    ASSERT_EQ(m_hud->ExecuteCommand("DisplayBackToGame", "1"), "1");
    m_hud->SetObjectInHand(key, false);
    m_game.RunPasses(3);
    EXPECT_TRUE(NearColour(PixelAt(buttonX, buttonY), button)) << std::hex << PixelAt(buttonX, buttonY);
    EXPECT_TRUE(NearColour(PixelAt(frameX, frameY), frame)) << std::hex << PixelAt(frameX, frameY);
    EXPECT_TRUE(NearColour(PixelAt(objectX, objectY), kSampleButtonSprite.colours[0]))
        << std::hex << PixelAt(objectX, objectY);
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

TEST_F(SampleHudTest, AClueListOfTheSampleScrollsByVisualLine)
{
    for (size_t i = 0; i < std::size(kSampleClues); ++i)
        m_hud->ExecuteCommand("AddEnigmeText", (std::to_string(kSampleClueFirst + int32_t(i)) + " 1 255 255 255 255").c_str());
    m_hud->ExecuteCommand("DisplayEnigme", "1");
    ASSERT_EQ(m_hud->ExecuteCommand("IsEnigmeVisible", ""), "1");
    m_game.RunPasses(3);
    CScrollTextItem* list = m_hud->GetEnigme().GetList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetLines().size(), std::size(kSampleClues));
    EXPECT_GT(list->GetLines()[1].visualLineCount, 1) << "the long clue wraps in the panel's width";
    // The slider counts visual lines, not clues: a clue wrapped over three rows adds three to its
    // maximum.
    EXPECT_EQ(list->GetSlider()->GetMaximum(), list->GetTotalVisualLines());

    // The panel's background shows, and white clue text over it.
    const uint32_t background = HudColour("Spr\\I_EnigmeFond.SPR");
    // Counts nearly white pixels in the page area from (465, 60) to (720, 120), scaled to the
    // picture as in PixelAt. It reads a new picture at each call, and a picture of zero size gives
    // 0 because neither loop runs.
    const auto whiteInLines = [&] {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        int white = 0;
        for (int32_t y = int32_t(60.0f / 768.0f * float(height)); y < int32_t(120.0f / 768.0f * float(height)); ++y)
            for (int32_t x = int32_t(465.0f / 1024.0f * float(width)); x < int32_t(720.0f / 1024.0f * float(width)); ++x)
                white += NearColour(picture[size_t(y) * size_t(width) + size_t(x)], 0xFFFFFF, 40) ? 1 : 0;
        return white;
    };
    EXPECT_TRUE(NearColour(PixelAt(455.0f, 480.0f), background)) << std::hex << PixelAt(455.0f, 480.0f);
    EXPECT_GT(whiteInLines(), 20) << "the clues are drawn";

    // The slider moves the list by visual lines: the second clue from its second line.
    list->GetSlider()->SetValue(list->GetLines()[1].firstVisualLine + 1);
    m_game.RunPasses(2);
    EXPECT_EQ(list->GetFirstLine(), 1);
    EXPECT_EQ(list->GetLineOffset(), 1);
    // Centring on the first clue has to undo the scroll above, bringing the first line from 1 back
    // to 0.
    EXPECT_EQ(m_hud->ExecuteCommand("CenterEnigmeOn", std::to_string(kSampleClueFirst).c_str()), "1");
    m_game.RunPasses(2);
    EXPECT_EQ(list->GetFirstLine(), 0);
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

TEST_F(SampleHudTest, TheCombinationHistoryShowsOnePageAndGivesTheWidgetsBack)
{
    // Starts from an empty history, so the page count below is known: no records still make one
    // page.
    ClearCombiHistory();
    // A copy of the pointers in their order, because the root's own list changes while the widgets
    // are lent.
    const std::vector<CWidget*> widgets(m_hud->GetRoot()->GetChildren().begin(), m_hud->GetRoot()->GetChildren().end());
    ASSERT_EQ(widgets.size(), 12u);
    // Asks the core anew each time and gives null while another interface is current, so it can
    // serve as the wait condition.
    const auto page = [this] { return dynamic_cast<CCombiHistoryInterface*>(m_core->GetInterface()); };
    ASSERT_EQ(m_core->GetScriptManager().ExecuteString("ShowCombiHistory()"), 0) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([&] { return page() != nullptr; })) << m_game.Log();
    EXPECT_EQ(page()->GetPageCount(), 1);
    EXPECT_EQ(page()->GetPage(), 1);
    // This refers to the page's own child list, so it is used only before StopPuzzle ends the
    // page.
    const auto& lent = page()->GetRoot()->GetChildren();
    for (CWidget* widget : widgets)
        EXPECT_NE(std::find(lent.begin(), lent.end(), widget), lent.end()) << widget->GetName() << " is lent";
    m_game.RunPasses(2);

    ASSERT_EQ(m_core->GetScriptManager().ExecuteString("StopPuzzle()"), 0);
    ASSERT_TRUE(m_game.RunUntil([this] { return m_core->GetInterface() == m_hud; })) << m_game.Log();
    const std::vector<CWidget*> back(m_hud->GetRoot()->GetChildren().begin(), m_hud->GetRoot()->GetChildren().end());
    // Comparing the vectors checks number, identity and order, so a lost, doubled or moved widget
    // fails.
    EXPECT_EQ(back, widgets) << "every widget back in its place";
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

}  // namespace
