/*
 * Saves the workshop to a byte record and loads it back, checking that the state returns whole and
 * that a damaged record is refused without touching what is there. The record holds the
 * inventory's own part followed by the rule book's combinations, so both are filled, cleared and
 * compared. Save and Load are also given the current time, which lets objects that change with age
 * keep their age across a pause. Comparing two saved records serves as the test for unchanged
 * state.
 */
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/WorkshopChunk.h"
#include "game/WorkshopInventory.h"
#include "tests/support/AtelierFixture.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

class WorkshopChunkTest : public ::testing::Test {
protected:
    WorkshopChunkTest() : inventory(GetWorkshopInventory()) {}

    // Tab 0 with Banane at (1, 1), tab 3 with Casque at (5, 2), two on the
    // pile, hot resin in hand made 50 s ago, an open combination, two flags
    // and a recipe in the history.
    void Fill()
    {
        // Times are kept as 32-bit milliseconds. Subtracting from now gives each object a known
        // age at the moment of saving.
        const int32_t now = int32_t(f.Now());
        inventory.SetCell(0, 1, 1, {"Banane", 4, now - 1000});
        inventory.SetCell(3, 5, 2, {"Casque", -1, now - 2000});
        // The newest object goes to the front of the pile, so Couteau ends up at index 0 and
        // Corde, with instance 7, at index 1.
        inventory.AddObjectToHolding("Corde", 7);
        inventory.AddObjectToHolding("Couteau", -1);
        inventory.SetHand({"ResineChaude", 9, now - 50000}, "Spr\\Objet.spr");
        int32_t a = -1;
        int32_t b = -1;
        const auto [found, id] = f.combi.StartCombination({"Banane", -1, now}, {"Couteau", -1, now}, a, b);
        ASSERT_TRUE(found);
        inventory.SetCurrentCombination(id);
        inventory.SetCurrentTab(3);
        inventory.SetWorkshopFlag("VoixOff4396", 1);
        inventory.SetWorkshopFlag("Combi001", 1);
        inventory.GetHistorySet().insert("Combi015a");
    }
    std::vector<uint8_t> Save()
    {
        CByteWriter out;
        EXPECT_TRUE(WorkshopChunk::Save(out, f.Now()));
        return out.Bytes();
    }
    bool Load(const std::vector<uint8_t>& bytes)
    {
        CByteReader in(bytes);
        return WorkshopChunk::Load(in, f.Now());
    }

    // Members are built in the order they are declared, so the fixture stands ready before the
    // reference to the shared inventory is taken.
    CAtelierFixture f;
    CWorkshopInventory& inventory;
};

TEST_F(WorkshopChunkTest, TheWorkshopComesBackAsItWasSaved)
{
    Fill();
    const std::vector<uint8_t> saved = Save();
    std::vector<std::string> shown;
    // The display is set before the reset and the load, so the last name it records is the one the
    // load put in the hand.
    inventory.SetHandDisplay([&](CSprItem* sprite) { shown.push_back(sprite ? sprite->GetName() : "-"); });
    inventory.ResetWorkshopState();
    // The open combination belongs to the rule book and is deleted separately. Left in place, it
    // could be mistaken below for one brought back by the load.
    f.combi.DeleteCombination(f.combi.GetFirstCombinationId());
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(inventory.GetCell(0, 1, 1), (InventoryEntry{"Banane", 4, int32_t(f.Now()) - 1000}));
    EXPECT_EQ(inventory.GetCell(3, 5, 2).name, "Casque");
    ASSERT_EQ(inventory.GetHolding().size(), 2u);
    EXPECT_EQ(inventory.GetHolding()[0].name, "Couteau");
    EXPECT_EQ(inventory.GetHolding()[1].instance, 7);
    EXPECT_EQ(inventory.GetHand(), (InventoryEntry{"ResineChaude", 9, int32_t(f.Now()) - 50000}));
    ASSERT_NE(inventory.GetHandSprite(), nullptr);
    EXPECT_EQ(inventory.GetHandSprite()->GetSpriteFile(), "Spr\\Objet.spr");
    EXPECT_EQ(shown.back(), "ResineChaude") << "the in-game interface shows the restored hand";
    EXPECT_TRUE(inventory.IsHandRestored());
    EXPECT_EQ(inventory.GetCurrentTab(), 3);
    EXPECT_NE(inventory.GetCurrentCombination(), -1);
    EXPECT_EQ(f.combi.GetOpenCombinations().size(), 1u);
    EXPECT_EQ(inventory.GetWorkshopFlag("VoixOff4396"), 1);
    EXPECT_EQ(inventory.GetHistorySet(), std::set<std::string>{"Combi015a"});
    EXPECT_EQ(Save(), saved) << "saved again, byte for byte";
    // The fuzzing seeds are these records.
    if (const char* seeds = std::getenv("WORKSHOP_CHUNK_SEEDS")) {
        std::ofstream(std::string(seeds) + "/filled.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
        // The reset destroys the state checked above, so this part has to stay at the end of the
        // test.
        inventory.ResetWorkshopState();
        const std::vector<uint8_t> empty = Save();
        std::ofstream(std::string(seeds) + "/empty.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(empty.data()), std::streamsize(empty.size()));
    }
}

TEST_F(WorkshopChunkTest, AHotResinGoesOnCoolingAfterTheLoad)
{
    Fill();
    const std::vector<uint8_t> saved = Save();
    inventory.ResetWorkshopState();
    // The hour between saving and loading does not count: the resin was 50 s old when saved and is
    // 50 s old again after the load. Nine seconds more make 59 s, and the last 1001 ms carry it
    // just past the minute.
    f.Advance(3600000);  // loaded an hour later
    ASSERT_TRUE(Load(saved));
    f.Advance(9000);
    inventory.UpdateTimedObjects();
    EXPECT_EQ(inventory.GetHand().name, "ResineChaude") << "59 s old";
    f.Advance(1001);
    inventory.UpdateTimedObjects();
    EXPECT_EQ(inventory.GetHand().name, "ResineFroide");
}

TEST_F(WorkshopChunkTest, DamagedRecordsChangeNothing)
{
    inventory.SetCell(0, 1, 1, {"Banane", 4, 5});
    const std::vector<uint8_t> good = Save();
    // Overwrites one little-endian 32-bit field in a copy of the good record. With one cell filled
    // in tab 0, the offsets are: 0 the tab count, 4 the first tab's index, 8 its cell count, 12
    // and 16 the cell's column and row, 20 the length of its name.
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = good;
        CByteWriter::StoreLittle(bytes.data() + offset, uint32_t(value), 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The bad values sit just past the grid's limits: five tabs, six columns and three rows make
    // 18 cells in a tab, so 19 is one too many.
    const Case kCases[] = {
        {"negative tab count", patched(0, -1)},
        {"huge tab count", patched(0, 0x7FFFFFFF)},
        {"tab index 5", patched(4, 5)},
        {"tab index -1", patched(4, -1)},
        {"19 cells", patched(8, 19)},
        {"column 6", patched(12, 6)},
        {"row 3", patched(16, 3)},
        {"row -1", patched(16, -1)},
        {"name of 300 bytes", patched(20, 300)},
        {"name longer than the record", patched(20, 100000)},
    };
    // The state before the bad loads differs from the one in the record, so even a partly applied
    // load would show in the comparison.
    inventory.ResetWorkshopState();
    inventory.SetCell(2, 0, 0, {"Corde", 1, 1});
    inventory.AddObjectToHolding("Casque", -1);
    const std::vector<uint8_t> before = Save();
    for (const Case& c : kCases) {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(Save(), before) << c.what;
    }
    // Every cut of the workshop's own part, then cuts through the rule book's
    // record (whose own tests cut it at every byte).
    CByteWriter rules;
    f.combi.Save(rules, f.Now());
    // The rule book's record comes last, so taking its size from the whole gives the length of the
    // workshop's own part. Cuts go byte by byte up to 16 bytes beyond that point, then in steps of
    // 97 to keep the test short.
    const size_t own = good.size() - rules.Size();
    for (size_t size = 0; size < good.size(); size += size < own + 16 ? 1 : 97) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        EXPECT_FALSE(Load(cut)) << "cut at " << size;
    }
    EXPECT_EQ(Save(), before);
    // The undamaged record still loads, which shows that the refusals came from the damage and not
    // from the state they left behind.
    EXPECT_TRUE(Load(good));
    EXPECT_EQ(inventory.GetCell(0, 1, 1).name, "Banane");
}

}  // namespace
