/*
 * Exercises the workshop page and the inventory behind it, using a fixture whose in-game interface
 * logs the requests it gets. The tests typically put objects into the inventory, open the page,
 * send widget events through SetItemState, then compare the hand, cells, pile, sprite frames and
 * log. Widget names carry state: objinv(Banane 4 0) names both the object and its cell, so a
 * changed name shows that the page refreshed that widget. Pile slots get their names from a frame,
 * so tests run one after opening or taking an object before they look a slot up. Time moves only
 * as the tests ask, through Advance and Frame.
 */
#include "core/Interface.h"
#include "framework/Keyboard.h"
#include "game/WorkshopInventory.h"
#include "game/WorkshopWidgetName.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "tests/support/AtelierFixture.h"
#include "ui/ButtonItem2.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

namespace {

InventoryEntry Entry(const std::string& name) { return {name, -1, 1}; }

// Gives -1 for a null widget, for a widget without an item and for an item that is not a sprite,
// so a missing picture fails a comparison instead of crashing the test.
int32_t FrameOf(const CWidget* widget)
{
    const auto* sprite = widget ? dynamic_cast<const CSprItem*>(widget->GetItem()) : nullptr;
    return sprite ? sprite->GetCurrentFrame() : -1;
}

class AtelierTest : public ::testing::Test {
protected:
    AtelierTest() : inventory(GetWorkshopInventory()) {}

    // Returns void because ASSERT_TRUE leaves its function with a plain return.
    void OpenWorkshop()
    {
        ASSERT_TRUE(f.Open());
        // Opening itself logs lines such as "hide" and "layout". Dropping them lets a test compare
        // the whole log with what its own actions caused.
        f.hud.log.clear();
    }
    CAtelierInterface& Page() { return f.Page(); }
    // Button 1 is the ordinary press and 2 the right one. The tests press cells, pile slots and
    // tabs, but send a release to side buttons such as Menu and StoreAll, which act when let go.
    void Press(CWidget* widget, intptr_t button = 1) { Page().SetItemState(widget, CInterface::kClic, button); }
    void Release(CWidget* widget) { Page().SetItemState(widget, CInterface::kRelease, 1); }
    std::vector<std::string> Pile() const
    {
        // Keeps the names in GetHolding's order, so one vector comparison checks both which
        // objects remain and how many.
        std::vector<std::string> names;
        for (const InventoryEntry& entry : inventory.GetHolding())
            names.push_back(entry.name);
        return names;
    }
    // Every cell of the tab but those given.
    void FillTabBut(int32_t tab, std::vector<std::pair<int32_t, int32_t>> free)
    {
        // Pairs are column first, then row, over 6 columns and 3 rows. With {{5, 0}, {0, 2}} free,
        // 16 of the 18 cells receive a Corde. Call it before opening the page, so that the grid is
        // built from the filled tab.
        for (int32_t c = 0; c < 6; ++c)
            for (int32_t r = 0; r < 3; ++r)
                if (std::find(free.begin(), free.end(), std::pair{c, r}) == free.end())
                    inventory.SetCell(tab, c, r, Entry("Corde"));
    }

    CAtelierFixture f;
    CWorkshopInventory& inventory;
};

// ---- Names -------------------------------------------------------------------------

TEST(WorkshopWidgetNameTest, NumbersAreReadFromTheRight)
{
    // The field numbers says how many trailing numbers Parse must find, and withObject whether
    // text must stand before them. For a name that should not parse, object and values are not
    // compared.
    struct Case {
        const char* name;
        size_t numbers;
        bool withObject;
        bool parses;
        const char* object;
        std::vector<int32_t> values;
    };
    // Reading from the right is what lets object names hold spaces and parentheses: "Corde Longue
    // 5 2" gives up 2, then 5, and the remainder is the object. "objinv(2 1)" fails because
    // nothing is left for the object, and "voidinv(a 3 2)" because something is left where none is
    // allowed.
    const Case kCases[] = {
        {"objinv(Corde 2 1)", 2, true, true, "Corde", {2, 1}},
        {"objinv(Corde Longue 5 2)", 2, true, true, "Corde Longue", {5, 2}},
        {"objinv(Sac (vide) 0 0)", 2, true, true, "Sac (vide)", {0, 0}},
        {"objcaph(Casque 0)", 1, true, true, "Casque", {0}},
        {"voidinv(3 2)", 2, false, true, "", {3, 2}},
        {"voidcaph(0)", 1, false, true, "", {0}},
        {"objinv(2 1)", 2, true, false, "", {}},
        {"objinv(Corde 2)", 2, true, false, "", {}},
        {"objinv(Corde x 1)", 2, true, false, "", {}},
        {"voidinv(3 2", 2, false, false, "", {}},
        {"voidinv(a 3 2)", 2, false, false, "", {}},
        {"voidcaph()", 1, false, false, "", {}},
        {"voidcaph", 1, false, false, "", {}},
    };
    for (const Case& c : kCases) {
        const auto parsed = WorkshopWidgetName::Parse(c.name, c.numbers, c.withObject);
        // Fatal on purpose: after a mismatch the lines below could read an empty optional.
        ASSERT_EQ(parsed.has_value(), c.parses) << c.name;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->object, c.object) << c.name;
        EXPECT_EQ(parsed->numbers, c.values) << c.name;
    }
    // The builders must produce exactly the form Parse reads; this string is the first row of the
    // table above.
    EXPECT_EQ(WorkshopWidgetName::Object("objinv", "Corde", {2, 1}), "objinv(Corde 2 1)");
    EXPECT_EQ(WorkshopWidgetName::Cell("voidinv", 2, 1), "voidinv(2 1)");
    EXPECT_EQ(WorkshopWidgetName::Slot("voidcaph", 3), "voidcaph(3)");
}

// ---- Opening and leaving ----------------------------------------------------------------

TEST_F(AtelierTest, OpeningBuildsTheScreenAndBorrowsTheHud)
{
    CInterface* main = f.core->GetInterface();
    // Arguments are tab, column, row, so this object must show up as objinv(Banane 1 2). It is set
    // before opening because the grid is built then.
    inventory.SetCell(0, 1, 2, Entry("Banane"));
    // Opens through the fixture, not through OpenWorkshop, which would clear the log lines
    // compared below.
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.core->GetInterface(), &Page());
    EXPECT_EQ(f.m_atelier->GetPreviousInterface(), main);
    const std::vector<std::string> expected{"panel:0", "hide", "layout", "hover: "};
    EXPECT_EQ(f.hud.log, expected);
    for (const char* name : {"WVolet", "Avatar", "Menu", "Bricolage", "Noeuds", "Carte", "Enigme", "Objectifs",
                             "StoreAll", "Unmount", "Up", "Down", "WOnglet0", "WOnglet4", "voidcmb(4)", "punc(3)",
                             "voidcaph(3)", "objinv(Banane 1 2)", "voidinv(5 2)"})
        EXPECT_NE(f.Named(name), nullptr) << name;
    EXPECT_FALSE(f.Named("Noeuds")->IsEnabled());
    EXPECT_FALSE(f.Named("Bricolage")->IsEnabled()) << "no history yet";
    EXPECT_TRUE(f.Named("voidcaph(0)")->IsEnabled());
    EXPECT_FALSE(f.Named("voidcaph(1)")->IsEnabled()) << "only the top of the pile takes presses";
    // The holding slots lie from 3 to 0, slot 0 on top.
    const auto& children = Page().GetRoot()->GetChildren();
    // Later children lie above earlier ones, so the slot that takes presses has to be the last
    // child of the root.
    EXPECT_EQ(children.back()->GetName(), "voidcaph(0)");
    EXPECT_EQ(f.Named("objinv(Banane 1 2)")->GetTextId(), CAtelierFixture::DescriptionId("Banane"));
    // An empty cell carries a fixed text id, while a filled one carries the description id of its
    // object.
    EXPECT_EQ(f.Named("voidinv(5 2)")->GetTextId(), 75);
    // Positions are fractions of a 1024 by 768 screen. Column 5 starts at 208 + 535 = 743, about
    // 0.7256 of the width; row 2 starts at 93 + 216 = 309, about 0.4023 of the height.
    EXPECT_NEAR(f.Named("voidinv(5 2)")->GetX(), (208 + 107 * 5) / 1024.0f, 1e-6f);
    EXPECT_NEAR(f.Named("voidinv(5 2)")->GetY(), (93 + 108 * 2) / 768.0f, 1e-6f);
    f.Close();
    EXPECT_EQ(f.core->GetInterface(), main);
    EXPECT_EQ(f.hud.Lines("restore").size(), 1u);
}

TEST_F(AtelierTest, SideButtonsAreLabelledFromTheStringTable)
{
    ASSERT_TRUE(f.Open());
    const struct {
        const char* widget;
        const char* label;
    } kButtons[] = {{"Menu", "s70"},      {"Bricolage", "s2955"}, {"Noeuds", "s3999"}, {"Carte", "s4000"},
                    {"Enigme", "s4001"},  {"Objectifs", "s3780"}, {"StoreAll", "s1293"}, {"Up", nullptr},
                    {"Down", nullptr}};
    for (const auto& b : kButtons) {
        const CWidget* widget = f.Named(b.widget);
        ASSERT_NE(widget, nullptr) << b.widget;
        const auto* button = dynamic_cast<const CButtonItem2*>(widget->GetItem());
        ASSERT_NE(button, nullptr) << b.widget;
        // A null label in the table means the button must have no text item at all, not an empty
        // one.
        if (!b.label) {
            EXPECT_EQ(button->GetLabel(), nullptr) << b.widget;
            continue;
        }
        ASSERT_NE(button->GetLabel(), nullptr) << b.widget;
        EXPECT_EQ(button->GetLabel()->GetText(), b.label) << b.widget;
    }
}

TEST_F(AtelierTest, APageThatCannotBeMadeKeepsTheScreenShut)
{
    // The unclosed parenthesis makes the page's script invalid Lua, so creation fails. It must be
    // written before Open, which then has to leave the main interface current.
    f.install.WriteData("Scp/Interface/AtelierInterface.scp", "this is not a script (");
    CInterface* main = f.core->GetInterface();
    EXPECT_FALSE(f.Open());
    EXPECT_EQ(f.core->GetInterface(), main);
    EXPECT_TRUE(f.hud.Lines("hide").empty()) << "nothing was borrowed";
}

TEST_F(AtelierTest, LeavingTellsTheSceneOnlyWhenTheHandChanged)
{
    ASSERT_TRUE(f.EnterScene());
    // Notifications are queued, so they are flushed before HEARD is read. If no script has set
    // that global, text stays empty and the result is "".
    const auto heard = [this] {
        f.core->GetScriptManager().FlushActionNotifies();
        std::string text;
        CScriptFunction::GetGlobalString("HEARD", text);
        return text;
    };
    std::vector<std::string> shown;
    // Records the name of each sprite handed to the display, with "-" for a null one, so that
    // clearing the hand can be told from showing an object.
    inventory.SetHandDisplay([&](CSprItem* sprite) { shown.push_back(sprite ? sprite->GetName() : "-"); });
    OpenWorkshop();
    EXPECT_EQ(inventory.GetHandAtOpening(), "");
    Page().LeaveWorkshop();
    EXPECT_EQ(inventory.GetHandAtOpening(), "") << "nothing changed: nothing to tell";
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(f.hud.Lines("panel:0").size(), 1u);
    f.Close();

    inventory.AddObjectToHolding("Casque", -1);
    OpenWorkshop();
    // The frame names the top slot objcaph(Casque 0); the lookup on the next line depends on it.
    f.Frame();
    Press(f.Named("objcaph(Casque 0)"));
    ASSERT_EQ(inventory.GetHand().name, "Casque");
    EXPECT_EQ(f.core->GetCursorAttachment(), inventory.GetMouseLink());
    // Drops what was shown while the object was being taken, so the check below sees only what
    // leaving does.
    shown.clear();
    Page().LeaveWorkshop();
    EXPECT_EQ(shown, std::vector<std::string>{"Casque"}) << "the in-game interface shows the hand";
    EXPECT_EQ(f.core->GetCursorAttachment(), nullptr);
    // Leaving compares the hand with the one remembered at opening, then remembers the new one.
    // Here "" becomes "Casque" and the scene is told; on the third visit it is "Casque" both
    // times, so no second notice appears.
    EXPECT_EQ(inventory.GetHandAtOpening(), "Casque");
    EXPECT_EQ(heard(), "ObjectInHandChanged:Casque;");
    f.Close();

    OpenWorkshop();
    Page().LeaveWorkshop();
    EXPECT_EQ(heard(), "ObjectInHandChanged:Casque;") << "the same hand again is no change";
}

// ---- Widget events ------------------------------------------------------------------------

TEST_F(AtelierTest, WidgetEventsGoByNameAndEvent)
{
    struct Case {
        const char* widget;
        int32_t event;
        intptr_t button;
        bool inputOn;
        bool dialogue;
        const char* heard;  // the first line the in-game interface hears, "" for none
    };
    // The rows vary one condition at a time: the same right press on objcmb(Casque 0) leaves the
    // page normally and does nothing during a dialogue. Enter and leave events pass 0 as the
    // button.
    const Case kCases[] = {
        {"objcaph(Casque 0)", CInterface::kClic, 1, true, false, ""},  // taken into the hand
        {"objcmb(Casque 0)", CInterface::kClic, 1, true, false, "sound:N_Erreur"},
        {"objcmb(Casque 0)", CInterface::kClic, 2, true, false, "panel:0"},   // right press: leave
        {"objcmb(Casque 0)", CInterface::kClic, 2, true, true, ""},           // not during a dialogue
        {"objcmb(Casque 0)", CInterface::kClic, 1, false, false, ""},         // input off
        {"objcmb(Casque 0)", CInterface::kDrop, 1, true, false, ""},
        {"WOnglet3", CInterface::kEnter, 0, true, false, "hover:s76"},
        {"WOnglet3", CInterface::kLeave, 0, true, false, "hover: "},
        {"StoreAll", CInterface::kEnter, 0, true, false, "hover:s1295"},
        {"Up", CInterface::kEnter, 0, true, false, "hover:s85"},
        {"Unmount", CInterface::kEnter, 0, true, false, "hover:s87"},
        {"Unmount", CInterface::kClic, 1, true, false, "sound:N_Erreur"},   // nothing in hand
        {"Enigme", CInterface::kRelease, 1, true, false, "enigme"},
        {"WEnigmeClose", CInterface::kRelease, 1, true, false, "enigme"},
        {"Bricolage", CInterface::kEnter, 0, true, false, ""},
    };
    for (const Case& c : kCases) {
        // The cases share one inventory, so it is reset and given its combination manager and a
        // single Casque again. Otherwise an object taken by one row would still be in the hand for
        // the next.
        inventory.ResetWorkshopState();
        inventory.SetCombiManager(&f.combi);
        inventory.AddObjectToHolding("Casque", -1);
        f.hud.dialogue = c.dialogue;
        OpenWorkshop();
        f.Frame();
        f.hud.log.clear();
        Page().SetInputEnabled(c.inputOn);
        CWidget* widget = f.Named(c.widget);
        // If the page has no widget with the wanted name, this one is sent in its place. It works
        // because the page chooses its action by the widget's name, not by its identity.
        CWidget stray(c.widget, 0.9f, 0.9f, 0.01f, 0.01f, 0, -1, true, false);
        Page().SetItemState(widget ? widget : &stray, c.event, c.button);
        // Only the first line counts, since one action may log several; leaving, for instance,
        // goes on after "panel:0".
        const std::string heard = f.hud.log.empty() ? "" : f.hud.log.front();
        EXPECT_EQ(heard, c.heard) << c.widget << " event " << c.event << " button " << c.button;
        // True for the first row alone: the other rows must leave the hand empty.
        const bool taken = std::string(c.widget) == "objcaph(Casque 0)" && c.inputOn && c.event == CInterface::kClic;
        EXPECT_EQ(inventory.GetHand().name, taken ? "Casque" : "") << c.widget;
        f.Close();
    }
}

TEST_F(AtelierTest, SideButtonsOpenTheirScreensAndTheWorkshopComesBack)
{
    inventory.AddObjectToHolding("Casque", -1);
    OpenWorkshop();
    f.Frame();
    // Something must be in the hand, so that there is a cursor attachment to lose when the other
    // screen opens and to regain on return.
    Press(f.Named("objcaph(Casque 0)"));
    Release(f.Named("Menu"));
    EXPECT_EQ(f.core->screens, std::vector<std::string>{"Menus"});
    EXPECT_EQ(f.hud.Lines("restore").size(), 1u) << "the in-game interface has its widgets back";
    EXPECT_EQ(f.core->GetCursorAttachment(), nullptr);
    // The countdown delays taking the in-game widgets back: after the first frame nothing is
    // hidden yet, and after the second "hide" and "layout" are logged once each.
    EXPECT_EQ(Page().GetReturnCountdown(), 2);
    f.hud.log.clear();
    f.Frame();
    EXPECT_TRUE(f.hud.Lines("hide").empty()) << "one more frame before the other screen runs";
    f.Frame();
    EXPECT_EQ(f.hud.Lines("hide").size(), 1u);
    EXPECT_EQ(f.hud.Lines("layout").size(), 1u);
    EXPECT_EQ(f.core->GetCursorAttachment(), inventory.GetMouseLink()) << "the hand is at the cursor again";
    // Needed beside the equality above, which would also hold if both pointers were null.
    EXPECT_NE(f.core->GetCursorAttachment(), nullptr);
    EXPECT_EQ(Page().GetCursorKind(), CAtelierInterface::kCursorHand);
    Release(f.Named("Bricolage"));
    Release(f.Named("Noeuds"));
    EXPECT_EQ(f.core->screens, (std::vector<std::string>{"Menus", "CombiHistory", "Knots"}));
}

// ---- The pile -------------------------------------------------------------------------------

TEST_F(AtelierTest, ThePileShowsItsTopOnTop)
{
    // The object added last is the top of the pile, so Casque gets slot 0 and Banane slot 1.
    inventory.AddObjectToHolding("Banane", -1);
    inventory.AddObjectToHolding("Casque", -1);
    OpenWorkshop();
    f.Frame();
    CWidget* top = Page().GetHoldingSlot(0);
    CWidget* second = Page().GetHoldingSlot(1);
    EXPECT_EQ(top->GetName(), "objcaph(Casque 0)");
    EXPECT_EQ(FrameOf(top), 0);
    EXPECT_EQ(top->GetTextId(), CAtelierFixture::DescriptionId("Casque"));
    EXPECT_EQ(second->GetName(), "objcaph(Banane 1)");
    // A covered slot shows frame 1 of its picture, the top one frame 0. Only the top describes its
    // object, hence the text id of -1 on the next line.
    EXPECT_EQ(FrameOf(second), 1);
    EXPECT_EQ(second->GetTextId(), -1);
    EXPECT_EQ(Page().GetHoldingSlot(2)->GetName(), "voidcaph(2)");
    EXPECT_EQ(Page().GetHoldingSlot(2)->GetTextId(), 73);
    // An idle frame changes no picture.
    const CItem* picture = top->GetItem();
    f.Frame();
    // Comparing pointers proves the sprite was kept, where comparing frames would miss an
    // identical one built anew.
    EXPECT_EQ(top->GetItem(), picture);

    Press(top);
    EXPECT_EQ(inventory.GetHand().name, "Casque");
    EXPECT_EQ(Pile(), std::vector<std::string>{"Banane"});
    EXPECT_EQ(Page().GetCursorKind(), CAtelierInterface::kCursorHand);
    // The slot widgets stay in place and the objects move through them: after this frame, slot 0
    // is named for Banane and slot 1 is empty.
    f.Frame();
    EXPECT_EQ(top->GetName(), "objcaph(Banane 0)");
    EXPECT_EQ(second->GetName(), "voidcaph(1)");
    // Nothing goes onto the pile by hand.
    f.hud.log.clear();
    Press(second);
    EXPECT_EQ(f.hud.log, std::vector<std::string>{"timed:s102@2000"});
    EXPECT_EQ(inventory.GetHand().name, "Casque");
}

TEST_F(AtelierTest, StoreAllFillsFreeCellsRowByRow)
{
    // These two free cells tell the filling orders apart. Row by row, (5, 0) comes before (0, 2),
    // so the top object, Casque, lands in (5, 0). Column by column, the two objects would swap
    // places.
    FillTabBut(0, {{5, 0}, {0, 2}});
    inventory.AddObjectToHolding("Banane", -1);
    inventory.AddObjectToHolding("Casque", -1);
    OpenWorkshop();
    f.Frame();
    Release(f.Named("StoreAll"));
    EXPECT_EQ(inventory.GetCell(0, 5, 0).name, "Casque") << "the top goes first";
    EXPECT_EQ(inventory.GetCell(0, 0, 2).name, "Banane");
    EXPECT_TRUE(Pile().empty());
    // No frame has run since the release: StoreAll itself refreshes the cells and the pile slots.
    EXPECT_EQ(Page().GetCellWidget(5, 0)->GetName(), "objinv(Casque 5 0)");
    EXPECT_EQ(Page().GetCellWidget(0, 2)->GetName(), "objinv(Banane 0 2)");
    EXPECT_NE(Page().GetCellWidget(0, 2)->GetItem(), nullptr);
    EXPECT_EQ(Page().GetHoldingSlot(0)->GetName(), "voidcaph(0)");
    EXPECT_TRUE(f.hud.log.empty()) << "all stored: nothing said";
}

TEST_F(AtelierTest, StoreAllIntoAFullTabKeepsTheRestOnThePile)
{
    // One free cell for two objects: Casque, on top, takes it, and Banane must stay on the pile
    // and move up to slot 0.
    FillTabBut(0, {{5, 2}});
    inventory.AddObjectToHolding("Banane", -1);
    inventory.AddObjectToHolding("Casque", -1);
    OpenWorkshop();
    f.Frame();
    Page().StoreAll();
    EXPECT_EQ(inventory.GetCell(0, 5, 2).name, "Casque");
    EXPECT_EQ(Pile(), std::vector<std::string>{"Banane"});
    EXPECT_EQ(f.hud.log, std::vector<std::string>{"timed:s1299@4000"});
    EXPECT_EQ(Page().GetHoldingSlot(0)->GetName(), "objcaph(Banane 0)");
}

// ---- Cells and tabs -------------------------------------------------------------------------

TEST_F(AtelierTest, ObjectsMoveBetweenCellsAndTheHand)
{
    inventory.SetCell(0, 2, 1, Entry("Banane"));
    OpenWorkshop();
    // The pointer stays usable after the press, because taking an object renames the cell's widget
    // and removes its picture instead of replacing the widget.
    CWidget* cell = Page().GetCellWidget(2, 1);
    Press(Page().GetCellWidget(4, 0));
    EXPECT_TRUE(inventory.GetHand().name.empty()) << "an empty cell and an empty hand: nothing";
    Press(cell);
    EXPECT_EQ(inventory.GetHand().name, "Banane");
    EXPECT_EQ(cell->GetName(), "voidinv(2 1)");
    EXPECT_EQ(cell->GetItem(), nullptr);
    // A default InventoryEntry is what an emptied cell holds, so every field is compared, not just
    // the name.
    EXPECT_EQ(inventory.GetCell(0, 2, 1), InventoryEntry{});
    EXPECT_EQ(inventory.GetHandSprite()->GetSpriteFile(), "Spr\\Objet.spr");
    CWidget* other = Page().GetCellWidget(4, 0);
    Press(other);
    EXPECT_TRUE(inventory.GetHand().name.empty());
    EXPECT_EQ(other->GetName(), "objinv(Banane 4 0)");
    EXPECT_EQ(inventory.GetCell(0, 4, 0).name, "Banane");
    EXPECT_EQ(Page().GetCursorKind(), CAtelierInterface::kCursorNormal);
    // A name that no longer says what the cell holds does nothing.
    other->SetName("objinv(Casque 4 0)");
    // The cell holds Banane while the widget says Casque, so the press is refused. The next name
    // lacks its numbers, so it gives no cell at all.
    Press(other);
    EXPECT_TRUE(inventory.GetHand().name.empty());
    other->SetName("objinv(Banane)");
    Press(other);
    EXPECT_TRUE(inventory.GetHand().name.empty());
}

TEST_F(AtelierTest, SelectingATabRebuildsTheGridUnderThePuzzlePanel)
{
    inventory.SetCell(2, 0, 0, Entry("Casque"));
    OpenWorkshop();
    // Lives on the stack, so it has to be taken off the root before the test returns; the last
    // line does that.
    CWidget panel("WEnigme", 0.3f, 0.1f, 0.2f, 0.2f, 0, -1, true, false);
    Page().GetRoot()->AddChild(&panel, false);
    f.hud.enigme = &panel;
    CWidget* tab0 = f.Named("WOnglet0");
    CWidget* tab2 = f.Named("WOnglet2");
    // Each tab has a pair of frames, the even one for selected: tab 0 uses 0 and 1, tab 2 uses 4
    // and 5. The press must therefore turn 0 into 1 and 5 into 4.
    EXPECT_EQ(FrameOf(tab0), 0);
    EXPECT_EQ(FrameOf(tab2), 5);
    Press(tab2);
    EXPECT_EQ(inventory.GetCurrentTab(), 2);
    EXPECT_EQ(FrameOf(tab0), 1);
    EXPECT_EQ(FrameOf(tab2), 4);
    EXPECT_EQ(Page().GetCellWidget(0, 0)->GetName(), "objinv(Casque 0 0)");
    // Rebuilding the grid adds new children, which would cover the panel if it were not put back
    // at the end.
    EXPECT_EQ(Page().GetRoot()->GetChildren().back(), &panel);
    Press(tab2);
    EXPECT_EQ(inventory.GetCurrentTab(), 2);
    Page().GetRoot()->RemoveChild(&panel);
}

// ---- The hand -------------------------------------------------------------------------------

TEST_F(AtelierTest, TheHandIsDescribedOnceEachTimeItChanges)
{
    inventory.AddObjectToHolding("Banane", -1);
    OpenWorkshop();
    f.Frame();
    f.hud.scrollTexts.clear();
    Press(Page().GetHoldingSlot(0));
    f.Frame();
    f.Frame();
    // Two frames have run since the press, yet there is one text: the hand is described when it
    // changes, not on each frame.
    ASSERT_EQ(f.hud.scrollTexts.size(), 1u);
    EXPECT_EQ(f.hud.scrollTexts[0], "s105the Banane");
    // While a timed text shows, the description waits and comes back after.
    f.hud.timedText = true;
    f.Frame();
    f.hud.timedText = false;
    f.Frame();
    // One text from the press and one after the timed text ended. A description written during the
    // timed text would make three.
    EXPECT_EQ(f.hud.scrollTexts.size(), 2u);
}

TEST_F(AtelierTest, EnterHeldAsksForHintsOnce)
{
    OpenWorkshop();
    CKeyboard& keyboard = GetKeyboard();
    const int32_t enter = keyboard.ToPlatformCode(28);
    keyboard.SetKeyDown(enter, true);
    f.Frame();
    f.Frame();
    f.Frame();
    // The keyboard is reached through GetKeyboard(), outside the fixture, so the key is let go
    // before the checks.
    keyboard.SetKeyDown(enter, false);
    EXPECT_EQ(f.hud.Lines("enigme").size(), 1u);
    float tips = 0.0f;
    EXPECT_TRUE(CScriptFunction::GetGlobalNumber("nTipsEnigme", tips));
    EXPECT_EQ(tips, 2.0f);
    // A frame with the key up is needed for the next press to count as new; without it the key
    // would seem held throughout.
    f.Frame();
    keyboard.SetKeyDown(enter, true);
    f.Frame();
    keyboard.SetKeyDown(enter, false);
    EXPECT_EQ(f.hud.Lines("enigme").size(), 2u) << "pressed again";
    // The middle button while the left one is held asks nothing.
    auto& buttons = f.core->GetMouseButtons();
    buttons[0] = 1;
    // Lets the page see the left button held before the middle one joins it.
    f.Frame();
    buttons[2] = 1;
    f.Frame();
    buttons[0] = buttons[2] = 0;
    EXPECT_EQ(f.hud.Lines("enigme").size(), 2u);
}

// The panel plays its frames forward as it opens and backward as it closes,
// one frame a period (33 ms), and rests closed on frame 0.
TEST_F(AtelierTest, ThePanelOpensWithTheFirstCombinationAndClosesAfterTheLast)
{
    OpenWorkshop();
    f.Frame();
    EXPECT_EQ(Page().GetPanelState(), 0);
    const CWidget* panel = f.Named("WVolet");
    // Collects the starting frame and then each change, one period at a time, until the state is
    // left. The step that ends the state is still recorded, which is how the final frame gets into
    // the list. The limit of 200 keeps a stuck panel from hanging the test.
    const auto framesWhile = [&](int32_t state) {
        std::vector<int32_t> frames{FrameOf(panel)};
        for (int i = 0; i < 200 && Page().GetPanelState() == state; ++i) {
            f.Advance(33);
            f.Frame();
            if (FrameOf(panel) != frames.back())
                frames.push_back(FrameOf(panel));
        }
        return frames;
    };
    int32_t a = -1;
    int32_t b = -1;
    const auto [found, id] = f.combi.StartCombination(Entry("Banane"), Entry("Couteau"), a, b);
    ASSERT_TRUE(found);
    f.Frame();
    // States run 0 closed, 10 opening, 20 open, 30 closing, then 0 again. Starting or deleting a
    // combination takes effect at the next frame.
    EXPECT_EQ(Page().GetPanelState(), 10);
    EXPECT_EQ(f.hud.Lines("sound:N_OuvZoneMontage").size(), 1u);
    EXPECT_EQ(framesWhile(10), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Page().GetPanelState(), 20);
    // Far longer than a 33 ms period, so an animation still running would have moved off frame 3.
    f.Advance(500);
    f.Frame();
    EXPECT_EQ(FrameOf(panel), 3) << "held open";

    f.combi.DeleteCombination(id);
    f.Frame();
    EXPECT_EQ(f.hud.Lines("sound:N_FermeZoneMontage").size(), 1u);
    EXPECT_EQ(Page().GetPanelState(), 30);
    EXPECT_EQ(framesWhile(30), (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(Page().GetPanelState(), 0);
    f.Advance(500);
    f.Frame();
    EXPECT_EQ(FrameOf(panel), 0) << "held closed";
    EXPECT_EQ(f.hud.Lines("sound:N_FermeZoneMontage").size(), 1u);
}

// A combination opened again while the panel closes plays it forward from
// where it stands.
TEST_F(AtelierTest, ThePanelClosingOpensAgainForward)
{
    OpenWorkshop();
    int32_t a = -1;
    int32_t b = -1;
    const auto [found, id] = f.combi.StartCombination(Entry("Banane"), Entry("Couteau"), a, b);
    ASSERT_TRUE(found);
    for (int i = 0; i < 200 && Page().GetPanelState() != 20; ++i) {
        f.Advance(33);
        f.Frame();
    }
    f.combi.DeleteCombination(id);
    f.Frame();
    // One period of closing takes the panel from frame 3 to 2, leaving it partway when the new
    // combination starts.
    f.Advance(33);
    f.Frame();
    const CWidget* panel = f.Named("WVolet");
    ASSERT_EQ(FrameOf(panel), 2);
    ASSERT_TRUE(f.combi.StartCombination(Entry("Banane"), Entry("Couteau"), a, b).first);
    f.Frame();
    EXPECT_EQ(Page().GetPanelState(), 10);
    f.Advance(33);
    f.Frame();
    // From frame 2, one period forward gives 3, the last frame, so the state reaches 20 in the
    // same step. Restarting from 0 would show 1.
    EXPECT_EQ(FrameOf(panel), 3);
    EXPECT_EQ(Page().GetPanelState(), 20);
}

}  // namespace
