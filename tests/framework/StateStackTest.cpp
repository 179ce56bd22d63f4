/*
 * Checks the stack that holds one render-state block per level, and the set of such stacks behind
 * the render states. A push starts a level that shares the entry below it, and a write to that
 * level then gets an entry of its own, so a pop brings the old value back. The stack also tracks
 * whether the current entry is the one last sent to the device. PushReset starts a level from the
 * defaults instead, and Rewind with Advance walks over pushed levels again without popping them.
 */
#include "framework/RenderStates.h"
#include "framework/StateStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SValue {
    // A default other than 0 lets a reset level be told apart from zero-filled storage.
    int value = 7;
};

using CStack = CStateStack<SValue>;

void Set(CStack& stack, int value) { stack.Write().value = value; }

}  // namespace

TEST(StateStack, SetPushSetPopReturnsToTheFirstValueAndResendsIt)
{
    CStack stack;
    Set(stack, 1);
    stack.MarkApplied();
    stack.Push();
    Set(stack, 2);
    EXPECT_EQ(stack.Current().value, 2);
    EXPECT_FALSE(stack.IsApplied());
    stack.MarkApplied();
    EXPECT_TRUE(stack.Pop());
    EXPECT_EQ(stack.Current().value, 1);
    // Value 1 was sent once, but 2 has been sent since, so the device no longer holds 1 and it
    // must go out again.
    EXPECT_FALSE(stack.IsApplied());
}

TEST(StateStack, PushPopAloneChangesNothing)
{
    CStack stack;
    stack.MarkApplied();
    const int entry = stack.CurrentEntry();
    const int count = stack.CurrentCount();
    stack.Push();
    // The new level still shares the sent entry, so a push alone causes no resend.
    EXPECT_TRUE(stack.IsApplied());
    EXPECT_TRUE(stack.Pop());
    EXPECT_EQ(stack.CurrentEntry(), entry);
    EXPECT_EQ(stack.CurrentCount(), count);
    EXPECT_TRUE(stack.IsApplied());
}

TEST(StateStack, SettingTheBaseLevelTwiceReusesItsBlock)
{
    CStack stack;
    Set(stack, 1);
    stack.MarkApplied();
    Set(stack, 2);
    // With no level below that needs the old value, the write goes into the same entry. The
    // content changed all the same, so it no longer counts as applied.
    EXPECT_EQ(stack.CurrentEntry(), CStack::kBase);
    EXPECT_EQ(stack.CurrentCount(), 1);
    EXPECT_FALSE(stack.IsApplied());
}

TEST(StateStack, ResetPushGivesTheDefaultsAndPopRestores)
{
    CStack stack;
    Set(stack, 1);
    stack.PushReset({});
    EXPECT_EQ(stack.Current().value, 7);
    stack.Pop();
    EXPECT_EQ(stack.Current().value, 1);
}

TEST(StateStack, AResetLevelReusingASentEntryIsSentAgain)
{
    CStack stack;
    stack.Push();
    Set(stack, 2);  // entry 2
    stack.MarkApplied();
    stack.Pop();  // back on entry 1, entry 2 still marked as on the device
    stack.PushReset({});  // entry 2 again, now with the defaults
    EXPECT_EQ(stack.Current().value, 7);
    // The entry number matches the one last sent but its content does not, so a check by number
    // alone would skip a needed send.
    EXPECT_FALSE(stack.IsApplied());
}

TEST(StateStack, PopAtTheBaseLevelIsRefused)
{
    CStack stack;
    Set(stack, 3);
    EXPECT_FALSE(stack.Pop());
    EXPECT_EQ(stack.CurrentEntry(), CStack::kBase);
    EXPECT_EQ(stack.Current().value, 3);
    stack.Push();
    Set(stack, 4);
    EXPECT_TRUE(stack.Pop());
    // The push and write above were undone by the first pop, which leaves the base level, and that
    // level cannot be popped.
    EXPECT_FALSE(stack.Pop());
    EXPECT_EQ(stack.Current().value, 3);
}

TEST(StateStack, DeepNestingStaysInsideTheArray)
{
    CStack stack;
    // Each round pushes twice, so the loop asks for six times as many levels as there are entries.
    const int kLevels = 3 * CStack::kEntries;
    for (int level = 0; level < kLevels; ++level) {
        stack.Push();
        Set(stack, level);
        stack.PushReset({});
    }
    EXPECT_LT(stack.CurrentEntry(), CStack::kEntries);
    // As many pops as there were pushes, two for each round, must end exactly at the base.
    for (int level = 0; level < 2 * kLevels; ++level)
        stack.Pop();
    EXPECT_EQ(stack.CurrentEntry(), CStack::kBase);
    EXPECT_FALSE(stack.Pop());
}

TEST(StateStack, PassReplayVisitsTheLevelsInPushOrder)
{
    // Base 1, then a bracket of three pass levels: 10, shared, 30.
    CStack stack;
    Set(stack, 1);
    stack.Push();
    Set(stack, 10);
    stack.Push();
    stack.Push();
    Set(stack, 30);
    const int entry = stack.CurrentEntry();

    std::vector<int> seen;
    // Goes back over the three pass levels to the base level. Advance therefore has to come before
    // each read, or the first pass would see 1.
    stack.Rewind(3);
    for (int pass = 0; pass < 3; ++pass) {
        stack.Advance();
        seen.push_back(stack.Current().value);
    }
    // The middle level was pushed but never written, so it shares the 10 of the level before it.
    EXPECT_EQ(seen, (std::vector<int>{10, 10, 30}));
    EXPECT_EQ(stack.CurrentEntry(), entry);
}

TEST(RenderStates, ResetPushResetsStagesButSharesMatricesAndViewport)
{
    CRenderStates states;
    states.stages[3].Write().texCoordIndex = 3;
    states.viewport.Write().rect = CViewport(0, 0, 639, 479);
    states.WriteMatrix(CRenderStates::kModelMatrix)->SetScale(2);
    // The argument true asks for a reset push. Stages go back to defaults, here a coordinate index
    // of 0, while the viewport and matrices written above stay visible.
    states.Push(true);
    EXPECT_EQ(states.stages[3].Current().texCoordIndex, 0);
    EXPECT_EQ(states.viewport.Current().rect, CViewport(0, 0, 639, 479));
    EXPECT_EQ(states.Matrix(CRenderStates::kModelMatrix)(0, 0), 2.0f);
    EXPECT_TRUE(states.Pop(1));
    EXPECT_EQ(states.stages[3].Current().texCoordIndex, 3);
}

TEST(RenderStates, PaletteMatricesSurviveThePop)
{
    CRenderStates states;
    states.Push(false);
    states.WriteMatrix(CRenderStates::kPaletteMatrix0 + 5)->SetScale(3);
    states.WriteMatrix(CRenderStates::kCameraMatrix)->SetScale(4);
    states.Pop(1);
    // The palette matrix was written after the push yet keeps its scale of 3, so it is not saved
    // per level. The camera matrix is, and returns to its diagonal of 1.
    EXPECT_EQ(states.Matrix(CRenderStates::kPaletteMatrix0 + 5)(1, 1), 3.0f);
    EXPECT_EQ(states.Matrix(CRenderStates::kCameraMatrix)(1, 1), 1.0f);
}

TEST(RenderStates, MatrixIndicesOutsideTheTableAreRefused)
{
    CRenderStates states;
    // An index outside the table gives a null pointer, so a caller with an unchecked index must
    // test the result before writing through it.
    EXPECT_EQ(states.WriteMatrix(-1), nullptr);
    EXPECT_EQ(states.WriteMatrix(CRenderStates::kMatrices), nullptr);
    EXPECT_NE(states.WriteMatrix(CRenderStates::kMatrices - 1), nullptr);
}
