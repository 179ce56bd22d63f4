// The labels of the buttons of the running sample game sit on their buttons:
// the workshop's side buttons, its "Store all" button and its tabs, and the
// buttons of the game's menu on its pages. Each label's pixels are inside its
// button's rectangle, and none of them lie around it.
#include "tests/e2e/SampleMenusScreen.h"
#include "ui/ButtonItem2.h"
#include "ui/TxtItem.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// How far around a button its label is looked for: its neighbours' labels
// lie further.
constexpr int32_t kAroundX = 120;
constexpr int32_t kAroundY = 16;
// Label pixels a rectangle holds at the least.
constexpr int kLabelPixels = 5;

struct LabelledButton {
    const char* widget;
    uint32_t colour;  // 0xRRGGBB of the label's pixels
};

class SampleButtonLabelsTest : public SampleMenusScreen {
protected:
    // Each button's label pixels inside its rectangle, none around it.
    void ExpectLabelsOnTheirButtons(const std::vector<LabelledButton>& buttons)
    {
        // The pointer away from every button, so that each shows its label's
        // normal colour.
        GetMouse().SetPosition(600, 700);
        RunPasses(3);
        std::vector<ScreenRect> rects;
        for (const LabelledButton& button : buttons) {
            const CWidget* widget = Named(button.widget);
            ASSERT_NE(widget, nullptr) << button.widget;
            rects.push_back(RectOf(*widget));
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            const uint32_t colour = buttons[i].colour;
            const auto label = [colour](uint32_t pixel) { return NearColour(pixel, colour, 24); };
            const ScreenRect& rect = rects[i];
            EXPECT_GE(CountPixels(rect, label), kLabelPixels) << buttons[i].widget << ": its label on it";
            const ScreenRect around = {rect.left - kAroundX, rect.top - kAroundY, rect.right + kAroundX,
                                       rect.bottom + kAroundY};
            EXPECT_EQ(CountPixels(around, label, rects), 0) << buttons[i].widget << ": its label beside it";
        }
    }
    // The label colour of a workshop button as it is drawn now.
    uint32_t LabelColour(const char* widget) const
    {
        const CWidget* found = Named(widget);
        const auto* button = found ? dynamic_cast<const CButtonItem2*>(found->GetItem()) : nullptr;
        return button && button->GetLabel() ? button->GetLabel()->GetColour() & 0xFFFFFF : 0;
    }
};

TEST_F(SampleButtonLabelsTest, TheWorkshopsButtonsAndTabsCarryTheirLabels)
{
    ASSERT_TRUE(OpenTheWorkshop()) << m_game.Log();
    RunPasses(3);
    std::vector<LabelledButton> buttons;
    for (const char* name : {"Menu", "Bricolage", "Noeuds", "Carte", "Enigme", "Objectifs", "StoreAll"})
        buttons.push_back({name, LabelColour(name)});
    for (const char* tab : {"WOnglet0", "WOnglet1", "WOnglet2", "WOnglet3", "WOnglet4"})
        buttons.push_back({tab, kSampleWorkshopTabLabelColour & 0xFFFFFF});
    ExpectLabelsOnTheirButtons(buttons);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

TEST_F(SampleButtonLabelsTest, TheMenusButtonsCarryTheirLabels)
{
    ASSERT_TRUE(OpenTheWorkshop() && OpenMenusFromTheWorkshop()) << m_game.Log();
    constexpr uint32_t kWhite = 0xFFFFFF;
    ExpectLabelsOnTheirButtons({{"NewGame", kWhite}, {"Continue", kWhite}, {"Load", kWhite}, {"Save", kWhite},
                                {"Options", kWhite}, {"Gallery", kWhite}, {"Quit", kWhite}});
    ASSERT_TRUE(ShowMenusPage("Save", kSavePage)) << m_game.Log();
    ExpectLabelsOnTheirButtons({{"SaveSlot1", kWhite}, {"Back", kWhite}});
    ASSERT_TRUE(ShowMenusPage("Back", kMainPage) && ShowMenusPage("Options", kOptionsPage)) << m_game.Log();
    ExpectLabelsOnTheirButtons({{"Subtitles", kWhite}, {"Back", kWhite}});
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
