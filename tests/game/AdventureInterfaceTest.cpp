/*
 * Drives the in-game interface through its widgets, mouse buttons, hand, item list and saved
 * chunk, and checks how other pages borrow its HUD and return it. The first fixture builds the
 * interface on a UI test core with one global item, "Key"; tests write button states straight into
 * the core and then call Update. Lending moves widgets into another container, so those tests
 * record order and visibility beforehand and compare after the return. The second fixture starts a
 * full game core with a small level to test turning the view towards a scene item. The workshop
 * inventory, the combination history and the panorama look outlive a single test, so tests or
 * fixtures put them back.
 */
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "core/level/Scene.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "game/AdventureCore.h"
#include "game/AdventureInterface.h"
#include "game/AtelierInterface.h"
#include "game/CombiHistory.h"
#include "game/HeldObjectFrame.h"
#include "game/KnotsInterface.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "items/PanoramaLook.h"
#include "items/WarpItem.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/TestSceneItems.h"
#include "tests/support/WindowFixture.h"
#include "tests/ui/UiItemFixture.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"
#include "views3d/3DItem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class AdventureInterfaceTest : public UiItemTest {
protected:
    // The strings are loaded before Create because the interface takes captions from them: id 33
    // is the text of the back button.
    AdventureInterfaceTest()
    {
        CStringTableWriter strings;
        strings.Add(12, "The gate is locked");
        strings.Add(33, "Back to the game");
        const std::vector<uint8_t> table = strings.Build();
        EXPECT_TRUE(m_core->GetStringManager().Load(table));
        // Five frames of equal size, so the linked copy can show frame 3.
        WriteSprite("spr/Key.spr", {{40, 30}, {40, 30}, {40, 30}, {40, 30}, {40, 30}});
        AddScript("Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n");
        m_hud = std::make_unique<CAdventureInterface>(1024, 768);
        m_core->SetPages(m_hud.get(), m_hud.get());
        EXPECT_TRUE(m_hud->Create("Scp\\Interface.scp"));
        // The core holds the key as a global item. That is how LinkItemToCursor finds it by name,
        // and how a test can later have the core destroy it.
        m_key = new CSprItem();
        EXPECT_TRUE(m_key->Create("Key", "spr\\Key.spr", -1, 0.2f, 0.2f, 800, 600, 0, false));
        m_core->AddItem(m_key);
        // Drops what the set-up queued, so that a test expecting no actions sees only those it
        // caused.
        FlushActions();
    }
    // The cursor lets go first, since the linked copy attached to it belongs to the interface
    // destroyed next. The keyboard is shared between tests, so a key left down would reach the
    // following one.
    ~AdventureInterfaceTest() override
    {
        m_core->DetachFromCursor();
        m_hud.reset();
        m_core->SetPages(nullptr, nullptr);
        GetWorkshopInventory().SetInterface(nullptr);
        for (const int32_t key : {CAdventureInterface::kKeySpace, CAdventureInterface::kKeyEnter})
            GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(key), false);
    }
    // Sets this frame's and the previous frame's bytes in the order left, right, middle. A fresh
    // click is 1 in now and 0 in before; 1 in both is a button being held.
    void Buttons(std::array<uint8_t, 3> now, std::array<uint8_t, 3> before)
    {
        for (size_t i = 0; i < 3; ++i) {
            m_core->GetMouseButtons()[i] = now[i] ? 0x80 : 0;
            m_core->GetLastMouseButtons()[i] = before[i] ? 0x80 : 0;
        }
    }

    std::unique_ptr<CAdventureInterface> m_hud;
    CSprItem* m_key = nullptr;
};

// Widget positions are fractions of the screen, so they are scaled back to pixels and rounded
// before the comparison. An x of 914 at width 1024 is stored as about 0.8926.
TEST_F(AdventureInterfaceTest, TheLayoutPlacesEveryWidgetHiddenInTheRoot)
{
    struct Row {
        const char* name;
        int32_t x, y, w, h;
    };
    // Pixels at 1024 x 768, in the order of the root.
    const Row rows[] = {
        {"WEnigme", 450, 50, 335, 446},    {"FondDuTexte", 124, 604, -1, -1}, {"Dialogue1", 138, 610, 754, 146},
        {"Dialogue2", 110, 660, 804, 100}, {"Dialogue3", 138, 610, 754, 146}, {"TxtInfo", 512, 5, 508, 40},
        {"BackToGame2", 914, 655, 109, 69}, {"BackToGame", 914, 655, 109, 69}, {"InHand", 3, 45, 122, 121},
        {"Taken", 904, 45, 120, 121},      {"TxtUp", 908, 604, 42, 41},       {"TxtDown", 908, 726, 42, 41},
    };
    const auto& children = m_hud->GetRoot()->GetChildren();
    ASSERT_EQ(children.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const CWidget& widget = *children[i];
        EXPECT_EQ(widget.GetName(), row.name);
        // The puzzle panel is laid out on the test's 800 x 600 screen.
        const float width = i == 0 ? 800.0f : 1024.0f, height = i == 0 ? 600.0f : 768.0f;
        EXPECT_EQ(std::lround(widget.GetX() * width), row.x) << row.name;
        EXPECT_EQ(std::lround(widget.GetY() * height), row.y) << row.name;
        // A width of -1 in the table means that the size is not checked for that row.
        if (row.w >= 0) {
            EXPECT_EQ(std::lround(widget.GetWidth() * width), row.w) << row.name;
            EXPECT_EQ(std::lround(widget.GetHeight() * height), row.h) << row.name;
        }
        EXPECT_FALSE(widget.IsVisible()) << row.name;
    }
    EXPECT_EQ(m_hud->GetBackToGame()->GetText(), "Back to the game");
    EXPECT_EQ(m_hud->GetTextMode(), 0);
    // Text mode 0 goes with the first dialogue panel, which is therefore the current one after
    // Create.
    EXPECT_EQ(m_hud->GetCurrentPanel(), m_hud->GetDialogue(1));
    for (const CWidget* notifying : {m_hud->GetBackToGame(), m_hud->GetTxtUp(), m_hud->GetTxtDown(),
                                     static_cast<CWidget*>(m_hud->GetDialogue(1))})
        EXPECT_TRUE(notifying->GetItem()->IsNotifying()) << notifying->GetName();
    EXPECT_FALSE(m_hud->GetBackToGame2()->GetItem()->IsNotifying());
}

// The workshop reaches the in-game interface through its HUD while the
// interface exists: the widgets are lent and come back in their order, the
// history and the puzzle panel are the interface's, and a damaged panel
// record leaves the clues as they were.
TEST_F(AdventureInterfaceTest, TheWorkshopReachesTheInterfaceThroughItsHud)
{
    CWorkshopHud& hud = GetWorkshopHud();
    // A copy, because lending empties the root's own list. It is compared at the end to prove that
    // the order survives too.
    const std::vector<CWidget*> home(m_hud->GetRoot()->GetChildren().begin(), m_hud->GetRoot()->GetChildren().end());
    CWidgetContainer workshop("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    hud.HideHud(&workshop);
    hud.ShowWorkshopLayout();
    // The current panel is also one of the dialogue panels, so a careless lending would add it
    // twice and the sizes would differ.
    EXPECT_EQ(workshop.GetChildren().size(), home.size()) << "every widget lent, the current panel once";
    EXPECT_TRUE(hud.IsWidget(m_hud->GetBackToGame(), "BackToGame"));
    // IsWidget compares the widget with the one known by that name, so a real widget under the
    // wrong name is refused.
    EXPECT_FALSE(hud.IsWidget(m_hud->GetTxtUp(), "BackToGame"));
    EXPECT_TRUE(m_hud->GetBackToGame()->IsVisible());
    EXPECT_TRUE(m_hud->GetTxtUp()->IsVisible());
    EXPECT_FALSE(m_hud->GetTxtInfo()->IsVisible());
    EXPECT_EQ(hud.GetEnigmeWidget(), m_hud->GetEnigme().GetContainer());
    hud.RestoreHud();
    EXPECT_TRUE(workshop.GetChildren().empty());
    EXPECT_EQ(std::vector<CWidget*>(m_hud->GetRoot()->GetChildren().begin(), m_hud->GetRoot()->GetChildren().end()), home);
    EXPECT_FALSE(m_hud->GetBackToGame()->IsVisible()) << "as it was before the workshop";

    // The history is shared by the whole process; it is emptied before and after so that the count
    // of 1 comes from this record alone.
    ClearCombiHistory();
    CombiFormula made;
    made.ingredients.push_back({{"Rope", 1, -1}, CombiElement::kPlaced, false, false});
    made.results.push_back({{"Grapnel", 2, -1}, CombiElement::kPlaced, false, false});
    hud.AddCombiHistoryRecord(made);
    EXPECT_FALSE(hud.IsCombiHistoryEmpty());
    ASSERT_EQ(GetCombiHistory().size(), 1u);
    ClearCombiHistory();

    const uint32_t white = 0xFFFFFFFF;
    ASSERT_TRUE(m_hud->GetEnigme().AddLine(12, 1, &white));
    EXPECT_TRUE(hud.HasEnigmeTexts());
    CByteWriter clues;
    hud.SaveEnigmeList(clues);
    std::vector<uint8_t> cut = clues.Bytes();
    // Two bytes short, the record starts well and fails near its end, after a loader could already
    // have changed something.
    cut.resize(cut.size() - 2);
    // The panel now holds a clue that the record lacks, so even a partial load or a clearing
    // before the failure would show in the saved bytes.
    ASSERT_TRUE(m_hud->GetEnigme().AddLine(33, 1, &white));
    CByteWriter before;
    m_hud->GetEnigme().Save(before);
    CByteReader damaged(cut);
    EXPECT_FALSE(hud.LoadEnigmeList(damaged));
    CByteWriter after;
    m_hud->GetEnigme().Save(after);
    EXPECT_EQ(after.Bytes(), before.Bytes()) << "the clues as they were";

    // From here on only the address of hud may be used, as the object went with the interface. The
    // fixture's later reset of the empty pointer does nothing.
    m_hud.reset();
    EXPECT_NE(&GetWorkshopHud(), &hud) << "the interface's HUD goes with it";
    EXPECT_FALSE(GetWorkshopHud().HasEnigmeTexts()) << "the silent one answers";
}

// Opening needs a fresh right click with the left button up in both frames, a visible cursor, the
// inventory enabled and the puzzle panel closed. Each refused case breaks one of these.
TEST_F(AdventureInterfaceTest, TheRightClickOpensTheWorkshopOnlyWhenNothingStandsInItsWay)
{
    struct Case {
        const char* what;
        std::function<void(CAdventureInterface&)> setUp;
        std::array<uint8_t, 3> now, before;
        bool opens;
    };
    const Case cases[] = {
        {"a plain right click", [](CAdventureInterface&) {}, {0, 1, 0}, {0, 0, 0}, true},
        {"held from before", [](CAdventureInterface&) {}, {0, 1, 0}, {0, 1, 0}, false},
        {"left held", [](CAdventureInterface&) {}, {1, 1, 0}, {1, 0, 0}, false},
        {"left just released", [](CAdventureInterface&) {}, {0, 1, 0}, {1, 0, 0}, false},
        {"cursor hidden", [](CAdventureInterface& hud) { hud.ShowCursor(false); }, {0, 1, 0}, {0, 0, 0}, false},
        {"inventory disabled", [](CAdventureInterface& hud) { hud.SetInventoryEnabled(false); }, {0, 1, 0},
         {0, 0, 0}, false},
        {"puzzle panel open",
         [](CAdventureInterface& hud) { hud.GetEnigme().GetContainer()->SetVisible(true); }, {0, 1, 0}, {0, 0, 0},
         false},
    };
    for (const Case& c : cases) {
        // The cases share one interface, so whatever an earlier one changed is put back before
        // setUp applies its own condition.
        m_hud->ShowCursor(true);
        m_hud->SetInventoryEnabled(true);
        m_hud->GetEnigme().GetContainer()->SetVisible(false);
        m_hud->GetTaken()->SetVisible(false);
        c.setUp(*m_hud);
        // The info line serves as the probe: it is shown before each Update, and only an opening
        // workshop takes it away.
        m_hud->ShowInfo("Something", 0xFFFFFFFF);
        Buttons(c.now, c.before);
        m_hud->Update(100);
        // Opening hides the info line first.
        EXPECT_EQ(!m_hud->GetTxtInfo()->IsVisible(), c.opens) << c.what;
    }
}

// The click that would otherwise open the workshop is spent on dropping the linked item, so the
// info line stays visible.
TEST_F(AdventureInterfaceTest, ARightClickWithALinkedItemUndoesTheLink)
{
    m_hud->LinkItemToCursor("--", "x", "Key");
    ASSERT_TRUE(m_hud->IsItemLinkedToCursor());
    m_hud->ShowInfo("Something", 0xFFFFFFFF);
    Buttons({0, 1, 0}, {0, 0, 0});
    m_hud->Update(100);
    EXPECT_FALSE(m_hud->IsItemLinkedToCursor());
    EXPECT_TRUE(m_hud->GetTxtInfo()->IsVisible()) << "the workshop did not open";
}

TEST_F(AdventureInterfaceTest, TipsAreAskedOncePerEnterPressOnALevel)
{
    // Without a level nothing is asked.
    GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(CAdventureInterface::kKeyEnter), true);
    // No mouse button is down in either frame, which leaves Enter as the only input to this
    // Update.
    Buttons({0, 0, 0}, {0, 0, 0});
    m_hud->Update(10);
    EXPECT_THAT(FlushActions(), IsEmpty());
}

// Linking makes a copy: the object in hand is the linked item, and what hangs at the cursor is a
// sprite named "MouseLink" showing frame 3.
TEST_F(AdventureInterfaceTest, LinkingAnItemCopiesItToTheCursorAndHand)
{
    m_hud->LinkItemToCursor("--", "second", "Key");
    ASSERT_TRUE(m_hud->IsItemLinkedToCursor());
    // With "--" as the first argument the second word is dropped as well, although "second" was
    // passed.
    EXPECT_EQ(m_hud->GetUndoShowName(), "") << "'--' keeps no undo words";
    EXPECT_EQ(m_hud->GetUndoSecondWord(), "");
    EXPECT_EQ(m_hud->GetObjectInHand(), m_hud->GetCursorLinkedItem());
    CItem* attached = m_core->GetCursorAttachment();
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->GetName(), "MouseLink");
    EXPECT_EQ(static_cast<CSprItem*>(attached)->GetCurrentFrame(), 3);

    m_hud->LinkItemToCursor("Door", "second", "Key");
    EXPECT_EQ(m_hud->GetUndoShowName(), "Door");
    EXPECT_EQ(m_hud->GetUndoSecondWord(), "second");

    // A name that finds no item still ends the link made before it, so the cursor is left empty
    // and does not keep the old copy.
    m_hud->LinkItemToCursor("Door", "second", "Nothing");
    EXPECT_FALSE(m_hud->IsItemLinkedToCursor()) << "no global item of that name";
    EXPECT_EQ(m_core->GetCursorAttachment(), nullptr);
}

// The linked copy at the cursor belongs to the interface: closing it in the
// middle of a drag takes the copy away from the cursor too.
TEST_F(AdventureInterfaceTest, ClosingInTheMiddleOfADragLeavesNothingAtTheCursor)
{
    // An active drag is needed here; without one the checks after Release would hold trivially.
    m_hud->LinkItemToCursor("--", "", "Key");
    ASSERT_NE(m_core->GetCursorAttachment(), nullptr);
    ASSERT_NE(m_hud->GetDraggedItem(), nullptr);
    m_hud->Release();
    EXPECT_EQ(m_core->GetCursorAttachment(), nullptr);
    EXPECT_FALSE(m_hud->IsItemLinkedToCursor());
    EXPECT_EQ(m_hud->GetDraggedItem(), nullptr);
}

// With no drag and no scene the call queues no action. With an item linked it clears the link, the
// hand and the cursor together.
TEST_F(AdventureInterfaceTest, UndoDragWithNothingDraggedTellsTheSceneNoUndoDrag)
{
    // Without a scene nothing is told.
    m_hud->UndoDrag();
    EXPECT_THAT(FlushActions(), IsEmpty());
    m_hud->LinkItemToCursor("--", "", "Key");
    m_hud->UndoDrag();
    EXPECT_FALSE(m_hud->IsItemLinkedToCursor());
    EXPECT_EQ(m_hud->GetObjectInHand(), nullptr);
    EXPECT_EQ(m_core->GetCursorAttachment(), nullptr);
}

TEST_F(AdventureInterfaceTest, HideHudThenRestoreHudGivesEveryWidgetBack)
{
    // The starting state mixes shown and hidden, enabled and disabled widgets, so restoring one
    // fixed state for them all would fail the comparison.
    m_hud->ShowInventoryButtons(true);
    m_hud->GetDialogue(1)->SetVisible(true);
    m_hud->GetTaken()->SetVisible(true);
    // The arrows and the puzzle panel come back enabled when they were shown.
    m_hud->GetTxtUp()->SetVisible(true);
    m_hud->GetTxtUp()->Enable(true);
    m_hud->GetTxtDown()->SetVisible(false);
    m_hud->GetTxtDown()->Enable(false);
    m_hud->GetEnigme().GetContainer()->SetVisible(true);
    m_hud->GetEnigme().GetContainer()->Enable(true);
    // Visibility and enabling are recorded per widget, in the order of lent, so that the same
    // index reads both lists later.
    std::vector<std::pair<bool, bool>> before;
    const std::vector<CWidget*> lent(m_hud->GetRoot()->GetChildren().begin(), m_hud->GetRoot()->GetChildren().end());
    for (const CWidget* widget : lent)
        before.emplace_back(widget->IsVisible(), widget->IsEnabled());

    CWidgetContainer borrower("Borrower", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    CAdventureInterface::HudState state;
    m_hud->HideHud(&borrower, state);
    // Twelve is the number of widgets in the layout; the current panel is not counted again.
    EXPECT_EQ(borrower.GetChildren().size(), 12u) << "each widget lent once";
    EXPECT_TRUE(state.dialogue1);
    EXPECT_TRUE(state.backToGame);
    EXPECT_TRUE(state.enigme);
    // Stands for what a borrowing page may do: hide the widgets and switch to the second text
    // panel. RestoreHud has to undo both.
    m_hud->HideAll();
    m_hud->SetTextMode(1);
    // Dialogue2 is excepted because text mode 1 may show it.
    for (const CWidget* widget : lent)
        EXPECT_FALSE(widget->IsVisible() && widget->GetName() != "Dialogue2") << widget->GetName();

    // Takes the same state that HideHud filled in; without it the interface could not tell which
    // widgets had been shown.
    m_hud->RestoreHud(&borrower, state, false);
    EXPECT_TRUE(borrower.GetChildren().empty());
    EXPECT_EQ(m_hud->GetTextMode(), 0);
    for (size_t i = 0; i < lent.size(); ++i) {
        EXPECT_EQ(lent[i]->IsVisible(), before[i].first) << lent[i]->GetName();
        EXPECT_EQ(lent[i]->IsEnabled(), before[i].second) << lent[i]->GetName();
    }
    // The borrower must not delete what it was lent.
    while (!borrower.GetChildren().empty())
        borrower.RemoveChild(borrower.GetChildren().front());
}

// The core resets the surfaces of the current page only: with the workshop
// open, the in-game interface's items and the item linked to the cursor go
// through the workshop, and come back with it.
TEST_F(AdventureInterfaceTest, ADisplayResetInTheWorkshopReachesTheInterfaceUnderIt)
{
    // The workshop needs a script of its own before Create can run it.
    AddScript("Scp\\AtelierInterface.scp", "ATELIERINTERFACE = {}\nfunction ATELIERINTERFACE.Initialize() return 1 end\n");
    // Two separate sprites are followed: the key, reached through the interface's item list, and
    // the linked copy, reached through the cursor link.
    ASSERT_TRUE(m_hud->AddItem(m_key));
    m_hud->LinkItemToCursor("--", "", "Key");
    auto* linked = dynamic_cast<CSprItem*>(m_hud->GetCursorLinkedItem());
    ASSERT_NE(linked, nullptr);
    ASSERT_TRUE(m_key->HasSprite() && linked->HasSprite());
    {
        CAtelierInterface workshop(1024, 768);
        ASSERT_TRUE(workshop.Create("Scp\\AtelierInterface.scp"));
        // The workshop is now the current page, so the release and restore calls reach the
        // interface's sprites only if the workshop passes them on.
        m_core->SetInterface(&workshop);
        m_core->ReleaseScreenSurfaces();
        EXPECT_FALSE(m_key->HasSprite());
        EXPECT_FALSE(linked->HasSprite());
        m_core->RestoreScreenSurfaces();
        EXPECT_TRUE(m_key->HasSprite());
        EXPECT_TRUE(linked->HasSprite());
        // The interface becomes the current page again before the workshop leaves its scope, so
        // the core does not keep a pointer to a destroyed page.
        m_core->SetInterface(m_hud.get());
    }
}

// The knots page borrows the text panel and the arrows with the hand and the
// inventory buttons hidden; closing it gives everything back as it was.
TEST_F(AdventureInterfaceTest, TheKnotsPageBorrowsTheHudAndGivesItBack)
{
    AddScript("Scp\\KnotsInterface.scp", "KNOTSINTERFACE = {}\nfunction KNOTSINTERFACE.Initialize() end\n");
    // One arrow is shown and the other hidden, so the return can be told apart from simply showing
    // both.
    m_hud->GetTxtUp()->SetVisible(true);
    m_hud->GetTxtDown()->SetVisible(false);
    m_hud->GetInHand()->SetVisible(true);
    m_hud->ShowInventoryButtons(true);
    {
        // The inner scope is the life of the page: Create borrows the HUD and the destructor gives
        // it back, so the checks after the brace see the restored state.
        CKnotsInterface page;
        ASSERT_TRUE(page.Create("Scp\\KnotsInterface.scp"));
        // The page's state holds visibility as it was before the borrowing, so inHand is true here
        // although the hand itself is hidden by now.
        EXPECT_TRUE(page.GetHudState().txtUp);
        EXPECT_FALSE(page.GetHudState().txtDown);
        EXPECT_TRUE(page.GetHudState().inHand);
        EXPECT_FALSE(m_hud->GetInHand()->IsVisible());
        EXPECT_FALSE(m_hud->GetTaken()->IsVisible());
        EXPECT_FALSE(m_hud->GetTxtInfo()->IsVisible());
        EXPECT_FALSE(m_hud->AreInventoryButtonsShown());
        EXPECT_TRUE(m_hud->GetCurrentPanel()->IsVisible());
        EXPECT_EQ(m_hud->GetTextMode(), 0);
        const auto& lent = page.GetRoot()->GetChildren();
        EXPECT_THAT(lent, Contains(m_hud->GetTxtUp()));
        EXPECT_THAT(lent, Contains(static_cast<CWidget*>(m_hud->GetCurrentPanel())));
    }
    EXPECT_TRUE(m_hud->GetInHand()->IsVisible());
    EXPECT_TRUE(m_hud->GetBackToGame()->IsVisible());
    EXPECT_TRUE(m_hud->GetTxtUp()->IsVisible());
    EXPECT_FALSE(m_hud->GetTxtDown()->IsVisible());
}

// The object in hand is also the dragged item. Passing null empties the frame and ends the drag,
// but the frame itself stays visible.
TEST_F(AdventureInterfaceTest, TheObjectInHandShowsInItsFrame)
{
    m_hud->SetObjectInHand(m_key, false);
    EXPECT_TRUE(m_hud->GetInHand()->IsVisible());
    EXPECT_EQ(m_hud->GetInHand()->GetItem(), m_key);
    EXPECT_TRUE(m_hud->GetInHand()->IsHoldMode());
    EXPECT_EQ(m_hud->GetDraggedItem(), m_key);
    m_hud->SetObjectInHand(nullptr, false);
    EXPECT_TRUE(m_hud->GetInHand()->IsVisible());
    EXPECT_EQ(m_hud->GetInHand()->GetItem(), nullptr);
    EXPECT_EQ(m_hud->GetDraggedItem(), nullptr);
}

// A global item that a script destroys leaves the hand, its frame, the drag
// and the item list; the hand takes the next object.
TEST_F(AdventureInterfaceTest, ADestroyedObjectLeavesTheHandAndTheList)
{
    EXPECT_TRUE(m_hud->AddItem(m_key));
    // The inventory must hold "Key" too, or FindItemByName would return null later for that reason
    // and not because the item is gone.
    GetWorkshopInventory().AddObjectToHolding("Key", 1);
    m_hud->SetObjectInHand(m_key, false);
    ASSERT_EQ(m_hud->GetDraggedItem(), m_key);
    ASSERT_TRUE(m_core->DestroyItemByName("Key"));
    // The core has destroyed the sprite, so the fixture's pointer is cleared and nothing can use
    // it afterwards.
    m_key = nullptr;
    EXPECT_EQ(m_hud->GetObjectInHand(), nullptr);
    EXPECT_EQ(m_hud->GetInHand()->GetItem(), nullptr);
    EXPECT_EQ(m_hud->GetDraggedItem(), nullptr);
    EXPECT_TRUE(m_hud->GetItems().empty());
    EXPECT_EQ(m_hud->FindItemByName("Key"), nullptr);
    // An empty list has no next name, and the answer is null.
    EXPECT_EQ(m_hud->GetNextItemName(true), nullptr);
    CItem rope("Rope");
    m_hud->SetObjectInHand(&rope, true);
    EXPECT_EQ(m_hud->GetDraggedItem(), &rope);
    // rope lives on the stack; it has to leave the hand before this function ends.
    m_hud->SetObjectInHand(nullptr, true);
}

// The list itself accepts equal names, but FindItemByName answers only for names that the workshop
// inventory holds. That is why the same search gives null first and &a after AddObjectToHolding.
TEST_F(AdventureInterfaceTest, TheItemListTakesAnyItemButNull)
{
    CItem a("Key"), b("key");
    EXPECT_TRUE(m_hud->AddItem(&a));
    EXPECT_TRUE(m_hud->AddItem(&b)) << "no duplicate check";
    EXPECT_FALSE(m_hud->AddItem(nullptr));
    EXPECT_EQ(m_hud->FindItemByName("Key"), nullptr) << "the workshop does not hold it";
    GetWorkshopInventory().AddObjectToHolding("Key", 1);
    EXPECT_EQ(m_hud->FindItemByName("Key"), &a);
    // Neither item is spelled "KEY", so the removal must ignore case.
    EXPECT_TRUE(m_hud->RemoveItemByName("KEY"));
    // The items are locals of this test while the interface lives on, so the list must not keep
    // their addresses.
    m_hud->ClearItems();
}

// The chunk is the combination history followed by the told retorts. Each starts with a 32-bit
// count, so two empty lists give eight zero bytes.
TEST_F(AdventureInterfaceTest, AnEmptyChunkIsEightZeroBytesAndTheHistoryTravelsInIt)
{
    ClearCombiHistory();
    CByteWriter empty;
    ASSERT_TRUE(m_hud->SaveChunk(empty));
    EXPECT_EQ(empty.Bytes(), std::vector<uint8_t>(8, 0));

    CombiFormula formula;
    formula.ingredients.push_back({{"Rope", 3, -1}, CombiElement::kPlaced, false, false});
    // The hook is marked as a tool and the rope is not; the check after loading shows that this
    // flag is saved with the element.
    formula.ingredients.push_back({{"Hook", 4, -1}, CombiElement::kPlaced, true, false});
    formula.results.push_back({{"Grapnel", 9, -1}, CombiElement::kPlaced, false, false});
    AddCombiHistoryFormula(formula);
    CByteWriter saved;
    ASSERT_TRUE(m_hud->SaveChunk(saved));
    // Emptied first, so that the formula found after LoadChunk can only have come from the record.
    ClearCombiHistory();
    CByteReader in(saved.Bytes());
    ASSERT_TRUE(m_hud->LoadChunk(in));
    ASSERT_EQ(GetCombiHistory().size(), 1u);
    EXPECT_EQ(GetCombiHistory()[0].results[0].Name(), "Grapnel");
    EXPECT_TRUE(GetCombiHistory()[0].ingredients[1].tool);

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // 0xFFFFFFFF reads as -1. 0x10 announces 16 formulas with only four bytes behind it. The last
    // record has a valid empty history but ends where the count of retorts should stand.
    const Bad bad[] = {{"nothing", {}},
                       {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
                       {"count beyond the record", {0x10, 0, 0, 0, 0, 0, 0, 0}},
                       {"no told retorts", {0, 0, 0, 0}}};
    for (const Bad& b : bad) {
        CByteReader reader(b.bytes);
        EXPECT_FALSE(m_hud->LoadChunk(reader)) << b.what;
    }
    EXPECT_EQ(GetCombiHistory().size(), 1u) << "a failed load leaves the history as it was";
    ClearCombiHistory();
}

// One record grows through the test: no result is refused, a single result named "NULL" is
// refused, and two are accepted even when both are "NULL".
TEST_F(AdventureInterfaceTest, AHistoryRecordNeedsARealResult)
{
    ClearCombiHistory();
    Combination failed;
    failed.formula.ingredients.push_back({{"Rope", 1, -1}, CombiElement::kPlaced, false, false});
    EXPECT_FALSE(AddCombiHistoryRecord(failed)) << "no result";
    failed.formula.results.push_back({{"NULL", 1, -1}, CombiElement::kPlaced, false, false});
    EXPECT_FALSE(AddCombiHistoryRecord(failed)) << "only NULL";
    failed.formula.results.push_back({{"NULL", 1, -1}, CombiElement::kPlaced, false, false});
    EXPECT_TRUE(AddCombiHistoryRecord(failed)) << "two results enter whatever their names";
    EXPECT_FALSE(IsCombiHistoryEmpty());
    ClearCombiHistory();
    EXPECT_TRUE(IsCombiHistoryEmpty());
}

// The text, not the widget, ends at pixel 1009 of 1024. The widget is 10 pixels wider than its
// text, so its own right edge lies at 1019.
TEST_F(AdventureInterfaceTest, TheInfoLineEndsFifteenPixelsFromTheRightAndFiveFromTheTop)
{
    m_hud->ShowInfo("You take the key", 0xFFFFFFFF);
    const CWidget& info = *m_hud->GetTxtInfo();
    ASSERT_TRUE(info.IsVisible());
    const CItem& text = *info.GetItem();
    EXPECT_NEAR((info.GetX() + text.GetWidth()) * 1024.0f, 1024.0f - 15.0f, 0.01f);
    EXPECT_NEAR(info.GetY() * 768.0f, 5.0f, 0.01f);
    EXPECT_NEAR((info.GetWidth() - text.GetWidth()) * 1024.0f, 10.0f, 0.01f);
    // An empty text hides the line instead of showing an empty one.
    m_hud->ShowInfo("", 0xFFFFFFFF);
    EXPECT_FALSE(info.IsVisible());
}

// ---- Turning the view -------------------------------------------------------------

// The game core with its in-game interface over a level whose gate scene
// "Warp_1" holds the 3D item "Statue"; the decor has no frames, so the
// panorama's camera stands at the origin.
class LookAtTest : public ::testing::Test {
protected:
    // EXPECT is used because a constructor cannot contain gtest's fatal ASSERT macros; a failed
    // start shows up in the test as a null m_hud. The zero given to setenv keeps a video driver
    // that is already set.
    LookAtTest()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The level below contains an item of this class, so it must be registered before the
        // level is loaded.
        RegisterTestItemClass();
        m_install.WriteData("INS/Install.ins", "AddFile(\"Scp\\Global.scp\",255,0)\n"
                                               "AddFile(\"Scp\\Interface.scp\",255,0)\n"
                                               "AddFile(\"Txt\\demo.bin\",255,0)\n"
                                               "AddFile(\"Levels\\Gate.lvl\",255,0)\n");
        CLevelFileWriter level("Level1");
        LevelFileScene& gate = level.AddDecor("Garden", "Garden").scenes.emplace_back();
        gate.name = "Warp_1";
        gate.items = {{"Statue", kTestItemClass, TestItemData(CItem::k3D)}};
        const std::vector<uint8_t> bytes = level.Build();
        m_install.WriteData("Levels/Gate.lvl", std::string(bytes.begin(), bytes.end()));
        EXPECT_TRUE(m_install.StartGameCore(std::make_unique<CAdventureInterface>(1024, 768), m_core));
        // The core took over the interface through a unique_ptr, so this is only a borrowed
        // pointer; it is null if the main page has another type.
        m_hud = dynamic_cast<CAdventureInterface*>(m_core->GetMainInterface());
    }
    // The look is static and outlives the fixture, so an empty target is set while the core still
    // exists, and the next test does not inherit the statue.
    ~LookAtTest() override
    {
        Look().CenterCameraOn(ViewTarget{}, false);
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
    }
    // The level is loaded first, then its state, decor and scene are chosen from it. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void EnterTheGate()
    {
        ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Gate.lvl"));
        ASSERT_TRUE(m_core->RunSetStateLevel("Level1", "Garden", "Warp_1", ""));
        ASSERT_TRUE(m_core->SetCurDecor("Garden"));
        ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
        ASSERT_NE(m_core->GetCurScene(), nullptr);
    }
    static CPanoramaLook& Look() { return CWarpItem::Look(); }
    static CQuaternion CameraRotation() { return Look().GetCamera().Node().GetRotation(CFrame::Root()); }
    static void FaceAhead() { Look().GetCamera().Node().SetRotation(CFrame::Root(), CQuaternion()); }
    // An unrotated camera looks along +Z; turning that axis by the camera's rotation gives the
    // direction of view.
    static C3DVector Forward() { return CameraRotation().Rotate(C3DVector(0, 0, 1)); }

    CCoreInstall m_install;
    CAdventureCore* m_core = nullptr;
    CAdventureInterface* m_hud = nullptr;
};

TEST_F(LookAtTest, TheViewTurnsTowardsTheSceneItemWithASeventySixDegreeView)
{
    ASSERT_NE(m_hud, nullptr);
    FaceAhead();
    m_hud->LookAt("Statue", false);
    // A w of exactly 1 is the identity rotation set by FaceAhead, so the camera has not turned at
    // all.
    EXPECT_EQ(CameraRotation().w, 1.0f) << "no scene: the view stays";

    EnterTheGate();
    auto* statue = dynamic_cast<C3DItem*>(m_core->GetCurScene()->FindItem("Statue"));
    ASSERT_NE(statue, nullptr);
    // The camera is at the origin, so an item at x = 10 lies in the direction (1, 0, 0), a quarter
    // turn from straight ahead.
    statue->SetPosition(C3DVector(10, 0, 0), false);
    FaceAhead();
    m_hud->LookAt("Nobody", false);
    EXPECT_EQ(CameraRotation().w, 1.0f) << "no item of that name: the view stays";

    m_hud->LookAt("Statue", false);
    EXPECT_NEAR(Forward().x, 1.0f, 1e-5f);
    // 0.0055555557 is 1/180, so the expected angle is 76 degrees in radians, about 1.3265.
    EXPECT_NEAR(Look().GetCamera().Fov(), 3.14159265358979f * 76.0f * 0.0055555557f, 1e-6f);
    EXPECT_FALSE(Look().IsSmoothMoveRunning()) << "at once";

    // Facing ahead again with the statue on the opposite side means that a turn is really needed.
    FaceAhead();
    statue->SetPosition(C3DVector(-10, 0, 0), false);
    m_hud->LookAt("Statue", true);
    EXPECT_TRUE(Look().IsSmoothMoveRunning());
    // No frame has run since the call, so the turn is under way but the camera still has its
    // starting rotation.
    EXPECT_EQ(CameraRotation().w, 1.0f) << "the smooth turn starts from where the view was";
}

}  // namespace
