/*
 * Drives a set of camera presets through text files in a temporary folder and checks what reaches
 * the presets, the files and the log. The fixture turns logging on and sends it to report.log in
 * that folder, so a test can search for the lines that loading and saving leave there. The steps
 * of a test mostly share one set of presets, which matters where a step depends on the change flag
 * or on slots filled earlier. GoogleTest builds a fresh fixture for each test, so presets do not
 * pass from one to the next.
 */
#include "tools/CameraPresets.h"

#include "framework/Log.h"
#include "platform/FileWrite.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Serves as input and as expected output: Lines() puts it before the test data, and the write test
// compares it, newline included, with the first line written for Garden and Gate.
constexpr const char* kHeader = "# CAMERA PRESET - Niveau: Garden - Scene : Gate\n";

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text = kHeader;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class CameraPresetsTest : public ::testing::Test {
protected:
    CameraPresetsTest()
    {
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("report.log").c_str(), true, false);
    }
    ~CameraPresetsTest() override { SetLoggingEnabled(false); }
    std::string Log() const { return m_folder.Read("report.log"); }

    // Constructed before the fixture's constructor body runs, so the log can be placed in it; the
    // destructor body turns logging off before it is destroyed.
    CTemporaryFolder m_folder;
    CCameraPresets m_presets;
};

TEST_F(CameraPresetsTest, FilesLoadIntoTheirPresets)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int32_t preset;
        bool used;
        float x;
        float fov;
        const char* name;
        const char* log;
    };
    // A line holds the number, the used flag, three position values, four rotation values, the
    // field of view and the name. When numbering starts at 0, line "1" fills preset 2. Number 12
    // is no slot: its line, the second, still lands in preset 2 and an error is logged.
    const Case kCases[] = {
        {"one-based", {"1 1 1.5 2 3 0 0 0 1 1.2 Door"}, 1, true, 1.5f, 1.2f, "Door", ""},
        {"zero-based", {"0 1 4 0 0 0 0 0 1 1 First", "1 1 5 0 0 0 0 0 1 1 Second"}, 2, true, 5.0f, 1.0f, "Second",
         ""},
        {"zero-based last", {"0 0", "1 0", "2 0", "3 0", "4 0", "5 0", "6 0", "7 0", "8 1 9 0 0 0 0 0 1 1 Ninth"}, 9,
         true, 9.0f, 1.0f, "Ninth", ""},
        {"index 12", {"1 0", "12 1 7 0 0 0 0 0 1 1 Stray"}, 2, true, 7.0f, 1.0f, "Stray", "Erreur ViewID incohérent"},
        {"decimal commas", {"1 1 1,5 2,25 3 0 0 0 1 1,25 Comma"}, 1, true, 1.5f, 1.25f, "Comma", ""},
        {"unused keeps no name", {"1 0 1 2 3 0 0 0 1 1 Hidden"}, 1, false, 1.0f, 1.0f, "Undefined", ""},
        {"cut short", {"1 1 2.5"}, 1, true, 2.5f, 0.0f, "", ""},
        {"not a number", {"1 1 x 2 3"}, 1, true, 0.0f, 0.0f, "", ""},
    };
    for (const Case& c : kCases) {
        // Rows overwrite one file and reload one object, so loading must clear what the row before
        // left: "cut short" expects a field of view of 0 where the previous row loaded 1.
        const std::string path = m_folder.Write("presets.cfg", Lines(c.lines));
        ASSERT_TRUE(m_presets.Load(path)) << c.what;
        const CCameraPreset preset = m_presets.Get(c.preset);
        EXPECT_EQ(preset.used, c.used) << c.what;
        EXPECT_FLOAT_EQ(preset.target.position.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(preset.target.fieldOfView, c.fov) << c.what;
        EXPECT_EQ(preset.name, c.name) << c.what;
        EXPECT_NE(Log().find(c.log), std::string::npos) << c.what;
        EXPECT_NE(Log().find("Chargement des presets de camera: " + path + " effectué."), std::string::npos);
        EXPECT_FALSE(m_presets.IsChanged());
    }
}

TEST_F(CameraPresetsTest, AMissingFileResetsThePresetsAndSaysSo)
{
    // Fills slot 4 first, so that the checks below prove a reset and not merely a slot that was
    // empty all along.
    m_presets.Memorize(4, CQuaternion(0, 1, 0, 0), C3DVector(1, 2, 3), 1.0f);
    const std::string path = m_folder.File("absent.cfg");
    EXPECT_FALSE(m_presets.Load(path));
    EXPECT_FALSE(m_presets.IsUsed(4));
    EXPECT_EQ(m_presets.Get(4).name, "Undefined");
    EXPECT_FLOAT_EQ(m_presets.Get(4).target.fieldOfView, CCameraPreset::kDefaultFieldOfView);
    EXPECT_NE(Log().find("Erreur : impossible de charger les presets de camera dans: " + path + " \n"),
              std::string::npos);
}

TEST_F(CameraPresetsTest, WrittenWithDecimalPointsAndReadBackTheSame)
{
    // These values are sums of powers of two that six decimals print without loss, so the text can
    // be compared literally.
    m_presets.Memorize(3, CQuaternion(0.5f, -0.5f, 0.25f, 0.625f), C3DVector(-1.5f, 0, 12.125f), 1.25f);
    m_presets.SetName(3, "Fountain");
    const std::string text = m_presets.Write("Garden", "Gate");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), kHeader);
    EXPECT_NE(text.find("\n3 1 -1.500000 0.000000 12.125000 0.500000 -0.500000 0.250000 0.625000 1.250000 Fountain\n"),
              std::string::npos);
    // A slot that was never set is still written in full, with used flag 0 and the rotation 0 0 0
    // 1.
    EXPECT_NE(text.find("\n1 0 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000 1.326450 Undefined\n"),
              std::string::npos);
    CCameraPresets read;
    std::istringstream in(text);
    read.Read(in);
    EXPECT_TRUE(read.IsUsed(3));
    EXPECT_EQ(read.Get(3).name, "Fountain");
    EXPECT_FLOAT_EQ(read.Get(3).target.rotation.z, 0.25f);
    EXPECT_FLOAT_EQ(read.Get(3).target.position.z, 12.125f);
}

TEST_F(CameraPresetsTest, TheBackupKeepsTheFileFromBeforeTheFirstSaveAfterAChange)
{
    const std::string path = m_folder.Write("Garden_Gate.cfg", "before\n");
    ASSERT_TRUE(m_presets.Save(path, "Garden", "Gate"));
    EXPECT_FALSE(Platform::FileExists(path + ".bak")) << "nothing changed: no backup";

    // The save above replaced the contents, so the old text is put back before a real change is
    // made.
    m_folder.Write("Garden_Gate.cfg", "before\n");
    m_presets.Memorize(1, CQuaternion(), C3DVector(1, 0, 0), 1.0f);
    ASSERT_TRUE(m_presets.Save(path, "Garden", "Gate"));
    EXPECT_EQ(m_folder.Read("Garden_Gate.cfg.bak"), "before\n");
    // By now the main file holds the first save's text. Copying it again would lose "before", and
    // the change flag, which stays set after a save, cannot alone tell the two saves apart.
    m_presets.Memorize(2, CQuaternion(), C3DVector(2, 0, 0), 1.0f);
    ASSERT_TRUE(m_presets.Save(path, "Garden", "Gate"));
    EXPECT_EQ(m_folder.Read("Garden_Gate.cfg.bak"), "before\n");
    EXPECT_TRUE(m_presets.IsChanged()) << "until the next load";
    EXPECT_NE(m_folder.Read("Garden_Gate.cfg").find("\n2 1 2.000000"), std::string::npos);
    EXPECT_NE(Log().find("Sauvegarde des presets de camera: " + path + " effectué."), std::string::npos);
}

TEST_F(CameraPresetsTest, AnUnwritableFileSaysSo)
{
    const std::string path = m_folder.File("missing/folder/x.cfg");
    EXPECT_FALSE(m_presets.Save(path, "Garden", "Gate"));
    EXPECT_NE(Log().find("Erreur : impossible de sauver les presets de camera dans: " + path + " \n"),
              std::string::npos);
}

TEST_F(CameraPresetsTest, TheHistoryNotesUsedPresetsOnceInARowAndAtMostTen)
{
    struct Case {
        const char* what;
        std::vector<int32_t> noted;
        std::vector<int32_t> expected;
    };
    // A number is noted only if its slot is used and it differs from the last one. After ten
    // entries the next number starts the list afresh, even when it repeats the tenth.
    const Case kCases[] = {
        {"held on", {3, 3, 3}, {3}},
        {"back and forth", {3, 5, 3}, {3, 5, 3}},
        {"unused presets", {3, 8, 0, 12, -1}, {3}},
        {"full", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 3}, {3}},
        {"full, same again", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2}, {2}},
    };
    for (const Case& c : kCases) {
        CCameraPresets presets;
        // Leaves 8 as a valid but unused slot, while 0, 12 and -1 are not slots at all.
        for (int32_t n : {1, 2, 3, 5})
            presets.Memorize(n, CQuaternion(), C3DVector(), 1.0f);
        for (int32_t n : c.noted)
            presets.Note(n);
        EXPECT_EQ(presets.History(), c.expected) << c.what;
    }
}

TEST_F(CameraPresetsTest, NamesTheHistoryForFilesAndForTheOverlay)
{
    for (int32_t n : {3, 5})
        m_presets.Memorize(n, CQuaternion(), C3DVector(), 1.0f);
    m_presets.Note(3);
    m_presets.Note(5);
    EXPECT_EQ(m_presets.HistorySuffix(), "_3_5");
    EXPECT_EQ(m_presets.HistoryDigits(), "35");
    m_presets.KeepLastInHistory();
    EXPECT_EQ(m_presets.History(), std::vector<int32_t>{5});
    // Asking for a number past the last slot gives an unused preset with an empty name, unlike an
    // unused slot, whose name is "Undefined".
    EXPECT_EQ(m_presets.Get(10).name, "");
    EXPECT_FALSE(m_presets.Get(10).used);
}

}  // namespace
