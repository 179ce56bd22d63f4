/*
 * Exercises the workshop inventory, where an object can lie in a grid cell, on the pile, in the
 * hand or in a combination being made. Objects are known by name, and the tests check that
 * counting, removing and changing reach these places in a fixed order. The hand is followed
 * further, to the sprite shown by the interface and the link that hangs from the mouse cursor.
 * Objects that cool are tested by moving a clock by hand and then calling UpdateTimedObjects,
 * which compares that clock with the time stored in the entry.
 */
#include "core/Interface.h"
#include "game/AdventureCore.h"
#include "game/CombiManager.h"
#include "game/WorkshopInventory.h"
#include "platform/Clock.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/StringTableWriter.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A global, so the time source can read it without capturing anything. The fixture sets it to
// 100000 for each test, which is why expected times below can be written as plain numbers.
uint64_t g_milliseconds = 0;

// The inventory over a bare game core with global items, an interface page
// with the objects' descriptions, a combination manager and a clock driven
// by hand.
class WorkshopInventoryTest : public ::testing::Test {
protected:
    WorkshopInventoryTest()
    {
        g_milliseconds = 100000;
        Platform::SetTimeSource([] { return g_milliseconds * 1000000; });
        m_core = new CAdventureCore(m_install.ExecutablePath());
        CCore::SetInstance(m_core);
        // These names have a global item for the core to find. Others, such as Inconnu, can still
        // be put on the pile, but AddObjectToHolding then returns null.
        for (const char* name : {"Banane", "Casque", "Corde", "CasquePleinDEau", "ResineFroide"}) {
            auto* item = new CSprItem;
            item->SetName(name);
            m_core->AddItem(item);
        }
        // Banane is the one object described on the page. The others stand for objects whose
        // description cannot be found.
        m_pageItem.SetName("Banane");
        m_pageItem.SetShortDescriptionId(10);
        m_pageItem.SetLongDescriptionId(11);
        m_pageItem.SetThirdDescriptionId(12);
        m_page.AddItem(&m_pageItem);
        m_inventory.ResetWorkshopState();
        m_inventory.SetInterface(&m_page);
        m_inventory.SetCombiManager(&m_combi);
        // Records each call to the display, with "-" for an empty hand, so a test can check the
        // whole sequence and not just the last state.
        m_inventory.SetHandDisplay([this](CSprItem* sprite) { m_shown.push_back(sprite ? sprite->GetName() : "-"); });
    }
    ~WorkshopInventoryTest() override
    {
        // The display goes first because its lambda uses the fixture; the reset that follows can
        // then no longer call it. The core is still in place during that reset.
        m_inventory.SetHandDisplay({});
        m_inventory.ResetWorkshopState();
        CCore::SetInstance(nullptr);
        Platform::SetTimeSource({});
    }

    // Lists the pile from the top down, the most recently added object first.
    std::vector<std::string> Holding() const
    {
        std::vector<std::string> names;
        for (const InventoryEntry& entry : m_inventory.GetHolding())
            names.push_back(entry.name);
        return names;
    }
    // The time is cut to its low 32 bits, so past 2^32 ms it starts again from 0. Entries compared
    // in the tests follow the same rule.
    InventoryEntry Now(const std::string& name) const { return {name, -1, int32_t(uint32_t(g_milliseconds))}; }

    CCoreInstall m_install;
    CAdventureCore* m_core = nullptr;
    CInterface m_page{1024, 768};
    CSprItem m_pageItem;
    CCombiManager m_combi;
    CWorkshopInventory m_inventory;
    std::vector<std::string> m_shown;
};

TEST_F(WorkshopInventoryTest, NewObjectsGoOnTopOfThePile)
{
    EXPECT_EQ(m_inventory.AddObjectToHolding("Banane", -1), m_core->FindGlobalItem("Banane"));
    g_milliseconds += 5;
    EXPECT_EQ(m_inventory.AddObjectToHolding("Casque", 7), m_core->FindGlobalItem("Casque"));
    EXPECT_EQ(m_inventory.AddObjectToHolding("Inconnu", -1), nullptr);
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Inconnu", "Casque", "Banane"}));
    // Index 1, since Inconnu lies above it. The clock stood at 100000 + 5 when Casque was added.
    EXPECT_EQ(m_inventory.GetHolding()[1], (InventoryEntry{"Casque", 7, 100005}));
    EXPECT_EQ(m_inventory.PopHoldingFront().name, "Inconnu");
    EXPECT_EQ(m_inventory.PopHoldingFront().name, "Casque");
    EXPECT_EQ(m_inventory.PopHoldingFront().name, "Banane");
    // Popping an empty pile is allowed and gives a default entry.
    EXPECT_EQ(m_inventory.PopHoldingFront(), InventoryEntry{});
}

TEST_F(WorkshopInventoryTest, RemovalTakesEveryCopyOrTheFirstOne)
{
    // Puts five Corde in play: two in cells, two on the pile, one in the hand. Banane and Casque
    // are there to show that other objects stay put.
    auto fill = [&] {
        m_inventory.ResetWorkshopState();
        m_inventory.SetCell(0, 1, 1, Now("Corde"));
        m_inventory.SetCell(3, 5, 2, Now("Corde"));
        m_inventory.SetCell(3, 0, 0, Now("Banane"));
        m_inventory.AddObjectToHolding("Casque", -1);
        m_inventory.AddObjectToHolding("Corde", -1);
        m_inventory.AddObjectToHolding("Corde", -1);
        m_inventory.PutObjectInHand("Corde");
    };
    fill();
    EXPECT_EQ(m_inventory.CountObject("Corde"), 5);
    EXPECT_TRUE(m_inventory.RemoveObjectFromInventory("Corde", false));
    EXPECT_EQ(m_inventory.CountObject("Corde"), 0);
    EXPECT_FALSE(m_inventory.HasObject("Corde", true));
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Casque"}));
    EXPECT_EQ(m_inventory.GetHandSprite(), nullptr);
    EXPECT_EQ(m_inventory.GetCell(3, 0, 0).name, "Banane");
    EXPECT_FALSE(m_inventory.RemoveObjectFromInventory("Corde", false));
    // The emptied cells and the empty hand hold no object named "".
    EXPECT_FALSE(m_inventory.HasObject("", true));
    EXPECT_EQ(m_inventory.CountObject(""), 0);
    EXPECT_FALSE(m_inventory.RemoveObjectFromInventory("", false));
    EXPECT_FALSE(m_inventory.ChangeObject("", "Corde"));
    EXPECT_EQ(m_inventory.CountObject("Corde"), 0);

    fill();
    // With true, one copy goes per call: first the cells, then the pile, then the hand. The five
    // calls below take cell (0, 1, 1), cell (3, 5, 2), the two on the pile from the top, and at
    // last the one in the hand.
    EXPECT_TRUE(m_inventory.RemoveObjectFromInventory("Corde", true));
    EXPECT_EQ(m_inventory.CountObject("Corde"), 4);
    EXPECT_EQ(m_inventory.GetCell(0, 1, 1), InventoryEntry{}) << "the first cell in tab, column, row order";
    m_inventory.RemoveObjectFromInventory("Corde", true);
    m_inventory.RemoveObjectFromInventory("Corde", true);
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Corde", "Casque"})) << "the pile from the top";
    m_inventory.RemoveObjectFromInventory("Corde", true);
    m_inventory.RemoveObjectFromInventory("Corde", true);
    EXPECT_EQ(m_inventory.GetHand(), InventoryEntry{});
}

TEST_F(WorkshopInventoryTest, ObjectsPlacedInFormulasCountToo)
{
    m_inventory.SetCell(2, 4, 1, Now("Banane"));
    int32_t slotA = 0;
    int32_t slotB = 0;
    m_combi.StartCombination(Now("Banane"), Now("Couteau"), slotA, slotB);
    // One Banane is in the cell and one in the combination. The flag of HasObject decides whether
    // combinations are searched too, and Couteau exists nowhere else.
    EXPECT_EQ(m_inventory.CountObject("Banane"), 2);
    EXPECT_TRUE(m_inventory.HasObject("Couteau", true));
    EXPECT_FALSE(m_inventory.HasObject("Couteau", false));
    EXPECT_FALSE(m_inventory.HasObject("banane", true)) << "names are exact";
    m_combi.RemoveObjectFromCombination(m_combi.GetFirstCombinationId(), "Couteau");
    EXPECT_FALSE(m_inventory.HasObject("Couteau", true)) << "a slot taken back holds nothing";
}

TEST_F(WorkshopInventoryTest, TheHandGoesBackOnThePile)
{
    // With nothing in the hand this does nothing: no nameless entry reaches the pile and the
    // display is not called.
    m_inventory.ReturnHandToHolding();
    EXPECT_TRUE(Holding().empty());
    m_inventory.PutObjectInHand("Banane");
    ASSERT_NE(m_inventory.GetHandSprite(), nullptr);
    EXPECT_EQ(m_inventory.GetHandSprite()->GetName(), "Banane");
    m_inventory.AttachMouseLink(*m_inventory.GetHandSprite());
    EXPECT_EQ(m_core->GetCursorAttachment(), m_inventory.GetMouseLink());
    EXPECT_EQ(m_inventory.GetMouseLink()->GetName(), "MouseLink");

    // Filling a hand that already holds something sends the old object to the pile first and takes
    // the link off the cursor, since that link showed the old object.
    m_inventory.PutObjectInHand("Casque");
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Banane"}));
    EXPECT_EQ(m_core->GetCursorAttachment(), nullptr);
    EXPECT_EQ(m_inventory.GetMouseLink(), nullptr);

    m_inventory.SetCell(1, 2, 2, Now("Corde"));
    // Taking an object moves it: its cell is emptied, and Casque, held until now, goes on top of
    // the pile.
    m_inventory.TakeObjectToHand("Corde");
    EXPECT_EQ(m_inventory.GetHand().name, "Corde");
    EXPECT_EQ(m_inventory.GetCell(1, 2, 2), InventoryEntry{});
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Casque", "Banane"}));

    m_inventory.AttachMouseLink(*m_inventory.GetHandSprite());
    m_inventory.ClearObjectInHand();
    EXPECT_EQ(m_inventory.GetHand(), InventoryEntry{});
    EXPECT_NE(m_core->GetCursorAttachment(), nullptr) << "clearing leaves the cursor alone";
    m_inventory.DropObjectInHand();
    EXPECT_EQ(m_core->GetCursorAttachment(), nullptr);
    // Replacing a held object shows an empty hand before the new one, which gives the pairs "-",
    // "Casque" and "-", "Corde". Clearing and then dropping add a single "-" between them.
    EXPECT_EQ(m_shown, (std::vector<std::string>{"Banane", "-", "Casque", "-", "Corde", "-"}));
}

TEST_F(WorkshopInventoryTest, ChangingAnObjectMadeInTheSameMillisecondTakes)
{
    // The clock does not move during this test, so the old and the new object carry the same time.
    // The change must therefore not depend on the time to tell them apart.
    m_inventory.AddObjectToHolding("Casque", -1);
    m_inventory.SetCell(0, 0, 0, Now("Casque"));
    EXPECT_TRUE(m_inventory.ChangeObject("Casque", "CasquePleinDEau"));
    EXPECT_EQ(m_inventory.GetHolding()[0].name, "CasquePleinDEau");
    EXPECT_EQ(m_inventory.GetCell(0, 0, 0).name, "CasquePleinDEau");
    EXPECT_EQ(m_inventory.GetHolding()[0].instance, 1) << "numbers come from the combination manager";
    EXPECT_FALSE(m_inventory.ChangeObject("Casque", "CasquePleinDEau"));
    // Changing an object to the empty name removes it from both the pile and the cell.
    EXPECT_TRUE(m_inventory.ChangeObject("CasquePleinDEau", ""));
    EXPECT_EQ(m_inventory.CountObject("CasquePleinDEau"), 0);
    EXPECT_TRUE(Holding().empty());
}

// Each row: where the boiling-water helmet is, when it got its name; it has
// cooled 20 s later and not a millisecond before.
TEST_F(WorkshopInventoryTest, BoilingWaterCoolsAfterTwentySecondsWherever)
{
    enum Place { kCell, kPile, kHand };
    struct Row {
        Place place;
        uint64_t made;
    };
    // The last two rows cross the end of the 32-bit clock. An object made 5000 ms before it is
    // checked when the counter reads 15000, and the difference must still come out as 20000. The
    // one made 20000 ms before it reaches its limit just as the counter returns to 0.
    const Row kRows[] = {
        {kCell, 100000}, {kPile, 100000}, {kHand, 100000}, {kHand, (uint64_t(1) << 32) - 5000},
        {kCell, (uint64_t(1) << 32) - 20000},
    };
    for (const Row& row : kRows) {
        // The rows share one inventory, so a helmet cooled in the previous row would spoil the
        // counts without this reset.
        m_inventory.ResetWorkshopState();
        g_milliseconds = row.made;
        const std::string label = std::to_string(int(row.place)) + " made at " + std::to_string(row.made);
        if (row.place == kCell)
            m_inventory.SetCell(4, 5, 2, Now("CasquePleinDEauBouillante"));
        else if (row.place == kPile)
            m_inventory.AddObjectToHolding("CasquePleinDEauBouillante", -1);
        else
            m_inventory.PutObjectInHand("CasquePleinDEauBouillante");
        if (row.place == kHand)
            m_inventory.AttachMouseLink(*m_inventory.GetHandSprite());
        // The limit itself is not enough: at exactly 20000 ms the helmet is still boiling, and one
        // millisecond more cools it.
        g_milliseconds = row.made + 20000;
        m_inventory.UpdateTimedObjects();
        EXPECT_EQ(m_inventory.CountObject("CasquePleinDEau"), 0) << label;
        g_milliseconds = row.made + 20001;
        m_inventory.UpdateTimedObjects();
        EXPECT_EQ(m_inventory.CountObject("CasquePleinDEau"), 1) << label;
        EXPECT_EQ(m_inventory.CountObject("CasquePleinDEauBouillante"), 0) << label;
        if (row.place != kHand)
            continue;
        // The cooled helmet starts with the time of its change, not the time the boiling one was
        // made. The display and the cursor's link have to follow the new object as well.
        EXPECT_EQ(m_inventory.GetHand().time, int32_t(uint32_t(row.made + 20001))) << label;
        EXPECT_EQ(m_inventory.GetHandSprite()->GetName(), "CasquePleinDEau") << label;
        EXPECT_EQ(m_shown.back(), "CasquePleinDEau") << label;
        ASSERT_NE(m_inventory.GetMouseLink(), nullptr) << label;
        EXPECT_EQ(m_core->GetCursorAttachment(), m_inventory.GetMouseLink()) << label;
    }
}

TEST_F(WorkshopInventoryTest, HotResinCoolsAfterAMinuteAndAClockSteppingBackWaits)
{
    m_inventory.AddObjectToHolding("ResineChaude", -1);
    // The object now seems to be made 1000 ms in the future. Read as an unsigned age that would be
    // nearly 2^32 ms, and the resin would cool at once.
    g_milliseconds -= 1000;
    m_inventory.UpdateTimedObjects();
    EXPECT_EQ(Holding(), (std::vector<std::string>{"ResineChaude"})) << "a step back counts as no time";
    // Takes back the step and adds 60001 ms, so the resin, made at 100000, is checked at 160001.
    g_milliseconds += 1000 + 60001;
    m_inventory.UpdateTimedObjects();
    EXPECT_EQ(Holding(), (std::vector<std::string>{"ResineFroide"}));
}

TEST_F(WorkshopInventoryTest, DescriptionsComeFromTheInterfaceItem)
{
    EXPECT_EQ(m_inventory.GetObjectDescrId("Banane"), 10);
    EXPECT_EQ(m_inventory.GetObjectLongDescrId("Banane"), 11);
    EXPECT_EQ(m_inventory.GetObjectDescrId2("Banane"), 12);
    // Casque has a global item but none on the page, and the page is where descriptions are looked
    // up, so the answer is -1.
    EXPECT_EQ(m_inventory.GetObjectDescrId("Casque"), -1);
    EXPECT_EQ(m_inventory.GetObjectLongDescrId("Casque"), -1);
}

TEST_F(WorkshopInventoryTest, CellsOutsideTheGridAreRefused)
{
    // Each call is one step outside a single limit: tabs run from 0 to 4, columns from 0 to 5 and
    // rows from 0 to 2. Reading outside gives an empty entry, and the final count shows that no
    // refused object was stored elsewhere.
    EXPECT_FALSE(m_inventory.SetCell(5, 0, 0, Now("Banane")));
    EXPECT_FALSE(m_inventory.SetCell(0, 6, 0, Now("Banane")));
    EXPECT_FALSE(m_inventory.SetCell(0, 0, 3, Now("Banane")));
    EXPECT_FALSE(m_inventory.SetCell(-1, 0, 0, Now("Banane")));
    EXPECT_EQ(m_inventory.GetCell(9, 9, 9), InventoryEntry{});
    EXPECT_EQ(m_inventory.CountObject("Banane"), 0);
}

}  // namespace

namespace {

TEST_F(WorkshopInventoryTest, TheHandDescriptionNamesTheObjectAndWhatItCanBeUsedFor)
{
    CStringTableWriter table;
    table.Add(105, "In hand: ");
    table.Add(10, "a banana");
    table.Add(11, "Ripe.");
    table.Add(12, "~hidden");
    table.Add(4400, "Iron.");
    table.Add(4401, "Comes apart.");
    table.Add(4402, "Can be emptied.");
    const std::vector<uint8_t> bytes = table.Build();
    ASSERT_TRUE(m_core->GetStringManager().Load(bytes));

    EXPECT_EQ(m_inventory.BuildHandDescription(), "");
    m_inventory.PutObjectInHand("Banane");
    // String 105 leads, followed by the short description; the long one comes after a blank line.
    EXPECT_EQ(m_inventory.BuildHandDescription(), "In hand: a banana\r\n\r\nRipe.");
    m_pageItem.SetLongDescriptionId(12);
    EXPECT_EQ(m_inventory.BuildHandDescription(), "In hand: a banana") << "a long text beginning with ~ is left out";

    // The flask is given no description numbers, so nothing follows the lead text. The two lines
    // after it are chosen by the object's name; string 4402 is in the table to show that it is
    // left out for this one.
    CSprItem flask;
    flask.SetName("CorneAPoudreFerree");
    m_page.AddItem(&flask);
    m_inventory.PutObjectInHand("CorneAPoudreFerree");
    EXPECT_EQ(m_inventory.BuildHandDescription(), "In hand: \r\n\r\nIron.\r\n\r\nComes apart.");
    m_inventory.ClearObjectInHand();
    // The flask is a local object, so the page has to forget it before the test ends and the flask
    // is destroyed.
    m_page.RemoveItemByName("CorneAPoudreFerree");
}

}  // namespace
