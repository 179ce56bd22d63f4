/*
 * Checks what CCore::Create starts, in which order, and where it stops on failure. A table of
 * yes-or-no probes is kept in start-up order, so the state of a core is the list of probes that
 * answer true, and a start that stops early must leave exactly the entries before some name.
 * Failure tests spoil one input each and compare that list and the log line. Because several
 * probes read process-wide state, ResetModules must run before such a comparison. The other tests
 * check what Create takes from the config, the parameters and the game before.
 */
#include "tests/core/CoreFixture.h"

#include "core/InputRecorder.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "items/Item.h"
#include "items/SprLib.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "platform/CodePage.h"
#include "platform/GLDevice.h"
#include "sound/MusicManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/StaticSoundManager.h"
#include "ui/TxtItem.h"
#include "views3d/3DSceneManager.h"

#include <lua5.1/lua.hpp>

#include <functional>
#include <vector>

namespace {

// What start-up has brought up so far, one probe per step in start-up order.
struct Probe {
    // Serves both as the text shown when a comparison fails and as the key by which Before() cuts
    // the list.
    const char* name;
    std::function<bool(CCore&)> started;
};

const std::vector<Probe>& Probes()
{
    // The order of the entries is itself the expectation: a new start-up step has to be inserted
    // at its place, not appended. Where an object may exist before it is set up, the probe also
    // asks for a size or a flag, as for the thumbnails and the 3D scene manager.
    static const std::vector<Probe> probes = {
        {"item loaders", [](CCore&) { return CItem::FindLoader("C3DItem") != nullptr; }},
        {"file root", [](CCore& core) { return !core.GetFileRoot().empty(); }},
        {"display", [](CCore& core) { return core.IsDisplayActive(); }},
        {"sprite library", [](CCore&) { return IsSprLibStarted(); }},
        {"frame task", [](CCore& core) { return core.GetTask().IsQueued(); }},
        {"static sound", [](CCore&) { return IsStaticSoundManagerStarted(); }},
        {"own sound manager", [](CCore& core) { return core.GetSoundManager() != nullptr; }},
        {"save thumbnails", [](CCore& core) {
             return core.GetSaveManager() && core.GetSaveManager()->GetThumbnailWidth() > 0;
         }},
        {"scripts", [](CCore& core) { return core.GetScriptManager().GetLuaState() != nullptr; }},
        {"panorama screen", [](CCore&) { return CWarpItem::GetDeadScreen()[0] == 0.1f; }},
        {"created", [](CCore& core) { return core.IsCreated(); }},
        {"input recorder", [](CCore& core) { return core.GetInputRecorder() != nullptr; }},
        {"3D scene manager", [](CCore& core) {
             return core.Get3DSceneManager() && core.Get3DSceneManager()->IsInitialised();
         }},
        {"subtitle item", [](CCore& core) { return core.GetSubtitleItem() != nullptr; }},
        {"music manager", [](CCore& core) { return core.GetMusicManager() != nullptr; }},
    };
    return probes;
}

// The probes that answer true, in order.
std::vector<std::string> Started(CCore& core)
{
    std::vector<std::string> names;
    // Does not stop at the first probe that says no, so a service started too early appears as an
    // extra name and breaks the comparison.
    for (const Probe& probe : Probes())
        if (probe.started(core))
            names.push_back(probe.name);
    return names;
}

// The probes before the named one.
std::vector<std::string> Before(const std::string& name)
{
    std::vector<std::string> names;
    for (const Probe& probe : Probes()) {
        // The right-hand side is a std::string, so this compares the text and not the pointers.
        if (probe.name == name)
            break;
        names.push_back(probe.name);
    }
    return names;
}

// Before() stops only at a matching name, and otherwise runs through the whole table.
std::vector<std::string> All() { return Before(""); }

// An interface page that fails one of its three creation steps and notes
// what was up when each step ran.
class StepInterface : public CInterface {
public:
    StepInterface(int failing, std::vector<std::vector<std::string>>& seen)
        : CInterface(800, 600), m_failing(failing), m_seen(seen)
    {
    }
    // Step comes first in the condition, so the visit is noted even when it fails, and the base
    // class then does none of its work for that step.
    bool PreCreate(const char* file) override { return Step(0) && CInterface::PreCreate(file); }
    bool Create(const char* file) override { return Step(1) && CInterface::Create(file); }
    bool PostCreate(const char* file) override { return Step(2) && CInterface::PostCreate(file); }

private:
    bool Step(int step)
    {
        // Records before the result is decided, so a page that fails at step 1 leaves two entries,
        // for steps 0 and 1.
        m_seen.push_back(Started(*GetCore()));
        return step != m_failing;
    }
    // The step to fail, from 0 to 2; -1 matches none of them and lets the page succeed.
    int m_failing;
    std::vector<std::vector<std::string>>& m_seen;
};

// A game core whose window cannot be made.
class NoWindowCore : public CCore {
public:
    using CCore::CCore;
    bool CreateMainWindow() override
    {
        // Kept for the test, which compares what was up when the window was asked for with what is
        // up after Create has given up.
        m_seen = Started(*this);
        return false;
    }
    std::vector<std::string> m_seen;
};

// A window on which no device can be made.
int32_t RefuseDevice(Platform::WindowHandle, const D3DPRESENT_PARAMETERS&, std::unique_ptr<CRenderDevice>*)
{
    return D3DERR_NOTAVAILABLE;
}

// Static sound, the sprite library and the dead screen belong to the process, not to a core, so
// leftovers of an earlier test would answer as started. The item loaders are not reset: they are
// the first probe and expected in each compared list.
void ResetModules()
{
    ReleaseStaticSoundManager();
    ReleaseSprLib();
    // Any first value other than 0.1 would do, since the panorama probe looks for exactly that.
    CWarpItem::SetDeadScreen(0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(CoreTest, CreateBringsEveryServiceUp)
{
    ResetModules();
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    EXPECT_EQ(Started(core), All());
    EXPECT_EQ(core.GetInterface(), core.GetMainInterface());
    EXPECT_TRUE(core.IsSoundManagerRegistered(core.GetSoundManager()));
    // Music has to go through the core's own sound manager, not through one of its own.
    EXPECT_EQ(core.GetMusicManager()->GetSoundManager(), core.GetSoundManager());
    EXPECT_EQ(core.GetSubtitleItem()->GetName(), "SubTitle");
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(CWarpItem::GetDeadScreen(), (std::array<float, 4>{0.1f, 0.9f, 0.1f, 0.9f}));
    EXPECT_EQ(Log().find("Erreur( CCore"), std::string::npos) << Log();
}

TEST_F(CoreTest, InterfaceStepsRunAfterTheScriptsAndBeforeTheCreatedFlag)
{
    ResetModules();
    std::vector<std::vector<std::string>> seen;
    CCore& core = MakeCore();
    CoreStartup parameters = Parameters();
    parameters.interface = std::make_unique<StepInterface>(-1, seen);
    ASSERT_TRUE(core.Create(std::move(parameters)));
    ASSERT_EQ(seen.size(), 3u);
    // The three page steps see the same list: scripts and panorama are ready, while the created
    // flag and what follows it are not.
    for (const auto& step : seen)
        EXPECT_EQ(step, Before("created"));
}

TEST_F(CoreTest, MainWindowIsAskedForAfterTheFilesAndBeforeTheDisplay)
{
    ResetModules();
    // The fixture's core is deleted before the new one is made, so that its release cannot take
    // down anything the new one has started. SetInstance then takes the new core over.
    CCore::SetInstance(nullptr);
    auto* core = new NoWindowCore(ExecutablePath());
    CCore::SetInstance(core);
    EXPECT_FALSE(core->Create(Parameters()));
    EXPECT_EQ(core->m_seen, Before("display"));
    // The same list as inside CreateMainWindow, which shows that nothing was started after the
    // refusal.
    EXPECT_EQ(Started(*core), Before("display"));
    // A refused window ends Create without an error line of its own.
    EXPECT_EQ(Log().find("Erreur( CCore \\ Create )"), std::string::npos) << Log();
}

// One way to make Create fail: arrange spoils a file, a parameter or the device, line is the exact
// log text expected, and firstNotStarted names the probe at which the list must end.
struct FailureCase {
    const char* name;
    std::function<void(CoreTest&, CoreStartup&)> arrange;
    const char* line;
    const char* firstNotStarted;
};

TEST_F(CoreTest, EachFailingStepLogsItsLineAndStartsNothingAfterIt)
{
    // A font record without a face name is what makes the font manager fail.
    static const FontRecord kNoFace[] = {{nullptr, 12, 700, 0, 0, 0}};
    // The stop points follow from the probe table. Fonts fail after the frame task, for example,
    // so item loaders, file root, display, sprite library and frame task stay up, and "static
    // sound" is the first one missing.
    const FailureCase kCases[] = {
        {"install list", [](CoreTest& t, CoreStartup&) { std::filesystem::remove(t.DataFile("INS/Install.ins")); },
         "Erreur( CCore \\ Create ) : Erreur création file manager !\n", "display"},
        {"string table", [](CoreTest& t, CoreStartup&) { std::filesystem::remove(t.DataFile("Txt/demo.bin")); },
         "Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !\n", "display"},
        {"display device", [](CoreTest&, CoreStartup&) { Platform::SetRenderDeviceCreator(RefuseDevice); },
         "Erreur( CCore \\ Create ) : Erreur creation fenetre !\n", "display"},
        {"fonts", [](CoreTest&, CoreStartup& p) { p.fontCount = 1, p.fonts = kNoFace; },
         "Erreur( CCore \\ Create ) : Erreur creation gestionnaire de font. !\n", "static sound"},
        {"saves", [](CoreTest&, CoreStartup& p) { p.thumbnailWidth = -1, p.thumbnailHeight = 10; },
         "Erreur( CCore \\ Create ) : Erreur creation sauvegarde !\n", "save thumbnails"},
        {"scripts", [](CoreTest& t, CoreStartup&) { std::filesystem::remove(t.DataFile("Scp/Global.scp")); },
         "Erreur( CCore \\ Create ) : Erreur creation script manager. !\n", "panorama screen"},
        {"interface script", [](CoreTest& t, CoreStartup&) { t.WriteData("Scp/Interface.scp", "x = = 1"); },
         "Erreur( CCore \\ Create ) : Erreur allocation interface !\n", "created"},
    };
    for (const FailureCase& c : kCases) {
        ResetModules();
        // Puts back the files that the case before removed, so that each case fails for its own
        // reason alone.
        WriteInstall();
        CCore& core = MakeCore();
        CoreStartup parameters = Parameters();
        c.arrange(*this, parameters);
        EXPECT_FALSE(core.Create(std::move(parameters))) << c.name;
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.name << "\n" << Log();
        EXPECT_EQ(Started(core), Before(c.firstNotStarted)) << c.name;
        // The device creator is process-wide; left in place, it would make the displays of the
        // following cases fail too.
        Platform::SetRenderDeviceCreator(nullptr);
    }
}

TEST_F(CoreTest, EachFailingInterfaceStepLogsItsLine)
{
    const char* kLines[] = {
        "Erreur( CCore \\ Create ) : Erreur precreate interface !\n",
        "Erreur( CCore \\ Create ) : Erreur allocation interface !\n",
        "Erreur( CCore \\ Create ) : Erreur postcreate interface !\n",
    };
    for (int step = 0; step < 3; ++step) {
        ResetModules();
        std::vector<std::vector<std::string>> seen;
        CCore& core = MakeCore();
        CoreStartup parameters = Parameters();
        parameters.interface = std::make_unique<StepInterface>(step, seen);
        EXPECT_FALSE(core.Create(std::move(parameters)));
        // The steps after the failing one must not run: a failure at step 0 leaves one entry, at
        // step 2 three.
        EXPECT_EQ(seen.size(), static_cast<size_t>(step + 1));
        EXPECT_NE(Log().find(kLines[step]), std::string::npos) << step << "\n" << Log();
        EXPECT_FALSE(core.IsCreated());
        // The music manager is the last probe in the table, so its absence shows that start-up did
        // not carry on past the page.
        EXPECT_EQ(core.GetMusicManager(), nullptr);
    }
}

TEST_F(CoreTest, DeveloperModeReadsNoInstallList)
{
    // The config names no install path, so the data can only be found through developerDataRoot
    // below.
    WriteConfig("[OPTION]\nLOG=1\nDEVMODE=1\n");
    // With the list gone, an attempt to read it would make Create fail, as the install list case
    // above shows.
    std::filesystem::remove(DataFile("INS/Install.ins"));
    CCore& core = MakeCore();
    CoreStartup parameters = Parameters();
    parameters.developerDataRoot = DataRoot();
    ASSERT_TRUE(core.Create(std::move(parameters))) << Log();
    EXPECT_TRUE(core.GetFileManager().IsDeveloperMode());
    // Reading a known string shows that the data files are really found without the list.
    EXPECT_EQ(core.GetStringManager().GetString(1313), "Disc %d");
}

// The version statement of the install list becomes the game's version, as
// the scripts read it.
TEST_F(CoreTest, TheInstallListsVersionIsTheGamesVersion)
{
    // This replaces the whole install list, so the scripts and the string table needed by start-up
    // have to be listed again.
    WriteData("INS/Install.ins",
              "SetGameVersion(2.7.13)\nAddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
              "AddFile(\"Txt\\demo.bin\",255,0)\n");
    WriteData("Scp/Global.scp", "VERSION = GetGameVersion()\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters())) << Log();
    int32_t major = 0, minor = 0, patch = 0;
    core.GetGameVersion(major, minor, patch);
    // Two digits are kept for each part because 13 needs them: 2 * 10000 + 7 * 100 + 13 = 20713.
    EXPECT_EQ(major * 10000 + minor * 100 + patch, 20713);
    lua_State* L = core.GetScriptManager().GetLuaState();
    // Pushes the global onto the Lua stack. The text from lua_tostring is only sure to be valid
    // while the value is there, so it is compared before the pop, which leaves the stack as it
    // was.
    lua_getglobal(L, "VERSION");
    EXPECT_STREQ(lua_tostring(L, -1), "2.7.13");
    lua_pop(L, 1);
}

TEST_F(CoreTest, CreateRefusesAMissingInterfaceBeforeAnythingElse)
{
    ResetModules();
    CCore& core = MakeCore();
    // The refusal comes before Create opens the core's log, so one has to be open already to catch
    // the line.
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("bin/report.log").c_str(), true, false);
    CoreStartup parameters = Parameters();
    parameters.interface.reset();
    EXPECT_FALSE(core.Create(std::move(parameters)));
    EXPECT_NE(Log().find("Erreur( CCore \\ Create ) : le pointeur sur interface est nul !\n"), std::string::npos);
    EXPECT_FALSE(IsSprLibStarted());
    EXPECT_EQ(core.GetInterface(), nullptr);
}

TEST_F(CoreTest, ASecondCreateIsRefusedAndChangesNothing)
{
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    // Remembered so that the checks can show that the refused call, which brings a page of its
    // own, replaced neither the page nor the sound manager.
    CInterface* interface = core.GetInterface();
    CSoundManagerEx* sound = core.GetSoundManager();
    EXPECT_FALSE(core.Create(Parameters()));
    EXPECT_NE(Log().find("Erreur( CCore \\ Create ) : Erreur l'objet Core ne peut être instancié qu'une fois !\n"),
              std::string::npos);
    EXPECT_EQ(core.GetInterface(), interface);
    EXPECT_EQ(core.GetSoundManager(), sound);
    EXPECT_TRUE(core.IsCreated());
}

// A game shut down in the middle of a dialogue left the scene's items dead
// and the panorama held still: the next game made in the process starts with
// both free.
TEST_F(CoreTest, ANewCoreStartsWithTheSceneFreeThatADialogueOfTheGameBeforeLocked)
{
    CCore& first = MakeCore();
    ASSERT_TRUE(first.Create(Parameters()));
    ASSERT_TRUE(first.GetInterface()->PlayMultipleChoiceDialog("", 0, 0, 0, 0, 0, 0, 0));
    CWarpItem::Look().LockWarp();
    // These three checks make sure that the dialogue and the lock took effect; without them the
    // test could pass with nothing to undo.
    ASSERT_FALSE(CSpwItem::IsInteractive());
    ASSERT_FALSE(CZoneItem::IsInteractive());
    ASSERT_EQ(CWarpItem::GetDeadScreen(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));

    CCore& next = MakeCore();
    ASSERT_TRUE(next.Create(Parameters()));
    EXPECT_TRUE(CSpwItem::IsInteractive());
    EXPECT_TRUE(CZoneItem::IsInteractive());
    EXPECT_EQ(CWarpItem::GetDeadScreen(), (std::array<float, 4>{0.1f, 0.9f, 0.1f, 0.9f}));
    // The new game has locked nothing, so this unlock must leave the bounds alone and not restore
    // any kept from the first game.
    CWarpItem::Look().UnlockWarp();
    EXPECT_EQ(CWarpItem::GetDeadScreen(), (std::array<float, 4>{0.1f, 0.9f, 0.1f, 0.9f}))
        << "the lock of the game before is not put back";
}

TEST_F(CoreTest, ThumbnailSizeComesFromTheParametersOrAQuarterOfTheScreen)
{
    WriteConfig("[OPTION]\nLOG=1\nbScreenResolution=2\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    // Resolution 2 is 1024 by 768, and a quarter of each side gives 256 by 192.
    EXPECT_EQ(core.GetSaveManager()->GetThumbnailWidth(), 256);
    EXPECT_EQ(core.GetSaveManager()->GetThumbnailHeight(), 192);
    EXPECT_EQ(core.GetSaveManager()->GetSlotCount(), 20);

    CCore& other = MakeCore();
    CoreStartup parameters = Parameters();
    // A size given in the parameters is taken as it stands and not derived from the screen.
    parameters.thumbnailWidth = 319;
    parameters.thumbnailHeight = 239;
    ASSERT_TRUE(other.Create(std::move(parameters)));
    EXPECT_EQ(other.GetSaveManager()->GetThumbnailWidth(), 319);
    EXPECT_EQ(other.GetSaveManager()->GetThumbnailHeight(), 239);
}

TEST_F(CoreTest, CamerasCoverTheInterfaceAndTheScreen)
{
    WriteConfig("[OPTION]\nbScreenResolution=3\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    const CCamera& interface = core.GetInterfaceCamera();
    // The viewport's right and bottom name the last pixel, so 1023 and 767 mean 1024 by 768. The
    // interface camera keeps that size although resolution 3 gives a screen of 1280 by 1024.
    EXPECT_EQ(interface.Viewport().right, 1023);
    EXPECT_EQ(interface.Viewport().bottom, 767);
    EXPECT_FLOAT_EQ(interface.NearDistance(), 1.5f);
    EXPECT_FLOAT_EQ(interface.FarDistance(), 100000.0f);
    // The field of view is held in radians: 76 degrees is about 1.326.
    EXPECT_FLOAT_EQ(interface.Fov(), 3.14159265f * 76.0f / 180.0f);
    EXPECT_EQ(core.GetScreenCamera().Viewport().right, 1279);
    EXPECT_EQ(core.GetScreenCamera().Viewport().bottom, 1023);
}

TEST_F(CoreTest, SubtitleItemSuppliedByTheGameIsLeftToTheGame)
{
    CCore& core = MakeCore();
    CTxtItem subtitle;
    core.SetSubtitleItem(&subtitle);
    ASSERT_TRUE(core.Create(Parameters()));
    EXPECT_EQ(core.GetSubtitleItem(), &subtitle);
    // The subtitle item is a local object, so the core must go while the item still exists. It
    // must not delete the item, which was never allocated on the heap.
    CCore::SetInstance(nullptr);
}

TEST_F(CoreTest, DisplayStartOpensTheScreenClearsItAndSetsTheTransforms)
{
    WriteConfig("[OPTION]\nbScreenResolution=1\nbUse32BitsScreen=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    EXPECT_NE(CDisplay::GetRenderDevice(), nullptr);
    EXPECT_EQ(CDisplay::GetSettings().width, 800);
    EXPECT_EQ(CDisplay::GetSettings().height, 600);
    // With 32 bits asked for, the back buffer has eight bits per colour and the depth buffer 24
    // bits with 8 for the stencil.
    EXPECT_EQ(CDisplay::GetSettings().backBufferFormat, CPixelFormat::kX8R8G8B8);
    EXPECT_EQ(CDisplay::GetSettings().depthStencilFormat, CPixelFormat::kD24S8);
    EXPECT_FALSE(CDisplay::GetSettings().IsFullScreen());
    Ondrel::CSurface* frame = core.GetFrameSurface();
    EXPECT_EQ(frame->width, 800);
    EXPECT_EQ(frame->height, 600);
    // Transforms 0 and 2 must equal a default matrix, while transform 1 must have been given
    // something else.
    EXPECT_EQ(CDisplay::GetTransform(0), CMatrix4());
    EXPECT_EQ(CDisplay::GetTransform(2), CMatrix4());
    EXPECT_NE(CDisplay::GetTransform(1), CMatrix4());
    core.Release();
    EXPECT_EQ(CDisplay::GetRenderDevice(), nullptr);
}

}  // namespace

namespace {

TEST_F(CoreTest, ARefusedItemLoaderIsLoggedAndStartUpGoesOn)
{
    // The last class of the six; when an earlier core of the process has
    // registered them all, the first one is refused instead.
    CItem::AddLoader("C3DItem", nullptr, nullptr, nullptr, 64);
    CCore& core = MakeCore();
    // The loaders are registered before the core opens its own log.
    const std::string earlyLog = m_folder.File("early.log");
    SetLoggingEnabled(true);
    CreateLog(earlyLog.c_str(), true, false);
    EXPECT_TRUE(core.Create(Parameters()));
    // Reads the early log by name, because the core has switched to its own log by the time Create
    // returns.
    const std::string log = m_folder.Read("early.log");
    // Only the end of the message is checked, since which class gets refused depends on whether an
    // earlier core has already registered the loaders.
    EXPECT_NE(log.find(" existant !"), std::string::npos) << log;
    EXPECT_NE(log.find("Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader "), std::string::npos)
        << log;
    EXPECT_TRUE(core.IsCreated());
}

TEST_F(CoreTest, TheLogIsOnlyOpenedWhenLogIsOne)
{
    const std::pair<const char*, bool> kCases[] = {{"LOG=1", true}, {"LOG=yes", false}, {"LOG=2", false}, {"", false}};
    for (const auto& [line, opened] : kCases) {
        WriteConfig(std::string("[OPTION]\n") + line + "\n[INSTALL]\nPATH=" + DataRoot() + "\n");
        CCore& core = MakeCore();
        // Logging is switched off and the old file removed, so that a log found afterwards can
        // only come from this Create.
        SetLoggingEnabled(false);
        std::filesystem::remove(m_install.LogPath());
        ASSERT_TRUE(core.Create(Parameters())) << line;
        EXPECT_EQ(std::filesystem::exists(m_install.LogPath()), opened) << line;
        EXPECT_EQ(IsLoggingEnabled(), opened) << line;
    }
}

TEST_F(CoreTest, FontsAreMadeWithTheLanguagesCharacterSet)
{
    static const FontRecord kFonts[] = {{"Times New Roman", 12, 700, 0, 0, 0}, {"Times New Roman", 20, 700, 1, 0, 0}};
    WriteConfig("[OPTION]\nLOC=GK\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    CoreStartup parameters = Parameters();
    parameters.fontCount = 2;
    parameters.fonts = kFonts;
    ASSERT_TRUE(core.Create(std::move(parameters)));
    EXPECT_EQ(core.GetFontManager().GetFontCount(), 2u);
    // 161 is the Windows character set for Greek, chosen here by LOC=GK.
    EXPECT_EQ(core.GetFontManager().GetCharacterSet(), 161);
    // Index 1 is the second record, so the fonts keep the order of the array.
    EXPECT_EQ(core.GetFontManager().GetFont(1).height, 20);
    // The code page is set for the whole process and would otherwise stay Greek for the tests that
    // follow.
    Platform::SetCodePage(1252);
}

TEST_F(CoreTest, EndFrameReachesTheCurrentInterface)
{
    struct Page : CInterface {
        Page() : CInterface(640, 480) {}
        // Notes the flag of each call, so both the number of calls and their order can be
        // compared.
        void OnEndFrame(bool completed) override { ends.push_back(completed); }
        std::vector<bool> ends;
    };
    CCore& core = MakeCore();
    CoreStartup parameters = Parameters();
    auto page = std::make_unique<Page>();
    // The core owns the page after the move; this pointer stays usable as long as the core keeps
    // the page.
    Page* pointer = page.get();
    parameters.interface = std::move(page);
    ASSERT_TRUE(core.Create(std::move(parameters)));
    core.EndFrame(true);
    core.EndFrame(false);
    EXPECT_EQ(pointer->ends, (std::vector<bool>{true, false}));
}

}  // namespace

namespace {

TEST_F(CoreTest, InitDisplayAgainChangesTheModeOfTheStartedDisplay)
{
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    EXPECT_EQ(CDisplay::GetSettings().width, 640);
    // The settings are changed on a running core, and take effect on the display when InitDisplay
    // is called again.
    core.SetMemoVar("bScreenResolution", "2");
    core.SetMemoVar("bUse32BitsScreen", "1");
    // The display is already started, so this call has to switch its mode rather than refuse or
    // open a second one.
    ASSERT_TRUE(core.InitDisplay());
    EXPECT_TRUE(core.IsDisplayActive());
    EXPECT_EQ(core.GetScreenWidth(), 1024);
    EXPECT_EQ(CDisplay::GetSettings().width, 1024);
    EXPECT_EQ(CDisplay::GetSettings().height, 768);
    EXPECT_EQ(CDisplay::GetSettings().backBufferFormat, CPixelFormat::kX8R8G8B8);
    // The frame surface has to follow the new mode as well, not just the recorded settings.
    EXPECT_EQ(core.GetFrameSurface()->width, 1024);
}

}  // namespace
