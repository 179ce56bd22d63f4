/*
 * Takes one sample item record through writing, loading and creation, and then checks what the
 * created item does. Torch() describes the record, CItemRecordWriter turns it into bytes,
 * CSpwItem::Loader reads those into a block, and CSpwItem::Creater makes the item from that block
 * and a scene. The item goes on using the block, so the block has to outlive it. Creation also
 * needs a background item in the scene and a sprite file in the test's data folder. Further tests
 * cover the lookup of automaton files, the mouse and cursor, screen positions, creation from
 * arguments, and painting.
 */
#include "framework/BufferSurface.h"
#include "framework/ByteReader.h"
#include "framework/Mouse.h"
#include "core/Interface.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "tests/items/ItemFixture.h"
#include "tests/items/SpriteFixture.h"
#include "tests/support/ItemRecordWriter.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Writer = CItemRecordWriter;

// A plain sprite of six frames.
std::vector<uint8_t> SixFrames()
{
    // Each frame has its own colour, 0xFF000000 plus its index, so a painted pixel tells which
    // frame was drawn.
    CSpriteWriter writer = CSpriteWriter::Sprite();
    for (int i = 0; i < 6; ++i)
        writer.AddFrame(HoledImage(4, 4, 0xFF000000u + uint32_t(i)));
    return writer.Build();
}

// The ranges go past the six frames on purpose: Burn's loop ends at -1 and Flare's end part runs
// from 9 to 40. The loader must keep them as written, and Creater must fit them to the file.
Writer::Spw Torch()
{
    Writer::SpwAnimation burn;
    burn.name = "Burn";
    burn.hasStart = true;
    burn.startFirst = 0;
    burn.startLast = 1;
    burn.hasLoop = true;
    burn.loopFirst = 2;
    burn.loopLast = -1;
    burn.loopCount = -1;
    burn.sounds.delay = 2;
    burn.sounds.sounds = {"fire.wav", "crackle.wav"};
    burn.tics = {{"c:Flare", 50, 3000}};
    Writer::SpwAnimation flare;
    flare.name = "Flare";
    flare.hasEnd = true;
    flare.endFirst = 9;
    flare.endLast = 40;
    return {"Torch", "abxc.spr", true, 2, {burn, flare}, "Burn"};
}

class SpwItemFactoryTest : public SpriteTest {
protected:
    SpwItemFactoryTest() { Start(CPixelFormat::kX8R8G8B8); }

    // Loads a record that is expected to be good, and checks that the loader reads it to its last
    // byte. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    std::unique_ptr<ItemBlock> Load(const std::vector<uint8_t>& data)
    {
        CByteReader in(data);
        std::unique_ptr<ItemBlock> block;
        EXPECT_TRUE(CSpwItem::Loader(in, block));
        EXPECT_EQ(in.Remaining(), 0u);
        return block;
    }

    // The second argument is the scene's script id; -1 leaves the scene without a script.
    CFakeScene m_scene{CItemScene::kPanorama, -1};
    CWarpItem m_background{"Warp"};
};

TEST_F(SpwItemFactoryTest, LoaderReadsTheRecordWrittenForTheSampleData)
{
    const std::unique_ptr<ItemBlock> block = Load(Writer::SpwData(Torch()));
    const auto& data = dynamic_cast<const SpwItemBlock&>(*block);
    EXPECT_EQ(data.itemName, "Torch");
    EXPECT_EQ(data.file, "abxc.spr");
    EXPECT_TRUE(data.clickable);
    EXPECT_EQ(data.behaviour, 2);
    EXPECT_EQ(data.initialAnimation, "Burn");
    ASSERT_EQ(data.animations.size(), 2u);
    const SpwAnim& burn = data.animations.at("Burn");
    EXPECT_TRUE(burn.hasStart && burn.hasLoop && !burn.hasEnd);
    // The -1 is still there after loading, because the number of frames is not known until Creater
    // opens the sprite.
    EXPECT_EQ(burn.loopLast, -1);
    EXPECT_EQ(burn.soundSet->GetSounds().size(), 2u);
    EXPECT_EQ(burn.soundSet->GetDelay(), 2);
    // The record nests a tic in its animation, while the block keeps one list for the item, where
    // owner names the animation the tic came from.
    ASSERT_EQ(data.tics.size(), 1u);
    EXPECT_EQ(data.tics[0].owner, "Burn");
    EXPECT_EQ(data.tics[0].Animation(), "Flare");
    EXPECT_EQ(data.tics[0].Code(), 'c');
    EXPECT_EQ(data.tics[0].lastStart, -1);
}

TEST_F(SpwItemFactoryTest, TruncatedOrLyingRecordsAreRefused)
{
    const std::vector<uint8_t> good = Writer::SpwData(Torch());
    // Tries the prefixes of 0, 7, 14 and so on bytes. The cut stays below the full size, so the
    // complete record is not among them, and a refusal must also leave the block pointer empty.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        CByteReader in(bytes);
        std::unique_ptr<ItemBlock> block;
        EXPECT_FALSE(CSpwItem::Loader(in, block)) << cut;
        EXPECT_FALSE(block) << cut;
    }
    Writer::Spw lying = Torch();
    // Without animations the record has nothing that could back up the count forged below.
    lying.animations.clear();
    std::vector<uint8_t> bytes = Writer::SpwData(lying);
    // The index skips two strings, each behind a 4-byte length: 4 + 5 for "Torch" and 4 + 8 for
    // "abxc.spr", which gives 21.
    bytes[4 + 5 + 4 + 8] = 0xFF;  // the animation count's high byte
    CByteReader in(bytes);
    std::unique_ptr<ItemBlock> block;
    EXPECT_FALSE(CSpwItem::Loader(in, block));
}

TEST_F(SpwItemFactoryTest, CreaterMakesTheItemWithItsFrameClockAndRanges)
{
    WriteData("abxc.spr", SixFrames());
    std::unique_ptr<ItemBlock> block = Load(Writer::SpwData(Torch()));
    // The refused call must leave the block usable, since the same block makes the item below.
    EXPECT_EQ(CSpwItem::Creater(block.get(), &m_scene), nullptr);  // no background yet
    m_scene.SetBackgroundItem(&m_background);
    // The frame rate is static and the item takes its frame duration from it when it is created:
    // 1000 / 10 = 100 ms.
    ASSERT_TRUE(CSpwItem::SetFPS(10));
    std::unique_ptr<CItem> made(CSpwItem::Creater(block.get(), &m_scene));
    // Restored at once, so that later tests get the default rate; the item made above keeps its
    // 100 ms.
    CSpwItem::SetFPS(CSpwItem::kDefaultFps);
    auto* item = dynamic_cast<CSpwItem*>(made.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "Torch");
    EXPECT_EQ(item->GetContentKind(), CSpwItem::kPlainSprite);
    EXPECT_EQ(item->GetFrameCount(), 6);
    EXPECT_EQ(item->GetFrameDuration(), 100);
    EXPECT_EQ(item->GetCurrentAnim(), "Burn");
    // Creater has already started the initial animation, so it is in its start part before any
    // Update.
    EXPECT_EQ(item->GetCurrentAnimation()->phase, SpwAnim::kStart);
    const auto& data = dynamic_cast<const SpwItemBlock&>(*block);
    // Creater rewrites the ranges in the block itself. With six frames the last index is 5, so -1
    // becomes 5, and 9 to 40 becomes 5 to 5.
    EXPECT_EQ(data.animations.at("Burn").loopLast, 5);
    EXPECT_EQ(data.animations.at("Flare").endFirst, 5);
    EXPECT_EQ(data.animations.at("Flare").endLast, 5);
    EXPECT_TRUE(item->IsNotifying());
    EXPECT_NE(item->GetAnimSoundParams("Burn"), nullptr);
    EXPECT_EQ(item->GetAnimSoundParams("Smoke"), nullptr);
    // The item goes before the block, because it plays from the block's animations.
    made.reset();
    CSpwItem::Destroyer(block, &m_scene);
}

TEST_F(SpwItemFactoryTest, MissingOrEmptyFilesFailCreation)
{
    // With the background set, a null result can only come from the sprite file.
    m_scene.SetBackgroundItem(&m_background);
    Writer::Spw torch = Torch();
    torch.file = "missing.spr";
    std::unique_ptr<ItemBlock> block = Load(Writer::SpwData(torch));
    EXPECT_EQ(CSpwItem::Creater(block.get(), &m_scene), nullptr);
    torch.file = "";
    block = Load(Writer::SpwData(torch));
    EXPECT_EQ(CSpwItem::Creater(block.get(), &m_scene), nullptr);
}

TEST_F(SpwItemFactoryTest, SpriteWorldByExtensionInAnyCase)
{
    // The last entry has no dot, so its "spw" is a name and not an extension.
    const std::pair<const char*, int32_t> kCases[] = {{"a\\b.SPW", CSpwItem::kSpriteWorld},
                                                      {"a.spw", CSpwItem::kSpriteWorld},
                                                      {"a.Spw", CSpwItem::kSpriteWorld},
                                                      {"a.spr", CSpwItem::kPlainSprite},
                                                      {"spw", CSpwItem::kPlainSprite}};
    // The constructor alone settles the kind from the name; none of these files exists.
    for (const auto& [file, kind] : kCases)
        EXPECT_EQ(CSpwItem("x", file).GetContentKind(), kind) << file;
}

}  // namespace

namespace {

TEST_F(SpwItemFactoryTest, AutomatonFileIsLookedForInOrder)
{
    // Listed in order of preference. Both .au2 names come before both .aut names, and within an
    // extension the full name comes before its first four letters.
    const char* const kFiles[] = {"abxcLong.au2", "abxc.au2", "abxcLong.aut", "abxc.aut"};
    struct Case {
        std::vector<int> present;
        const char* animation;
    };
    // Each case drops the most preferred file that was left, so the next name has to be found.
    // With no file at all, loading fails and the initial animation stays empty.
    const Case kCases[] = {{{0, 1, 2, 3}, "a0"}, {{1, 2, 3}, "a1"}, {{2, 3}, "a2"}, {{3}, "a3"}, {{}, ""}};
    for (const Case& c : kCases) {
        // Clears what the previous case wrote; std::filesystem::remove just returns false for a
        // file that is not there.
        for (const char* file : kFiles)
            std::filesystem::remove(m_folder.File(std::string("data/") + file));
        // The animation is named after the file's index, so the loaded name shows which file was
        // read.
        for (int index : c.present)
            WriteData(kFiles[index], "a" + std::to_string(index) + " \"1 2\" default { }");
        SpwItemBlock block;
        block.file = "abxcLong.spr";
        CSpwItem item("Torch");
        EXPECT_EQ(item.LoadAutomaton(block), !c.present.empty()) << c.animation;
        EXPECT_EQ(block.initialAnimation, c.animation);
        // The same "1 2" gives frame 0 from an .au2 file, which counts from one, and frame 1 from
        // an .aut file, which counts from zero. Without the word loop the range becomes the end
        // part.
        if (!c.present.empty())
            EXPECT_EQ(block.animations.at(c.animation).endFirst, c.present.front() < 2 ? 0 : 1) << c.animation;
    }
}

TEST_F(SpwItemFactoryTest, ItemFollowsItsAutomaton)
{
    WriteData("abxc.spr", SixFrames());
    // An .au2 file counts from one, so idle covers frames 2 and 3 and wave covers frames 4 and 5.
    WriteData("abxc.au2", "idle \"3 4\" loop default { default idle wave wave }\n"
                          "wave \"5 6\" loop break { default idle }\n");
    m_scene.SetBackgroundItem(&m_background);
    Writer::Spw torch = Torch();
    torch.animations.clear();
    // The record has no animation of this name; the automaton's default, idle, replaces it.
    torch.initialAnimation = "Burn";
    std::unique_ptr<ItemBlock> block = Load(Writer::SpwData(torch));
    std::unique_ptr<CItem> made(CSpwItem::Creater(block.get(), &m_scene));
    auto* item = dynamic_cast<CSpwItem*>(made.get());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->HasAutomaton());
    EXPECT_EQ(item->GetCurrentAnim(), "idle");
    std::string trace;
    int32_t time = 0;
    // Time is kept outside the lambda, so a second run goes on where the first one stopped.
    const auto run = [&](int updates) {
        for (int i = 0; i < updates; ++i, time += 66) {
            item->Update(time);
            trace += item->GetCurrentAnim() + std::to_string(item->GetCurrentAnimation()->currentFrame) + " ";
        }
    };
    // The first update only starts the clock, so idle2 shows twice. Then comes idle3, and the
    // fourth update is already back at idle2 for the next pass.
    run(4);
    item->SetAnimEvent("wave", nullptr);  // idle cannot be broken: waits for the loop's end
    run(2);
    item->SetAnimEvent("stop", nullptr);  // wave can: unknown events lead by default
    // The change happens inside SetAnimEvent, without another Update, because wave is marked
    // break.
    EXPECT_EQ(item->GetCurrentAnim(), "idle");
    // A part's end plays the next animation's first frame in the same update.
    EXPECT_EQ(trace, "idle2 idle2 idle3 idle2 idle3 wave4 ");
}

}  // namespace

namespace {

TEST_F(SpwItemFactoryTest, SpriteWorldItemGetsThePanoramaOfItsScene)
{
    CSpriteWriter world = CSpriteWriter::World(512);
    world.AddWorldFrame({{0, 10, 10, HoledImage(4, 4, 0xFF00FF00)}});
    world.AddWorldFrame({{1, 10, 10, HoledImage(4, 4, 0xFF00FF00)}});
    WriteData("abxc.spw", world.Build());
    m_scene.SetBackgroundItem(&m_background);
    Writer::Spw torch = Torch();
    torch.file = "abxc.spw";
    std::unique_ptr<ItemBlock> block = Load(Writer::SpwData(torch));
    // Declared after the block, the item is destroyed before it.
    std::unique_ptr<CItem> made(CSpwItem::Creater(block.get(), &m_scene));
    auto* item = dynamic_cast<CSpwItem*>(made.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetContentKind(), CSpwItem::kSpriteWorld);
    EXPECT_EQ(item->GetFrameCount(), 2);
    item->SetTransparency(12);
    EXPECT_EQ(item->GetTransparency(), 12);
}

// The mouse over plain-sprite items without script: frames of 4 x 4 pixels
// drawn at the screen's corner, holes where (x + y) % 3 == 0.
class SpwItemMouseTest : public SpwItemFactoryTest {
protected:
    // Creates an item and keeps both it and its block for the rest of the test. The reference
    // stays valid when m_items grows, because the vector holds pointers, but not after m_items is
    // cleared.
    CSpwItem& Make(const std::string& name, int32_t behaviour)
    {
        Writer::Spw torch = Torch();
        torch.name = name;
        torch.behaviour = behaviour;
        std::unique_ptr<ItemBlock> block = Load(Writer::SpwData(torch));
        m_items.emplace_back(dynamic_cast<CSpwItem*>(CSpwItem::Creater(block.get(), &m_scene)));
        m_blocks.push_back(std::move(block));
        return *m_items.back();
    }

    // Runs one scene frame: the claimed key is emptied before the items
    // update and becomes the hovered key afterwards.
    void Frame(int32_t x, int32_t y)
    {
        // Items are updated in the order they were made, so an earlier item has the first chance
        // to claim the mouse.
        GetMouse().SetPosition(x, y);
        m_core->GetFocusTag().clear();
        m_core->SetCursorChosen(false);
        for (const auto& item : m_items)
            item->Update(m_time);
        m_time += 66;
        m_core->GetLastFocusTag() = m_core->GetFocusTag();
    }

    void SetUp() override
    {
        WriteData("abxc.spr", SixFrames());
        m_scene.SetBackgroundItem(&m_background);
    }
    // The mouse position and the interactive flag are shared state that would carry over into the
    // next test. The items are destroyed while their blocks and the scene still exist.
    void TearDown() override
    {
        m_items.clear();
        GetMouse().SetPosition(0, 0);
        CSpwItem::SetInteractive(true);
    }

    int32_t m_time = 0;
    // Declared before m_items, so the blocks are destroyed after the items that use them.
    std::vector<std::unique_ptr<ItemBlock>> m_blocks;
    std::vector<std::unique_ptr<CSpwItem>> m_items;
};

TEST_F(SpwItemMouseTest, FirstItemUnderTheMouseClaimsIt)
{
    Make("First", 2);
    Make("Second", 2);
    // At (1, 0) the sum is 1, which is no multiple of 3, so the pixel is solid. Both items show it
    // at the same place.
    Frame(1, 0);
    EXPECT_EQ(m_core->GetLastFocusTag(), "SPWFirst");
    EXPECT_TRUE(m_core->IsCursorChosen());
    Frame(0, 0);  // a hole of the frame
    EXPECT_EQ(m_core->GetLastFocusTag(), "");
    EXPECT_FALSE(m_core->IsCursorChosen());
}

// While the page drags an object, an item that reacts shows cursor 12 unless
// the game lets items keep their own cursor.
TEST_F(SpwItemMouseTest, DraggingShowsCursor12UnlessItemsKeepTheirOwn)
{
    ASSERT_TRUE(m_core->AllocTabCursor());
    // The cursors can share one sprite, since only their numbers are compared.
    for (int32_t cursor = 8; cursor <= 13; ++cursor)
        ASSERT_TRUE(m_core->Cursor(cursor, "abxc.spr"));
    CInterface page(1024, 768);
    m_core->SetInterface(&page);
    CSprItem object;
    struct Case {
        int32_t behaviour;
        bool keepOwn;
        bool dragging;
        int32_t cursor;
    };
    // Without a drag, or when items keep their own cursor, behaviour 2 gives cursor 11, behaviour
    // 16 gives 9 and behaviour 1 gives 10.
    const Case kCases[] = {
        {2, false, true, 12}, {2, true, true, 11}, {2, false, false, 11},
        {16, false, true, 12}, {16, true, true, 9}, {1, true, false, 10},
    };
    for (const Case& c : kCases) {
        m_items.clear();
        Make("Torch", c.behaviour);
        // No case expects 8, so an item that leaves the cursor alone fails its case.
        m_core->SetCurCursor(8);
        m_core->SetDragCursor(c.keepOwn);
        page.SetDraggedItem(nullptr);
        if (c.dragging)
            page.SetDraggedItem(&object);
        Frame(1, 0);
        EXPECT_EQ(m_core->GetCurCursor(), c.cursor) << c.behaviour << " " << c.keepOwn << " " << c.dragging;
    }
    // The core outlives this test's page and the page outlives the object, so both pointers are
    // taken back before the locals go.
    page.SetDraggedItem(nullptr);
    m_core->SetInterface(nullptr);
    m_core->SetDragCursor(false);
}

TEST_F(SpwItemMouseTest, OddBehaviourMarksTheCursorChosen)
{
    Make("Torch", 3);
    Frame(1, 0);
    EXPECT_TRUE(m_core->IsCursorChosen());
}

TEST_F(SpwItemMouseTest, NothingWhileNotInteractiveOrNotClickable)
{
    Make("Torch", 2);
    CSpwItem::SetInteractive(false);
    Frame(1, 0);
    EXPECT_EQ(m_core->GetLastFocusTag(), "");
    // Interaction is on again, so only the hidden state can keep the second frame from claiming
    // the mouse.
    CSpwItem::SetInteractive(true);
    m_items.back()->SetVisible(false);
    Frame(1, 0);
    EXPECT_EQ(m_core->GetLastFocusTag(), "");
}

TEST_F(SpwItemMouseTest, ScreenPositionMovesTheHitTest)
{
    CSpwItem& item = Make("Torch", 2);
    ASSERT_EQ(m_core->GetScreenWidth(), 640);
    ASSERT_EQ(m_core->GetScreenHeight(), 480);
    // The position is a share of the screen: half of 640 x 480 puts the frame's corner at (320,
    // 240), so (321, 240) is the frame's own pixel (1, 0).
    item.SetPosition(0.5f, 0.5f);
    EXPECT_FALSE(item.HitTestFrame(1, 0));
    EXPECT_TRUE(item.HitTestFrame(321, 240));
    // A position of -1 puts the frame back at the screen's corner, not one screen to the left and
    // up.
    item.SetPosition(-1.0f, -1.0f);
    EXPECT_TRUE(item.HitTestFrame(1, 0));
}

}  // namespace

namespace {

TEST_F(SpwItemFactoryTest, ItemFromArgumentsTakesItsAnimationsFromItsAutomaton)
{
    WriteData("abxc.spr", SixFrames());
    WriteData("abxc.aut", "glow \"1 3\" loop default { }\n");
    m_scene.SetBackgroundItem(&m_background);
    // The arguments after the file are the clickable flag, the behaviour, the frame duration in ms
    // and the scene. The automaton file supplies the animations, since no record does.
    CSpwItem* item = (new CSpwItem)->CreateFromArgs("Torch", "abxc.spr", true, 4, 50, &m_scene);
    ASSERT_NE(item, nullptr);
    std::unique_ptr<CSpwItem> owned(item);
    EXPECT_EQ(item->GetCurrentAnim(), "glow");
    EXPECT_EQ(item->GetFrameDuration(), 50);
    EXPECT_EQ(item->GetBehaviour(), 4);

    std::unique_ptr<CSpwItem> clone(item->CreateInstance("Torch2"));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "Torch2");
    // Both items point to the same table, so the clone has to be gone before Release frees it.
    EXPECT_EQ(clone->GetAnimTable(), item->GetAnimTable());
    clone.reset();
    EXPECT_TRUE(item->HitTestFrame(1, 0));  // the shared sprite outlives the clone
    item->Release();  // frees the argument block with the table
    EXPECT_EQ(item->GetAnimTable(), nullptr);
    // An update must still be possible after Release, when the table is gone.
    item->Update(100);

    EXPECT_EQ((new CSpwItem)->CreateFromArgs("Torch", "missing.spr", true, 4, 50, &m_scene), nullptr);
    EXPECT_EQ((new CSpwItem)->CreateFromArgs("Torch", "abxc.spr", true, 4, 50, nullptr), nullptr);
}

}  // namespace

namespace {

TEST_F(SpwItemMouseTest, PaintDrawsTheCurrentFrameAndNothingWithoutAnimation)
{
    CSpwItem& item = Make("Torch", 2);
    // The surface draws straight into this vector, so a pixel can be read back by index: 1 is the
    // solid pixel (1, 0) and 0 is the hole at (0, 0).
    std::vector<uint32_t> pixels(8 * 8, 0x123456u);
    CBufferSurface target(8, 8, CPixelFormat::kX8R8G8B8, reinterpret_cast<uint8_t*>(pixels.data()));
    item.SetTarget(&target);
    item.OnPaint();
    EXPECT_EQ(pixels[1], 0x000000u);  // frame 0 of the start part: colour 0xFF000000
    EXPECT_EQ(pixels[0], 0x123456u);  // a hole
    // Asks for frame 1 within the start part 0 to 1; the new frame can be painted without an
    // Update in between.
    item.PlayAnim("Burn", 1, true);
    item.OnPaint();
    EXPECT_EQ(pixels[1], 0x000001u);
    item.StopAnimSilently();
    // Frame 1 is still in the buffer, so it is filled again to show that nothing is painted.
    std::fill(pixels.begin(), pixels.end(), 0x123456u);
    item.OnPaint();
    EXPECT_EQ(pixels[1], 0x123456u);
}

}  // namespace
