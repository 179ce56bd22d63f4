/*
 * Checks the screen that lists past combinations, five to a page, against a real in-game interface
 * that lends it widgets. The fixture writes small scripts and sprites, creates that interface and
 * registers items A to F; each test then records formulas and opens the page on them. The history
 * lies outside the fixture, so it is cleared around every test, and formulas must be added before
 * the page is created. Results are read as short strings that sum up the pictures and operators of
 * a line.
 */
#include "game/AdventureInterface.h"
#include "game/CombiHistory.h"
#include "game/WorkshopInventory.h"
#include "tests/ui/UiItemFixture.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class CombiHistoryScreenTest : public UiItemTest {
protected:
    CombiHistoryScreenTest()
    {
        AddScript("Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() return 1 end\n");
        AddScript("scp\\Interface\\CombiHistoryInterface.scp",
                  "COMBIHISTORYINTERFACE = {}\nfunction COMBIHISTORYINTERFACE.Initialize() return 1 end\n");
        WriteSprite("spr/Object.spr", {{40, 30}});
        WriteSprite("Spr/I_Formule.SPR", {{29, 29}, {29, 29}});
        m_hud = std::make_unique<CAdventureInterface>(1024, 768);
        m_core->SetPages(m_hud.get(), m_hud.get());
        // EXPECT, because googletest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(m_hud->Create("Scp\\Interface.scp"));
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
            auto* item = new CSprItem();
            item->Create(name, "spr\\Object.spr", -1, 0.1f, 0.1f, 800, 600, 0, false);
            // The core receives the raw pointer, and nothing here deletes it.
            m_core->AddItem(item);
        }
        ClearCombiHistory();
    }
    ~CombiHistoryScreenTest() override
    {
        ClearCombiHistory();
        m_hud.reset();
        m_core->SetPages(nullptr, nullptr);
        // The inventory outlives the fixture, so it must not keep a pointer to an interface that
        // is gone.
        GetWorkshopInventory().SetInterface(nullptr);
    }
    static void AddFormula(const std::vector<std::string>& ingredients, const std::vector<std::string>& results)
    {
        CombiFormula formula;
        for (const std::string& name : ingredients)
            formula.ingredients.push_back({{name, 1, -1}, CombiElement::kPlaced, false, false});
        for (const std::string& name : results)
            formula.results.push_back({{name, 2, -1}, CombiElement::kPlaced, false, false});
        AddCombiHistoryFormula(formula);
    }
    // Gives null for an unknown name. Line() uses the result unchecked, so a line must hold elt_0
    // to elt_4 and ope_0 to ope_3 even when they show nothing.
    static CWidget* Child(CWidgetContainer& line, const std::string& name)
    {
        for (CWidget* widget : line.GetChildren())
            if (widget->GetName() == name)
                return widget;
        return nullptr;
    }
    // Which elements hold a picture, and each operator's frame or -1 when hidden.
    static std::string Line(CWidgetContainer& line)
    {
        // For A + B giving C the string is "xxx.. 01--": three pictures and two empty places, then
        // operator 0 on frame 0, operator 1 on frame 1 and two hidden.
        std::string out;
        for (int k = 0; k < 5; ++k)
            out += Child(line, "elt_" + std::to_string(k))->GetItem() ? "x" : ".";
        out += " ";
        for (int k = 0; k < 4; ++k) {
            CWidget* op = Child(line, "ope_" + std::to_string(k));
            out += op->IsVisible() ? std::to_string(static_cast<CSprItem*>(op->GetItem())->GetCurrentFrame()) : "-";
        }
        return out;
    }

    std::unique_ptr<CAdventureInterface> m_hud;
};

TEST_F(CombiHistoryScreenTest, FiveFormulasAPageOpeningOnTheLast)
{
    struct Case {
        int records, pages;
        std::vector<bool> buttons;  // Start, Previous, Next, End
    };
    // Five records still fit one page and the sixth opens a second. An empty history counts as one
    // page, so the page number is 1, not 0.
    const Case cases[] = {{0, 1, {false, false, false, false}},
                          {5, 1, {false, false, false, false}},
                          {6, 2, {true, true, false, false}}};
    for (const Case& c : cases) {
        ClearCombiHistory();
        for (int i = 0; i < c.records; ++i)
            AddFormula({"A", "B"}, {"C"});
        CCombiHistoryInterface page(1024, 768);
        ASSERT_TRUE(page.Create("scp\\Interface\\CombiHistoryInterface.scp"));
        EXPECT_EQ(page.GetPageCount(), c.pages) << c.records;
        EXPECT_EQ(page.GetPage(), c.pages) << "opens on the newest";
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(page.GetPagingWidget(b)->IsEnabled(), c.buttons[size_t(b)]) << c.records << " button " << b;
        const std::string shown = c.records == 0 ? "..... ----" : "xxx.. 01--";
        EXPECT_EQ(Line(*page.GetLine(0)), shown) << c.records;
        // With six records the page opens on page 2, which holds just the sixth, so its second
        // line is empty. With five, all stand on page 1 and this line is filled.
        EXPECT_EQ(Line(*page.GetLine(1)), c.records == 5 ? "xxx.. 01--" : "..... ----") << c.records;
        const auto& lent = page.GetRoot()->GetChildren();
        EXPECT_NE(std::find(lent.begin(), lent.end(), m_hud->GetBackToGame()), lent.end())
            << "the HUD's widgets are lent to the page";
        EXPECT_TRUE(m_hud->GetBackToGame()->IsVisible()) << "with the back-to-game button";
        // Must come before the checks below: it is what returns the lent widgets to the in-game
        // interface.
        page.Release();
        EXPECT_EQ(m_hud->GetRoot()->GetChildren().size(), 12u) << "and given back";
        EXPECT_FALSE(m_hud->GetBackToGame()->IsVisible());
    }
}

TEST_F(CombiHistoryScreenTest, OperatorsSitBetweenIngredientsAndResults)
{
    AddFormula({"A", "B", "C", "D"}, {"E"});
    AddFormula({"A", "B", "C", "D", "E"}, {"F"});  // more than a line holds
    AddFormula({"A"}, {"B", "C"});
    CCombiHistoryInterface page(1024, 768);
    ASSERT_TRUE(page.Create("scp\\Interface\\CombiHistoryInterface.scp")) << Log();
    // Frame 0 joins two elements on the same side and frame 1 marks the step from ingredients to
    // results, so four ingredients and one result read 0001.
    EXPECT_EQ(Line(*page.GetLine(0)), "xxxxx 0001");
    // Five ingredients use up all five places; the result F is dropped, and with it the operator
    // on frame 1.
    EXPECT_EQ(Line(*page.GetLine(1)), "xxxxx 0000");
    // The step comes first here, and frame 0 then joins the two results.
    EXPECT_EQ(Line(*page.GetLine(2)), "xxx.. 10--");
}

TEST_F(CombiHistoryScreenTest, PagingMovesOnlyWithinThePages)
{
    // Twelve formulas make pages of 5, 5 and 2, so page 3 has two filled lines and an empty third.
    for (int i = 0; i < 12; ++i)
        AddFormula({"A"}, {"B"});
    CCombiHistoryInterface page(1024, 768);
    ASSERT_TRUE(page.Create("scp\\Interface\\CombiHistoryInterface.scp"));
    ASSERT_EQ(page.GetPage(), 3);
    EXPECT_EQ(Line(*page.GetLine(1)), "xx... 1---");
    EXPECT_EQ(Line(*page.GetLine(2)), "..... ----");
    struct Step {
        int button, page;
    };
    // Buttons are 0 Start, 1 Previous, 2 Next, 3 End. From page 3, Next stays at 3, then come 2
    // and 1; Previous stays at 1, End gives 3, Start 1 and Next 2, so both limits are tried.
    for (const Step s : {Step{2, 3}, Step{1, 2}, Step{0, 1}, Step{1, 1}, Step{3, 3}, Step{0, 1}, Step{2, 2}}) {
        page.SetItemState(page.GetPagingWidget(s.button), CInterface::kClic, 1);
        EXPECT_EQ(page.GetPage(), s.page) << "button " << s.button;
    }
    // Page 2 has a page after it, so an accepted press would show as 3.
    page.SetItemState(page.GetPagingWidget(2), CInterface::kClic, 2);
    EXPECT_EQ(page.GetPage(), 2) << "only the first button pages";
    EXPECT_EQ(Line(*page.GetLine(4)), "xx... 1---");
}

}  // namespace
