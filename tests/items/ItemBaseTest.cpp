/*
 * Checks a bare item, the item registry and the item holders through their public calls. Most
 * tests run in the shared fixture, whose script manager keeps the actions an item queues until the
 * test flushes them; the holder test needs no core and runs without it. Clock values are handed to
 * the items by the tests, so no real time passes. Items enter the registry when built and leave it
 * when destroyed, which is why counts are compared with one taken beforehand.
 */
#include "items/Item.h"
#include "items/ItemHolder.h"
#include "items/ItemRegistry.h"
#include "tests/items/ItemFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ItemBaseTest = ItemTest;

TEST_F(ItemBaseTest, FirstUpdateAfterConstructionOrReleaseHasNoElapsedTime)
{
    // The first update has no earlier time to subtract, so it gives 0; the second gives 5040 -
    // 5000 = 40. Release forgets the earlier time, so 9000 gives 0 again and not 3960, yet it is
    // still stored as the last update.
    CItem item;
    item.Update(5000);
    EXPECT_EQ(item.GetElapsedTime(), 0);
    item.Update(5040);
    EXPECT_EQ(item.GetElapsedTime(), 40);
    item.Release();
    item.Update(9000);
    EXPECT_EQ(item.GetElapsedTime(), 0);
    EXPECT_EQ(item.GetLastUpdateTime(), 9000);
}

TEST_F(ItemBaseTest, ElapsedTimeFollowsTheClockAcrossItsWrap)
{
    // From INT32_MAX - 10 it takes 10 steps to the maximum, one to wrap to INT32_MIN and 9 more:
    // 20 in all.
    CItem item;
    item.Update(INT32_MAX - 10);
    item.Update(INT32_MIN + 9);
    EXPECT_EQ(item.GetElapsedTime(), 20);
}

TEST_F(ItemBaseTest, InsideIncludesEveryEdgeOfAVisibleEnabledItem)
{
    struct Case {
        float x, y;
        bool visible, enabled, inside;
    };
    // The box spans x 10 to 30 and y 20 to 60. The last two rows use a point well inside it, so
    // only the visible or enabled flag can turn them down.
    const Case kCases[] = {
        {10, 20, true, true, true},      {30, 60, true, true, true},   {30, 20, true, true, true},
        {10, 60, true, true, true},      {30.01f, 40, true, true, false}, {20, 60.01f, true, true, false},
        {9.99f, 40, true, true, false},  {20, 40, false, true, false}, {20, 40, true, false, false},
    };
    for (const Case& c : kCases) {
        CItem item;
        item.Init("box", 10, 20, 20, 40);
        item.SetVisible(c.visible);
        item.Enable(c.enabled);
        EXPECT_EQ(item.IsInside(c.x, c.y), c.inside) << c.x << "," << c.y << " " << c.visible << c.enabled;
    }
}

TEST_F(ItemBaseTest, PositionAndSizeMoveTheRectangle)
{
    CItem item;
    item.Init("box", 1, 2, 3, 4);
    EXPECT_EQ(item.GetName(), "box");
    item.SetPosition(10, 20);
    item.SetSize(5, 6);
    EXPECT_EQ(item.GetLeft(), 10);
    EXPECT_EQ(item.GetRight(), 15);
    EXPECT_EQ(item.GetTop(), 20);
    EXPECT_EQ(item.GetBottom(), 26);
    EXPECT_EQ(item.GetMaxWidth(), 5);
    EXPECT_EQ(item.GetMaxHeight(), 6);
}

TEST_F(ItemBaseTest, KindNames)
{
    // The position in this list is the kind's number, so a kind inserted in the middle would shift
    // the names after it.
    const std::vector<const char*> kNames = {
        "Button", "Button2", "Flare", "JPEG", "Keyboard Receiver", "Link Text", "List Box", "Save",
        "Scroll", "Slider", "Sprite", "Spw", "Text", "TGA", "Vertical Slider", "Video",
        "View", "Warp", "Zone", "FixedView", "3D", "Horizontal Slider",
    };
    for (size_t kind = 0; kind < kNames.size(); ++kind)
        EXPECT_STREQ(CItem::GetKindName(int32_t(kind)), kNames[kind]) << kind;
    // 22 is one past the last name; the others try both ends of the range.
    for (const int32_t kind : {22, -1, INT32_MIN, INT32_MAX})
        EXPECT_STREQ(CItem::GetKindName(kind), "Unknown kind") << kind;
}

TEST_F(ItemBaseTest, NotifyQueuesOnlyWhileTheFlagIsSet)
{
    CItem item;
    item.Init("lever", 0, 0, 0, 0);
    item.Notify("SetCursor", 0, 9);
    EXPECT_TRUE(FlushActions().empty());
    item.SetNotify(true, nullptr);
    item.Notify("SetCursor", 0, 9);
    item.SetScriptId(7);
    item.Notify("Clic", 1, 2);
    // The script id is taken when Notify runs: the first action keeps -1 although the id is 7 by
    // the time the queue is flushed.
    EXPECT_EQ(FlushActions(), (std::vector<std::string>{"-1|lever|SetCursor|0|9", "7|lever|Clic|1|2"}));
}

TEST_F(ItemBaseTest, DescriptionIdsStartUnset)
{
    CItem item;
    EXPECT_EQ(item.GetShortDescriptionId(), -1);
    EXPECT_EQ(item.GetLongDescriptionId(), -1);
    EXPECT_EQ(item.GetThirdDescriptionId(), -1);
    EXPECT_EQ(item.GetScriptId(), -1);
    EXPECT_FALSE(item.IsNotifying());
}

TEST_F(ItemBaseTest, RegistryKeepsLiveItemsOnly)
{
    const size_t before = CItemRegistry::GetCount();
    std::vector<CItemRegistry::Record> found;
    {
        CItem zone(CItem::kZone);
        CItem warp(CItem::kWarp);
        EXPECT_EQ(CItemRegistry::GetCount(), before + 2);
        zone.Init("door", 0, 0, 0, 0);
        EXPECT_TRUE(CItemRegistry::SetState(&zone, 1));
        EXPECT_EQ(CItemRegistry::FindByState(found, 1, CItem::kZone), 1u);
        EXPECT_EQ(found[0].name, "door");
        EXPECT_TRUE(found[0].mark);
        EXPECT_EQ(found[0].previousState, 0);
        found.clear();
        EXPECT_EQ(CItemRegistry::FindMarked(found, CItemRegistry::kAnyKind), 1u);
        CItemRegistry::NewGeneration();
        found.clear();
        EXPECT_EQ(CItemRegistry::FindMarked(found, CItemRegistry::kAnyKind), 0u);
    }
    EXPECT_EQ(CItemRegistry::GetCount(), before);
    auto* gone = new CItem();
    // Kept only as a number to look up. SetState has to search its live records for it, since the
    // object can no longer be read.
    const CItem* address = gone;
    delete gone;
    EXPECT_FALSE(CItemRegistry::SetState(address, 2));
    EXPECT_STREQ(CItemRegistry::GetStateName(5), "Deleted");
    EXPECT_STREQ(CItemRegistry::GetStateName(7), "Unknown state");
}

}  // namespace

// Deleting an item tells every holder, in the order they were made; a holder
// that goes while the others are told (a drag ended, its widget deleted)
// leaves the rest told and is told nothing more.
TEST(ItemHolderTest, EveryHolderHearsOfADeletedItem)
{
    std::vector<std::pair<std::string, const CItem*>> heard;
    std::unique_ptr<CItemHolder> second;
    // This callback destroys the second holder while the deletion is still being announced, so the
    // walk over the holders must survive losing the one it would reach next.
    CItemHolder first([&](const CItem* item) {
        heard.emplace_back("first", item);
        second.reset();
    });
    second = std::make_unique<CItemHolder>([&](const CItem* item) { heard.emplace_back("second", item); });
    CItemHolder third([&](const CItem* item) { heard.emplace_back("third", item); });
    auto* lamp = new CItem("Lampe");
    delete lamp;
    using Heard = std::vector<std::pair<std::string, const CItem*>>;
    EXPECT_EQ(heard, (Heard{{"first", lamp}, {"third", lamp}}));
    heard.clear();
    // The same announcement must come from an item that dies at the end of its scope. The second
    // holder is already gone, so resetting it again does nothing.
    const CItem* key = nullptr;
    {
        CItem kept("Cle");
        key = &kept;
    }
    EXPECT_EQ(heard, (Heard{{"first", key}, {"third", key}}));
}
