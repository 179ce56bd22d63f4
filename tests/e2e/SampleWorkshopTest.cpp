// The workshop in the running sample game: the global script's belongings on
// its pile, opened by a right click in the game, the pile stored into the
// first tab with a click on "StoreAll", the banana taken into the hand and
// carried at the pointer, and a right click back to the game, which tells the
// gate's scene script the object in hand. On the game clock the test steps:
// the banana dropped on the knife is cut, the formula shows three seconds,
// the pieces and the knife fly to the pile and the history lists the recipe.
#include "core/Interface.h"
#include "game/AdventureInterface.h"
#include "game/AtelierInterface.h"
#include "game/CombiHistory.h"
#include "game/CombiManager.h"
#include "game/WorkshopInventory.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/WidgetContainer.h"

#include <algorithm>

namespace e2e {
namespace {

constexpr uint32_t kBananaYellow = 0xF0D020;

class SampleWorkshopTest : public SampleGameAtTheGate {
protected:
    explicit SampleWorkshopTest(CSampleGame::Clock clock = CSampleGame::Clock::kReal) : SampleGameAtTheGate(clock) {}

    CAtelierInterface* Workshop() const { return dynamic_cast<CAtelierInterface*>(m_core->GetInterface()); }
    // The pointer on the middle of a widget.
    void PointAt(const CWidget* widget) const
    {
        GetMouse().SetPosition(int32_t((widget->GetX() + widget->GetWidth() / 2) * m_core->GetScreenWidth()),
                               int32_t((widget->GetY() + widget->GetHeight() / 2) * m_core->GetScreenHeight()));
    }
    void ReplayRightClick() const { e2e::ReplayRightClick(*m_core); }
    // Whether the presented picture shows colour in the square of side size
    // whose corner is at (x, y).
    bool ShowsColourIn(int32_t x, int32_t y, int32_t size, uint32_t colour) const
    {
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        for (int32_t py = std::max(0, y); py < std::min(height, y + size); ++py)
            for (int32_t px = std::max(0, x); px < std::min(width, x + size); ++px)
                if (NearColour(picture[size_t(py) * width + px], colour, 24))
                    return true;
        return false;
    }
};

TEST_F(SampleWorkshopTest, TheBananaGoesFromThePileToATabAndIntoTheHand)
{
    CWorkshopInventory& inventory = GetWorkshopInventory();
    inventory.ResetWorkshopState();
    ASSERT_EQ(m_core->GetScriptManager().ExecuteString("TakeBelongings()"), 0) << m_game.Log();
    CInterface* game = m_core->GetInterface();

    ReplayRightClick();
    ASSERT_TRUE(m_game.RunUntil([this] { return Workshop() != nullptr; })) << m_game.Log();
    CAtelierInterface* workshop = Workshop();
    m_game.RunPasses(2);
    EXPECT_EQ(workshop->GetHoldingSlot(0)->GetName(), "objcaph(Couteau 0)");
    EXPECT_EQ(workshop->GetHoldingSlot(1)->GetName(), "objcaph(Banane 1)");

    // The button's release, as the page hears it.
    workshop->SetItemState(workshop->GetNamedWidget("StoreAll"), CInterface::kRelease, 1);
    EXPECT_TRUE(inventory.GetHolding().empty());
    EXPECT_EQ(inventory.GetCell(0, 0, 0).name, "Couteau");
    EXPECT_EQ(inventory.GetCell(0, 1, 0).name, "Banane");
    EXPECT_EQ(workshop->GetCellWidget(1, 0)->GetName(), "objinv(Banane 1 0)");

    PointAt(workshop->GetCellWidget(1, 0));
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_core->GetInputRecorder()->IsReplaying(); }));
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([&] { return inventory.GetHand().name == "Banane"; })) << m_game.Log();
    EXPECT_EQ(inventory.GetCell(0, 1, 0), InventoryEntry{});
    EXPECT_NE(m_core->GetCursorAttachment(), nullptr);
    EXPECT_EQ(m_core->GetCursorAttachment(), inventory.GetMouseLink());
    // The banana is drawn beside the pointer, 50 pixels right and down.
    m_game.RunPasses(3);
    const int32_t x = GetMouse().GetX() + 50;
    const int32_t y = GetMouse().GetY() + 50;
    int32_t width = 0;
    int32_t height = 0;
    m_game.ReadPresentedPicture(width, height);
    EXPECT_TRUE(ShowsColourIn(x - 40, y - 40, 150, kBananaYellow))
        << "the banana at the pointer " << x << "," << y << " in " << width << "x" << height;

    // The left click's replay ends before the right one starts.
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_core->GetInputRecorder()->IsReplaying(); }));
    ReplayRightClick();
    ASSERT_TRUE(m_game.RunUntil([&] { return m_core->GetInterface() == game; }))
        << m_game.Log() << " hovered " << (Workshop() && Workshop()->GetHoveredWidget() ? Workshop()->GetHoveredWidget()->GetName() : "-")
        << " input " << (Workshop() ? Workshop()->IsInputEnabled() : -1) << " state " << (Workshop() ? Workshop()->GetCombinationState() : -1)
        << " at " << GetMouse().GetX() << "," << GetMouse().GetY() << " screen " << (m_core->GetCurScreen() != nullptr);
    EXPECT_EQ(inventory.GetHand().name, "Banane") << "still in hand, now the in-game interface's";
    EXPECT_EQ(m_core->GetCursorAttachment(), nullptr);
    EXPECT_EQ(inventory.GetHandAtOpening(), "Banane");
    ASSERT_TRUE(m_game.RunUntil([this] { return Global(*m_core, "HAND_CHANGED") != ""; })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "HAND_CHANGED"), "Banane");
    inventory.ResetWorkshopState();
}

class SampleWorkshopOnTheGameClockTest : public SampleWorkshopTest {
protected:
    SampleWorkshopOnTheGameClockTest() : SampleWorkshopTest(CSampleGame::Clock::kStepped) {}

    // Replays a left click on the middle of a widget once the replay before has ended.
    bool ClickOn(const CWidget* widget)
    {
        if (!m_game.RunUntil([this] { return !m_core->GetInputRecorder()->IsReplaying(); }))
            return false;
        PointAt(widget);
        ReplayLeftClick(*m_core);
        return true;
    }
    std::vector<std::string> Pile() const
    {
        std::vector<std::string> names;
        for (const InventoryEntry& entry : GetWorkshopInventory().GetHolding())
            names.push_back(entry.name);
        return names;
    }
};

TEST_F(SampleWorkshopOnTheGameClockTest, TheBananaDroppedOnTheKnifeIsCutAndEntersTheHistory)
{
    CWorkshopInventory& inventory = GetWorkshopInventory();
    inventory.ResetWorkshopState();
    ClearCombiHistory();
    ASSERT_EQ(m_core->GetScriptManager().ExecuteString("TakeBelongings()"), 0) << m_game.Log();
    ReplayRightClick();
    ASSERT_TRUE(m_game.RunUntil([this] { return Workshop() != nullptr; })) << m_game.Log();
    CAtelierInterface* workshop = Workshop();
    m_game.RunPasses(2);
    workshop->SetItemState(workshop->GetNamedWidget("StoreAll"), CInterface::kRelease, 1);
    ASSERT_EQ(inventory.GetCell(0, 0, 0).name, "Couteau");
    ASSERT_EQ(inventory.GetCell(0, 1, 0).name, "Banane");

    ASSERT_TRUE(ClickOn(workshop->GetCellWidget(1, 0)));
    ASSERT_TRUE(m_game.RunUntil([&] { return inventory.GetHand().name == "Banane"; })) << m_game.Log();
    ASSERT_TRUE(ClickOn(workshop->GetCellWidget(0, 0)));
    ASSERT_TRUE(m_game.RunUntil([&] { return inventory.GetCurrentCombination() != -1; })) << m_game.Log();
    const int32_t id = inventory.GetCurrentCombination();
    EXPECT_EQ(inventory.GetCombiManager()->GetRecipeId(id), "Combi015a");
    EXPECT_TRUE(inventory.GetHand().name.empty());
    EXPECT_EQ(inventory.GetCell(0, 0, 0), InventoryEntry{}) << "the knife went into the formula";

    // Both land in the formula, which completes and waits.
    ASSERT_TRUE(m_game.RunUntil([&] { return workshop->GetCombinationState() == 1; })) << m_game.Log();
    const uint32_t waitStart = m_game.Now();
    EXPECT_EQ(workshop->GetFormulaSlot(0)->GetName(), "objcmb(Banane 0)");
    EXPECT_EQ(workshop->GetFormulaSlot(1)->GetName(), "objcmb(Couteau 1)");
    EXPECT_EQ(workshop->GetFormulaSlot(2)->GetName(), "objcmb(BananeEnMorceaux 2)");
    EXPECT_FALSE(workshop->IsInputEnabled());
    EXPECT_EQ(inventory.GetHistorySet(), std::set<std::string>{"Combi015a"});
    ASSERT_EQ(GetCombiHistory().size(), 1u) << "the in-game interface's history has the recipe";
    ASSERT_EQ(GetCombiHistory()[0].results.size(), 1u);
    EXPECT_EQ(GetCombiHistory()[0].results[0].Name(), "BananeEnMorceaux");
    EXPECT_TRUE(workshop->GetNamedWidget("Bricolage")->IsEnabled());

    // Three seconds of the game's clock, then the pieces and the knife fly.
    ASSERT_TRUE(m_game.RunUntil([&] { return workshop->GetCombinationState() != 1; })) << m_game.Log();
    const uint32_t waited = m_game.Now() - waitStart;
    EXPECT_GE(waited, 3000u - 5 * CSampleGame::kDefaultStep);
    EXPECT_LE(waited, 3000u + 5 * CSampleGame::kDefaultStep);
    ASSERT_TRUE(m_game.RunUntil([&] { return workshop->GetCombinationState() == 3; })) << m_game.Log();
    EXPECT_EQ(workshop->GetFlights().size(), 2u) << "the result and the tool";
    ASSERT_TRUE(m_game.RunUntil([&] { return workshop->GetCombinationState() == 0; })) << m_game.Log();
    EXPECT_TRUE(workshop->GetFlights().empty());
    EXPECT_TRUE(workshop->IsInputEnabled());
    EXPECT_EQ(Pile(), (std::vector<std::string>{"Couteau", "BananeEnMorceaux"}));
    EXPECT_EQ(inventory.GetCurrentCombination(), -1);
    EXPECT_TRUE(inventory.GetCombiManager()->GetOpenCombinations().empty());
    EXPECT_EQ(workshop->GetFormulaSlot(2)->GetName(), "voidcmb(2)");
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
    inventory.ResetWorkshopState();
    ClearCombiHistory();
}

}  // namespace
}  // namespace e2e
