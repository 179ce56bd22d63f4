/*
 * Checks the save manager from both sides: files it writes are compared byte by byte or loaded
 * back, and files built by hand with CSaveBytes are given to it to accept or refuse. The fixture
 * supplies an inventory core, a Lua state that holds the saved variables, and a profile folder for
 * Bob on disk. Enumerate has to run after a numbered slot file appears and before that slot is
 * loaded, because the manager reads only the slots it has listed. Tests therefore write a slot,
 * list again, load, and then look at the Lua globals, the inventory or the thumbnail.
 */
#include "core/SaveManager.h"

#include "core/Interface.h"
#include "framework/ByteReader.h"
#include "items/Item.h"
#include "platform/KeyboardLanguage.h"
#include "script/ScriptFunction.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/InventoryCore.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/VariableStreamWriter.h"

#include <cstdio>
#include <filesystem>

namespace {

// The bytes of a slot file as the engine writes them.
class CSaveBytes {
public:
    CSaveBytes& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    CSaveBytes& U8(uint8_t value) { return Raw(std::string(1, char(value))); }
    // Writes the low byte first, whatever the byte order of the machine. The unsigned cast keeps
    // the shifts well defined for negative values: -1 becomes four FF bytes, and 0x40400000
    // becomes 00 00 40 40.
    CSaveBytes& I32(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            U8(uint8_t(uint32_t(value) >> (8 * i)));
        return *this;
    }
    // A text is its length in four bytes followed by its characters, with no terminator. A test
    // that needs a false length writes the I32 by itself.
    CSaveBytes& Text(const std::string& text) { return I32(int32_t(text.size())).Raw(text); }
    // The magic, the version byte and the record count take 8 bytes; the default name adds 4 + 6
    // and the date 4 + 19, so a default header is 41 bytes long. The count is written as given, so
    // a test can announce more records than follow.
    CSaveBytes& Header(int32_t records, uint8_t version = 1, const std::string& name = "A save")
    {
        return Raw("SAV").U8(version).I32(records).Text(name).Text("01/02/2026 03:04:05");
    }
    // Pixels follow row by row, four bytes each, and each colour tells its index: in a 4 by 3
    // picture the pixel at (1, 2) has index 2 * 4 + 1 = 9 and the value 0xFF09121B. Bad sizes are
    // written with I32 instead, since this loop has to produce the pixels.
    CSaveBytes& Thumbnail(int32_t width, int32_t height)
    {
        I32(width).I32(height);
        for (int32_t i = 0; i < width * height; ++i)
            I32(0xFF000000 | i * 0x010203);
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Lets a script write to the C file it was handed as its first argument, at the file's current
// position. The size comes from Lua, so text with zero bytes is written whole.
int TestWrite(lua_State* L)
{
    size_t size = 0;
    const char* text = lua_tolstring(L, 2, &size);
    std::fwrite(text, 1, size, static_cast<std::FILE*>(lua_touserdata(L, 1)));
    return 0;
}

// Returns the bytes read from the file as a Lua string, which is shorter than asked for when the
// file ends early. The count must not exceed the 16 bytes of the buffer; the script in SetUp asks
// for 3.
int TestRead(lua_State* L)
{
    char text[16] = {};
    const size_t read = std::fread(text, 1, size_t(lua_tonumber(L, 2)), static_cast<std::FILE*>(lua_touserdata(L, 1)));
    lua_pushlstring(L, text, read);
    return 1;
}

class SaveManagerTest : public CoreTest {
protected:
    // The order counts: the core must be the current instance and Bob's folder must exist before
    // Enumerate, which chooses the folder that later saves go to.
    void SetUp() override
    {
        CCore::SetInstance(nullptr);
        m_core = new CInventoryCore(ExecutablePath());
        CCore::SetInstance(m_core);
        m_core->GetFileManager().SetRootPath(DataRoot().c_str());
        m_core->SetMainInterface(new CInterface(1024, 768));
        for (const char* name : {"Key", "Lamp", "Map"})
            m_core->AddItem(new CItem(name));
        std::filesystem::create_directories(m_folder.Path() / "Users" / "Bob");
        ASSERT_TRUE(m_scripts.Manager().Create(nullptr));
        lua_register(m_scripts.Lua(), "TestWrite", TestWrite);
        lua_register(m_scripts.Lua(), "TestRead", TestRead);
        // These small table functions only show that the manager calls the script and passes its
        // file. Saving the table t writes "T:t", and the loader takes back exactly three bytes, so
        // they suit table names of one letter.
        m_scripts.Eval("function SaveGlobalArray(file, name) TestWrite(file, 'T:' .. name) end\n"
                       "function LoadGlobalArray(file) loadedTable = TestRead(file, 3) end");
        // The thumbnail surfaces are 4 by 3, which is why the hand-made files use that size
        // wherever the picture has to be kept.
        ASSERT_TRUE(m_saves.CreateSurfaces(20, 4, 3));
        m_saves.Enumerate("Bob");
    }

    std::string Slot(const std::string& name) const { return m_folder.Read("Users/Bob/" + name); }
    void WriteSlot(const std::string& name, const std::string& bytes) const { m_folder.Write("Users/Bob/" + name, bytes); }
    CInterface& Inventory() const { return *m_core->GetMainInterface(); }
    void Carry(const char* item) const { Inventory().AddItem(m_core->FindItem(item)); }
    std::vector<std::string> Carried() const
    {
        std::vector<std::string> names;
        for (const CItem* item : Inventory().GetItems())
            names.push_back(item->GetName());
        return names;
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path() / "Users" / "Bob"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    CInventoryCore* m_core = nullptr;
    CScriptFixture m_scripts;
    CSaveManager m_saves;
};

// The type numbers given to AddVariable choose how a value is saved: 1 for a number, 2 for text, 4
// for the inventory and 5 for a table that is handed to the script.
TEST_F(SaveManagerTest, EveryRecordTagComesBackAsItWasSaved)
{
    m_scripts.Eval("n = 2.5  s = 'hello'  e = ''  b = 1  t = {}  u = 7");
    for (const auto& [name, type] : std::vector<std::pair<std::string, int32_t>>{
             {"n", 1}, {"s", 2}, {"e", 2}, {"b", 3}, {"Inventory", 4}, {"t", 5}, {"u", 1}})
        ASSERT_TRUE(m_saves.AddVariable(name, type)) << name;
    // A name can be added once; a second type for the same name is refused as well.
    EXPECT_FALSE(m_saves.AddVariable("n", 2));
    Carry("Key");
    Carry("Map");
    ASSERT_TRUE(m_saves.Save(1, "First", 0));

    const std::string bytes = Slot("Save.001");
    // The count is 8, one more than the seven variables added, with two items carried at the time
    // of the save.
    EXPECT_EQ(bytes.substr(0, 8), std::string("SAV\x01\x08\0\0\0", 8));
    // The ten bytes are the tag 2, the name length 1 in four bytes, the letter e, and a text
    // length of 0 in four bytes.
    EXPECT_NE(bytes.find(std::string("\x02\x01\0\0\0e\0\0\0\0", 10)), std::string::npos) << "empty text, no bytes";

    // The values are overwritten and a different item is carried, so a load that did nothing would
    // be noticed. The Lamp must be gone afterwards: loading replaces the inventory and does not
    // add to it.
    m_scripts.Eval("n = 0  s = 'x'  e = 'x'  b = 0  u = 0");
    Inventory().ClearItems();
    Carry("Lamp");
    // Slot 1 was not in the list when it was saved, and Load refuses a slot that is not listed.
    m_saves.Enumerate("Bob");
    ASSERT_TRUE(m_saves.Load(1, 0));
    EXPECT_EQ(m_scripts.Eval("r = n", "r"), "2.5");
    EXPECT_EQ(m_scripts.Eval("r = s", "r"), "hello");
    EXPECT_EQ(m_scripts.Eval("r = e", "r"), "");
    EXPECT_EQ(m_scripts.Eval("r = b", "r"), "1");
    EXPECT_EQ(m_scripts.Eval("r = loadedTable", "r"), "T:t");
    EXPECT_EQ(m_scripts.Eval("r = u", "r"), "7");
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Key", "Map"}));
}

TEST_F(SaveManagerTest, TheUntitledSaveHasNoThumbnailAndLoadsBack)
{
    m_scripts.Eval("n = 3");
    m_saves.AddVariable("n", 1);
    // A null name sends the save to data/Save.tmp under the fixed title "temporaire", and the slot
    // number 4 plays no part in the file name. It is read back through kUntitledSlot, without a
    // new listing.
    ASSERT_TRUE(m_saves.Save(4, nullptr, 0));
    const std::string bytes = m_folder.Read("data/Save.tmp");
    CByteReader in(bytes.data(), bytes.size());
    // Skips the three magic bytes, the version byte and the four bytes of the record count.
    in.Skip(8);
    EXPECT_EQ(in.ReadString(), "temporaire");
    in.ReadString();
    EXPECT_EQ(in.ReadU8(), 1) << "a record follows the date";
    EXPECT_FALSE(m_saves.IsSlotEmpty(CSaveManager::kUntitledSlot));

    m_scripts.Eval("n = 0");
    ASSERT_TRUE(m_saves.Load(CSaveManager::kUntitledSlot, 0));
    EXPECT_EQ(m_scripts.Eval("r = n", "r"), "3");
}

// Slot -7 becomes Save007.tmp in the profile folder, with the number padded to three digits. Such
// a save loads at once, without being listed first.
TEST_F(SaveManagerTest, ATemporarySaveIsNamedAfterItsNegatedNumber)
{
    ASSERT_TRUE(m_saves.Save(-7, "Between levels", 0));
    EXPECT_FALSE(Slot("Save007.tmp").empty());
    EXPECT_TRUE(m_saves.Load(-7, 0));
}

// A failed save must leave the previous file byte for byte as it was and must not leave a partly
// written one beside it. The cases fail at different points: on an unknown type, on a text of 256
// characters, on a null variable text such as an overlong title, here 300 characters.
TEST_F(SaveManagerTest, AFailedSaveKeepsTheOldSlotAndLeavesNoFile)
{
    ASSERT_TRUE(m_saves.Save(1, "Good", 0));
    const std::string good = Slot("Save.001");
    m_saves.Enumerate("Bob");

    m_scripts.Eval("long = strrep('x', 256)");
    // The case table keeps only a pointer to these characters, so the string has to outlive the
    // loop.
    const std::string longName(300, 'n');
    const struct {
        const char* name;
        int32_t type;
        const char* saveName;
    } kCases[] = {
        {"odd", 9, "Unknown type"},
        {"long", 2, "Text too long to read back"},
        {nullptr, 0, ""},
        {nullptr, 0, longName.c_str()},
    };
    for (const auto& c : kCases) {
        // Without this the bad variable of one case would still be there in the next, which could
        // then fail for the wrong reason.
        m_saves.ClearVariables();
        if (c.name)
            m_saves.AddVariable(c.name, c.type);
        EXPECT_FALSE(m_saves.Save(1, c.saveName, 0)) << c.saveName;
        EXPECT_EQ(Slot("Save.001"), good) << c.saveName;
        EXPECT_EQ(Files(), std::vector<std::string>{"Save.001"}) << c.saveName;
    }
}

TEST_F(SaveManagerTest, BadFilesFailToLoadWithoutHarm)
{
    // One number record, n, whose bits 0x40000000 are 2.0 as a float. The damaged files below are
    // judged against this good one.
    const std::string valid = CSaveBytes().Header(1).Thumbnail(4, 3).U8(1).Text("n").I32(0x40000000).Bytes();
    // Each file breaks one rule of the format. A length of 256 is already too long for a name or a
    // text, and negative lengths and sizes are refused. The huge thumbnail has sides whose product
    // does not fit in 32 bits, and the missing records are announced by a count that no bytes back
    // up.
    const struct {
        const char* what;
        std::string bytes;
    } kCases[] = {
        {"magic", "SAW" + valid.substr(3)},
        {"long name", CSaveBytes().Raw("SAV").U8(1).I32(0).Text(std::string(256, 'a')).Text("d").Bytes()},
        {"negative name", CSaveBytes().Raw("SAV").U8(1).I32(0).I32(-1).Bytes()},
        {"huge thumbnail", CSaveBytes().Header(0).I32(0x7FFFFFFF).I32(0x7FFFFFFF).Bytes()},
        {"negative thumbnail", CSaveBytes().Header(0).I32(-4).I32(3).Bytes()},
        {"long text", CSaveBytes().Header(1).Thumbnail(4, 3).U8(2).Text("s").Text(std::string(256, 'a')).Bytes()},
        {"missing records", CSaveBytes().Header(0x7FFFFFFF).Thumbnail(4, 3).Bytes()},
        {"tag 0", CSaveBytes().Header(1).Thumbnail(4, 3).U8(0).Bytes()},
    };
    for (const auto& c : kCases) {
        WriteSlot("Save.001", c.bytes);
        m_saves.Enumerate("Bob");
        EXPECT_FALSE(m_saves.Load(1, 0)) << c.what;
    }
    // Cuts the file at each length short of its full 107 bytes: 41 of header, 56 of thumbnail and
    // 10 of record. No prefix may pass for a complete save, not even one that lacks only the last
    // byte of the number.
    for (size_t size = 0; size < valid.size(); ++size) {
        WriteSlot("Save.001", valid.substr(0, size));
        m_saves.Enumerate("Bob");
        EXPECT_FALSE(m_saves.Load(1, 0)) << size;
    }
    // The whole file loads, so the failures above came from the cuts, and the manager still works
    // after so many of them.
    WriteSlot("Save.001", valid);
    m_saves.Enumerate("Bob");
    EXPECT_TRUE(m_saves.Load(1, 0));
}

// Tables go through the game's saved-table script; the record after a table
// is read where the script stopped, and a damaged table fails the load.
TEST_F(SaveManagerTest, TablesAreKeptByTheSavedTableScript)
{
    // Runs after SetUp, so any function it defines under a name used there replaces the small one.
    m_scripts.Eval(SaveArraysScript());
    m_scripts.Eval("T = {1, 'two', {x = 3}} z = 4");
    m_saves.AddVariable("T", 5);
    m_saves.AddVariable("z", 1);
    ASSERT_TRUE(m_saves.Save(1, "Tables", 0));
    m_scripts.Eval("T = nil z = 0");
    m_saves.Enumerate("Bob");
    ASSERT_TRUE(m_saves.Load(1, 0)) << m_scripts.Log();
    // The first three parts come from the table and the last from the record behind it. The 4
    // therefore shows that reading went on at the byte where the script stopped.
    EXPECT_EQ(m_scripts.Eval("r = T[1] .. T[2] .. T[3].x .. z"), "1two34");

    const CSaveBytes damaged = CSaveBytes().Header(2).Thumbnail(4, 3).U8(5).Raw(
        CVariableStreamWriter().Table("T", 2).Number(1).Number(1).Bytes());
    // The record behind the damaged table would set z to 2.0. It keeps the 4 of the good load, so
    // reading ended at the table.
    WriteSlot("Save.001", CSaveBytes(damaged).U8(1).Text("z").I32(0x40000000).Bytes());
    m_saves.Enumerate("Bob");
    EXPECT_FALSE(m_saves.Load(1, 0));
    EXPECT_EQ(m_scripts.Eval("r = z"), "4") << "nothing after the damaged table is read";
}

TEST_F(SaveManagerTest, AnyVersionIsAccepted)
{
    WriteSlot("Save.001", CSaveBytes().Header(0, 2).Thumbnail(4, 3).Bytes());
    m_saves.Enumerate("Bob");
    EXPECT_TRUE(m_saves.Load(1, 0));
}

// An unknown tag says nothing about how long its record is, so nothing can be skipped. The tag
// itself is returned, and the three bytes behind it stay unread.
TEST_F(SaveManagerTest, AnUnknownTagIsAnsweredAfterItsByteAlone)
{
    const uint8_t bytes[] = {7, 1, 2, 3};
    CByteReader in(bytes, sizeof bytes);
    EXPECT_EQ(m_saves.ReadVariable(in), 7);
    EXPECT_EQ(in.Position(), 1u);
}

TEST_F(SaveManagerTest, TheThumbnailOfAListedSlotIsRead)
{
    WriteSlot("Save.001", CSaveBytes().Header(0).Thumbnail(4, 3).Bytes());
    m_saves.Enumerate("Bob");
    ASSERT_TRUE(m_saves.ReadHeader(1));
    EXPECT_TRUE(m_saves.IsThumbnailLoaded());
    CMipSurface& thumbnail = m_saves.GetDisplayThumbnail();
    Ondrel::CSurface::CScopedLock lock(thumbnail, Ondrel::kSurfaceLockSource);
    uint32_t pixel = 0;
    // The pixel at (1, 2) is number 2 * 4 + 1 = 9 of the file, which checks the row order as well
    // as the colours.
    std::memcpy(&pixel, thumbnail.PixelAt(1, 2), 4);
    EXPECT_EQ(pixel, 0xFF000000u | 9 * 0x010203u);
}

// The 8 by 6 picture does not fit the 4 by 3 surfaces, so no thumbnail is loaded. Its 192 bytes
// still have to be stepped over exactly, or the record behind them would not give n the value 3
// (0x40400000 as a float).
TEST_F(SaveManagerTest, AThumbnailOfAnotherSizeIsSkippedAndTheSaveStillLoads)
{
    m_scripts.Eval("n = 0");
    WriteSlot("Save.001", CSaveBytes().Header(1).Thumbnail(8, 6).U8(1).Text("n").I32(0x40400000).Bytes());
    m_saves.Enumerate("Bob");
    EXPECT_TRUE(m_saves.Load(1, 0));
    EXPECT_FALSE(m_saves.IsThumbnailLoaded());
    EXPECT_EQ(m_scripts.Eval("r = n", "r"), "3");
}

TEST_F(SaveManagerTest, UnlistedSlotsAreNotRead)
{
    WriteSlot("Save.001", CSaveBytes().Header(0).Thumbnail(4, 3).Bytes());
    m_saves.Enumerate("Bob");
    // A thumbnail is loaded first, so that the failed read of slot 2 can be seen to drop it
    // instead of leaving the picture of slot 1 in place.
    ASSERT_TRUE(m_saves.ReadHeader(1));
    EXPECT_FALSE(m_saves.ReadHeader(2));
    EXPECT_FALSE(m_saves.IsThumbnailLoaded());
    EXPECT_FALSE(m_saves.Load(2, 0));
    EXPECT_TRUE(m_saves.IsSlotEmpty(2));
    EXPECT_TRUE(m_saves.IsSlotEmpty(0)) << "Save.000 does not exist";
    EXPECT_FALSE(m_saves.IsSlotEmpty(1));
}

// Entry 0 of the list is an empty placeholder. With files 1 and 3 the search ends at the missing
// 2, so the second save stays unlisted.
TEST_F(SaveManagerTest, TheListingStopsAtTheFirstMissingNumber)
{
    const std::string save = CSaveBytes().Header(0, 1, "One").Thumbnail(4, 3).Bytes();
    WriteSlot("Save.001", save);
    WriteSlot("Save.003", save);
    m_saves.Enumerate("Bob");
    EXPECT_EQ(m_saves.GetSlotNames(), (std::vector<std::string>{"", "One"}));
    EXPECT_FALSE(m_saves.DoesSlot0Exist());

    WriteSlot("Save.000", save);
    // An unreadable file fills the gap in the numbers but gets no entry. The listing goes on to
    // Save.003, whose title then stands at index 2, so an index need not equal the file's number.
    WriteSlot("Save.002", "not a save");
    m_saves.Enumerate("Bob");
    EXPECT_TRUE(m_saves.DoesSlot0Exist());
    EXPECT_EQ(m_saves.GetSlotNames(), (std::vector<std::string>{"", "One", "One"}));
    EXPECT_EQ(m_saves.GetSaveText(2), "One");
    EXPECT_EQ(m_saves.GetSaveText(3), "");
}

TEST_F(SaveManagerTest, ASaveBeyondTheListIsListedAtTheNextListing)
{
    ASSERT_TRUE(m_saves.Save(1, "New", 0));
    // Saving does not extend the list; it still holds only the placeholder until the folder is
    // listed again.
    EXPECT_EQ(m_saves.GetSlotNames().size(), 1u);
    m_saves.Enumerate("Bob");
    EXPECT_EQ(m_saves.GetSlotNames(), (std::vector<std::string>{"", "New"}));
}

// A name that climbs out of the users folder leaves the manager without a profile folder. The list
// shrinks to its placeholder, and both numbered and temporary saves fail from then on.
TEST_F(SaveManagerTest, AProfileNameCannotLeaveTheUsersFolder)
{
    m_saves.Enumerate("..\\..\\elsewhere");
    EXPECT_FALSE(m_saves.ProfileFolder());
    EXPECT_EQ(m_saves.GetSlotNames().size(), 1u);
    EXPECT_FALSE(m_saves.Save(1, "Out", 0));
    EXPECT_FALSE(m_saves.Save(-2, "Out", 0));
}

TEST(SaveDateTest, TheDayComesFirstOnlyForTheFrenchLayouts)
{
    std::tm time{};
    time.tm_year = 2026 - 1900;
    // Months count from 0, so 2 is March. The day and month differ, 4 and 3, so a swapped order
    // shows in the result.
    time.tm_mon = 2;
    time.tm_mday = 4;
    time.tm_hour = 5;
    time.tm_min = 6;
    time.tm_sec = 7;
    const struct {
        const char* locale;
        const char* date;
    } kCases[] = {
        {"fr_FR.UTF-8", "04/03/2026 05:06"}, {"fr_BE", "04/03/2026 05:06"}, {"fr_CH", "04/03/2026 05:06"},
        {"fr_LU", "04/03/2026 05:06"},       {"fr_MC", "04/03/2026 05:06"}, {"fr_CA.UTF-8", "03/04/2026 05:06"},
        {"en_US.UTF-8", "03/04/2026 05:06"}, {"de_DE", "03/04/2026 05:06"}, {"C", "03/04/2026 05:06"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CSaveManager::FormatDate(time, Platform::LanguageIdFromLocale(c.locale), false), c.date) << c.locale;
    // 1036 is the Windows language identifier for French in France, and the last argument adds the
    // seconds.
    EXPECT_EQ(CSaveManager::FormatDate(time, 1036, true), "04/03/2026 05:06:07");
}

}  // namespace

namespace {

// The lock lasts until the function returns, so the pixel is copied out while the surface memory
// is still accessible.
uint32_t PixelOf(Ondrel::CSurface& surface, int32_t x, int32_t y)
{
    Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
    uint32_t pixel = 0;
    std::memcpy(&pixel, surface.PixelAt(x, y), 4);
    return pixel;
}

TEST_F(SaveManagerTest, TheLoadedThumbnailIsDrawnWholeOrIntoItsRectangle)
{
    CMipSurface target(16, 16, CPixelFormat::kA8R8G8B8, 16, 1);
    target.Allocate();
    Ondrel::CSurface::Fill(target, 0);
    m_saves.DrawThumbnail(0, 0, &target, 0);
    EXPECT_EQ(PixelOf(target, 0, 0), 0u) << "nothing is drawn before a thumbnail is loaded";

    WriteSlot("Save.001", CSaveBytes().Header(0).Thumbnail(4, 3).Bytes());
    m_saves.Enumerate("Bob");
    ASSERT_TRUE(m_saves.ReadHeader(1));
    m_saves.DrawThumbnail(0, 0, &target, 0);
    // The position (0, 0) means the whole target, so the picture's last pixel, number 11 at (3,
    // 2), reaches the far corner of the 16 by 16 surface.
    EXPECT_EQ(PixelOf(target, 15, 15), 0xFF000000u | 11 * 0x010203u) << "stretched over the whole target";

    Ondrel::CSurface::Fill(target, 0);
    // Any other position used here is the top left corner of the picture's own rectangle: (2, 3)
    // gets pixel 0 and its left neighbour stays untouched.
    m_saves.DrawThumbnail(2, 3, &target, 0);
    EXPECT_EQ(PixelOf(target, 1, 3), 0u);
    EXPECT_EQ(PixelOf(target, 2, 3), 0xFF000000u);
}

TEST_F(SaveManagerTest, TheThumbnailSurvivesADisplayReset)
{
    WriteSlot("Save.001", CSaveBytes().Header(0).Thumbnail(4, 3).Bytes());
    m_saves.Enumerate("Bob");
    ASSERT_TRUE(m_saves.ReadHeader(1));
    m_saves.ReleaseDeviceSurfaces();
    m_saves.RestoreDeviceSurfaces();
    // The last pixel, 2 * 4 + 3 = 11, is intact after the release and restore, without the slot
    // file being read again.
    EXPECT_EQ(PixelOf(m_saves.GetDisplayThumbnail(), 3, 2), 0xFF000000u | 11 * 0x010203u);
}

TEST_F(SaveManagerTest, NoThumbnailIsGrabbedWithoutAFrame)
{
    EXPECT_FALSE(m_saves.GrabThumbnail());
}

}  // namespace
