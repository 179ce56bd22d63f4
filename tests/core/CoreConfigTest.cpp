/*
 * Writes a config.ini, builds a core from it and checks what the core made of each option. Flags,
 * paths and memo variables are checked on a core that was only constructed; language, quality,
 * display and rendering options are checked after Create, with PATH set to the fixture's data
 * root. The code page is shared by the whole process, so the tests that change it put 1252 back at
 * their end.
 */
#include "tests/core/CoreFixture.h"

#include "platform/CodePage.h"
#include "platform/Profile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct FlagCase {
    const char* line;
    bool developer;
    bool demo;
    bool fullScreen;
    bool debugger;
};

TEST_F(CoreTest, ConstructorReadsTheOptionsOfConfigIni)
{
    // DEVMODE is on for exactly 1, so 2 leaves it off, while bFullScreen and DEBUGGER accept other
    // nonzero numbers such as 2 and 3. Text that is not a number counts as off.
    const FlagCase kCases[] = {
        {"DEVMODE=1", true, false, false, false},
        {"DEVMODE=yes", false, false, false, false},
        {"DEVMODE=2", false, false, false, false},
        {"DEMOMODE=1", false, true, false, false},
        {"bFullScreen=2", false, false, true, false},
        {"bFullScreen=0", false, false, false, false},
        {"bFullScreen=abc", false, false, false, false},
        {"DEBUGGER=3", false, false, false, true},
        {"", false, false, false, false},
    };
    for (const FlagCase& c : kCases) {
        // The section is written in lower case here and in upper case elsewhere; both are found.
        WriteConfig(std::string("[option]\n") + c.line + "\n");
        CCore core(ExecutablePath());
        EXPECT_EQ(core.IsDevMode(), c.developer) << c.line;
        EXPECT_EQ(core.IsDemoMode(), c.demo) << c.line;
        EXPECT_EQ(core.IsFullScreen(), c.fullScreen) << c.line;
        EXPECT_EQ(core.IsDebuggerEnabled(), c.debugger) << c.line;
    }
}

// A game installed in a folder the player cannot write keeps its settings in
// the user's data folder and reads them back from there at the next start.
TEST_F(CoreTest, SettingsOfAReadOnlyGameFolderGoToTheUserDataFolder)
{
    WriteConfig("[OPTION]\nbFullScreen=0\nnProfiles=1\n[INSTALL]\nPATH=/games/data\n");
    const std::filesystem::path bin = std::filesystem::path(ExecutablePath()).parent_path();
    std::filesystem::permissions(bin, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                          std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // Asked while the permission bits are removed, because a superuser can write the folder
    // whatever they say, and the test would then prove nothing.
    const bool readOnly = access(bin.c_str(), W_OK) != 0;
    // Given back before the possible skip, which leaves the test at once and would otherwise leave
    // the folder locked.
    std::filesystem::permissions(bin, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    if (!readOnly)
        GTEST_SKIP() << "this user can write any folder";
    std::filesystem::permissions(bin, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied, since the setenv below may invalidate the pointer getenv returned.
    const std::string saved = previous ? previous : "";
    // Points the user data folder into the test's own folder, so the settings of whoever runs the
    // test are not touched.
    setenv("XDG_DATA_HOME", m_folder.File("user").c_str(), 1);
    {
        // This core ends with the block, so the next one can know the new values only from the
        // disk.
        CCore core(ExecutablePath());
        EXPECT_EQ(core.GetSettingsPath(), m_folder.File("user/ondrel/config.ini"));
        EXPECT_TRUE(core.SetMemoVar("bFullScreen", "1"));
        EXPECT_TRUE(core.SetMemoVar("nProfiles", "2"));
        std::string value;
        EXPECT_TRUE(core.GetMemoVar("nProfiles", value));
        EXPECT_EQ(value, "2");
    }
    CCore again(ExecutablePath());
    EXPECT_TRUE(again.IsFullScreen());
    EXPECT_EQ(again.GetDataRoot(), "/games/data");
    std::string value;
    EXPECT_TRUE(again.GetMemoVar("nProfiles", value));
    EXPECT_EQ(value, "2");
    // The game folder's own file still says 1, although the core answers 2: the change went to the
    // user's file alone.
    EXPECT_EQ(Platform::GetProfileString("OPTION", "nProfiles", "", again.GetConfigPath()), "1");
    std::filesystem::permissions(bin, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    if (previous)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(CoreTest, DataRootIsTheInstallPathOrTheExecutableFolderInDeveloperMode)
{
    WriteConfig("[INSTALL]\nPATH=/games/data\n");
    EXPECT_EQ(CCore(ExecutablePath()).GetDataRoot(), "/games/data");
    WriteConfig("[OPTION]\nDEVMODE=1\n[INSTALL]\nPATH=/games/data\n");
    // Developer mode passes over PATH and gives the executable's folder, with a slash at its end.
    EXPECT_EQ(CCore(ExecutablePath()).GetDataRoot(), m_folder.File("bin") + "/");
}

TEST_F(CoreTest, MemoVarsReadAndWriteConfigIni)
{
    CCore core(ExecutablePath());
    // Starts with text in it to show that a failed read empties the value instead of leaving it
    // alone.
    std::string value = "stale";
    EXPECT_FALSE(core.GetMemoVar("Missing", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(core.SetMemoVar("nProfiles", "3"));
    // Keys and section names are matched without regard to case, so NPROFILES finds nProfiles.
    EXPECT_TRUE(core.GetMemoVar("NPROFILES", value));
    EXPECT_EQ(value, "3");
    EXPECT_TRUE(core.SetSectionMemoVar("Game", "Last", "Profile1"));
    EXPECT_TRUE(core.GetSectionMemoVar("game", "last", value));
    EXPECT_EQ(value, "Profile1");
    // Read from the file itself, which shows that SetMemoVar writes to the OPTION section at once
    // and does not just remember the value.
    EXPECT_EQ(Platform::GetProfileString("OPTION", "nProfiles", "", core.GetConfigPath()), "3");
}

TEST_F(CoreTest, LongValuesAreCutTo259Characters)
{
    WriteConfig("[OPTION]\nKey=" + std::string(400, 'x') + "\n");
    CCore core(ExecutablePath());
    std::string value;
    // The 400 characters are cut, not refused: the first 259 come back.
    core.GetMemoVar("Key", value);
    EXPECT_EQ(value.size(), 259u);
}

struct LanguageCase {
    const char* loc;
    int32_t index;
    const char* locale;
    int codePage;
    int32_t characterSet;
};

TEST_F(CoreTest, CreateSetsLanguageFromLoc)
{
    // The codes are matched in any case, as "fr", "JP" and "Tw" show.
    const LanguageCase kCases[] = {
        {"fr", 0, "French", 1252, 0},          {"JP", 4, "japanese", 932, 128}, {"ru", 3, "russian", 1251, 204},
        {"Tw", 9, "chinese-traditional", 950, 136}, {"CZ", 12, "czech", 1250, 238},
    };
    for (const LanguageCase& c : kCases) {
        // Set anew for each case, so that the page of the case before cannot pass for this one's.
        Platform::SetCodePage(1252);
        WriteConfig(std::string("[OPTION]\nLOC=") + c.loc + "\n[INSTALL]\nPATH=" + DataRoot() + "\n");
        CCore& core = MakeCore();
        ASSERT_TRUE(core.Create(Parameters())) << c.loc;
        EXPECT_EQ(core.GetLanguageIndex(), c.index) << c.loc;
        EXPECT_EQ(core.GetLocaleName(), c.locale) << c.loc;
        EXPECT_EQ(Platform::GetCodePage(), c.codePage) << c.loc;
        EXPECT_EQ(CCore::GetFontCharacterSet(), c.characterSet) << c.loc;
    }
    Platform::SetCodePage(1252);
}

TEST_F(CoreTest, UnknownOrAbsentLocKeepsLanguageZeroAndTheCodePage)
{
    for (const char* line : {"", "LOC=XX\n"}) {
        // Starts from 932 so that a fall back to 1252 would show; starting from 1252 it would go
        // unnoticed.
        Platform::SetCodePage(932);
        WriteConfig(std::string("[OPTION]\n") + line + "[INSTALL]\nPATH=" + DataRoot() + "\n");
        CCore& core = MakeCore();
        ASSERT_TRUE(core.Create(Parameters()));
        EXPECT_EQ(core.GetLanguageIndex(), 0) << line;
        EXPECT_EQ(core.GetLocaleName(), "") << line;
        EXPECT_EQ(Platform::GetCodePage(), 932) << line;
    }
    Platform::SetCodePage(1252);
}

TEST_F(CoreTest, DatasetSelectsTheQuality)
{
    // Quality is dataset + 1 for 0 to 2. Anything else gives 1, so 3 is not held at the highest
    // quality but drops to the lowest.
    const std::pair<const char*, int32_t> kCases[] = {
        {"dataset=0", 1}, {"dataset=1", 2}, {"dataset=2", 3}, {"dataset=3", 1}, {"", 1}, {"dataset=-1", 1},
    };
    for (const auto& [line, quality] : kCases) {
        WriteConfig(std::string("[OPTION]\n") + line + "\n[INSTALL]\nPATH=" + DataRoot() + "\n");
        CCore& core = MakeCore();
        ASSERT_TRUE(core.Create(Parameters()));
        EXPECT_EQ(core.GetQuality(), quality) << line;
    }
}

// writtenBack is what bUse32BitsScreen holds in the settings once Create has run.
struct DisplayCase {
    const char* lines;
    uint16_t width;
    uint16_t height;
    bool custom;
    int32_t format;
    const char* writtenBack;
};

TEST_F(CoreTest, DisplayOptionsChooseSizeAndFormat)
{
    // Values 1 to 3 pick a larger size and count as custom; 4 is out of range and gives the plain
    // 640 by 480.
    const DisplayCase kCases[] = {
        {"bScreenResolution=1\n", 800, 600, true, CPixelFormat::kR5G6B5, "0"},
        {"bScreenResolution=2\nbUse32BitsScreen=1\n", 1024, 768, true, CPixelFormat::kX8R8G8B8, "1"},
        {"bScreenResolution=3\n", 1280, 1024, true, CPixelFormat::kR5G6B5, "0"},
        {"bScreenResolution=4\n", 640, 480, false, CPixelFormat::kR5G6B5, "0"},
        {"bUse32BitsScreen=yes\n", 640, 480, false, CPixelFormat::kR5G6B5, "0"},
    };
    for (const DisplayCase& c : kCases) {
        WriteConfig(std::string("[OPTION]\n") + c.lines + "[INSTALL]\nPATH=" + DataRoot() + "\n");
        CCore& core = MakeCore();
        ASSERT_TRUE(core.Create(Parameters())) << c.lines;
        EXPECT_EQ(core.GetScreenWidth(), c.width) << c.lines;
        EXPECT_EQ(core.GetScreenHeight(), c.height) << c.lines;
        EXPECT_EQ(core.IsCustomResolution(), c.custom) << c.lines;
        EXPECT_EQ(static_cast<int32_t>(core.GetScreenFormat()), c.format) << c.lines;
        std::string value;
        // Create stores the depth option as it understood it, even where the file had none: "yes"
        // comes back as "0", and a missing line becomes "0" too.
        core.GetMemoVar("bUse32BitsScreen", value);
        EXPECT_EQ(value, c.writtenBack) << c.lines;
    }
}

TEST_F(CoreTest, FullScreenLeavesTheScreenDepthOptionAlone)
{
    WriteConfig("[OPTION]\nbFullScreen=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    std::string value;
    // Unlike the windowed cases above, nothing is written back in full screen, so the key is still
    // absent and the read fails.
    EXPECT_FALSE(core.GetMemoVar("bUse32BitsScreen", value));
}

TEST_F(CoreTest, HardwareRenderingGivesThirtyTwoBitCursors)
{
    WriteConfig("[OPTION]\nbUseHardware=1\nbSoftBilinear=1\nbUse32BitsSprites=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    EXPECT_TRUE(core.IsRenderHardware());
    EXPECT_TRUE(core.IsSoftBilinear());
    EXPECT_TRUE(core.Uses32BitSprites());
    // This format carries eight bits of alpha beside the colour, which the screen formats above do
    // not.
    EXPECT_EQ(static_cast<int32_t>(core.GetCursorFormat()), static_cast<int32_t>(CPixelFormat::kA8R8G8B8));
}

}  // namespace
