/*
 * Builds view records as level-file bytes, reads them back through the item factory and checks the
 * resulting name and camera target. A load goes from bytes to a record, from the record's block to
 * an item, and then frees the block. Damaged records must be refused at the reading step, before
 * an item is made.
 */
#include "core/level/LevelReader.h"
#include "core/level/SceneItemRecord.h"
#include "items/Item.h"
#include "tests/support/ItemRecordWriter.h"
#include "ui/ViewItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The view records the factory reads: a record in level-file form, loaded
// and made into an item.
std::unique_ptr<CViewItem> Load(const std::vector<uint8_t>& classData, bool& loaded)
{
    // A static local is initialised once, so the loader is registered on the first call and not
    // again.
    static const bool registered = CViewItem::RegisterLoader();
    (void)registered;
    const std::vector<uint8_t> bytes = CItemRecordWriter::Record("View_A", "CViewItem", classData);
    // The reader is given a view of the bytes, which therefore stay in a named vector until the
    // loading is done.
    CLevelReader in(std::span<const uint8_t>(bytes.data(), bytes.size()));
    SceneItemRecord record;
    loaded = CItem::Create(in, record) && record.creater;
    std::unique_ptr<CViewItem> item;
    if (loaded)
        item.reset(static_cast<CViewItem*>(record.creater(record.block.get(), nullptr)));
    // Runs for refused records too, and comes after the item is made because the creater reads the
    // block.
    CItem::Destroyer(record.className, record.block, nullptr);
    return item;
}

// The length is written as given and need not match the text, which is how damaged records are
// made. The numbers run 1, 2, 3 and so on, so a value read back tells its position.
std::vector<uint8_t> WithLength(int32_t length, const std::string& text, size_t numbers)
{
    CItemRecordWriter writer;
    writer.I32(length);
    writer.Bytes(std::vector<uint8_t>(text.begin(), text.end()));
    for (size_t i = 0; i < numbers; ++i)
        writer.F32(float(i + 1));
    return writer.Data();
}

TEST(ViewItemTest, RecordsGiveNamedViewsOrAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool loads;
        const char* name;
    };
    // After the name come eight floats: four of rotation, three of position and the field of view.
    // Lengths of 0 and -1 both give an empty name. 70,000 is refused although its bytes are
    // present, 40 because five follow, and the last case because it has six numbers.
    const Case kCases[] = {
        {"normal", CItemRecordWriter::ViewData("North", {0.0f, 0.5f, 0.0f, 0.866f}, {1, 2, 3}, 1.2f), true, "North"},
        {"length 0", WithLength(0, "", 8), true, ""},
        {"length -1", WithLength(-1, "", 8), true, ""},
        {"length 70,000", WithLength(70000, std::string(70000, 'a'), 8), false, ""},
        {"length past the data", WithLength(40, "short", 0), false, ""},
        {"numbers cut short", WithLength(5, "North", 6), false, ""},
    };
    for (const Case& c : kCases) {
        bool loaded = false;
        const std::unique_ptr<CViewItem> item = Load(c.data, loaded);
        EXPECT_EQ(loaded, c.loads) << c.what;
        if (!c.loads)
            continue;
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(item->GetName(), c.name) << c.what;
        EXPECT_EQ(item->GetKind(), CItem::kView);
        EXPECT_FLOAT_EQ(item->GetWidth(), 0.0f);
    }
    bool loaded = false;
    const auto normal = Load(CItemRecordWriter::ViewData("North", {0.0f, 0.5f, 0.0f, 0.866f}, {1, 2, 3}, 1.2f), loaded);
    ASSERT_NE(normal, nullptr);
    EXPECT_FLOAT_EQ(normal->GetTarget().rotation.y, 0.5f);
    EXPECT_FLOAT_EQ(normal->GetTarget().rotation.w, 0.866f);
    EXPECT_FLOAT_EQ(normal->GetTarget().position.z, 3.0f);
    EXPECT_FLOAT_EQ(normal->GetTarget().fieldOfView, 1.2f);
    const auto empty = Load(WithLength(0, "", 8), loaded);
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->GetTarget().rotation.x, 1.0f) << "the numbers follow the length at once";
    // The eighth number is 8, so the reader took neither too few nor too many bytes for the empty
    // name.
    EXPECT_FLOAT_EQ(empty->GetTarget().fieldOfView, 8.0f);
}

}  // namespace
