/*
 * Starts the adventure core over a small install written to disk and checks how it handles
 * profiles, script words and screens. The fixture writes configuration, scripts and strings, and
 * Start() runs the start-up over them and hands out the core. Tests then send words through
 * ExecuteCommand and compare the answer, the core's state, the files on disk or the command queue.
 * Opening a screen takes two steps: a command holding the screen is queued, and RunCommandQueue()
 * opens it. Several switches and the input devices are shared by the whole process, so tests must
 * leave them as they found them.
 */
#include "core/Interface.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "game/Comics.h"
#include "game/AdventureInterface.h"
#include "game/HeldObjectFrame.h"
#include "game/KnotsInterface.h"
#include "game/KnotsViewer.h"
#include "game/MsgBoxScreen.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "platform/Profile.h"
#include "sound/Sound.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/ScriptResults.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/WindowFixture.h"
#include "ui/MediaViewer2.h"
#include "ui/WidgetContainer.h"
#include "ui/TxtItem.h"
#include "views3d/3DSceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// The owner and page scripts of a paged viewer; nothing for a screen of its
// own kind.
struct ScreenScripts {
    std::string owner;
    std::string page;
};

// The cast tells a paged viewer from other screens. A null screen also gives nothing, so the
// result of QueuedScreen can be passed straight in.
std::optional<ScreenScripts> ScriptsOf(CScriptOwner* screen)
{
    if (auto* viewer = dynamic_cast<CMediaViewer2*>(screen))
        return ScreenScripts{viewer->GetScriptFile(), viewer->GetInterfaceScriptFile()};
    return std::nullopt;
}

// The game over a small install that holds what its start-up reads: the
// engine menu's script, the logos' scripts, the comics screen's scripts and
// the strings of the title, the disc and the question's buttons.
class GameCoreTest : public ::testing::Test {
protected:
    GameCoreTest()
    {
        // The final 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The install list names files with backslashes, while the same files are written below
        // with forward slashes. A script added to a test's install needs both its entry here and
        // its text below.
        const char* files[] = {"Scp\\Global.scp", "Scp\\Interface.scp", "Txt\\demo.bin", "Scp\\BUILDMENU.scp",
                               "Scp\\logos.scp", "Scp\\logosInterface.scp", "Scp\\Interface\\Comics.scp",
                               "Scp\\Interface\\ComicsInterface.scp", "Scp\\Comics\\Test.scp", "Scp\\Extra.scp",
                               "Scp\\Interface\\Knots.scp", "Scp\\Interface\\KnotsInterface.scp"};
        std::string list;
        for (const char* file : files)
            list += "AddFile(\"" + std::string(file) + "\",255,0)\n";
        m_install.WriteData("INS/Install.ins", list);
        // Logging is switched on because LogHasError reads the report. PATH leads the core to the
        // data folder written here.
        m_install.WriteConfig("[OPTION]\nLOG=1\nbUseHardware=0\nbScreenResolution=0\n[INSTALL]\nPATH=" +
                              m_install.DataRoot() + "\n");
        // The table in each of these scripts is the file name in capitals, and its Initialize
        // returns 1. Scp/logosInterface.scp, for example, defines LOGOSINTERFACE.
        m_install.WriteData("Scp/BUILDMENU.scp", "BUILDMENU = {}\nfunction BUILDMENU.Initialize() return 1 end\n");
        m_install.WriteData("Scp/logos.scp", "LOGOS = {}\nfunction LOGOS.Initialize() return 1 end\n");
        m_install.WriteData("Scp/logosInterface.scp", "LOGOSINTERFACE = {}\nfunction LOGOSINTERFACE.Initialize() return 1 end\n");
        m_install.WriteData("Scp/Interface/Comics.scp", "COMICS = {}\nfunction COMICS.Initialize() return 1 end\n");
        m_install.WriteData("Scp/Interface/ComicsInterface.scp", "COMICSINTERFACE = {}\nfunction COMICSINTERFACE.Initialize() return 1 end\n");
        // Four backslashes here are two in the script and one in the Lua string, so the name
        // arrives as Spr\Test.spr. The 300 in the colour is out of range on purpose;
        // PlayComicsFillsTheComicsScreen checks what becomes of it.
        m_install.WriteData("Scp/Comics/Test.scp", "SendCommand(\"SetComicsName\", \"Spr\\\\Test.spr\")\n"
                                                   "SendCommand(\"SetComicsFrameText\", \"3 120 sub\")\n"
                                                   "SendCommand(\"SetComicsFrameTime\", \"3 900\")\n"
                                                   "SendCommand(\"SetComicsColorTxt\", \"255 0 300\")\n");
        m_install.WriteData("Scp/Extra.scp", "EXTRA_RAN = 1\n");
        m_install.WriteData("Scp/Interface/Knots.scp", "KNOTS = {}\nfunction KNOTS.Initialize() return 1 end\n");
        // Copies nKnotMode while Initialize runs, which proves that the core sets the mode before
        // the page's script starts and not merely at some time.
        m_install.WriteData("Scp/Interface/KnotsInterface.scp",
                            "KNOTSINTERFACE = {}\nfunction KNOTSINTERFACE.Initialize()\n"
                            "  KNOTS_MODE_SEEN = nKnotMode\n  SendCommandInterface(\"AddPage\", \"TIME=-1\")\n"
                            "  return 1\nend\n");
        CStringTableWriter strings;
        strings.Add(185, "Yes");
        strings.Add(186, "No");
        strings.Add(1300, "The Game");
        strings.Add(1313, "Disc %d");
        strings.Add(1315, "Insert the disc");
        const std::vector<uint8_t> table = strings.Build();
        m_install.WriteData("Txt/demo.bin", std::string(table.begin(), table.end()));
    }
    // The core is let go before the window leftovers are taken, because the end of a window is
    // what leaves them. Logging, the mouse buttons and the version flag belong to the process and
    // would otherwise carry over into the next test.
    ~GameCoreTest() override
    {
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        GetMouse().SetButtons(0);
        CAdventureCore::ShowVersion(false);
    }

    // Startup registers the core as CCore's instance, and the reference handed out is good until
    // SetInstance(nullptr). A check that stops the test cannot be used here, since the function
    // returns a value.
    CAdventureCore& Start()
    {
        EXPECT_TRUE(CAdventureCore::Startup(m_install.ExecutablePath()));
        return *dynamic_cast<CAdventureCore*>(CCore::GetInstance());
    }
    // Reads the file and not the core, so it shows what was really written.
    std::string Settings(const std::string& profile = "Profile1") const
    {
        return m_install.Folder().Read("Users/" + profile + "/config.ini");
    }
    // Writes to the file without telling the core. The value takes effect when the profile is next
    // read, by SetProfile or by another Start().
    void SetSetting(const std::string& key, const std::string& value) const
    {
        Platform::WriteProfileString("OPTIONS", key, value, m_install.Folder().File("Users/Profile1/config.ini"));
    }
    // Reads the configuration of the whole install, whose section is OPTION; a profile's own file
    // uses OPTIONS. A missing key gives an empty string.
    std::string Option(const char* key) const
    {
        return Platform::GetProfileString("OPTION", key, "", m_install.Folder().File("bin/config.ini"));
    }
    // A global that no script has set comes back as an empty string, which is how a test sees that
    // a script did not run.
    static std::string Global(CAdventureCore& core, const char* name)
    {
        return ScriptGlobal(core.GetScriptManager().GetLuaState(), name);
    }
    // The screen the last queued command opens; none when the last command
    // opens nothing.
    static CScriptOwner* QueuedScreen(const CAdventureCore& core)
    {
        // Only the last command is looked at, so a test calls this right after the word that
        // queues the screen.
        const auto& commands = core.GetQueuedCommands();
        if (commands.empty() || commands.back().type != CCore::kOpenScreen)
            return nullptr;
        // The queue carries the address as decimal text. The cast adjusts nothing between base and
        // derived class, so the address must have been taken from a CScriptOwner pointer.
        return reinterpret_cast<CScriptOwner*>(std::stoull(commands.back().arguments.at(0)));
    }
    // An error of the start-up's own steps or of a script (the in-game
    // interface's pictures are not in this install).
    bool LogHasError() const
    {
        // A line counts as soon as it contains one of these names, even if it reports something
        // harmless, so new log lines that mention them will fail the tests.
        const std::string log = m_install.Folder().Read("bin/report.log");
        for (const char* part : {"LUA ERROR", "CScriptManager", "CAdventureCore", "CMenu", "CScreen", "CComics"})
            if (log.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Members are destroyed after the destructor's body, so the folder outlasts the core that uses
    // it.
    CCoreInstall m_install;
};

TEST_F(GameCoreTest, TheFirstStartMakesProfile1AndQueuesTheLogos)
{
    CAdventureCore& core = Start();
    EXPECT_EQ(core.GetProfile(), "Profile1");
    // Compares the whole file, so the order of the keys matters too. The value of bUse32 is taken
    // from the install's configuration instead of being fixed, and the new profile must agree with
    // it.
    EXPECT_EQ(Settings(), "[OPTIONS]\nbSubtitle=1\nbContextualHelp=1\nbUseHardware=0\nbUse32=" +
                              Option("bUse32BitsScreen") +
                              "\nnWarpSpeed=2\nnResolution=0\nnVolume=100\nnVolume1=100\nnVolume2=100\nnVolume3=100"
                              "\nnBright=45\n");
    EXPECT_EQ(Option("nProfiles"), "1");
    // The logos are still waiting in the queue here; nothing has run it yet.
    const std::optional<ScreenScripts> logos = ScriptsOf(QueuedScreen(core));
    ASSERT_TRUE(logos);
    EXPECT_EQ(logos->owner, "SCP\\logos.scp");
    EXPECT_EQ(logos->page, "SCP\\logosInterface.scp");
    // The settings a new profile gives: gamma (2 x 45 + 10) / 100, speed pair 2.
    EXPECT_FLOAT_EQ(core.Get3DSceneManager()->GetGamma(), 1.0f);
    EXPECT_FLOAT_EQ(CWarpItem::Look().GetSpeed(), 1.0f);
    CTxtItem* subtitle = core.GetSubtitleItem();
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->GetName(), "SubTitle");
    EXPECT_FLOAT_EQ(subtitle->GetX(), 0.03125f);
    EXPECT_EQ(core.GetCurCursor(), 14);
    EXPECT_TRUE(core.IsDragCursor());
    EXPECT_NE(core.GetMenu(), nullptr);
    EXPECT_EQ(CSound::GetThreshold16(), 8000);
    EXPECT_EQ(CSound::GetSilenceRun(), 800);
    EXPECT_EQ(core.GetMainInterface()->GetWidth(), core.GetScreenWidth());
    EXPECT_FALSE(LogHasError()) << m_install.Folder().Read("bin/report.log");
}

// From the second start on the profile is the player's: kept as it is and
// applied.
TEST_F(GameCoreTest, ASecondStartKeepsTheProfileAndAppliesIt)
{
    Start();
    // Ends the first core in the same order as the destructor, so that the next Start() finds
    // neither an old core nor an old quit message.
    CCore::SetInstance(nullptr);
    ForgetWindowLeftovers();
    SetSetting("nWarpSpeed", "4");
    SetSetting("nBright", "0");
    SetSetting("bSubtitle", "0");
    // Taken after the edits, so equality further down means that the second start wrote nothing
    // back.
    const std::string kept = Settings();
    CAdventureCore& core = Start();
    EXPECT_EQ(Settings(), kept);
    EXPECT_EQ(Option("nProfiles"), "1");
    // Setting 4 selects the pair 2.5 and 3.0; a new profile's setting 2 gives a speed of 1.0.
    EXPECT_FLOAT_EQ(CWarpItem::Look().GetSpeed(), 2.5f);
    EXPECT_FLOAT_EQ(CWarpItem::Look().GetMouseVelocity(), 3.0f);
    // The gamma formula of a new profile with brightness 0: (2 x 0 + 10) / 100 = 0.1.
    EXPECT_NEAR(core.Get3DSceneManager()->GetGamma(), 0.1f, 1e-6f);
    EXPECT_FALSE(core.GetMainInterface()->HasSubtitles());
}

// Values a profile cannot apply leave what is there; a missing one takes a
// new profile's value.
TEST_F(GameCoreTest, SettingsOutsideTheirRangeChangeNothing)
{
    CAdventureCore& core = Start();
    // Moves the speed to 1.5, away from the 1.0 of a new profile, so that a value left alone can
    // be told from one reset to its default.
    core.ExecuteCommand("SetSpeed", "3");
    core.GetMainInterface()->SetSubtitles(true);
    SetSetting("nWarpSpeed", "9");
    SetSetting("bSubtitle", "2");
    SetSetting("nBright", "");
    // Naming the current profile again reads its file anew, which brings in the three edits.
    core.SetProfile("Profile1");
    EXPECT_FLOAT_EQ(CWarpItem::Look().GetSpeed(), 1.5f);
    EXPECT_TRUE(core.GetMainInterface()->HasSubtitles());
    // An empty value is answered like a missing key.
    EXPECT_EQ(core.ExecuteCommand("GetProfileVar", "nBright"), std::nullopt);
}

TEST_F(GameCoreTest, TheWordsAnswerAndTheRestReachTheEngine)
{
    CAdventureCore& core = Start();
    struct Case {
        const char* word;
        const char* argument;
        std::optional<std::string> answer;
    };
    // The rows run in order on one core and some rest on earlier ones: nVolume2 is written and
    // then read, and Keeper_12 is told before it is asked about. No answer can mean that a word
    // worked without a result, as with EnableColorFilter, or that it was unknown or refused.
    const Case kCases[] = {
        {"GetProfile", "", "Profile1"},
        {"getprofile", "", std::nullopt},  // another letter case is the engine's word
        {"GETPROFILEVAR", "nBright", "45"},
        {"GetProfileVar", "nNoSuchKey", std::nullopt},
        {"SetProfileVar", "nVolume2 80", std::nullopt},
        {"GetProfileVar", "nVolume2", "80"},
        {"SetProfileVar", "nothing", std::nullopt},
        {"SetRetortTold", "Keeper_12", "1"},
        {"HasRetortBeenTold", "Keeper_12", "1"},
        {"HasRetortBeenTold", "Keeper_13", "0"},
        {"IsColorFilterEnabled", "", "0"},
        {"EnableColorFilter", "", std::nullopt},
        {"IsColorFilterEnabled", "", "1"},
        {"IsFadeFilterEnabled", "", "0"},
        {"GalleryAdd", "Pic\\x.jpg", "1"},
        {"SendLeftClick", "", "1"},
        {"SetSpeed", "7", std::nullopt},
        {"ClearScreen", "", "1"},  // the engine's own
        {"NoSuchWord", "", std::nullopt},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(core.ExecuteCommand(c.word, c.argument), c.answer) << c.word << " " << c.argument;
    // A word without a value must not leave a key in the file.
    EXPECT_EQ(Settings().find("nothing"), std::string::npos);
    EXPECT_FLOAT_EQ(CWarpItem::Look().GetSpeed(), 1.0f) << "SetSpeed 7 changes nothing";
}

// The engine's item switches: "1" turns them on, anything else off.
TEST_F(GameCoreTest, TheItemSwitchesFollowTheirWords)
{
    CAdventureCore& core = Start();
    struct Case {
        const char* word;
        const char* argument;
        bool on;
    };
    // The switches are static. Each off row of SetGlobalCollision is followed by "1", which makes
    // the next off visible and leaves the collision on for later tests; the isolated zone switch
    // ends off.
    const Case kCases[] = {
        {"SetGlobalCollision", "0", false}, {"SetGlobalCollision", "1", true},
        {"SetGlobalCollision", "yes", false}, {"SetGlobalCollision", "1", true},
        {"SetHandleIsolatedZone", "1", true}, {"SetHandleIsolatedZone", "0", false},
    };
    for (const Case& c : kCases) {
        core.ExecuteCommand(c.word, c.argument);
        // One word drives two classes, so both are checked.
        if (std::string(c.word) == "SetGlobalCollision") {
            EXPECT_EQ(CSpwItem::IsInteractive(), c.on) << c.argument;
            EXPECT_EQ(CZoneItem::IsInteractive(), c.on) << c.argument;
        } else {
            EXPECT_EQ(CZoneItem::IsMarkingUnknownTargets(), c.on) << c.argument;
        }
    }
    core.ExecuteCommand("SetCenterView", "0");
    EXPECT_FALSE(core.IsCenterViewMode());
}

TEST_F(GameCoreTest, TheFiltersTakeTheirPackedColours)
{
    CAdventureCore& core = Start();
    // The packed order is alpha, red, green, blue: half-opaque black before any word is given.
    EXPECT_EQ(core.GetColorFilterColour(), 0x80000000u);
    // Values out of range on either side become 255: 300 gives FF and so does -1, while 10 gives
    // 0A and 128 gives 80.
    core.ExecuteCommand("SetColorFilter", "R=300 G=-1 B=10 A=128");
    EXPECT_EQ(core.GetColorFilterColour(), 0x80FFFF0Au);
    // Parts left out count as 0, here blue and alpha, which gives 00 01 02 00.
    core.ExecuteCommand("SetFadeFilter", "R=1 G=2");
    EXPECT_EQ(core.GetFadeFilterColour(), 0x00010200u);
    core.ExecuteCommand("EnableFadeFilter", "");
    EXPECT_TRUE(core.IsFadeFilterEnabled());
    core.ExecuteCommand("DisableFadeFilter", "");
    EXPECT_FALSE(core.IsFadeFilterEnabled());
    // They survive a display reset.
    core.ReleaseGlobalItems();
    core.RestoreGlobalItems();
    EXPECT_EQ(core.GetColorFilterColour(), 0x80FFFF0Au);
}

TEST_F(GameCoreTest, TheVersionOverlayWaitsForItsWord)
{
    CAdventureCore& core = Start();
    // The flag is static, so this also relies on the fixture's destructor having cleared it after
    // an earlier test.
    EXPECT_FALSE(CAdventureCore::IsVersionShown());
    core.ExecuteCommand("DisplayVersion", "1");
    EXPECT_TRUE(CAdventureCore::IsVersionShown());
    // Nothing is compared here; the call only has to run through while the overlay is on.
    core.DrawVersion(true);
    core.ExecuteCommand("DisplayVersion", "0");
    EXPECT_FALSE(CAdventureCore::IsVersionShown());
}

// A profile name is a folder under "Users": a name that would lead
// elsewhere is refused and the current profile stays.
TEST_F(GameCoreTest, ProfileNamesStayInThePlayersFolder)
{
    CAdventureCore& core = Start();
    // Covers parent folders, both kinds of separator, an empty name, a leading blank, a drive and
    // a dot. Setting and creating are tried separately because each could reach the disk by
    // itself.
    for (const char* name : {"..", "..\\..\\bin", "a/b", "a\\b", "", " x", "C:\\Users", "x.ini"}) {
        EXPECT_FALSE(core.SetProfile(name)) << name;
        EXPECT_FALSE(core.CreateProfile(name)) << name;
        EXPECT_EQ(core.GetProfile(), "Profile1") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_install.Folder().Path() / "bin" / "config.ini" / "config.ini"));
    // A blank inside a name is allowed. Setting a profile that does not exist creates it with the
    // default values and raises the count from 1 to 2.
    EXPECT_TRUE(core.SetProfile("Second Player"));
    EXPECT_EQ(core.GetProfile(), "Second Player");
    EXPECT_NE(Settings("Second Player").find("nBright=45"), std::string::npos);
    EXPECT_EQ(Option("nProfiles"), "2");
}

TEST_F(GameCoreTest, IncludeRunsDataFilesOnly)
{
    CAdventureCore& core = Start();
    // The file really exists, so a refusal comes from where it lies and not from its absence.
    m_install.Folder().Write("bin/Outside.scp", "OUTSIDE_RAN = 1\n");
    EXPECT_EQ(core.ExecuteCommand("include", "..\\..\\bin\\Outside.scp"), std::nullopt);
    EXPECT_EQ(core.ExecuteCommand("include", "Scp\\Missing.scp"), std::nullopt);
    // The answer alone would not prove a refusal; the unset global shows that the script never
    // ran.
    EXPECT_EQ(Global(core, "OUTSIDE_RAN"), "");
    core.ExecuteCommand("include", "Scp\\Extra.scp");
    EXPECT_EQ(Global(core, "EXTRA_RAN"), "1");
}

// "PlayComics" opens a comics screen whose script fills it with the comics
// words while it opens.
TEST_F(GameCoreTest, PlayComicsFillsTheComicsScreen)
{
    CAdventureCore& core = Start();
    // Runs the logos command of the start-up first, so the queue holds nothing older than the
    // comics.
    core.RunCommandQueue();
    core.ExecuteCommand("PlayComics", "Scp\\Comics\\Test.scp");
    auto* comics = dynamic_cast<CComics*>(QueuedScreen(core));
    ASSERT_NE(comics, nullptr);
    // Before the queue runs, the screen already knows its script's name; the values checked
    // further down appear once it opens.
    EXPECT_EQ(comics->GetComicsScript(), "Scp\\Comics\\Test.scp");
    core.RunCommandQueue();
    ASSERT_EQ(core.GetCurScreen(), comics);
    EXPECT_EQ(comics->GetSpriteFile(), "Spr\\Test.spr");
    // Stops the test here when frame 3 has no text, because the next lines dereference the result.
    ASSERT_TRUE(comics->GetFrameText(3));
    EXPECT_EQ(comics->GetFrameText(3)->id, 120);
    // The word "sub" in the script becomes kind 2.
    EXPECT_EQ(comics->GetFrameText(3)->kind, 2);
    EXPECT_EQ(comics->GetFrameTime(3), 900);
    // The script's 255 0 300 becomes FF 00 FF, as 300 is cut to 255, with full alpha in front.
    EXPECT_EQ(comics->GetTextColour(), 0xFFFF00FFu);
    EXPECT_FALSE(LogHasError()) << m_install.Folder().Read("bin/report.log");
}

// "NewKnot" opens the knots page in place of the game's interface, its
// script told the mode; closing the screen gives the game's interface back.
TEST_F(GameCoreTest, TheKnotsScreenShowsItsPageAndGivesTheGameBack)
{
    CAdventureCore& core = Start();
    core.RunCommandQueue();
    // Closes whatever the start-up opened until no screen is left, so that GetInterface() gives
    // the game's own interface.
    while (core.GetCurScreen())
        core.DoCloseScreen();
    auto* hud = dynamic_cast<CAdventureInterface*>(core.GetInterface());
    ASSERT_NE(hud, nullptr);
    // Shown beforehand, so that both the hiding and the return of the hand can be seen.
    hud->GetInHand()->SetVisible(true);
    auto* knots = dynamic_cast<CKnotsViewer*>(core.CreateInterface("NewKnot"));
    ASSERT_NE(knots, nullptr);
    core.RunCommandQueue();
    ASSERT_EQ(core.GetCurScreen(), knots);
    auto* page = dynamic_cast<CKnotsInterface*>(core.GetInterface());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, knots->GetPage());
    // NewKnot stands for mode 1 and Knots for mode 0. The global was filled by the page's own
    // Initialize.
    EXPECT_EQ(Global(core, "KNOTS_MODE_SEEN"), "1");
    EXPECT_EQ(page->GetPages().size(), 1u) << "the page's script speaks the paged viewer's words";
    // While the knots page is open, the text arrows of the game's interface hang under the page's
    // root.
    const auto& lent = page->GetRoot()->GetChildren();
    EXPECT_NE(std::find(lent.begin(), lent.end(), hud->GetTxtUp()), lent.end()) << "the text arrows are lent";
    EXPECT_FALSE(hud->GetInHand()->IsVisible());
    core.DoCloseScreen();
    // The same interface object comes back, not a new one.
    EXPECT_EQ(core.GetInterface(), hud);
    EXPECT_TRUE(hud->GetInHand()->IsVisible()) << "the hand is shown again";
}

TEST_F(GameCoreTest, TheScreenFactoryKnowsTheGamesScreens)
{
    CAdventureCore& core = Start();
    core.RunCommandQueue();
    struct Case {
        const char* name;
        const char* ownerScript;  // "" for a screen of its own kind
        const char* pageScript;
        bool knots;  // a paged viewer whose page is the knots page
    };
    // Names match in any letter case, as "credits" and "AVATAR" show. NewKnot has to stay after
    // Knots, because the mode check below expects the last knots screen made to be the one with
    // mode 1.
    const Case kCases[] = {
        {"Menus", "SCP\\Interface\\Menus.scp", "SCP\\Interface\\MenusInterface.scp", false},
        {"credits", "SCP\\Interface\\Credits.scp", "SCP\\Interface\\CreditsInterface.scp", false},
        {"AVATAR", "SCP\\Interface\\Avatar.scp", "SCP\\Interface\\AvatarInterface.scp", false},
        {"Logos", "SCP\\logos.scp", "SCP\\logosInterface.scp", false},
        {"Knots", "SCP\\Interface\\Knots.scp", "SCP\\Interface\\KnotsInterface.scp", true},
        {"NewKnot", "SCP\\Interface\\Knots.scp", "SCP\\Interface\\KnotsInterface.scp", true},
        {"Atelier", "", "", false},
        {"CombiHistory", "", "", false},
        {"Comics", "", "", false},
        {"MsgBox", "", "", false},
    };
    // The queue is not run inside the loop, so the screens pile up in it and the newest command is
    // compared each time.
    for (const Case& c : kCases) {
        CScriptOwner* screen = core.CreateInterface(c.name);
        ASSERT_NE(screen, nullptr) << c.name;
        EXPECT_EQ(QueuedScreen(core), screen) << c.name;
        const std::optional<ScreenScripts> scripts = ScriptsOf(screen);
        // Checked for every row, so an ordinary paged viewer that came out as a knots viewer would
        // fail as well.
        EXPECT_EQ(dynamic_cast<CKnotsViewer*>(screen) != nullptr, c.knots) << c.name;
        if (*c.ownerScript) {
            ASSERT_TRUE(scripts) << c.name;
            EXPECT_EQ(scripts->owner, c.ownerScript);
            EXPECT_EQ(scripts->page, c.pageScript);
        } else {
            EXPECT_FALSE(scripts) << c.name;
        }
    }
    EXPECT_EQ(Global(core, "nKnotMode"), "1") << "NewKnot came last";
    // Going back from 1 to 0 shows that Knots sets the mode itself and does not merely leave it
    // alone.
    core.CreateInterface("Knots");
    EXPECT_EQ(Global(core, "nKnotMode"), "0");
    // Opens all the screens made above and closes them again, so the count taken next is not
    // disturbed by commands still waiting.
    core.RunCommandQueue();
    while (core.GetCurScreen())
        core.DoCloseScreen();
    const size_t queued = core.GetQueuedCommands().size();
    // An unknown name and a null name both give no screen, and the unchanged count shows that
    // neither queued a command.
    EXPECT_EQ(core.CreateInterface("Galerie2"), nullptr);
    EXPECT_EQ(core.CreateInterface(nullptr), nullptr);
    EXPECT_EQ(core.GetQueuedCommands().size(), queued);
}

TEST_F(GameCoreTest, MsgBoxPassesItsNumbersAndMissingOnesAreNone)
{
    CAdventureCore& core = Start();
    core.RunCommandQueue();
    // The text comes first, then the three buttons.
    EXPECT_EQ(core.ExecuteCommand("MsgBox", "185 186"), "1");
    auto* box = dynamic_cast<CMsgBoxScreen*>(QueuedScreen(core));
    ASSERT_NE(box, nullptr);
    // "185 186" fills the places from the left: 185 is the text, 186 the first button, and the two
    // buttons without a number get -1.
    EXPECT_EQ(box->GetTextId(), 185);
    EXPECT_EQ(box->GetButtonLabelId(1), 186);
    EXPECT_EQ(box->GetButtonLabelId(2), -1);
    EXPECT_EQ(box->GetButtonLabelId(3), -1);
}

// The click that skipped a video reaches nothing while it is held; a new
// press skips again. Rows: left now, left before, space; the answer and the
// left byte afterwards.
TEST_F(GameCoreTest, TheVideoSkipLatchSwallowsAHeldClick)
{
    // Built directly instead of through Startup, so no logos or scripts take part and the latch
    // starts clear.
    CAdventureCore core(m_install.ExecutablePath());
    struct Row {
        bool left, before, space;
        bool skip, leftAfter;
    };
    // The rows are one sequence and depend on each other. Row 1 is a fresh press and skips; rows 2
    // and 3 hold it, so the left byte is wiped; row 4 releases it and ends the latch. Space skips
    // in row 5 but not in row 6, where it is still held. In row 8 the button is held with no latch
    // set, so nothing skips and the byte stays.
    const Row rows[] = {
        {false, false, false, false, false}, {true, false, false, true, true},  {true, true, false, false, false},
        {true, true, false, false, false},   {false, true, false, false, false}, {false, false, true, true, false},
        {false, false, true, false, false},  {false, false, false, false, false}, {true, true, false, false, true},
    };
    const int32_t space = GetKeyboard().ToPlatformCode(57);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        // The bytes are written by hand for every row, because the call below may clear the
        // current one.
        core.GetMouseButtons()[0] = r.left;
        core.GetLastMouseButtons()[0] = r.before;
        GetKeyboard().SetKeyDown(space, r.space);
        EXPECT_EQ(core.IsVideoSkipRequested("", true), r.skip) << "row " << i;
        // Read after the call, since wiping the byte is how a held click is kept from everything
        // else.
        EXPECT_EQ(core.GetMouseButtons()[0] != 0, r.leftAfter) << "row " << i;
    }
    // The keyboard is global and the fixture's destructor resets only the mouse, so the key is
    // released here.
    GetKeyboard().SetKeyDown(space, false);
}

TEST_F(GameCoreTest, SendLeftClickIsOnePressEdge)
{
    CAdventureCore& core = Start();
    EXPECT_EQ(core.ExecuteCommand("SendLeftClick", ""), "1");
    // Each sample moves the current state into the last one. The first gives 1 after 0, a press;
    // the second gives 0 after 1, a release, so the word lasts for a single sample.
    core.SampleMouseButtons();
    EXPECT_EQ(core.GetMouseButtons()[0], 1);
    EXPECT_EQ(core.GetLastMouseButtons()[0], 0);
    core.SampleMouseButtons();
    EXPECT_EQ(core.GetMouseButtons()[0], 0);
    EXPECT_EQ(core.GetLastMouseButtons()[0], 1);
}

}  // namespace
