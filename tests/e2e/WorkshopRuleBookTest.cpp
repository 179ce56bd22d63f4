// A workshop session on the game's rule book carried through a saved state:
// a new manager loaded from it answers as the one that played.
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/CombiManager.h"
#include "tests/support/WorkshopSession.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkshopRuleBookTest, ASavedSessionGoesOnAlikeAfterLoading)
{
    CCombiManager played;
    const SWorkshopSession session = PlayWorkshopSession(played, 10000);
    EXPECT_EQ(played.GetRecipeId(session.knife), "Combi022");
    EXPECT_EQ(played.GetRecipeId(session.ropes), "Combi004");
    EXPECT_EQ(played.GetRecipeId(session.takenApart), "Combi001");
    EXPECT_EQ(played.GetRecipeId(session.pickedUp), "Combi002");
    EXPECT_EQ(played.GetCombination(session.watch), nullptr);

    CByteWriter saved;
    ASSERT_TRUE(played.Save(saved, 15000));
    CCombiManager loaded;
    CByteReader in(saved.Bytes());
    ASSERT_TRUE(loaded.Load(in, 15000));
    EXPECT_EQ(DescribeCombiManager(loaded, 15000), DescribeCombiManager(played, 15000));

    // The session goes on the same way in both: the knife taken apart gives
    // back its very parts, the ropes follow the knot once it is known, and a
    // new drop takes the next id.
    for (CCombiManager* manager : {&played, &loaded}) {
        const InventoryEntry knife{"Couteau", session.knife, 15000};
        const int32_t apart = manager->StartDecombination(knife).second;
        const auto& parts = manager->GetCombination(apart)->formula.ingredients;
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[2].entry.name, "Cordelette");
        EXPECT_EQ(AgeMilliseconds(parts[2].entry.time, 15000), 5000u);
        manager->EnableRecipe("Combi004", false);
        int32_t slotA = 0;
        int32_t slotB = 0;
        const int32_t ropes =
            manager->StartCombination({"Corde", 40, 15000}, {"GrosseCorde", 41, 15000}, slotA, slotB).second;
        EXPECT_EQ(manager->GetRecipeId(ropes), "Combi005");
        EXPECT_EQ(manager->AddObjectToCombination(session.ropes, {"Cordelette", 42, 15000}), -1);
    }
    EXPECT_EQ(DescribeCombiManager(loaded, 20000), DescribeCombiManager(played, 20000));
}

}  // namespace
