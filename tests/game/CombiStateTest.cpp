/*
 * Checks that a manager's whole state survives being saved to bytes and loaded again, and that a
 * malformed record is refused without changing the manager. Saving and loading both take the
 * current time, because entries are stored with their age and not their time stamp. Comparing two
 * saved records made at the same time serves as the test for equal state throughout.
 */
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/CombiManager.h"
#include "tests/support/WorkshopSession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// A failed save is noted as a test failure, but the bytes written so far are still returned.
std::vector<uint8_t> Record(const CCombiManager& manager, uint32_t now)
{
    CByteWriter out;
    EXPECT_TRUE(manager.Save(out, now));
    return out.Bytes();
}

bool LoadInto(CCombiManager& manager, const std::vector<uint8_t>& bytes, uint32_t now)
{
    CByteReader in(bytes);
    return manager.Load(in, now);
}

TEST(CombiStateTest, RoundTripIsByteExactAndGivesTheSameAnswers)
{
    CCombiManager played;
    PlayWorkshopSession(played, 1000);
    // The same time is used for saving, loading and saving again. With another one the stored ages
    // would differ, and so would the bytes.
    const std::vector<uint8_t> saved = Record(played, 4000);

    CCombiManager loaded;
    // Adds a recipe and a decomposable name that the record lacks, to show that loading replaces
    // both tables and does not merge into them.
    loaded.AddRecipe("Combi999", false, "A", "B", "=", "[C]");
    ASSERT_TRUE(LoadInto(loaded, saved, 4000));
    EXPECT_EQ(Record(loaded, 4000), saved);
    EXPECT_EQ(DescribeCombiManager(loaded, 4000), DescribeCombiManager(played, 4000));
    EXPECT_EQ(loaded.GetRecipe("Combi999"), nullptr) << "the saved table replaces the whole table";
    EXPECT_FALSE(loaded.IsDecomposable("C"));
}

TEST(CombiStateTest, RecordLayout)
{
    CCombiManager manager;
    // Sorts first among the recipes, so its known contents can be read right after the names.
    manager.AddRecipe("Combi001", false, "A", "B", "=", "C");  // replaces the shipped recipe
    manager.NewId();
    const std::vector<uint8_t> bytes = Record(manager, 100);
    CByteReader in(bytes);
    // Lists start with their count. A name is an int32 length followed by its text, and the names
    // come in sorted order.
    EXPECT_EQ(in.ReadI32(), 11);  // decomposable names
    EXPECT_EQ(in.ReadString(), "BouteilleDeRhum");
    for (int i = 1; i < 11; ++i)
        in.ReadString();
    EXPECT_EQ(in.ReadI32(), 30);  // recipes
    EXPECT_EQ(in.ReadString(), "Combi001");
    EXPECT_EQ(in.ReadI32(), 0);  // takes apart only
    EXPECT_EQ(in.ReadI32(), 1);  // switched on
    EXPECT_EQ(in.ReadI32(), 2);  // ingredients
    EXPECT_EQ(in.ReadString(), "A");
    EXPECT_EQ(in.ReadI32(), -1);  // no time: no age
    EXPECT_EQ(in.ReadI32(), -1);  // instance
    EXPECT_EQ(in.ReadI32(), 0);   // state
    EXPECT_EQ(in.ReadI32(), 0);   // tool
    EXPECT_EQ(in.ReadI32(), 0);   // hidden
    EXPECT_TRUE(in.Ok());
    // The tail: no open, no done combination, the counter.
    CByteReader tail(std::span<const uint8_t>(bytes).last(12));
    // Three int32 words make up the 12 bytes. The counter is 1 because of the single NewId above.
    EXPECT_EQ(tail.ReadI32(), 0);
    EXPECT_EQ(tail.ReadI32(), 0);
    EXPECT_EQ(tail.ReadI32(), 1);
}

TEST(CombiStateTest, LoadingBringsBackTheSavedSwitches)
{
    CCombiManager saved;
    saved.EnableRecipe("Combi004", false);
    const std::vector<uint8_t> bytes = Record(saved, 0);

    CCombiManager manager;
    int32_t slotA = 0;
    int32_t slotB = 0;
    // Opens a combination and moves the counter to 1, so that the load has something to undo.
    EXPECT_EQ(manager.GetRecipeId(manager.StartCombination({"GrosseCorde"}, {"Corde"}, slotA, slotB).second),
              "Combi004");
    ASSERT_TRUE(LoadInto(manager, bytes, 0));
    EXPECT_EQ(manager.GetFirstCombinationId(), -1) << "the open combinations are the saved ones";
    EXPECT_EQ(manager.PeekNextId(), 0);
    EXPECT_EQ(manager.GetRecipeId(manager.StartCombination({"GrosseCorde"}, {"Corde"}, slotA, slotB).second),
              "Combi005");
}

TEST(CombiStateTest, ACombinationWhoseRecipeIsNotSavedHasNone)
{
    CCombiManager manager;
    manager.AddRecipe("A0", false, "Hamecon", "Corde", "=", "Ligne");
    int32_t slotA = 0;
    int32_t slotB = 0;
    const int32_t id = manager.StartCombination({"Hamecon"}, {"Corde"}, slotA, slotB).second;
    ASSERT_EQ(manager.GetRecipeId(id), "A0");
    CByteWriter out;
    manager.Save(out, 0);
    std::vector<uint8_t> bytes = out.Bytes();
    // Rename the saved recipe "A0" to "B0": the combination still names "A0".
    const std::vector<uint8_t> recipeName{2, 0, 0, 0, 'A', '0', 0, 0, 0, 0};
    // The pattern is the length 2, the text "A0" and the zero word after a recipe's name. Recipes
    // are written before combinations, so the first hit is the recipe.
    const auto at = std::search(bytes.begin(), bytes.end(), recipeName.begin(), recipeName.end());
    ASSERT_NE(at, bytes.end());
    // Steps over the four length bytes to the letter. The length stays the same, so nothing after
    // it shifts.
    at[4] = 'B';

    CCombiManager loaded;
    ASSERT_TRUE(LoadInto(loaded, bytes, 0));
    EXPECT_NE(loaded.GetRecipe("B0"), nullptr);
    // A recipe id that cannot be found is blanked and the record still loads. The combination has
    // its own formula and keeps its slots and results.
    EXPECT_EQ(loaded.GetRecipeId(id), "");
    EXPECT_EQ(loaded.GetCombination(id)->formula.ingredients, manager.GetCombination(id)->formula.ingredients);
    EXPECT_EQ(loaded.GetCombination(id)->formula.results, manager.GetCombination(id)->formula.results);
}

// Each row: a time stamp, when the record is written and read, when the age
// is asked; then the age.
TEST(CombiStateTest, AnEntryKeepsItsAgeAcrossSaveAndLoad)
{
    struct Row {
        const char* label;
        uint32_t made, saved, loaded, asked;
        uint32_t age;
    };
    // First row: 6000 - 1000 gives an age of 5000 when saved, and 300 ms after loading it is 5300.
    // In the second row saving falls at 904, past the wrap, and unsigned subtraction still gives
    // 5000. In the last row the stamp becomes 85000, which lies after the asked 80000, so the age
    // is 0.
    const Row kRows[] = {
        {"5000 ms old, then 300 ms after loading", 1000, 6000, 90000, 90300, 5300},
        {"made before the timer wrapped", 0xFFFFF000u, 0xFFFFF000u + 5000, 0xFFFFFFF0u, 0xFFFFFFF0u + 300, 5300},
        {"loaded just before the wrap", 1000, 6000, 0xFFFFFF00u, 0xFFFFFF00u + 1000, 6000},
        {"a timer that stepped back before saving", 9000, 4000, 100, 100, 0},
        {"a timer that stepped back after loading", 1000, 6000, 90000, 80000, 0},
    };
    for (const Row& row : kRows) {
        CCombiManager manager;
        int32_t slotA = 0;
        int32_t slotB = 0;
        // Stamps from the upper half of the range become negative as int32. Only -1 means no time,
        // so 0xFFFFF000, which is -4096, must still count as a stamp.
        const int32_t id =
            manager.StartCombination({"Banane", 7, int32_t(row.made)}, {"Couteau", 8, -1}, slotA, slotB).second;
        CCombiManager loaded;
        ASSERT_TRUE(LoadInto(loaded, Record(manager, row.saved), row.loaded)) << row.label;
        const auto& slots = loaded.GetCombination(id)->formula.ingredients;
        EXPECT_EQ(AgeMilliseconds(slots[0].entry.time, row.asked), row.age) << row.label;
        EXPECT_EQ(slots[0].entry.instance, 7) << row.label;
        EXPECT_EQ(slots[1].entry.time, -1) << row.label << ": an entry without time keeps none";
    }
}

TEST(CombiStateTest, EveryCutOfTheRecordIsRefusedAndChangesNothing)
{
    CCombiManager played;
    PlayWorkshopSession(played, 50);
    const std::vector<uint8_t> bytes = Record(played, 60);

    CCombiManager manager;
    // Makes the manager differ from a newly built one, so that a refused load which resets it is
    // noticed as well.
    manager.EnableRecipe("Combi021", false);
    const std::vector<uint8_t> before = Record(manager, 60);
    // Tries each shorter length from 0 up, so the cut falls inside each field once. The manager is
    // compared only after the loop, which also catches changes that add up.
    for (size_t size = 0; size < bytes.size(); ++size) {
        CByteReader in(bytes.data(), size);
        ASSERT_FALSE(manager.Load(in, 60)) << "cut at " << size;
    }
    EXPECT_EQ(Record(manager, 60), before);
}

// Each row: the record as int32 words and names; every one is refused.
TEST(CombiStateTest, HostileRecordsAreRefused)
{
    struct Builder {
        CByteWriter out;
        Builder& I(int32_t value)
        {
            out.PutI32(value);
            return *this;
        }
        Builder& S(const std::string& text)
        {
            out.PutI32(int32_t(text.size()));
            out.PutText(text);
            return *this;
        }
    };
    auto emptyTail = [](Builder& b) -> Builder& { return b.I(0).I(0).I(0); };  // open, done, counter
    std::vector<std::pair<const char*, Builder>> rows;
    rows.emplace_back("negative name count", Builder{}.I(-1).I(0));
    // The count promises far more names than the bytes can hold, so it has to be checked before it
    // is used to set memory aside or to loop.
    rows.emplace_back("name count past the record", Builder{}.I(0x7FFFFFFF).S("A"));
    rows.emplace_back("negative name length", Builder{}.I(1).I(-4));
    rows.emplace_back("name of 256 bytes", Builder{}.I(1).S(std::string(256, 'n')));
    {
        Builder b;
        b.I(0).I(1).S("R").I(0).I(1).I(0x10000000).I(0);
        rows.emplace_back("element count past the record", std::move(emptyTail(b)));
    }
    {
        Builder b;
        // After the name come five words for age, instance, state, tool and hidden, then a result
        // count of 0. Only the length of the name is wrong.
        b.I(0).I(1).S("R").I(0).I(1).I(1).S(std::string(300, 'x')).I(0).I(0).I(0).I(0).I(0).I(0);
        rows.emplace_back("ingredient name of 300 bytes", std::move(emptyTail(b)));
    }
    {
        Builder b;
        b.I(0).I(0).I(-2);
        rows.emplace_back("negative open count", std::move(b.I(0).I(0)));
    }
    {
        Builder b;
        b.I(0).I(0).I(0).I(3).I(0);
        rows.emplace_back("done count past the record", std::move(b));
    }
    {
        Builder b;
        b.I(0).I(0).I(1).I(5).I(0).I(0).I(0).I(0).S(std::string(256, 'r')).I(0).I(0).I(0);
        rows.emplace_back("recipe id of 256 bytes in a combination", std::move(b.I(0)));
    }
    // Four zero words cover the names, recipes, open and done combinations, and the record ends
    // before the counter.
    rows.emplace_back("no counter", Builder{}.I(0).I(0).I(0).I(0));

    CCombiManager manager;
    const std::vector<uint8_t> before = Record(manager, 0);
    for (auto& [label, builder] : rows) {
        CByteReader in(builder.out.Bytes());
        EXPECT_FALSE(manager.Load(in, 0)) << label;
        // Checked after each row, so a change is pinned on the record that caused it.
        EXPECT_EQ(Record(manager, 0), before) << label;
    }

    // 255 bytes is the longest name accepted, the counterpart of the refused 256. This record has
    // no recipes, so loading it also empties the built-in table.
    Builder longest;
    longest.I(1).S(std::string(255, 'n')).I(0);
    CByteReader in(emptyTail(longest).out.Bytes());
    EXPECT_TRUE(manager.Load(in, 0)) << "a name of 255 bytes";
    EXPECT_TRUE(manager.IsDecomposable(std::string(255, 'n')));
    EXPECT_TRUE(manager.GetRecipes().empty());
}

}  // namespace
