/*
 * Feeds level files built in memory to the level loader and checks what survives: the return
 * value, the decors kept, the fields of scenes, items and ambience, and the error lines in the
 * log. Well-formed input comes from CLevelFileWriter, while broken input is appended field by
 * field so that counts, lengths and sizes can disagree with the data. Both kinds go through
 * LoadBytes, which puts its result in m_level and m_levelName for the checks that follow. A load
 * that returns false can still leave a level holding the decors read before the error.
 */
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "tests/core/LevelFixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Bytes = std::vector<uint8_t>;

LevelFileScene Scene(const std::string& name, int32_t type = 0)
{
    LevelFileScene scene;
    scene.name = name;
    scene.type = type;
    return scene;
}

// Takes its counts from the writer, so they agree with what fill adds. Use it where the structure
// is sound and just the values are in question.
Bytes Level(const std::function<void(CLevelFileWriter&)>& fill)
{
    CLevelFileWriter writer("Level1");
    fill(writer);
    return writer.Build();
}

// Writes the level name and nothing more, so fill must append the decor count and every field
// after it in file order. This is what lets a case stop halfway or announce more than it holds.
Bytes Raw(const std::function<void(Bytes&)>& fill)
{
    Bytes out;
    CLevelFileWriter::AppendString(out, "Level1");
    fill(out);
    return out;
}

// One row of ReaderTable. The decor count is checked for failed loads too: two decors named "D"
// give loads false and decors 1, because the first stays in the level.
struct ReaderCase {
    const char* what;
    Bytes bytes;
    bool loads;
    size_t decors;
    const char* logLine;  // a line the log must hold; "" none
};

}  // namespace

TEST_F(LevelTest, ReaderTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ReaderCase cases[] = {
        {"no decors", Level([](CLevelFileWriter&) {}), true, 0, ""},
        {"ends after the name", Raw([](Bytes&) {}), true, 0, ""},
        {"one decor, one scene", Level([](CLevelFileWriter& w) { w.AddDecor("D", "d").scenes = {Scene("S")}; }), true,
         1, ""},
        {"two decors of one name", Level([](CLevelFileWriter& w) {
             w.AddDecor("D", "d");
             w.AddDecor("D", "d");
         }),
         false, 1, ""},
        {"decor names equal up to their NUL", Level([](CLevelFileWriter& w) {
             // The explicit length 6 keeps the NUL and the letter behind it, which a plain literal
             // would lose. The two strings differ in the sixth byte, yet the second decor is
             // refused as a duplicate.
             w.AddDecor(std::string("Hall\0A", 6), "d");
             w.AddDecor(std::string("Hall\0B", 6), "d");
         }),
         false, 1, ""},
        {"decor names differing in case", Level([](CLevelFileWriter& w) {
             w.AddDecor("D", "d");
             w.AddDecor("d", "d");
         }),
         true, 2, ""},
        {"two scenes of one name", Level([](CLevelFileWriter& w) { w.AddDecor("D", "d").scenes = {Scene("S"), Scene("S")}; }),
         false, 0, "Erreur( CDecor \\ AddScene ) : Erreur scene S existant !"},
        {"type 1 has no ambience block",
         Level([](CLevelFileWriter& w) { w.AddDecor("D", "d").scenes = {Scene("A", 1), Scene("B", 0), Scene("C", 7)}; }),
         true, 1, ""},
        {"NaN volume", Level([nan](CLevelFileWriter& w) {
             w.AddDecor("D", "d").scenes = {Scene("S")};
             // A volume that is not a number does not make the load fail;
             // SceneRecordsKeepTheirFields shows that it becomes 0.
             w.Decors()[0].scenes[0].volume = nan;
         }),
         true, 1, ""},
        {"scene type missing", Raw([](Bytes& out) {
             CLevelFileWriter::AppendU32(out, 1);
             CLevelFileWriter::AppendString(out, "D");
             // Two scenes are announced and one is written, so the data ends where the second
             // scene's type should stand. The whole decor is dropped, hence 0 decors.
             CLevelFileWriter::AppendU32(out, 2);
             CLevelFileWriter::AppendScene(out, Scene(std::string(30, 's'), 1));
         }),
         false, 0, "Erreur( CScene \\ Create ):Erreur type de scene !"},
        {"volume missing", Raw([](Bytes& out) {
             CLevelFileWriter::AppendU32(out, 1);
             CLevelFileWriter::AppendString(out, "D");
             CLevelFileWriter::AppendU32(out, 1);
             // The scene stops after type, name and a second string, just before its volume.
             CLevelFileWriter::AppendI32(out, 0);
             CLevelFileWriter::AppendString(out, std::string(20, 's'));
             CLevelFileWriter::AppendString(out, "");
         }),
         false, 0, "Erreur( CScene \\ Create ):Erreur lecture volume d'ambiance !"},
        {"huge decor count", Raw([](Bytes& out) { CLevelFileWriter::AppendU32(out, 0xFFFFFFFFu); }), false, 0,
         "Erreur( CLevel \\ Load ) : Erreur nombre d'elements 4294967295 invalide !"},
        {"huge scene count", Raw([](Bytes& out) {
             CLevelFileWriter::AppendU32(out, 1);
             CLevelFileWriter::AppendString(out, "D");
             // The count is far larger than the few bytes behind it could hold, and it is refused
             // by value before a scene is read.
             CLevelFileWriter::AppendU32(out, 100000000u);
             CLevelFileWriter::AppendU32(out, 0);
             CLevelFileWriter::AppendString(out, "d");
         }),
         false, 0, "Erreur( CDecor \\ Create ) : Erreur nombre d'elements 100000000 invalide !"},
        {"huge ambience count", Raw([](Bytes& out) {
             CLevelFileWriter::AppendU32(out, 1);
             CLevelFileWriter::AppendString(out, "DecorWithLongName");
             // With no scenes, the next number is the decor's ambience count; 0x7FFFFFFF is the
             // 2147483647 of the log line.
             CLevelFileWriter::AppendU32(out, 0);
             CLevelFileWriter::AppendU32(out, 0x7FFFFFFFu);
         }),
         false, 0, "Erreur( CAmbiance \\ Read ) : Erreur nombre d'elements 2147483647 invalide !"},
        {"string longer than 65,535", Raw([](Bytes& out) {
             CLevelFileWriter::AppendU32(out, 1);
             // One character over the limit; the next case, with 65535, sits exactly on it and
             // loads.
             CLevelFileWriter::AppendString(out, std::string(65536, 'x'));
         }),
         false, 0, "Erreur( CLevelReader \\ ReadString ) : Erreur longueur de chaine 65536 invalide !"},
        {"string of 65,535", Raw([](Bytes& out) {
             CLevelFileWriter::AppendU32(out, 1);
             LevelFileDecor decor;
             decor.name = std::string(65535, 'x');
             CLevelFileWriter::AppendDecor(out, decor);
         }),
         true, 1, ""},
        {"cut inside a decor", Raw([](Bytes& out) {
             CLevelFileWriter::AppendU32(out, 1);
             CLevelFileWriter::AppendString(out, "DecorWithLongName");
             CLevelFileWriter::AppendU32(out, 0);
             // A single byte stands where the ambience count should be. Unlike a cut inside a
             // scene, this keeps the decor and returns true, and the early end is just logged.
             out.push_back(1);
         }),
         true, 1, "Erreur( CLevel \\ Load ) : fin de fichier prematuree dans Levels\\test.lvl !"},
    };
    for (const ReaderCase& c : cases) {
        // Names the row in a failure message, since the expectations below are shared by the whole
        // table.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadBytes(c.bytes), c.loads);
        // The level must exist even when the load fails, because the next line reads through it. A
        // failure here leaves the test, so later rows do not run.
        ASSERT_TRUE(m_level);
        EXPECT_EQ(m_level->GetDecors().size(), c.decors);
        EXPECT_EQ(m_levelName, "Level1");
        if (*c.logLine)
            EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
    }
}

TEST_F(LevelTest, SceneRecordsKeepTheirFields)
{
    CLevelFileWriter writer("Level1");
    LevelFileDecor& decor = writer.AddDecor("Hall", "hall");
    decor.scenes = {Scene("Warp_1"), Scene("Fixed", 2), Scene("Other", 1)};
    // The three volumes cover the correction on load: -3 becomes 0, 40 is kept with no upper limit
    // applied at that value, and NaN becomes 0.
    decor.scenes[0].volume = -3.0f;
    decor.scenes[1].volume = 40.0f;
    decor.scenes[2].volume = std::numeric_limits<float>::quiet_NaN();
    // The values are in record order: name, volume, panning, pitch, probability, delay. They all
    // differ, so two swapped fields would show.
    decor.scenes[0].ambiance = {{"Wind", 80, -10, 2, 50, 3}};
    decor.ambiance = {{"RAIN_Drops"}};
    ASSERT_TRUE(LoadBytes(writer.Build()));
    const CDecor* hall = m_level->FindDecor("Hall");
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->GetShortName(), "hall");
    EXPECT_EQ(hall->GetLevel(), m_level.get());
    const CScene* warp = hall->FindScene("Warp_1");
    ASSERT_TRUE(warp);
    EXPECT_EQ(warp->GetVolume(), 0.0f);
    EXPECT_EQ(hall->FindScene("Fixed")->GetVolume(), 40.0f);
    EXPECT_EQ(hall->FindScene("Fixed")->GetType(), CScene::k3D);
    EXPECT_EQ(hall->FindScene("Other")->GetVolume(), 0.0f);
    // A scene of type 1 carries no ambience block, so its list is empty rather than filled from
    // the bytes of whatever follows.
    EXPECT_EQ(hall->FindScene("Other")->GetAmbiance().GetRecords().size(), 0u);
    const AmbianceRecord& wind = warp->GetAmbiance().GetRecords().at(0);
    // Ambience names are stored in lower case, while decor and scene names keep their case.
    EXPECT_EQ(wind.name, "wind");
    EXPECT_EQ(wind.volume, 80);
    EXPECT_EQ(wind.panning, -10);
    EXPECT_EQ(wind.pitch, 2);
    EXPECT_EQ(wind.probability, 50);
    EXPECT_EQ(wind.delay, 3);
    EXPECT_EQ(hall->GetAmbiance().GetRecords().at(0).name, "rain_drops");
    EXPECT_EQ(m_level->GetName(), "Level1");
    EXPECT_EQ(m_level->GetFileName(), "Levels\\test.lvl");
}

TEST_F(LevelTest, AmbianceRecordCutShortKeepsItsDefaults)
{
    Bytes out = Raw([](Bytes& bytes) {
        CLevelFileWriter::AppendU32(bytes, 1);
        CLevelFileWriter::AppendString(bytes, "D");
        CLevelFileWriter::AppendU32(bytes, 0);
        CLevelFileWriter::AppendU32(bytes, 1);
        CLevelFileWriter::AppendString(bytes, "SeaSideWavesCrashing");
        CLevelFileWriter::AppendI32(bytes, 70);
        // Two bytes follow the volume and then the data ends. The record is kept with volume 70,
        // and the fields after it hold their defaults: panning 0, probability 100.
        bytes.insert(bytes.end(), {1, 2});
    });
    ASSERT_TRUE(LoadBytes(out));
    const AmbianceRecord& sea = m_level->FindDecor("D")->GetAmbiance().GetRecords().at(0);
    EXPECT_EQ(sea.name, "seasidewavescrashing");
    EXPECT_EQ(sea.volume, 70);
    EXPECT_EQ(sea.panning, 0);
    EXPECT_EQ(sea.probability, 100);
}

TEST_F(LevelTest, UnknownItemClassIsSkippedByItsDataSize)
{
    CLevelFileWriter writer("Level1");
    LevelFileScene scene = Scene("S");
    // The first item's class has no loader, so its 37 data bytes must be stepped over exactly; one
    // byte off and Zone1 would be misread. The last item shows that an empty name is accepted.
    scene.items = {{"Ghost", "CMystery", Bytes(37, 0xEE)}, Item("Zone1", CItem::kZone), {"", kTestItemClass, TestItemData(0)}};
    // The ambience is a further check that reading is still in step after the skipped item.
    scene.ambiance = {{"birds"}};
    writer.AddDecor("D", "d").scenes = {scene};
    ASSERT_TRUE(LoadBytes(writer.Build()));
    const CScene* loaded = m_level->FindDecor("D")->FindScene("S");
    // Three items go in and two come out. The skipped one leaves no gap, so Zone1 is at index 0.
    ASSERT_EQ(loaded->GetRecords().size(), 2u);
    EXPECT_EQ(loaded->GetRecords()[0]->itemName, "Zone1");
    EXPECT_EQ(loaded->GetRecords()[0]->className, kTestItemClass);
    EXPECT_EQ(loaded->GetRecords()[1]->itemName, "");
    EXPECT_EQ(loaded->GetAmbiance().GetRecords().at(0).name, "birds");
    EXPECT_NE(Log().find("Erreur( CItem \\ Create ) : Erreur loader item CMystery introuvable !"), std::string::npos);
    EXPECT_NE(Log().find("Erreur( CSceneLoader \\ Create ):Erreur lecture item !"), std::string::npos);
}

TEST_F(LevelTest, HugeItemCountAndNegativeDataSizeAreRefused)
{
    const Bytes huge = Raw([](Bytes& out) {
        CLevelFileWriter::AppendU32(out, 1);
        CLevelFileWriter::AppendString(out, "D");
        CLevelFileWriter::AppendU32(out, 1);
        CLevelFileWriter::AppendI32(out, 0);
        CLevelFileWriter::AppendString(out, "S");
        CLevelFileWriter::AppendString(out, "");
        CLevelFileWriter::AppendF32(out, 1.0f);
        // The item count follows the volume; 0xFFFFFFF0 is 4294967280 when read as unsigned.
        CLevelFileWriter::AppendU32(out, 0xFFFFFFF0u);
    });
    EXPECT_FALSE(LoadBytes(huge));
    EXPECT_NE(Log().find("Erreur( CScene \\ Create ) : Erreur nombre d'elements 4294967280 invalide !"),
              std::string::npos);

    CLevelFileWriter writer("Level1");
    LevelFileScene scene = Scene("S");
    // The class is unknown here as well, but a negative size gives no distance to skip, so this
    // load fails where the one with a valid size went on.
    scene.items = {{"Bad", "CMystery", {}}, Item("Zone1", CItem::kZone)};
    writer.AddDecor("D", "d").scenes = {scene};
    Bytes bytes = writer.Build();
    // The first record's data size, written just after its class name.
    const std::string marker = "CMystery";
    // The first match is the class name of the first item, and adding the marker's length of 8
    // lands on its size field.
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) + marker.size();
    // Four bytes of 0xFF read as a signed 32-bit number give the -1 in the log line.
    std::fill(at, at + 4, 0xFF);
    EXPECT_FALSE(LoadBytes(bytes));
    EXPECT_NE(Log().find("Erreur( CLevelReader \\ ReadBlock ) : Erreur taille de bloc -1 invalide !"),
              std::string::npos);
    EXPECT_NE(Log().find("Erreur( CDecor \\ Create ) : Erreur lecture scene !"), std::string::npos);
}
