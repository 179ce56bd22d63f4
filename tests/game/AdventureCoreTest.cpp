#include "core/CoreScriptLink.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "files/FileManager.h"
#include "files/StringManager.h"
#include "platform/MessageBox.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

class AdventureCoreTest : public ::testing::Test {
protected:
    AdventureCoreTest() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    ~AdventureCoreTest() override
    {
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        GetMouse().SetButtons(0);
    }

    CCoreInstall m_install;
};

TEST_F(AdventureCoreTest, StartupInstallsTheGameCoreAndStartsTheEngine)
{
    // The game's start-up builds the engine menu from its script.
    m_install.WriteData("INS/Install.ins", "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                                           "AddFile(\"Txt\\demo.bin\",255,0)\nAddFile(\"Scp\\BUILDMENU.scp\",255,0)\n");
    m_install.WriteData("Scp/BUILDMENU.scp", "BUILDMENU = {}\nfunction BUILDMENU.Initialize() return 1 end\n");
    ASSERT_TRUE(CAdventureCore::Startup(m_install.ExecutablePath()));
    auto* core = dynamic_cast<CAdventureCore*>(CCore::GetInstance());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetFontManager().GetFontCount(), 13u);
    EXPECT_EQ(core->GetFontManager().GetFont(6).height, 37);
    EXPECT_NE(core->GetInterface(), nullptr);
    EXPECT_EQ(m_install.Folder().Read("bin/report.log").find("rror"), std::string::npos);
}

TEST_F(AdventureCoreTest, StartupFailsWithoutItsData)
{
    m_install.WriteConfig("[OPTION]\nLOG=1\n[INSTALL]\nPATH=" + m_install.DataRoot() + "/missing\n");
    EXPECT_FALSE(CAdventureCore::Startup(m_install.ExecutablePath()));
    EXPECT_NE(CCore::GetInstance(), nullptr);
}

// Each row: framework buttons this frame, synthetic click; then the core's
// bytes (left, right, middle) and the previous frame's left byte.
TEST_F(AdventureCoreTest, SampleMouseButtonsKeepsThisAndThePreviousFrame)
{
    CAdventureCore core(m_install.ExecutablePath());
    struct Row {
        uint8_t buttons;
        bool click;
        uint8_t left, right, middle, lastLeft;
    };
    const Row rows[] = {
        {CMouse::kLeft, false, 1, 0, 0, 0},
        {CMouse::kLeft | CMouse::kRight, false, 1, 1, 0, 1},
        {CMouse::kMiddle, false, 0, 0, 1, 1},
        {0, true, 1, 0, 0, 0},
        {0, false, 0, 0, 0, 1},
    };
    for (const Row& row : rows) {
        GetMouse().SetButtons(row.buttons);
        if (row.click)
            core.SendLeftClick();
        core.SampleMouseButtons();
        EXPECT_EQ(core.GetMouseButtons()[0], row.left);
        EXPECT_EQ(core.GetMouseButtons()[1], row.right);
        EXPECT_EQ(core.GetMouseButtons()[2], row.middle);
        EXPECT_EQ(core.GetLastMouseButtons()[0], row.lastLeft);
    }
}

// The scripts read their own copy of the buttons: a click taken by an item
// or by ClearInputEvent leaves it.
TEST_F(AdventureCoreTest, TheScriptsCopyOfTheButtonsOutlivesATakenClick)
{
    CAdventureCore core(m_install.ExecutablePath());
    CCoreScriptLink scripts(core);
    CScriptCore* link = &scripts;
    struct Row {
        uint8_t buttons;
        int32_t event;
    };
    const Row rows[] = {
        {CMouse::kLeft, 4}, {CMouse::kRight, 1}, {CMouse::kMiddle, 2},
        {CMouse::kLeft | CMouse::kRight | CMouse::kMiddle, 7}, {0, 0},
    };
    for (const Row& row : rows) {
        GetMouse().SetButtons(row.buttons);
        core.SampleMouseButtons();
        EXPECT_EQ(link->GetInputEvent(), row.event) << int(row.buttons);
        link->ClearClickButtons();
        EXPECT_EQ(core.GetMouseButtons()[0] | core.GetMouseButtons()[1] | core.GetMouseButtons()[2], 0);
        EXPECT_EQ(link->GetInputEvent(), row.event) << int(row.buttons);
    }
}

TEST(AdventureCoreText, TheDiscNumberGoesIntoItsConversionOnly)
{
    struct Case {
        const char* text;
        const char* made;
    };
    const Case kCases[] = {
        {"Disc %d", "Disc 2"},       {"CD%02d", "CD02"},         {"%i-%d", "2-%d"},
        {"100%% disc %u", "100% disc 2"}, {"%s %d", "%s 2"},     {"%n", "%n"},
        {"plain", "plain"},          {"end %", "end %"},         {"%999999d", "%999999d"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CAdventureCore::FormatNumberText(c.text, 2), c.made) << c.text;
}

// Drives are folders named in the configuration; the disc in one is known by
// the folder's name, compared without regard to case.
class AdventureDiscTest : public AdventureCoreTest {
protected:
    AdventureDiscTest()
    {
        m_install.WriteConfig("[OPTION]\nLOG=1\n[INSTALL]\nPATH=" + m_install.DataRoot() + "\n[DRIVES]\nD=" +
                              Drive("cdrom") + "\nF=" + Drive("DISC 2") + "\nG=" + Drive("disc 2") + "\n");
        m_install.WriteData("INS/Install.ins",
                            "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                            "AddFile(\"Txt\\demo.bin\",255,0)\nAddFile(\"Movies\\Intro.bin\",1,0)\n");
    }
    std::string Drive(const std::string& label) const { return m_install.Folder().File("media/" + label); }
    // Puts the second disc in drive F: its data folder holds the movie.
    void InsertSecondDisc() const
    {
        m_install.Folder().Write("media/DISC 2/datas/CMN/CMN/Movies/Intro.bin", "on the second disc");
    }
    static std::string ReadAll(CFileManager& files, const char* name)
    {
        uint32_t handle = 0;
        if (!files.Open(handle, name, "rb"))
            return "<none>";
        char buffer[64];
        const uint32_t n = files.Read(handle, buffer, sizeof buffer);
        files.Close(handle);
        return std::string(buffer, n);
    }
};

// A game core that counts the drive searches; the player puts the disc in
// during the third.
class DiscCore : public CAdventureCore {
public:
    DiscCore(const std::string& path, std::function<void()> insert)
        : CAdventureCore(path), m_insert(std::move(insert))
    {
    }
    int32_t FindDiscDrive(int32_t disc) override
    {
        if (++searches == 3 && m_insert)
            m_insert();
        return CAdventureCore::FindDiscDrive(disc);
    }
    int32_t searches = 0;

private:
    std::function<void()> m_insert;
};

TEST_F(AdventureDiscTest, TheDriveWhoseFolderCarriesTheLabelHoldsTheDisc)
{
    CAdventureCore core(m_install.ExecutablePath());
    CStringTableWriter strings;
    strings.Add(1313, "Disc %d");
    ASSERT_TRUE(core.GetStringManager().Load(strings.Build()));
    for (const char* label : {"cdrom", "DISC 2", "disc 2"})
        m_install.Folder().Write("media/" + std::string(label) + "/x", "");
    core.GetFileManager().SetDriveFolder(3, Drive("cdrom"));
    core.GetFileManager().SetDriveFolder(5, Drive("DISC 2"));
    core.GetFileManager().SetDriveFolder(6, Drive("disc 2"));
    EXPECT_EQ(core.FindDiscDrive(2), 5) << "the first of F: and G:";
    EXPECT_EQ(core.FindDiscDrive(1), 0);
    core.GetFileManager().SetDriveFolder(5, Drive("gone"));
    EXPECT_EQ(core.FindDiscDrive(2), 6);
}

// The install's second disc is not in any drive when the game asks for a
// file on it: the prompt runs frames until the player puts it in, then the
// file is read from it.
TEST_F(AdventureDiscTest, AFileOnAnAbsentDiscIsReadOnceTheDiscIsIn)
{
    auto* core = new DiscCore(m_install.ExecutablePath(), [this] { InsertSecondDisc(); });
    CCore::SetInstance(core);
    ASSERT_TRUE(core->Create(CCoreInstall::Parameters()));
    EXPECT_EQ(ReadAll(core->GetFileManager(), "Movies\\Intro.bin"), "on the second disc");
    EXPECT_EQ(core->searches, 3);
    EXPECT_FALSE(core->IsWaitingForDisc());
    // Known now: no more searching.
    EXPECT_EQ(ReadAll(core->GetFileManager(), "Movies\\Intro.bin"), "on the second disc");
    EXPECT_EQ(core->searches, 3);
}

// Without a window the player is told once in a box and the drives are looked
// at once more; the disc put in meanwhile is taken, else the open fails.
TEST_F(AdventureDiscTest, WithoutAWindowThePromptIsOneBox)
{
    DiscCore core(m_install.ExecutablePath(), nullptr);
    CStringTableWriter strings;
    strings.Add(1313, "Disc %d");
    strings.Add(1300, "The Game");
    strings.Add(1315, "Insert the disc");
    ASSERT_TRUE(core.GetStringManager().Load(strings.Build()));
    core.GetFileManager().SetDriveFolder(5, Drive("DISC 2"));
    std::vector<std::string> boxes;
    Platform::SetMessageBoxHandler([&](const char* text, const char* caption, unsigned type) {
        boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
    });
    EXPECT_FALSE(CCore::FindDisc(1, &core));
    EXPECT_EQ(boxes, std::vector<std::string>{"The Game|Insert the disc|49"});
    EXPECT_EQ(core.searches, 2);

    Platform::SetMessageBoxHandler([&](const char*, const char*, unsigned) { InsertSecondDisc(); });
    EXPECT_TRUE(CCore::FindDisc(1, &core));
    EXPECT_EQ(core.searches, 4);
    Platform::SetMessageBoxHandler(nullptr);
}

}  // namespace
