// A sprite-world item hidden and shown again in the current decor takes up
// the animation it had, kept in the decor's saved states.
#include "core/level/Decor.h"
#include "items/SpwItem.h"
#include "items/TicTable.h"
#include "tests/core/LevelFixture.h"

namespace {

using SpwItemVisibilityTest = ActiveLevelTest;

// Frames first to last, both included, repeated without end.
SpwAnim LoopOver(int32_t first, int32_t last)
{
    SpwAnim anim;
    anim.hasLoop = true;
    anim.loopFirst = first;
    anim.loopLast = last;
    anim.loopCount = -1;
    return anim;
}

TEST_F(SpwItemVisibilityTest, ShownAgainTheItemTakesUpTheAnimationItHadWhenHidden)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    // A shared table, so starting is allowed explicitly here.
    CTicTable::Get().SetStartAllowed(true);
    SpwItemBlock block;
    block.animations["Idle"] = LoopOver(0, 1);
    // Idle is the default, so an item that forgot its state would come back with Idle instead of
    // Walk.
    block.animations["Idle"].isDefault = true;
    block.animations["Walk"] = LoopOver(2, 7);
    CSpwItem item("Torch", "Anim\\abxc.spw");
    item.SetAnimations(block, 8);
    item.PlayAnim("Walk", -1, true);
    for (int32_t time = 0; time <= 3 * 66; time += 66)
        item.Update(time);
    ASSERT_EQ(item.GetCurrentAnim(), "Walk");
    const int32_t frame = item.GetCurrentAnimation()->currentFrame;
    // Walk begins at frame 2. Being past it lets the last check tell taking up from starting over.
    ASSERT_GT(frame, 2);

    item.SetVisible(false);
    EXPECT_EQ(item.GetCurrentAnimation(), nullptr);
    // The key is "abc" for the file abxc.spw, not the item's name "Torch". Hiding has moved the
    // state here, as the item itself no longer has a current animation.
    ASSERT_EQ(m_hall->GetSavedAnimStates().count("abc"), 1u);
    item.SetVisible(true);
    EXPECT_TRUE(item.IsVisible());
    EXPECT_EQ(item.GetCurrentAnim(), "Walk") << "not the default animation";
    ASSERT_NE(item.GetCurrentAnimation(), nullptr);
    EXPECT_EQ(item.GetCurrentAnimation()->currentFrame, frame);
}

}  // namespace
