/*
 * Exercises the registry of dialogue lines already told: how an id becomes a key, when the
 * engine's own calls add keys, and how the registry is saved and loaded. The current dialogue name
 * comes from the Lua global sDialName, so the tests set that before marking anything that depends
 * on it. Records are written with CByteWriter and read back with CByteReader, and a refused record
 * must leave the registry unchanged. The manager under test works beside an installed game core
 * and a Lua state that the fixture sets up first.
 */
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/AdventureCore.h"
#include "game/AdventureDialogManager.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the keys in the registry's own iteration order, which the expected lists rely on, and
// checks on the way that each stored flag is 1.
std::vector<std::string> Keys(const CAdventureDialogManager& dialog)
{
    std::vector<std::string> keys;
    for (const auto& [key, flag] : dialog.GetToldRetorts()) {
        keys.push_back(key);
        EXPECT_EQ(flag, 1);
    }
    return keys;
}

std::vector<uint8_t> Record(const CAdventureDialogManager& dialog)
{
    CByteWriter out;
    EXPECT_TRUE(dialog.SaveToldRetorts(out));
    return out.Bytes();
}

// A dialogue manager with a bare game core installed and a Lua state for the
// dialogue's name.
class AdventureDialogTest : public ::testing::Test {
protected:
    // The core is handed to CCore and no pointer is kept here. The destructor body removes it
    // before the members, m_dialog included, are destroyed.
    AdventureDialogTest()
    {
        CCore::SetInstance(new CAdventureCore(m_install.ExecutablePath()));
        m_scripts.Manager().Create(nullptr);
    }
    ~AdventureDialogTest() override { CCore::SetInstance(nullptr); }

    // The argument is pasted into Lua source: a string needs its own quotes, as in "'Keeper'",
    // while "nil" clears the name.
    void SetDialogName(const std::string& name) { m_scripts.Eval("sDialName = " + name); }

    CCoreInstall m_install;
    CScriptFixture m_scripts;
    CAdventureDialogManager m_dialog;
};

// Only ids starting with upper-case "Q_" or "R_" get the dialogue name and an underscore in front;
// an empty name leaves them bare.
TEST(AdventureDialogKeyTest, IdsAreQualifiedByTheDialogueName)
{
    struct Row {
        const char* id;
        const char* dialogName;
        const char* key;
    };
    const Row kRows[] = {
        {"Q_12", "Keeper", "Keeper_Q_12"}, {"R_3", "Keeper", "Keeper_R_3"}, {"R_3", "", "R_3"},
        {"12", "Keeper", "12"},            {"", "Keeper", ""},              {"X_5", "Keeper", "X_5"},
        {"q_12", "Keeper", "q_12"},        {"Q_", "Keeper", "Keeper_Q_"},   {"1a", "Keeper", "1a"},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(CAdventureDialogManager::QualifyKey(row.id, row.dialogName), row.key)
            << row.id << " in '" << row.dialogName << "'";
}

TEST_F(AdventureDialogTest, TheRegistryFollowsTheCurrentDialogueName)
{
    SetDialogName("'Keeper'");
    EXPECT_TRUE(m_dialog.SetRetortTold("Q_12"));
    // Marking a line twice succeeds but adds no second key.
    EXPECT_TRUE(m_dialog.SetRetortTold("Q_12"));
    EXPECT_TRUE(m_dialog.SetRetortTold("12"));
    EXPECT_TRUE(m_dialog.HasRetortBeenTold("Q_12"));
    // The same id is now looked up as Sailor_Q_12, which was never told, while "12" carries no
    // name and is found from either dialogue.
    SetDialogName("'Sailor'");
    EXPECT_FALSE(m_dialog.HasRetortBeenTold("Q_12"));
    EXPECT_TRUE(m_dialog.HasRetortBeenTold("12"));
    SetDialogName("nil");
    EXPECT_TRUE(m_dialog.SetRetortTold("R_3"));
    EXPECT_TRUE(m_dialog.SetRetortTold("X_5"));
    EXPECT_EQ(Keys(m_dialog), (std::vector<std::string>{"12", "Keeper_Q_12", "R_3", "X_5"}));
}

TEST_F(AdventureDialogTest, AKeyTooLongToReadBackIsRefused)
{
    // A key may have at most 255 bytes: 251 for the name, one underscore and three for "Q_1".
    // "Q_12" makes 256.
    SetDialogName("'" + std::string(251, 'k') + "'");
    EXPECT_TRUE(m_dialog.SetRetortTold("Q_1"));  // 255 bytes
    EXPECT_FALSE(m_dialog.SetRetortTold("Q_12"));
    EXPECT_FALSE(m_dialog.SetRetortTold(std::string(256, '7')));
    EXPECT_EQ(m_dialog.GetToldRetorts().size(), 1u);
    CAdventureDialogManager loaded;
    const std::vector<uint8_t> bytes = Record(m_dialog);
    CByteReader in(bytes);
    EXPECT_TRUE(loaded.LoadToldRetorts(in));
    EXPECT_EQ(loaded.GetToldRetorts(), m_dialog.GetToldRetorts());
}

TEST_F(AdventureDialogTest, SubjectsStartedAndRetortsEndedThroughTheEngineSlotsAreTold)
{
    SetDialogName("'Keeper'");
    // The calls go through the base class, as the engine makes them, so the marking must happen in
    // the overridden methods.
    CDialogManager& engine = m_dialog;
    engine.AddSubject("Q_1", 1, true);
    engine.AddSubjectRetort("Q_1", "Keeper", 501);
    engine.AddSubjectRetort("Q_1", "Player", 502);
    EXPECT_TRUE(engine.StartSubject("Q_1"));
    EXPECT_EQ(Keys(m_dialog), (std::vector<std::string>{"Keeper_Q_1"}));
    EXPECT_FALSE(engine.EndRetort(501)) << "the retort has not started";
    engine.ContinueRetort();
    // After ContinueRetort the running retort is 501, so ending 502 is refused and marks nothing.
    EXPECT_FALSE(engine.EndRetort(502));
    EXPECT_TRUE(engine.EndRetort(501));
    EXPECT_EQ(Keys(m_dialog), (std::vector<std::string>{"501", "Keeper_Q_1"}));
    EXPECT_FALSE(engine.StartSubject("Q_9")) << "an unknown subject is still marked";
    EXPECT_TRUE(m_dialog.HasRetortBeenTold("Q_9"));

    engine.ResetSubjects();
    EXPECT_TRUE(m_dialog.GetToldRetorts().empty());
    EXPECT_TRUE(engine.GetSubjects().empty());
}

TEST_F(AdventureDialogTest, SaveRecordRoundTrip)
{
    EXPECT_EQ(Record(m_dialog), (std::vector<uint8_t>{0, 0, 0, 0}));
    SetDialogName("'Keeper'");
    m_dialog.SetRetortTold("Q_2");
    m_dialog.SetRetortTold("7");
    const std::vector<uint8_t> bytes = Record(m_dialog);
    // A 32-bit little-endian count comes first, then for each key its length and its bytes without
    // a terminator. The flags are not stored.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, '7', 10, 0, 0, 0, 'K', 'e', 'e', 'p', 'e', 'r',
                                           '_', 'Q', '_', '2'}));

    CAdventureDialogManager loaded;
    // This entry must vanish: loading replaces the registry instead of adding to it.
    loaded.SetRetortTold("Old");
    CByteReader in(bytes);
    ASSERT_TRUE(loaded.LoadToldRetorts(in));
    EXPECT_EQ(loaded.GetToldRetorts(), m_dialog.GetToldRetorts());

    const std::vector<uint8_t> empty{0, 0, 0, 0};
    CByteReader none(empty);
    ASSERT_TRUE(loaded.LoadToldRetorts(none));
    EXPECT_TRUE(loaded.GetToldRetorts().empty());
}

TEST_F(AdventureDialogTest, DamagedRecordsAreRefusedAndChangeNothing)
{
    m_dialog.SetRetortTold("Kept");
    // Count 1, then length 0x100. All 256 bytes are supplied, so only the length limit can refuse
    // this record.
    std::vector<uint8_t> longKey{1, 0, 0, 0, 0, 1, 0, 0};
    longKey.resize(longKey.size() + 256, 'k');
    // In order: no count, a cut count, a missing length, a key one byte short, counts of
    // 0xFFFFFFFF and 0x7FFFFFFF with no keys behind them, a length of -4 when read as signed, and
    // the overlong key.
    const std::vector<std::vector<uint8_t>> kRecords = {
        {},
        {1, 0, 0},
        {1, 0, 0, 0},
        {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b'},
        {0xFF, 0xFF, 0xFF, 0xFF},
        {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
        {1, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF},
        longKey,
    };
    for (const std::vector<uint8_t>& record : kRecords) {
        CByteReader in(record);
        EXPECT_FALSE(m_dialog.LoadToldRetorts(in)) << record.size() << " bytes";
        EXPECT_EQ(Keys(m_dialog), (std::vector<std::string>{"Kept"})) << record.size() << " bytes";
    }
}

}  // namespace
