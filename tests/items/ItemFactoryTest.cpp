/*
 * Writes level records in memory and passes them through the item factory. CItem::Create reads a
 * record's names and size, finds the loader by class name and leaves a parsed block and a creater
 * in the SceneItemRecord; the creater then builds an item from that block for a scene, and
 * Destroyer frees the block. A record that cannot be used must still leave the reader at the next
 * one, unless its header itself is bad. Loaders stay registered for the whole process, so tests
 * that add one use class names of their own.
 */
#include "core/level/LevelReader.h"
#include "core/level/SceneItemRecord.h"
#include "items/FixedViewItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "tests/items/ItemFixture.h"
#include "tests/support/ItemRecordWriter.h"
#include "views3d/FixedView3DItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The parts are laid end to end with nothing between them, as the reader expects a record to start
// where the one before it stops.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Corners and target names all differ, so a field read from another's place shows up in the
// checks.
CItemRecordWriter::Zone DoorZone()
{
    CItemRecordWriter::Zone zone;
    zone.name = "Door";
    zone.corners = {C3DVector{1, 2, 3}, C3DVector{4, 5, 6}, C3DVector{7, 8, 9}, C3DVector{10, 11, 12}};
    zone.decor = "Hall";
    zone.scene = "Stairs";
    zone.view = "Up";
    return zone;
}

class ItemFactoryTest : public ItemTest {
public:
    // The fixture is built anew for each test, so this runs many times; a name that is already
    // registered keeps its first entry.
    ItemFactoryTest()
    {
        // The factory is process-wide: the first test to run registers.
        CZoneItem::RegisterLoader();
        CFixedViewItem::RegisterLoader();
    }

    // Reads every record of bytes: what each read answered, and the records.
    std::vector<bool> ReadAll(const Bytes& bytes, std::vector<SceneItemRecord>& records)
    {
        CLevelReader in(bytes);
        std::vector<bool> answers;
        // The position test ends a good run, when the last record stops exactly at the last byte.
        // The two flags end a failed one, after which the position can no longer be relied on to
        // advance.
        while (!in.HasEnded() && !in.IsRefused() && in.Position() < bytes.size()) {
            // The record is added before the read, so records and answers share their indexes and
            // a skipped record can still be inspected.
            records.emplace_back();
            answers.push_back(CItem::Create(in, records.back()));
        }
        return answers;
    }
};

TEST_F(ItemFactoryTest, UnknownClassIsSkippedAndTheNextRecordReads)
{
    // The 13 bytes of the unknown class can only be passed by the stored size. Without that jump,
    // the door's name length would be read from the middle of them.
    const Bytes bytes = Join({CItemRecordWriter::Record("Ghost", "CGhostItem", Bytes(13, 0xEE)),
                              CItemRecordWriter::Record("Door", "CZoneItem", CItemRecordWriter::ZoneData(DoorZone()))});
    std::vector<SceneItemRecord> records;
    EXPECT_EQ(ReadAll(bytes, records), (std::vector<bool>{false, true}));
    EXPECT_NE(Log().find("Erreur( CItem \\ Create ) : Erreur loader item CGhostItem introuvable !"), std::string::npos);
    EXPECT_EQ(records[0].itemName, "Ghost");
    EXPECT_EQ(records[0].dataSize, 13);
    EXPECT_EQ(records[0].creater, nullptr);
    EXPECT_EQ(records[1].className, "CZoneItem");
    EXPECT_NE(records[1].creater, nullptr);
    ASSERT_NE(records[1].block, nullptr);
}

TEST_F(ItemFactoryTest, NamesEndAtTheirFirstNul)
{
    // The lengths 8 and 11 are given because a string built from the literal alone would stop at
    // the NUL. The stored length still counts the bytes after it, and the reader has to pass them
    // to find the next field.
    const Bytes bytes = CItemRecordWriter::Record(std::string("Door\0old", 8), std::string("CZoneItem\0x", 11),
                                                  CItemRecordWriter::ZoneData(DoorZone()));
    std::vector<SceneItemRecord> records;
    EXPECT_EQ(ReadAll(bytes, records), (std::vector<bool>{true}));
    EXPECT_EQ(records[0].itemName, "Door");
    EXPECT_EQ(records[0].className, "CZoneItem");
    EXPECT_NE(records[0].creater, nullptr);
}

TEST_F(ItemFactoryTest, EmptyAndNegativeNameLengthsReadAsEmptyNames)
{
    const Bytes zone = CItemRecordWriter::ZoneData(DoorZone());
    for (const int32_t length : {0, -1, -100000}) {
        // Written field by field, since a length that disagrees with its text is wanted. No name
        // bytes follow it, so a length of -1 must consume nothing; the final position proves that
        // it did.
        const Bytes bytes = CItemRecordWriter()
                                .I32(length)
                                .String("CZoneItem")
                                .I32(int32_t(zone.size()))
                                .Bytes(zone)
                                .Data();
        CLevelReader in(bytes);
        SceneItemRecord record;
        EXPECT_TRUE(CItem::Create(in, record)) << length;
        EXPECT_EQ(record.itemName, "") << length;
        EXPECT_EQ(record.className, "CZoneItem") << length;
        EXPECT_EQ(in.Position(), bytes.size()) << length;
    }
}

TEST_F(ItemFactoryTest, BadRecordHeadersFailTheReader)
{
    const Bytes zone = CItemRecordWriter::ZoneData(DoorZone());
    const Bytes whole = CItemRecordWriter::Record("Door", "CZoneItem", zone);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The whole record is a length (4), "Door" (4), a length (4), "CZoneItem" (9), the size (4)
    // and the data. Cutting at 6 leaves two letters of the name, cutting at 4 + 4 + 4 + 9 + 2 = 23
    // leaves half of the size, and dropping the last byte makes the size reach one byte too far.
    const Case kCases[] = {
        {"cut in the name", Bytes(whole.begin(), whole.begin() + 6)},
        {"cut in the size", Bytes(whole.begin(), whole.begin() + 4 + 4 + 4 + 9 + 2)},
        {"size past the end", Bytes(whole.begin(), whole.end() - 1)},
        {"negative size", CItemRecordWriter().String("Door").String("CZoneItem").I32(-4).Bytes(zone).Data()},
        {"name over the limit", CItemRecordWriter().I32(CItem::kStringLimit + 1).Bytes(Bytes(70000, 'a')).Data()},
    };
    for (const Case& c : kCases) {
        CLevelReader in(c.bytes);
        SceneItemRecord record;
        EXPECT_FALSE(CItem::Create(in, record)) << c.what;
        // Unlike an unknown class, a bad header gives no place to resume from, so the reader
        // itself must report the failure.
        EXPECT_TRUE(in.HasEnded() || in.IsRefused()) << c.what;
        EXPECT_EQ(record.block, nullptr) << c.what;
    }
}

TEST_F(ItemFactoryTest, ClassDataShorterThanItsFieldsSkipsOnlyThatRecord)
{
    // The record stores the size of the shortened data, so its header is sound and the next
    // record's start is known. Only the zone's own fields run out.
    Bytes cut = CItemRecordWriter::ZoneData(DoorZone());
    cut.resize(cut.size() - 3);
    const Bytes bytes = Join({CItemRecordWriter::Record("Door", "CZoneItem", cut),
                              CItemRecordWriter::Record("Door2", "CZoneItem", CItemRecordWriter::ZoneData(DoorZone()))});
    std::vector<SceneItemRecord> records;
    EXPECT_EQ(ReadAll(bytes, records), (std::vector<bool>{false, true}));
    EXPECT_EQ(records[0].block, nullptr);
    EXPECT_EQ(records[0].creater, nullptr);
    EXPECT_NE(Log().find("Erreur( CItem \\ Create ) : Erreur donnees item CZoneItem invalides !"), std::string::npos);
    EXPECT_EQ(records[1].itemName, "Door2");
}

TEST_F(ItemFactoryTest, ClassDataLongerThanItsFieldsLeavesTheReaderAfterTheRecord)
{
    // The five extra bytes count in the stored size. If the reader stayed where the zone's fields
    // ended, the next name length would come from this padding.
    const Bytes bytes = Join({CItemRecordWriter::Record("Door", "CZoneItem",
                                                        Join({CItemRecordWriter::ZoneData(DoorZone()), Bytes(5, 0)})),
                              CItemRecordWriter::Record("Next", "CGhostItem", {})});
    std::vector<SceneItemRecord> records;
    EXPECT_EQ(ReadAll(bytes, records), (std::vector<bool>{true, false}));
    EXPECT_EQ(records[1].itemName, "Next");
}

TEST_F(ItemFactoryTest, SecondRegistrationKeepsTheFirst)
{
    // A copy, not a reference: otherwise the comparison below would set the entry against itself.
    const ItemLoaderEntry before = *CItem::FindLoader("CZoneItem");
    EXPECT_FALSE(CItem::AddLoader("CZoneItem", nullptr, nullptr, nullptr, 1));
    EXPECT_NE(Log().find("Erreur( CItem \\ AddLoader ) : Erreur loader item CZoneItem existant !"), std::string::npos);
    EXPECT_EQ(CItem::FindLoader("CZoneItem")->loader, before.loader);
    EXPECT_EQ(CItem::FindLoader("CZoneItem")->blockSize, 148);
    // Class names are matched with their case.
    EXPECT_EQ(CItem::FindLoader("czoneitem"), nullptr);
}

TEST_F(ItemFactoryTest, ClassWithoutLoaderSkipsItsRecord)
{
    // The class is known but has no loader function, so Create must test the pointer and skip the
    // 4 bytes by size. The entry outlives this test, hence a name no level class uses.
    CItem::AddLoader("CTestNoLoader", nullptr, nullptr, nullptr, 4);
    const Bytes bytes = Join({CItemRecordWriter::Record("a", "CTestNoLoader", Bytes(4, 1)),
                              CItemRecordWriter::Record("Door", "CZoneItem", CItemRecordWriter::ZoneData(DoorZone()))});
    std::vector<SceneItemRecord> records;
    EXPECT_EQ(ReadAll(bytes, records), (std::vector<bool>{false, true}));
}

TEST_F(ItemFactoryTest, DestroyerLogsAnUnknownClassOrAMissingDestroyer)
{
    CItem::AddLoader("CTestNoDestroyer", nullptr, nullptr, nullptr, 4);
    // An empty base block will do, because the first two calls must stop at the lookup or at the
    // missing destroyer.
    std::unique_ptr<ItemBlock> block = std::make_unique<ItemBlock>();
    CItem::Destroyer("CGhostItem", block, nullptr);
    CItem::Destroyer("CTestNoDestroyer", block, nullptr);
    EXPECT_NE(Log().find("Erreur( CItem \\ Destroyer ) : Erreur loader item CGhostItem introuvable !"), std::string::npos);
    EXPECT_NE(Log().find("Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item CTestNoDestroyer invalide !"),
              std::string::npos);
    // The block is passed by reference, so a destroyer that runs can leave the caller's pointer
    // null.
    CItem::Destroyer("CZoneItem", block, nullptr);
    EXPECT_EQ(block, nullptr);
}

TEST_F(ItemFactoryTest, ZoneNeedsTheScenesBackground)
{
    const Bytes bytes = CItemRecordWriter::Record("Door", "CZoneItem", CItemRecordWriter::ZoneData(DoorZone()));
    CLevelReader in(bytes);
    SceneItemRecord record;
    ASSERT_TRUE(CItem::Create(in, record));
    // The scene starts without a background, and a zone is built on the warp found there. The
    // refusal leaves the record's block intact, so the same block serves for the second attempt
    // below.
    CFakeScene scene(CItemScene::kPanorama, 12);
    EXPECT_EQ(record.creater(record.block.get(), &scene), nullptr);
    EXPECT_NE(Log().find("Erreur( CZoneItem \\ Creater ) : Erreur pointeur de warp invalide  !"), std::string::npos);

    CWarpItem warp("Warp");
    // The scene only stores the pointer. The item made next is declared after the warp and so is
    // destroyed before it.
    scene.SetBackgroundItem(&warp);
    std::unique_ptr<CItem> item(record.creater(record.block.get(), &scene));
    ASSERT_NE(item, nullptr);
    auto* zone = dynamic_cast<CZoneItem*>(item.get());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetName(), "Door");
    EXPECT_EQ(zone->GetKind(), CItem::kZone);
    // The script id comes from the scene, not from the record, and the scene is also the value
    // sent with the zone's notifications.
    EXPECT_EQ(zone->GetScriptId(), 12);
    EXPECT_TRUE(zone->IsNotifying());
    EXPECT_EQ(zone->GetNotifyValue(), &scene);
    EXPECT_EQ(zone->GetTargetDecor(), "Hall");
    EXPECT_EQ(zone->GetTargetScene(), "Stairs");
    EXPECT_EQ(zone->GetTargetView(), "Up");
}

TEST_F(ItemFactoryTest, FixedViewRecordMakesTheScenesBackgroundAtScreenSize)
{
    const Bytes bytes = CItemRecordWriter::Record(
        "View", "CFixedViewItem", CItemRecordWriter::FixedViewData("Kitchen", "C:\\Pics\\Kitchen.jpg", "Kitchen3D"));
    CLevelReader in(bytes);
    SceneItemRecord record;
    ASSERT_TRUE(CItem::Create(in, record));
    // The record names CFixedViewItem, but in a 3D scene its creater builds the 3D kind. It also
    // installs the new item as the scene's background.
    CFakeScene scene(CItemScene::k3D, 4);
    std::unique_ptr<CItem> item(record.creater(record.block.get(), &scene));
    auto* view = dynamic_cast<CFixedView3DItem*>(item.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(scene.GetBackgroundItem(), view);
    // The item takes "Kitchen" from the class data, not "View" from the record header.
    EXPECT_EQ(view->GetName(), "Kitchen");
    EXPECT_EQ(view->GetSceneName(), "Kitchen3D");
    EXPECT_EQ(view->GetKind(), CItem::kFixedView);
    EXPECT_EQ(view->GetScriptId(), 4);
    // The size is taken from the core's screen; the record data written above gives none.
    EXPECT_EQ(view->GetWidth(), m_core->GetScreenWidth());
    EXPECT_EQ(view->GetHeight(), m_core->GetScreenHeight());
    // The 3D view keeps its model's name where the plain view keeps its picture's path.
    EXPECT_EQ(view->GetBackgroundPath(), "Kitchen3D");
    // The drive and the extension are dropped and the folders kept.
    EXPECT_EQ(CFixedViewItem::BackgroundPathOf("C:\\Pics\\Kitchen.jpg"), "\\Pics\\Kitchen");
    EXPECT_EQ(view->GetBackground().GetFile(), "C:\\Pics\\Kitchen.jpg");
    // The block is freed while the item is still alive: the two have separate lifetimes.
    CItem::Destroyer(record.className, record.block, &scene);
    EXPECT_EQ(record.block, nullptr);
}

}  // namespace
