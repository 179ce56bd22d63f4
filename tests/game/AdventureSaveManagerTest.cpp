// The game's saved games: the file byte for byte, the slots of a profile,
// temporary and untitled saves, and damaged files.
#include "game/AdventureSaveManager.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Log.h"
#include "game/AdventureCore.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureInterface.h"
#include "game/CombiHistory.h"
#include "game/CombiManager.h"
#include "game/WorkshopChunk.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "items/Item.h"
#include "platform/Clock.h"
#include "platform/KeyboardLanguage.h"
#include "script/ScriptManager.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/InventoryCore.h"
#include "tests/support/SaveFileWriter.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/ScriptResults.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/VariableStreamWriter.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WorkshopSession.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

// Saves dated 25 December 2006, 14:05:09.
class CDatedSaves : public CAdventureSaveManager {
public:
    // The tests use this same date to build the header they expect, so the saved and the expected
    // text cannot drift apart.
    static std::tm Date()
    {
        std::tm date{};
        // The year counts from 1900 and the month from 0, so 106 is 2006 and 11 is December.
        date.tm_year = 106, date.tm_mon = 11, date.tm_mday = 25, date.tm_hour = 14, date.tm_min = 5, date.tm_sec = 9;
        return date;
    }

protected:
    // Replaces the clock used for the save's header. Without a fixed date no file could be
    // compared byte for byte.
    std::tm LocalTime() const override { return Date(); }
};

// Runs the save manager against real files in a temporary install, with a small core for the
// inventory and a script state for the variables. Tests either let the manager write a slot and
// read the bytes, or write the bytes themselves and let the manager read them.
class AdventureSaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An earlier core is dropped before the new one is made. The new core is handed over
        // through SetInstance and let go the same way in TearDown; m_core is just a way to reach
        // it.
        CCore::SetInstance(nullptr);
        m_core = new CInventoryCore(m_install.ExecutablePath());
        CCore::SetInstance(m_core);
        m_core->GetFileManager().SetRootPath((m_install.DataRoot() + "/").c_str());
        m_core->SetMainInterface(new CInterface(1024, 768));
        // A save stores items by name, so the names have to be known to the core for a load to
        // find the items again.
        for (const char* name : {"Key", "Lamp", "Map"})
            m_core->AddItem(new CItem(name));
        std::filesystem::create_directories(Folder());
        ASSERT_TRUE(m_scripts.Manager().Create(nullptr));
        m_scripts.Eval(SaveArraysScript());
        // The thumbnail is 2 by 3 pixels here. Files written by hand must carry the same size, as
        // a thumbnail of another size makes the load fail.
        ASSERT_TRUE(m_saves.CreateSurfaces(20, 2, 3));
        // Selects the profile as well as reading its slots. Tests call it again after files have
        // changed, because the list is not refreshed by saving or by writing files directly.
        m_saves.ListSaves("Bob");
    }
    void TearDown() override { CCore::SetInstance(nullptr); }

    std::filesystem::path Folder() const { return m_install.Folder().Path() / "Users" / "Bob"; }
    std::string Slot(const std::string& name) const { return m_install.Folder().Read("Users/Bob/" + name); }
    void WriteSlot(const std::string& name, const std::string& bytes) const
    {
        m_install.Folder().Write("Users/Bob/" + name, bytes);
    }
    // A directory is walked in no particular order, so the names are sorted before they are
    // compared.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    CInterface& Inventory() const { return *m_core->GetMainInterface(); }
    void Carry(const char* item) const { Inventory().AddItem(m_core->FindItem(item)); }
    std::vector<std::string> Carried() const
    {
        std::vector<std::string> names;
        for (const CItem* item : Inventory().GetItems())
            names.push_back(item->GetName());
        return names;
    }
    // Formats the date as the manager does, with the current keyboard language, so the expected
    // header fits whatever language the machine uses.
    static std::string Date() { return CSaveManager::FormatDate(CDatedSaves::Date(), Platform::GetKeyboardLanguage(), true); }

    CCoreInstall m_install;
    CInventoryCore* m_core = nullptr;
    CScriptFixture m_scripts;
    CDatedSaves m_saves;
};

TEST_F(AdventureSaveManagerTest, AMinimalSaveByteForByte)
{
    // The area number is stored as a whole number, so 3.9 comes out as 3 in the expected bytes.
    m_scripts.Eval("a = 2.5 b = 'hi' nAreaName = 3.9");
    // The variables are added as b, a but expected in the file as a, b: the records follow the
    // names, not the order of the calls.
    m_saves.AddVariable("b", 2);
    m_saves.AddVariable("a", 1);
    ASSERT_TRUE(m_saves.Save(1, "Tour", 7));
    const std::string bytes = Slot("Save.001");
    // The 4 counts records: the two variables and the two chunks. The user value, the thumbnail
    // and the area number come before the records and are not counted.
    const std::string head = CSaveFileWriter().Header(4, "Tour", Date()).User(7).Bytes();
    ASSERT_GT(bytes.size(), head.size() + 8);
    // Eight bytes of width and height follow the header, then 2 * 3 * 4 = 24 bytes of pixels. They
    // are copied from the file itself, so the comparison covers everything except the picture's
    // content.
    const std::string pixels = bytes.substr(head.size() + 8, 2 * 3 * 4);
    const std::string expected = CSaveFileWriter()
                                     .Raw(head)
                                     .I32(2)
                                     .I32(3)
                                     .Raw(pixels)
                                     .I32(3)
                                     .Number("a", 2.5f)
                                     .String("b", "hi")
                                     .Chunk(7)
                                     .Chunk(8)
                                     .Bytes();
    EXPECT_EQ(bytes, expected);
}

TEST_F(AdventureSaveManagerTest, EachInventoryObjectIsOneCountedRecord)
{
    // Type 4 stands for the inventory and writes no record of its own. Each carried item becomes
    // one, so the header counts 3 items + 2 chunks = 5.
    m_saves.AddVariable("Inventory", 4);
    for (const char* item : {"Key", "Lamp", "Map"})
        Carry(item);
    m_scripts.Eval("nAreaName = nil");
    ASSERT_TRUE(m_saves.Save(-2, "Temp", 0));
    const std::string expected = CSaveFileWriter()
                                     .Header(5, "Temp", Date())
                                     .User(0)
                                     .Item("Key")
                                     .Item("Lamp")
                                     .Item("Map")
                                     .Chunk(7)
                                     .Chunk(8)
                                     .Bytes();
    // The name is made from the slot without its sign and the user value: slot -2 with value 0
    // gives 002 and 00. Such a save has neither thumbnail nor area number.
    EXPECT_EQ(Slot("Save002_00.tmp"), expected);
}

TEST_F(AdventureSaveManagerTest, SlotsOfAProfile)
{
    // A profile without files still lists slot 0 with an empty name, so the first real save is
    // number 1.
    EXPECT_EQ(m_saves.GetSlotNames(), std::vector<std::string>{""});
    EXPECT_TRUE(m_saves.IsEmpty(0));
    EXPECT_TRUE(m_saves.IsEmpty(1));

    ASSERT_TRUE(m_saves.Save(1, "First", 11));
    ASSERT_TRUE(m_saves.Save(-3, "Temporary", 7));
    EXPECT_FALSE(m_saves.Save(-1, "Named", 0)) << "slot -1 is the untitled save";
    // The refused save must leave no file behind. Slot -3 with user value 7 becomes
    // Save003_07.tmp.
    EXPECT_EQ(Files(), (std::vector<std::string>{"Save.001", "Save003_07.tmp"}));
    EXPECT_EQ(Slot("Save003_07.tmp").size(), CSaveFileWriter().Header(2, "Temporary", Date()).User(7).Chunk(7).Chunk(8).Bytes().size())
        << "no thumbnail nor area number";

    // The title of the new save appears once the folder is listed again. The temporary save does
    // not enter the list.
    m_saves.ListSaves("Bob");
    EXPECT_EQ(m_saves.GetSlotNames(), (std::vector<std::string>{"", "First"}));
    int32_t value = 0;
    EXPECT_TRUE(m_saves.GetUserValue(1, value));
    EXPECT_EQ(value, 11);
    // Slot 0 has no user value and slot 2 lies past the end of the list; both are reported as a
    // failure.
    EXPECT_FALSE(m_saves.GetUserValue(0, value));
    EXPECT_FALSE(m_saves.GetUserValue(2, value));
    EXPECT_FALSE(m_saves.IsEmpty(1));
    EXPECT_FALSE(m_saves.IsEmpty(-3)) << "the file Save writes for the slot, whatever its user value";
    EXPECT_TRUE(m_saves.IsEmpty(-4));
    EXPECT_TRUE(m_saves.IsEmpty(-1));
    EXPECT_TRUE(m_saves.Load(-3, 7));
    // For a temporary slot the user value is part of the file name, so asking for 8 looks for a
    // file that was never written.
    EXPECT_FALSE(m_saves.Load(-3, 8));

    m_scripts.Eval("u = 5");
    m_saves.AddVariable("u", 1);
    // With a null title the given slot number does not matter: the save goes to the untitled slot
    // and is loaded from there. Setting u to 0 in between shows that the 5 comes from the file.
    ASSERT_TRUE(m_saves.Save(4, nullptr, 0));
    m_scripts.Eval("u = 0");
    EXPECT_TRUE(m_saves.Load(CSaveManager::kUntitledSlot, 0));
    EXPECT_EQ(m_scripts.Eval("r = u"), "5");
}

// A file that does not read as a save keeps its number in the list.
TEST_F(AdventureSaveManagerTest, ListingKeepsTheNumbersOfUnreadableFiles)
{
    // This file lacks the user value, the next is no save at all, and the third is complete.
    // Number 4 is missing, and the list ends at that gap, so Save.005 stays out although it
    // exists.
    WriteSlot("Save.001", CSaveFileWriter().Header(0, "Old", Date()).Thumbnail(2, 3).I32(0).Bytes());
    WriteSlot("Save.002", "garbage");
    WriteSlot("Save.003", CSaveFileWriter().Header(0, "Third", Date()).User(9).Thumbnail(2, 3).I32(0).Bytes());
    WriteSlot("Save.005", CSaveFileWriter().Header(0, "After a gap", Date()).User(1).Bytes());
    m_saves.ListSaves("Bob");
    EXPECT_EQ(m_saves.GetSlotNames(), (std::vector<std::string>{"", "Old", "", "Third"}));
    // Slots without a readable user value hold -1, slot 0 included, which keeps this list in step
    // with the names.
    EXPECT_EQ(m_saves.GetUserValues(), (std::vector<int32_t>{-1, -1, -1, 9}));
    EXPECT_TRUE(m_saves.Load(1, 0)) << "a save without USR still loads";
    EXPECT_TRUE(m_saves.IsEmpty(2));
    EXPECT_FALSE(m_saves.Load(2, 0));
    EXPECT_TRUE(m_saves.Load(3, 0));
}

TEST_F(AdventureSaveManagerTest, SaveInfoOfNegativeListedAndNewSlots)
{
    WriteSlot("Save.001", CSaveFileWriter().Header(0, "One", Date()).User(0).Thumbnail(2, 3, 0xFF102030).I32(12).Bytes());
    m_saves.ListSaves("Bob");
    // The current area, 4, differs from the 12 in the file, so each result shows whether it came
    // from the save or from the running game.
    m_scripts.Eval("nAreaName = 4");
    EXPECT_TRUE(m_saves.ReadSaveInfo(1));
    EXPECT_EQ(m_saves.GetArea(), 12);
    EXPECT_TRUE(m_saves.IsThumbnailLoaded());
    // A negative slot also has to clear what the previous call left behind: the area goes back to
    // -1 and the thumbnail counts as not loaded.
    EXPECT_FALSE(m_saves.ReadSaveInfo(-2));
    EXPECT_EQ(m_saves.GetArea(), -1);
    EXPECT_FALSE(m_saves.IsThumbnailLoaded());
    // The call returns false as there is no file to read, yet it still sets the area. A screen
    // offering a new slot can show it, so the return value alone does not say whether the area is
    // usable.
    EXPECT_FALSE(m_saves.ReadSaveInfo(2));
    EXPECT_EQ(m_saves.GetArea(), 4) << "a new slot shows the current area";
    m_scripts.Eval("nAreaName = nil");
    EXPECT_FALSE(m_saves.ReadSaveInfo(5));
    EXPECT_EQ(m_saves.GetArea(), -1);
}

TEST_F(AdventureSaveManagerTest, DamagedFilesFailToLoad)
{
    // Builds a sound beginning of a file that announces the given number of records, so each case
    // is damaged in one chosen place after it.
    const auto frame = [](int32_t records) { return CSaveFileWriter().Header(records, "Bad", Date()).User(0); };
    const std::string good = CSaveFileWriter(frame(3)).Thumbnail(2, 3).I32(0).Number("n", 1).Chunk(7).Chunk(8).Bytes();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cases go through the file from front to back: the header's text, a record's length and
    // tag, the thumbnail, the area number and the record count. In "count past the records" four
    // are announced and one follows, so reading runs into the end of the file.
    const Case kCases[] = {
        {"long name", CSaveFileWriter().Raw("SAV").U8(1).I32(0).Text(std::string(256, 'a')).Text("d").Bytes()},
        {"negative length", CSaveFileWriter(frame(1)).Thumbnail(2, 3).I32(0).U8(1).I32(-5).Bytes()},
        {"unknown tag", CSaveFileWriter(frame(1)).Thumbnail(2, 3).I32(0).U8(6).Bytes()},
        {"thumbnail of another size", CSaveFileWriter(frame(0)).Thumbnail(3, 1).I32(0).Bytes()},
        {"no area number", CSaveFileWriter(frame(0)).Thumbnail(2, 3).Bytes()},
        {"rows short of the area number", CSaveFileWriter(frame(0)).Thumbnail(2, 3).Raw("ab").Bytes()},
        {"count past the records", CSaveFileWriter(frame(4)).Thumbnail(2, 3).I32(0).Number("n", 1).Bytes()},
        {"damaged table", CSaveFileWriter(frame(1)).Thumbnail(2, 3).I32(0).U8(5)
                              .Raw(CVariableStreamWriter().Table("T", 2).Number(1).Bytes()).Bytes()},
    };
    for (const Case& c : kCases) {
        WriteSlot("Save.001", c.bytes);
        m_saves.ListSaves("Bob");
        EXPECT_FALSE(m_saves.Load(1, 0)) << c.what;
    }
    // Cuts the good file at every length from 0 to one byte short, so no part of it may be treated
    // as optional, the closing chunks included.
    for (size_t size = 0; size < good.size(); ++size) {
        WriteSlot("Save.001", good.substr(0, size));
        m_saves.ListSaves("Bob");
        EXPECT_FALSE(m_saves.Load(1, 0)) << size;
    }
    // The same bytes in full do load, which shows that the shortened files failed for being short
    // and not for some other mistake in them.
    WriteSlot("Save.001", good);
    m_saves.ListSaves("Bob");
    EXPECT_TRUE(m_saves.Load(1, 0));
}

TEST_F(AdventureSaveManagerTest, AFailingRecordKeepsTheOldSlot)
{
    ASSERT_TRUE(m_saves.Save(1, "Kept", 0));
    const std::string old = Slot("Save.001");
    m_saves.ListSaves("Bob");
    // The writer reports failure in the middle of the save, after the header and other data are
    // due. No reader is needed, as nothing is loaded afterwards.
    m_saves.SetChunk(CAdventureSaveManager::kWorkshopTag, {[](std::FILE*) { return false; }, nullptr});
    EXPECT_FALSE(m_saves.Save(1, "Lost", 0));
    // The old file must be unchanged to the byte, and the folder must hold no half-written file
    // beside it. A save therefore may not touch the slot until its records have been written.
    EXPECT_EQ(Slot("Save.001"), old);
    EXPECT_EQ(Files(), std::vector<std::string>{"Save.001"});
}

// Variables, a table, the inventory and the game's own records come back as
// they were saved; a save without items leaves the inventory empty.
TEST_F(AdventureSaveManagerTest, AWholeStateComesBack)
{
    m_scripts.Eval("score = 12 name = 'Ann' VISITS = {'Warp_1', 'Warp_3'} nAreaName = 2");
    // The numbers give the kind of each variable: 1 for a number, 2 for a string, 5 for a table
    // and 4 for the inventory.
    for (const auto& [variable, type] : std::vector<std::pair<const char*, int32_t>>{
             {"score", 1}, {"name", 2}, {"VISITS", 5}, {"Inventory", 4}})
        m_saves.AddVariable(variable, type);
    // Lamp goes in before Key, against the alphabet, so the later comparison also checks that the
    // order of the inventory is kept.
    Carry("Lamp");
    Carry("Key");
    std::string workshop = "recipes";
    // The writer puts down four fixed bytes and the reader takes back exactly four, reporting a
    // short file through Ok. Both must agree on the length. The reader refers to the local string,
    // so it is usable just within this test.
    m_saves.SetChunk(CAdventureSaveManager::kWorkshopTag,
                     {[&](std::FILE* file) { return std::fwrite("WKSP", 1, 4, file) == 4; },
                      [&](CByteReader& in) {
                          const auto bytes = in.ReadBytes(4);
                          workshop.assign(bytes.begin(), bytes.end());
                          return in.Ok();
                      }});
    ASSERT_TRUE(m_saves.Save(1, "Whole", 3));
    m_scripts.Eval("score = 0 name = '' VISITS = {} nAreaName = 0");
    Inventory().ClearItems();
    // An item that was not in the save is carried at the time of the load. It has to disappear, so
    // loading replaces the inventory and does not add to it.
    Carry("Map");
    workshop.clear();
    m_saves.ListSaves("Bob");
    // The save was made with user value 3 and is loaded with 0. For a numbered slot that
    // difference does not stop the load.
    ASSERT_TRUE(m_saves.Load(1, 0)) << m_scripts.Log();
    EXPECT_EQ(m_scripts.Eval("r = score .. name .. VISITS[1] .. VISITS[2]"), "12AnnWarp_1Warp_3");
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Lamp", "Key"}));
    EXPECT_EQ(workshop, "WKSP");
    EXPECT_EQ(m_saves.GetArea(), 2);

    // The list of variables is cut down to the inventory, and nothing is carried when the save is
    // made. The file then has no item record, and the load must still empty the inventory.
    m_saves.ClearVariables();
    m_saves.AddVariable("Inventory", 4);
    Inventory().ClearItems();
    ASSERT_TRUE(m_saves.Save(2, "Empty-handed", 0));
    Carry("Map");
    m_saves.ListSaves("Bob");
    ASSERT_TRUE(m_saves.Load(2, 0));
    EXPECT_EQ(Carried(), std::vector<std::string>{});
}

// ---- The whole game ---------------------------------------------------------------

// A started game core with the in-game interface, the game's dialogue
// manager and the workshop's record in its saves, as the game starts them, on
// a clock that stands still.
class AdventureWholeGameSaveTest : public ::testing::Test {
protected:
    // Fixed so that times stored with the hand and the combinations compare equal before and after
    // the load.
    static constexpr uint64_t kNow = 5000000;  // ms

    // Everything a saved game brings back, as comparable values.
    struct Snapshot {
        // Script variables are gathered into one string, so a difference in any of them shows up
        // in a single comparison.
        std::string variables;
        std::vector<std::string> carried;
        InventoryEntry hand;
        std::string handSprite;
        std::vector<std::string> holding;
        std::vector<std::string> combinations;
        int32_t currentCombination = -1;
        std::set<std::string> historySet;
        std::vector<CombiFormula> history;
        std::map<std::string, uint8_t> told;
        std::vector<uint8_t> clues;
        // Compares all fields, and a new field joins in by itself. The test's list of expectations
        // after the load names the fields one by one and has to be extended by hand.
        bool operator==(const Snapshot&) const = default;
    };

    void SetUp() override
    {
        // The final 0 keeps a video driver that is already set in the environment; otherwise the
        // offscreen one is used and no display is needed.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The time source counts nanoseconds, so the milliseconds are multiplied by 1000000. It is
        // set before the core is created, which then starts on the fixed time.
        Platform::SetTimeSource([] { return kNow * 1000000; });
        // The install list names the files the core is to know when it starts, so it and the
        // sprite it mentions are written before Create.
        m_install.WriteData("INS/Install.ins", "AddFile(\"Scp\\Global.scp\",255,0)\n"
                                               "AddFile(\"Scp\\Interface.scp\",255,0)\n"
                                               "AddFile(\"Txt\\demo.bin\",255,0)\n"
                                               "AddFile(\"Spr\\Objet.spr\",255,0)\n");
        CSpriteWriter sprite = CSpriteWriter::Sprite();
        sprite.AddFrame(SpriteImage::Filled(8, 8, 0xFF804020));
        const std::vector<uint8_t> bytes = sprite.Build();
        m_install.WriteData("Spr/Objet.spr", std::string(bytes.begin(), bytes.end()));
        CCore::SetInstance(nullptr);
        m_core = new CAdventureCore(m_install.ExecutablePath());
        CCore::SetInstance(m_core);
        // The dialog manager belongs to the fixture and is attached before the core is created.
        // TearDown detaches it again.
        m_core->SetDialogManager(&m_dialogue);
        CoreStartup parameters = CCoreInstall::Parameters();
        parameters.interface = std::make_unique<CAdventureInterface>(1024, 768);
        auto saves = std::make_unique<CDatedSaves>();
        saves->SetChunk(CAdventureSaveManager::kWorkshopTag, {WorkshopChunk::Write, WorkshopChunk::Read});
        // The plain pointer is taken before ownership moves into the startup parameters. It is
        // valid as long as the core lives and must not be deleted here.
        m_saves = saves.get();
        parameters.saveManager = std::move(saves);
        ASSERT_TRUE(m_core->Create(std::move(parameters))) << Log();
        m_hud = dynamic_cast<CAdventureInterface*>(m_core->GetMainInterface());
        ASSERT_NE(m_hud, nullptr);
        for (const char* name : {"Key", "Lamp", "Map"})
            m_core->AddItem(new CItem(name));
        const std::string arrays = SaveArraysScript();
        ASSERT_FALSE(arrays.empty());
        // ExecuteString returns 0 on success. The emptiness check before it matters because an
        // empty script would run without an error and set nothing up.
        ASSERT_EQ(m_core->GetScriptManager().ExecuteString(arrays.c_str()), 0);
        m_saves->ListSaves("Bob");
        // The player's folder, as making the profile leaves it.
        ASSERT_TRUE(m_saves->ProfileFolder());
        std::filesystem::create_directories(*m_saves->ProfileFolder());
        ClearCombiHistory();
    }
    // The workshop state and the combination history are global and would leak into the next test.
    // They are cleared while the core still exists, and the time source is given back last.
    void TearDown() override
    {
        GetWorkshopInventory().ResetWorkshopState();
        ClearCombiHistory();
        m_core->SetDialogManager(nullptr);
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        Platform::SetTimeSource({});
    }

    std::string Log() const { return m_install.Folder().Read("bin/report.log"); }
    // Runs a script line and returns the global r as text. A line that does not assign r returns
    // whatever it held before, so the result is of use only after an assignment.
    std::string Run(const std::string& line)
    {
        EXPECT_EQ(m_core->GetScriptManager().ExecuteString(line.c_str()), 0) << line;
        return ScriptGlobal(m_core->GetScriptManager().GetLuaState(), "r");
    }
    CCombiManager& Combi() const { return *GetWorkshopInventory().GetCombiManager(); }

    // Collects the present state from the interface, the workshop, the dialog manager and the
    // scripts. It is called before the save, after the changes and after the load, so the
    // comparisons rest on the same way of reading.
    Snapshot Take()
    {
        CWorkshopInventory& inventory = GetWorkshopInventory();
        Snapshot snapshot;
        // For the saved state this gives "12|2|Warp_1", after the changes "0|1|Warp_2". The '-'
        // stands in for a missing first entry, as joining nil to a string is an error in Lua.
        snapshot.variables = Run("r = score .. '|' .. getn(VISITS) .. '|' .. (VISITS[1] or '-')");
        for (const CItem* item : m_hud->GetItems())
            snapshot.carried.push_back(item->GetName());
        snapshot.hand = inventory.GetHand();
        // The hand may be without a sprite, so a null pointer becomes a fixed text instead of
        // being followed.
        snapshot.handSprite = inventory.GetHandSprite() ? inventory.GetHandSprite()->GetSpriteFile() : "<none>";
        for (const InventoryEntry& entry : inventory.GetHolding())
            snapshot.holding.push_back(entry.name);
        snapshot.combinations = DescribeCombiManager(Combi(), uint32_t(kNow));
        snapshot.currentCombination = inventory.GetCurrentCombination();
        snapshot.historySet = inventory.GetHistorySet();
        snapshot.history = GetCombiHistory();
        snapshot.told = m_dialogue.GetToldRetorts();
        CByteWriter clues;
        // The clue panel is compared through the bytes of its own record, which saves the test
        // from knowing its inner layout. A state that the record leaves out would go unnoticed
        // here.
        m_hud->GetEnigme().Save(clues);
        snapshot.clues = clues.Bytes();
        return snapshot;
    }

    CCoreInstall m_install;
    CAdventureDialogManager m_dialogue;
    CAdventureCore* m_core = nullptr;
    CAdventureInterface* m_hud = nullptr;
    CDatedSaves* m_saves = nullptr;
};

// Variables, the inventory, the hand, the open and done combinations, the
// history, the told retorts and the clue panel: what the game changed after
// the save is undone by loading it, through the records the game writes.
TEST_F(AdventureWholeGameSaveTest, EveryPartOfTheGameComesBackFromItsSlot)
{
    CWorkshopInventory& inventory = GetWorkshopInventory();
    Run("score = 12 VISITS = {'Warp_1', 'Warp_3'} nAreaName = 2");
    for (const auto& [variable, type] : std::vector<std::pair<const char*, int32_t>>{
             {"score", 1}, {"VISITS", 5}, {"Inventory", 4}})
        m_saves->AddVariable(variable, type);
    m_hud->AddItem(m_core->FindItem("Lamp"));
    m_hud->AddItem(m_core->FindItem("Key"));
    const SWorkshopSession session = PlayWorkshopSession(Combi(), uint32_t(kNow));
    inventory.SetCurrentCombination(session.ropes);
    // The object has been in the hand since 20000 ms before the fixed time, at 4980000. Once
    // changed, the hand holds a different time, so the time is checked along with the name.
    inventory.SetHand({"ResineChaude", 41, int32_t(kNow) - 20000}, "Spr\\Objet.spr");
    inventory.AddObjectToHolding("Casque", 42);
    inventory.GetHistorySet().insert("Combi021");
    // The formula is read through this pointer on the next line, so a combination missing from the
    // finished ones has to stop the test here.
    ASSERT_NE(Combi().GetDoneCombination(session.knife), nullptr);
    AddCombiHistoryFormula(Combi().GetDoneCombination(session.knife)->formula);
    ASSERT_TRUE(m_dialogue.SetRetortTold("4711"));
    ASSERT_TRUE(m_dialogue.SetRetortTold("Q_Door"));
    const uint32_t white = 0xFFFFFFFF;
    ASSERT_TRUE(m_hud->GetEnigme().AddLine(12, 2, &white));
    ASSERT_TRUE(m_hud->GetEnigme().AddLine(13, 3, &white));
    const Snapshot saved = Take();
    // Guards against an empty comparison: if the session had left no combinations or no history,
    // the load could restore nothing and still appear correct.
    ASSERT_FALSE(saved.combinations.empty());
    ASSERT_EQ(saved.history.size(), 1u);

    ASSERT_TRUE(m_saves->Save(1, "Whole", 3)) << Log();

    // The game goes on: every part changes.
    Run("score = 0 VISITS = {'Warp_2'}");
    m_hud->ClearItems();
    m_hud->AddItem(m_core->FindItem("Map"));
    // The hand is emptied before it takes the next object.
    inventory.ClearObjectInHand();
    inventory.SetHand({"Corde", 43, int32_t(kNow)}, "Spr\\Objet.spr");
    inventory.AddObjectToHolding("Sextant", 44);
    const SWorkshopSession later = PlayWorkshopSession(Combi(), uint32_t(kNow));
    inventory.SetCurrentCombination(later.ropes);
    inventory.GetHistorySet().insert("Combi005");
    ASSERT_NE(Combi().GetDoneCombination(later.knife), nullptr);
    AddCombiHistoryFormula(Combi().GetDoneCombination(later.knife)->formula);
    ASSERT_TRUE(m_dialogue.SetRetortTold("4712"));
    m_hud->GetEnigme().Clear();
    ASSERT_TRUE(m_hud->GetEnigme().AddLine(14, 2, &white));
    // Makes sure the game really differs from the save before the load. It proves that at least
    // one part changed, not that each did.
    ASSERT_NE(Take(), saved);

    // The slot list is read again so that number 1 is known before it is loaded.
    m_saves->ListSaves("Bob");
    ASSERT_TRUE(m_saves->Load(1, 0)) << Log();
    const Snapshot loaded = Take();
    // The fields are compared separately, although the snapshot has its own comparison, so that a
    // failure names the part of the game that did not come back.
    EXPECT_EQ(loaded.variables, saved.variables);
    EXPECT_EQ(loaded.carried, saved.carried);
    EXPECT_EQ(loaded.hand, saved.hand);
    EXPECT_EQ(loaded.handSprite, saved.handSprite);
    EXPECT_EQ(loaded.holding, saved.holding);
    EXPECT_EQ(loaded.combinations, saved.combinations);
    EXPECT_EQ(loaded.currentCombination, saved.currentCombination);
    EXPECT_EQ(loaded.historySet, saved.historySet);
    EXPECT_EQ(loaded.history, saved.history);
    EXPECT_EQ(loaded.told, saved.told);
    EXPECT_EQ(loaded.clues, saved.clues);
    EXPECT_EQ(m_saves->GetArea(), 2);
}

}  // namespace
