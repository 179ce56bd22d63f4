/*
 * Checks the link between the Lua scripts and the core in both directions. Several tests write
 * their own Scp/Global.scp, which runs during Create, and then read the outcome through the core's
 * getters or through memo variables set by the script. Script and config must therefore be written
 * before Create. For the opposite direction, a page that overrides ExecuteCommand receives what
 * CScriptCore sends it.
 */
#include "tests/core/CoreFixture.h"

#include "core/Interface.h"
#include "platform/Profile.h"
#include "script/ScriptCore.h"
#include "ui/TxtItem.h"

#include <memory>

namespace {

TEST_F(CoreTest, ScriptFunctionsReachTheCore)
{
    WriteData("Scp/Global.scp",
              "SetMemoVar('nProfiles', '2')\n"
              "SetSectionMemoVar('Game', 'Last', 'Profile1')\n"
              "SkipFlips(3)\n"
              "SetGameVersion(1, 2, 3)\n"
              "SubTitleBaseTime(50)\n"
              "DisableAmbianceDuringVideo()\n"
              "CenterView(1)\n");
    WriteConfig("[OPTION]\nLOG=1\nbCenterMouse=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters())) << Log();
    std::string value;
    EXPECT_TRUE(core.GetMemoVar("nProfiles", value));
    EXPECT_EQ(value, "2");
    EXPECT_TRUE(core.GetSectionMemoVar("Game", "Last", value));
    EXPECT_EQ(value, "Profile1");
    EXPECT_EQ(core.GetSkipFlips(), 3);
    int32_t major = 0, minor = 0, patch = 0;
    core.GetGameVersion(major, minor, patch);
    // Packs the three parts into one number, 1 * 100 + 2 * 10 + 3 = 123, so a swapped or lost part
    // shows.
    EXPECT_EQ(major * 100 + minor * 10 + patch, 123);
    EXPECT_EQ(core.GetSubtitleBaseTime(), 50.0f);
    EXPECT_FALSE(core.IsAmbianceDuringVideo());
}

TEST_F(CoreTest, ScriptsReadTheCoreState)
{
    WriteData("Scp/Global.scp",
              "dev = IsDevMode()\n"
              "demo = IsDemoMode()\n"
              "hardware = IsRenderHardware()\n"
              "SetMemoVar('Seen', tostring(dev) .. tostring(demo) .. tostring(hardware) .. GetMemoVar('LOG'))\n");
    WriteConfig("[OPTION]\nLOG=1\nDEMOMODE=1\nbUseHardware=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters())) << Log();
    std::string value;
    core.GetMemoVar("Seen", value);
    // The digits follow the script's order: dev mode 0, as the config sets no DEVMODE, then demo
    // mode, hardware and LOG, each 1. They also show that the functions return numbers, since Lua
    // booleans would read "false" and "true".
    EXPECT_EQ(value, "0111");
}

TEST_F(CoreTest, AFailedConfigWriteIsReported)
{
    CCore& core = MakeCore();
    // A directory in place of the config file cannot be opened for writing, which forces
    // SetMemoVar to fail.
    std::filesystem::remove(core.GetConfigPath());
    std::filesystem::create_directory(core.GetConfigPath());
    EXPECT_FALSE(core.SetMemoVar("Key", "1"));
    std::filesystem::remove(core.GetConfigPath());
}

}  // namespace

namespace {

// A page that answers its own text commands.
class CommandPage : public CInterface {
public:
    CommandPage() : CInterface(640, 480) {}
    std::optional<std::string> ExecuteCommand(const char* command, const char* arguments) override
    {
        heard = std::string(command) + "(" + arguments + ")";
        return heard;
    }
    std::string heard;
};

TEST_F(CoreTest, ScriptsReloadTheMainPageAndSendItCommands)
{
    CCore& core = MakeCore();
    CoreStartup parameters = Parameters();
    auto page = std::make_unique<CommandPage>();
    // Taken before the move, because the core owns the page afterwards and the test still needs to
    // look into it.
    CommandPage* main = page.get();
    parameters.interface = std::move(page);
    ASSERT_TRUE(core.Create(std::move(parameters))) << Log();
    CScriptCore* link = core.GetScriptManager().GetCore();
    ASSERT_NE(link, nullptr);
    const int32_t before = main->GetScriptId();
    EXPECT_TRUE(link->ReloadInterface());
    EXPECT_NE(main->GetScriptId(), before) << "the page's script was made again";
    link->InterfaceCommand("Open", "Map");
    EXPECT_EQ(main->heard, "Open(Map)");
}

} // namespace

namespace {

TEST_F(CoreTest, ScriptsMakeTextItemsWithAlignmentWords)
{
    // Try adds a name to the list only when CreateTextItem returns a true value. 'ha_left' is
    // refused for its lower case and 'VA_MIDDLE' because it is not an accepted word, which leaves
    // "Title;Plain;".
    WriteData("Scp/Global.scp",
              "made = ''\n"
              "function Try(name, h, v)\n"
              "  if CreateTextItem(name, -1, 0, 0.1, 0.2, 0.3, 0.05, 300, 0, 16, h, v) then\n"
              "    made = made .. name .. ';'\n"
              "  end\n"
              "end\n"
              "Try('Title', 'HA_CENTER', 'VA_BOTTOM')\n"
              "Try('Plain', 'HA_DEFAULT', 'VA_DEFAULT')\n"
              "Try('Lower', 'ha_left', 'VA_TOP')\n"
              "Try('Middle', 'HA_LEFT', 'VA_MIDDLE')\n"
              "SetMemoVar('Made', made)\n");
    WriteConfig("[OPTION]\nLOG=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters())) << Log();
    std::string made;
    core.GetMemoVar("Made", made);
    EXPECT_EQ(made, "Title;Plain;");
    auto* title = dynamic_cast<CTxtItem*>(core.FindItem("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetHorizontalAlign(), 2);
    EXPECT_EQ(title->GetVerticalAlign(), 1);
    // Red 300 is 0x12C and keeps 0x2C, green is 0x00 and blue 16 is 0x10, with full alpha in
    // front.
    EXPECT_EQ(title->GetColour(), 0xFF2C0010u) << "each component keeps its low byte";
    EXPECT_FLOAT_EQ(title->GetWidth(), 0.3f);
    auto* plain = dynamic_cast<CTxtItem*>(core.FindItem("Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetHorizontalAlign(), 4);
    EXPECT_EQ(plain->GetVerticalAlign(), 0);
    EXPECT_EQ(core.FindItem("Lower"), nullptr);
    EXPECT_EQ(core.FindItem("Middle"), nullptr);
}

}  // namespace

