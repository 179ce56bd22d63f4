/*
 * Starts the game, holds the services the engine shares and takes them down again. The constructor
 * only reads settings and seeds the random numbers; Create then builds files, strings, window,
 * display, sound, scripts and the interface page in turn, later steps relying on earlier ones.
 * When a step makes Create return false, what was already built stays until Release, which the
 * destructor calls. One static instance is reached through GetCore(), and settings come from
 * config.ini through ReadSetting.
 */
#include "core/Core.h"

#include "core/InputRecorder.h"
#include "core/Interface.h"
#include "core/SaveManager.h"
#include "core/ScriptOwner.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "items/FixedViewItem.h"
#include "items/Item.h"
#include "items/SprLib.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Random.h"
#include "platform/DebuggerLink.h"
#include "platform/Window.h"
#include "script/LuaDebuggerServer.h"
#include "sound/MusicManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/StaticSoundManager.h"
#include "sound/VideoItem.h"
#include "tools/CaptureTool.h"
#include "tools/PrintManager.h"
#include "ui/Menu.h"
#include "ui/TgaItem.h"
#include "ui/Transition.h"
#include "ui/TxtItem.h"
#include "ui/ViewItem.h"
#include "views3d/3DItem.h"
#include "views3d/3DSceneManager.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <numbers>
#include <strings.h>

namespace {

constexpr const char* kOption = "OPTION";
constexpr int32_t kSaveSlots = 20;
constexpr float kThumbnailScale = 0.25f;
constexpr float kCameraNear = 1.5f;
constexpr float kCameraFar = 100000.0f;

// atoi: the decimal value of the leading digits.
int32_t Number(const std::string& value) { return std::atoi(value.c_str()); }

bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// Each row holds the code used in the settings, the index, the locale name, the code page and the
// font character set. Rows are not in index order (JP is 4 and stands before RU, 3), so take the
// index from the row and not from its position.
const std::array<CCore::Language, 13>& CCore::GetLanguages()
{
    static const std::array<Language, 13> languages = {{
        {"FR", 0, "French", 1252, 0},
        {"UK", 1, "english-uk", 1252, 0},
        {"US", 2, "english-us", 1252, 0},
        {"JP", 4, "japanese", 932, 128},
        {"RU", 3, "russian", 1251, 204},
        {"GE", 5, "german", 1252, 0},
        {"IT", 6, "italian", 1252, 0},
        {"SP", 7, "spanish", 1252, 0},
        {"HU", 8, "hungarian", 1250, 238},
        {"TW", 9, "chinese-traditional", 950, 136},
        {"GK", 10, "greek", 1253, 161},
        {"PL", 11, "polish", 1250, 238},
        {"CZ", 12, "czech", 1250, 238},
    }};
    return languages;
}

// ---- Singleton -------------------------------------------------------------

CCore* CCore::GetInstance()
{
    // Made on first use. The constructor itself clears s_instance, so the pointer is set only once
    // construction is over.
    if (!s_instance)
        s_instance = new (std::nothrow) CCore;
    return s_instance;
}

CCore* GetCore() { return CCore::GetInstance(); }

void CCore::SetInstance(CCore* core)
{
    // While the old core is being deleted s_instance still points to it, so a GetCore() call made
    // during its Release reaches that core and does not create another.
    delete s_instance;
    s_instance = core;
}

// Every CCore constructor runs this, so building a core forgets the installed one without deleting
// it. Call SetInstance(nullptr) before making a replacement.
void CCore::SFINIT0_StaticMembersInit()
{
    s_savedPlayTime = 0.0;
    s_instance = nullptr;
}

CCore::CCore() : CCore(Platform::ExecutablePath()) {}

CCore::CCore(const std::string& executablePath)
{
    SFINIT0_StaticMembersInit();
    m_executableFolder = std::filesystem::path(executablePath).parent_path().string();
    m_configPath = (std::filesystem::path(m_executableFolder) / "config.ini").string();
    m_settingsPath = Platform::WritablePath(m_executableFolder, "config.ini");

    // These two need the text "1" exactly, while DEBUGGER and bFullScreen below take any nonzero
    // number: "2" turns the debugger on but not the demo mode.
    m_demoMode = EqualsNoCase(ReadSetting(kOption, "DEMOMODE", "0"), "1");
    m_developerMode = EqualsNoCase(ReadSetting(kOption, "DEVMODE", "0"), "1");
    if (m_developerMode)
        m_dataRoot = m_executableFolder + "/";
    else
        m_dataRoot = ReadSetting("INSTALL", "PATH", "");
    m_debugger = Number(ReadSetting(kOption, "DEBUGGER", "0")) != 0;
    m_fullScreen = Number(ReadSetting(kOption, "bFullScreen", "")) != 0;

    Platform::SeedRandom(Platform::TimeGetTime());
}

CCore::~CCore()
{
    // The derived part is already destroyed here, so only the base's own Release can run.
    CCore::Release();
    // A core deleted without SetInstance must not stay reachable.
    if (s_instance == this)
        s_instance = nullptr;
}

// ---- Configuration ---------------------------------------------------------

std::string CCore::ReadSetting(const char* section, const char* key, const char* fallback) const
{
    // A value written back beside the game's folder, where that folder is
    // read-only, wins over the one the game was installed with.
    if (m_settingsPath != m_configPath) {
        // A value read from one line of the file cannot hold a newline, so this fallback marks an
        // absent key. A key that is present but empty is still found and returned as "".
        static const char kAbsent[] = "\n";
        std::string value = Platform::GetProfileString(section, key, kAbsent, m_settingsPath);
        if (value != kAbsent)
            return value;
    }
    return Platform::GetProfileString(section, key, fallback, m_configPath);
}

bool CCore::GetSectionMemoVar(const char* section, const char* key, std::string& value) const
{
    // An absent key and an empty one look the same to the caller: value is "" and the result
    // false.
    value = ReadSetting(section, key, "");
    return !value.empty();
}

bool CCore::SetSectionMemoVar(const char* section, const char* key, const char* value)
{
    // Writes go to the file that ReadSetting looks in first, so the next read sees them.
    return Platform::WriteProfileString(section, key, value, m_settingsPath);
}

bool CCore::GetMemoVar(const char* key, std::string& value) const { return GetSectionMemoVar(kOption, key, value); }

bool CCore::SetMemoVar(const char* key, const char* value) { return SetSectionMemoVar(kOption, key, value); }

void CCore::SetGameVersion(int32_t major, int32_t minor, int32_t patch)
{
    m_versionMajor = major;
    m_versionMinor = minor;
    m_versionPatch = patch;
}

void CCore::GetGameVersion(int32_t& major, int32_t& minor, int32_t& patch) const
{
    major = m_versionMajor;
    minor = m_versionMinor;
    patch = m_versionPatch;
}

// ---- Start-up --------------------------------------------------------------

bool CCore::Create(CoreStartup parameters)
{
    if (m_created) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur l'objet Core ne peut être instancié qu'une fois !\n");
        return false;
    }
    if (!parameters.interface) {
        LogMessage("Erreur( CCore \\ Create ) : le pointeur sur interface est nul !\n");
        return false;
    }
    // The core owns the interface from here on, even if a later step fails. m_interface can differ
    // from it later, while m_mainInterface keeps this one for Release.
    m_mainInterface = m_interface = parameters.interface.release();
    InitialisalizeLoader();
    OpenLog();
    std::error_code error;
    // A missing config.ini does not stop start-up: the settings then read as their fallbacks.
    if (!std::filesystem::is_regular_file(m_configPath, error)) {
        LogMessage("Erreur( CCore \\ Create ) : config.ini introuvable : %s !\n", m_configPath.c_str());
        NoteStartupFailure("config.ini is missing: it was looked for as " + m_configPath);
    }
    // Both hand their choice to m_fileManager before it is set up. ApplyLanguage also picks the
    // character set that the font manager is given further down.
    ApplyLanguage();
    ApplyQuality();
    if (!SetUpFileManager(parameters)) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur création file manager !\n");
        const std::string root = m_developerMode ? parameters.developerDataRoot : m_dataRoot;
        if (!std::filesystem::is_directory(root, error)) {
            LogMessage("Erreur( CCore \\ Create ) : dossier de données introuvable : %s !\n", root.c_str());
            NoteStartupFailure("the data folder does not exist: " + root);
        } else {
            NoteStartupFailure("the data folder's install list INS/Install.ins cannot be read in " + root);
        }
        return false;
    }
    if (!LoadStringTable(parameters.stringTableFile)) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !\n");
        // A read failure noted by the file manager is the more exact reason, so it is reported in
        // place of the string table's name.
        const std::string archive = GetFileManager().GetLastReadFailure();
        NoteStartupFailure(archive.empty() ? "the string table " + parameters.stringTableFile + " cannot be read"
                                           : archive);
        return false;
    }
    AllocTabCursor();
    std::string value;
    m_centerMouse = GetMemoVar("bCenterMouse", value) && value == "1";
    if (!CreateMainWindow())
        return false;
    // A display that cannot start (no device for the window) ends start-up
    // here, with its reason in the log.
    bool displayStarted = false;
    try {
        displayStarted = InitDisplay();
    } catch (const std::exception& error) {
        LogMessage("%s", error.what());
    }
    if (!displayStarted) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur creation fenetre !\n");
        const std::string video = Platform::GetVideoStartFailure();
        NoteStartupFailure(video.empty() ? "the game's window could not be made" : "no window can be made: " + video);
        return false;
    }
    if (m_hardware)
        CreateCursorSurfaces();
    InitializeSprLib();
    m_centerViewMode = m_centerMouse;
    // The callback holds a bare this, so the task must be stopped before the core goes.
    m_task.SetStepCallback([this](CTask&) { Frame(); });
    m_task.Start();
    InstallKeyCallback();
    if (!m_fontManager.Init(parameters.fontCount, parameters.fonts, s_fontCharacterSet)) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de font. !\n");
        return false;
    }
    if (!InitializeStaticSoundManager(GetWindowHandle())) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur initialisation SoundManager( static ) !\n");
        return false;
    }
    m_soundManager = new CSoundManagerEx;
    RegisterSoundManager(m_soundManager);
    m_saveManager = std::move(parameters.saveManager);
    if (!CreateSaveSurfaces(parameters.thumbnailWidth, parameters.thumbnailHeight)) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur creation sauvegarde !\n");
        return false;
    }
    if (!CreateScriptManager()) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur creation script manager. !\n");
        return false;
    }
    CWarpItem::SetCameraScreen(0.0f, 1.0f, 0.0f, 1.0f);
    CWarpItem::SetDeadScreen(0.1f, 0.9f, 0.1f, 0.9f);
    // The panorama view is the process's: a game made after another one does
    // not start facing where the other one left it.
    CWarpItem::Look().ResetView();
    // So are the switches a dialogue turns off over the scene's items: a game
    // shut down while someone talked must not leave the next one's scene dead.
    CSpwItem::SetInteractive(true);
    CZoneItem::SetInteractive(true);
    if (!CreateInterfacePage("Scp\\Interface.scp"))
        return false;
    // Set only once the interface page stands. Release relies on it to decide whether to remove
    // the display-lost callback.
    m_created = true;
    m_inputRecorder = std::make_unique<CInputRecorder>();
    // The recorder gets its files through the game's own file manager. When a read fails, bytes is
    // left untouched.
    m_inputRecorder->SetFileReader([this](const std::string& name, std::string& bytes) {
        std::vector<uint8_t> data;
        if (!m_fileManager.ReadWholeFile(name.c_str(), data))
            return false;
        bytes.assign(data.begin(), data.end());
        return true;
    });
    m_sceneManager3D = std::make_unique<C3DSceneManager>();
    m_sceneManager3D->Init();
    SetUpCameras();
    SetWindowCaption("Orvane");
    CreateSubtitleItem();
    ResetDisplay();
    InstallDisplayLostCallback();
    CreateMusicManager();
    return true;
}

void CCore::NoteStartupFailure(const std::string& text)
{
    // The first reason stays. With config.ini missing, the data folder is likely not found either,
    // and the message still names config.ini as the cause.
    if (m_startupFailure.empty())
        m_startupFailure = text;
}

bool CCore::InitialisalizeLoader()
{
    // An item type that scripts can load needs a row here; the name serves only the log.
    // Registration stops at the first failure, so the rows after it are not registered.
    struct Loader {
        bool (*registerLoader)();
        const char* name;
    };
    static constexpr Loader kLoaders[] = {
        {CFixedViewItem::RegisterLoader, "CFixedView"}, {CWarpItem::RegisterLoader, "CWarpItem"},
        {CSpwItem::RegisterLoader, "CSpwItem"},         {CZoneItem::RegisterLoader, "CZoneItem"},
        {CViewItem::RegisterLoader, "CViewItem"},       {C3DItem::RegisterLoader, "C3DItem"},
    };
    for (const Loader& loader : kLoaders) {
        if (!loader.registerLoader()) {
            LogMessage("Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader %s. !\n", loader.name);
            return false;
        }
    }
    return true;
}

void CCore::OpenLog()
{
    std::string value;
    m_logging = GetMemoVar("LOG", value) && value == "1";
    // Set in both cases, so that a core without LOG=1 turns off logging an earlier core had turned
    // on.
    SetLoggingEnabled(m_logging);
    if (!m_logging)
        return;
    const std::string path = (std::filesystem::path(m_executableFolder) / "report.log").string();
    if (!CreateLog(path.c_str(), true, true))
        LogMessage("Erreur( Ondrel \\ OnInitialize ) : Création log impossible.\n");
}

// The locale is kept by name only: a process locale other than "C" would
// change how every number is printed and parsed.
void CCore::ApplyLanguage()
{
    std::string code;
    GetMemoVar("LOC", code);
    // An unknown or absent code keeps index 0, which is FR, and leaves the locale name, code page
    // and character set as they were.
    m_languageIndex = 0;
    for (const Language& language : GetLanguages()) {
        if (!EqualsNoCase(code, language.code))
            continue;
        m_languageIndex = language.index;
        m_localeName = language.locale;
        Platform::SetCodePage(language.codePage);
        s_fontCharacterSet = language.characterSet;
        break;
    }
    m_fileManager.SetLanguage(m_languageIndex);
}

// Does not consult the language table: the caller gives index and locale name, and the code page
// is 1252 with character set 0 for any index.
void CCore::SetLanguage(int32_t index, const std::string& localeName)
{
    m_languageIndex = index;
    m_localeName = localeName;
    Platform::SetCodePage(1252);
    s_fontCharacterSet = 0;
    m_fileManager.SetLanguage(index);
}

// Any value but 1 and 2 (an absent key included) reads as 0: the LOW archives.
void CCore::ApplyQuality()
{
    std::string value;
    GetMemoVar("dataset", value);
    const int32_t dataset = Number(value);
    // "1" gives quality 2, "2" gives 3, and anything else gives 1.
    m_quality = (dataset == 1 || dataset == 2) ? dataset + 1 : 1;
    m_fileManager.SetQuality(m_quality);
}

bool CCore::CreateSaveSurfaces(int32_t width, int32_t height)
{
    // A game without a save manager has no surfaces to make, which counts as success.
    if (!m_saveManager)
        return true;
    // If either size is zero the thumbnails are set up by scale instead, a quarter of full size.
    if (width != 0 && height != 0)
        return m_saveManager->CreateSurfaces(kSaveSlots, width, height);
    return m_saveManager->Init(kSaveSlots, kThumbnailScale);
}

bool CCore::CreateScriptManager()
{
    ScriptHost host;
    host.developerMode = m_developerMode;
    // Taken from the file manager and not from m_dataRoot, because in developer mode the data may
    // lie under another root.
    host.dataRoot = m_fileManager.GetRootPath();
    host.readDataFile = CScriptManager::FileManagerReader(m_fileManager);
    host.actionNotify = [this](int id, const char* name, const char* action, int32_t value, int32_t value2) {
        ActionNotify(id, name, action, value, value2);
    };
    host.debugger = m_debugger;
    host.mainWindow = static_cast<Platform::WindowHandle>(GetWindowHandle());
    // Host and core link have to be in place before Create, which is given the global script.
    m_scriptManager.SetHost(std::move(host));
    m_scriptManager.SetCore(&m_scriptLink);
    return m_scriptManager.Create("Scp\\Global.scp");
}

bool CCore::CreateInterfacePage(const char* scriptFile)
{
    // The three stages run strictly in order, and a stage that refuses keeps the later ones from
    // being called.
    if (!m_interface->PreCreate(scriptFile)) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur precreate interface !\n");
        return false;
    }
    if (!m_interface->Create(scriptFile)) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur allocation interface !\n");
        return false;
    }
    if (!m_interface->PostCreate(scriptFile)) {
        LogMessage("Erreur( CCore \\ Create ) : Erreur postcreate interface !\n");
        return false;
    }
    return true;
}

void CCore::SetUpCameras()
{
    // 76 degrees in radians, about 1.326.
    const float fov = std::numbers::pi_v<float> * 76.0f / 180.0f;
    const auto setUp = [fov](CCamera& camera, int32_t width, int32_t height) {
        camera.SetViewportOrigin(width * 0.5f, height * 0.5f);
        // The rectangle's corners are inclusive: a 1024 by 768 screen gives 0, 0, 1023, 767 with
        // its origin at 512, 384.
        camera.SetViewportRect(CViewport(0, 0, width - 1, height - 1));
        camera.SetProjection(fov, static_cast<float>(width), static_cast<float>(height), static_cast<float>(width),
                             static_cast<float>(height));
        camera.SetNear(kCameraNear);
        camera.SetFar(kCameraFar);
    };
    // One camera is fitted to the main interface and the other to the screen, as the two sizes can
    // differ. The interface must exist by now.
    setUp(m_interfaceCamera, static_cast<int32_t>(m_mainInterface->GetWidth()),
          static_cast<int32_t>(m_mainInterface->GetHeight()));
    setUp(m_screenCamera, m_screenWidth, m_screenHeight);
}

void CCore::SetSubtitleItem(CTxtItem* item)
{
    // Only an item the core made itself is deleted. One passed in stays the caller's, and Release
    // just forgets it.
    if (m_subtitleItemOwned)
        delete m_subtitleItem;
    m_subtitleItem = item;
    m_subtitleItemOwned = false;
}

void CCore::CreateSubtitleItem()
{
    // A subtitle item set before start-up got this far is kept, and no default one is made.
    if (m_subtitleItem) {
        m_subtitleItemOwned = false;
        return;
    }
    m_subtitleItem = new CTxtItem;
    const uint32_t white = 0xFFFFFFFF;
    m_subtitleItem->Create("SubTitle", "", 1, &white, 0.0f, 0.0f, 2, 1, 1.0f, 0.98f);
    m_subtitleItemOwned = true;
}

// The music manager is given the sound manager's pointer, so Release destroys it before the sound
// manager.
void CCore::CreateMusicManager() { m_musicManager = std::make_unique<CMusicManager>(m_soundManager); }

void CCore::OnDisplayLost()
{
    if (m_displayActive || m_debugger)
        return;
    RequestResetDisplay();
}

// ---- Display start-up ------------------------------------------------------

bool CCore::InitDisplay()
{
    // Stays false until the screen has been cleared, so a start that fails half-way never counts
    // as active.
    m_displayActive = false;
    std::string value;
    GetMemoVar("bScreenResolution", value);
    static constexpr std::array<std::pair<uint16_t, uint16_t>, 4> kSizes = {
        {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}};
    const int32_t resolution = Number(value);
    // Only 1 to 3 count as a choice: 2 gives 1024 by 768, while 0, 7 or an absent key gives 640 by
    // 480.
    m_customResolution = resolution >= 1 && resolution <= 3;
    const auto [width, height] = kSizes[m_customResolution ? resolution : 0];
    m_screenWidth = width;
    m_screenHeight = height;
    m_hardware = GetMemoVar("bUseHardware", value) && value == "1";
    m_softBilinear = GetMemoVar("bSoftBilinear", value) && value == "1";
    m_32BitSprites = GetMemoVar("bUse32BitsSprites", value) && value == "1";
    const bool screen32 = GetMemoVar("bUse32BitsScreen", value) && value == "1";
    m_screenFormat = screen32 ? CPixelFormat::kX8R8G8B8 : CPixelFormat::kR5G6B5;
    if (!StartDisplay())
        return false;
    m_displayStarted = true;
    SetDisplayTransforms();
    SubclassWindow();
    if (m_fullScreen)
        HideSystemCursor();
    ClearScreen();
    m_displayActive = true;
    // In a window the setting is rewritten from the format as it stands after StartDisplay; in
    // full screen the player's setting is left alone.
    if (!m_fullScreen)
        WriteBackScreenDepth();
    // With hardware the cursor surfaces carry an alpha channel; without it they share the screen's
    // format.
    m_cursorFormat = m_cursorFormat2 = m_hardware ? CPixelFormat(CPixelFormat::kA8R8G8B8) : m_screenFormat;
    return true;
}

void CCore::WriteBackScreenDepth()
{
    const int32_t bits = m_screenFormat.BitsPerPixel();
    // 15 and 16 bits are both stored as "0". Any other depth but 32, such as 24, leaves the
    // setting as it was.
    if (bits == 15 || bits == 16)
        SetMemoVar("bUse32BitsScreen", "0");
    else if (bits == 32)
        SetMemoVar("bUse32BitsScreen", "1");
}

// ---- Shutdown --------------------------------------------------------------

void CCore::Release()
{
    // No frame may run on a core that is coming down, and no key may end
    // the program through it.
    m_task.Stop();
    GetKeyboard().SetKeyUpCallback(nullptr);
    EndTransition();
    // Has to precede the deletion of the sound manager it was built on.
    m_musicManager.reset();
    if (m_videoItem) {
        m_videoItem->Stop();
        // Scripts are told that the video ended while the script manager is still there, and the
        // item's id and name are read before it is deleted.
        m_scriptManager.PostActionNotify(m_videoItem->GetScriptId(), m_videoItem->GetName().c_str(), "End", 0, 0);
        delete m_videoItem;
        m_videoItem = nullptr;
    }
    if (m_subtitleItemOwned)
        delete m_subtitleItem;
    m_subtitleItem = nullptr;
    m_subtitleItemOwned = false;
    m_restoreWarpState = false;
    // Screens queued to open that never opened go with the core.
    for (size_t i = m_commandPosition; i < m_commands.size(); ++i) {
        // A kOpenScreen command carries its screen's address as decimal text in its first
        // argument, and the queue owns that screen until it opens. Text without a number leaves
        // value at 0, and deleting null does nothing. Commands before m_commandPosition were
        // already taken and are not touched.
        if (m_commands[i].type != kOpenScreen || m_commands[i].arguments.empty())
            continue;
        const std::string& address = m_commands[i].arguments[0];
        uintptr_t value = 0;
        std::from_chars(address.data(), address.data() + address.size(), value);
        delete reinterpret_cast<CScriptOwner*>(value);
    }
    m_commands.clear();
    m_commandPosition = 0;
    // The loop ends only because DoCloseScreen moves m_currentScreen on. Closed screens are then
    // freed in one go.
    while (m_currentScreen)
        DoCloseScreen();
    ReleaseClosedScreens();
    m_screenStack.clear();
    CWarpItem::ReleaseFaces();
    m_levelToDestroy.clear();
    DestroyLevels();
    for (CItem* item : m_globalItems)
        delete item;
    m_globalItems.clear();
    m_menu.reset();
    m_saveManager.reset();
    DestroyMask();
    FreeTabCursor();
    m_dataBase.Clear();
    ClearStringTable();
    // Released after the screens, levels and global items, so the script manager is still there
    // while they are destroyed.
    m_scriptManager.Release();
    m_fontManager.ReleaseFonts();
    ResetFileManager();
    m_printManager.reset();
    // Another page may be current. The comparison keeps one interface from being deleted twice
    // when it is the main one.
    if (m_interface != m_mainInterface)
        delete m_interface;
    delete m_mainInterface;
    m_interface = m_mainInterface = nullptr;
    if (m_hardware)
        ReleaseCursorSurfaces();
    if (m_soundManager) {
        // Unregistered first, so that the registration does not keep a pointer to a deleted
        // manager.
        UnRegisterSoundManager(m_soundManager);
        delete m_soundManager;
        m_soundManager = nullptr;
    }
    ReleaseStaticSoundManager();
    m_inputRecorder.reset();
    m_sceneManager3D.reset();
    ReleaseSprLib();
    // The window must not call a core that is gone.
    if (m_created)
        RemoveDisplayLostCallback();
    ReleaseFrameSurfaces();
    // Lets Create run again, and keeps a second Release, such as the destructor's, from removing
    // the callback twice.
    m_created = false;
    m_captureTool.reset();
    m_captureToolRunning = false;
}

// ---- Virtual operations with their base behaviour ---------------------------

void CCore::EndFrame(bool frameCompleted)
{
    // Either may be null: Create makes the music manager as its last step, and Release clears
    // both.
    if (m_musicManager)
        m_musicManager->Update();
    if (m_interface)
        m_interface->OnEndFrame(frameCompleted);
}

void CCore::BeginFrame()
{
    if (!m_captureToolRunning || !m_captureTool)
        return;
    // The clock moves before the requests are handled, so they see this frame's time.
    m_captureTool->AdvanceClock();
    m_captureTool->ProcessRequests();
}

void CCore::RestoreGlobalItems()
{
    // Undoes ReleaseGlobalItems: the items and the cursor invalidated there are refreshed here.
    for (CItem* item : m_globalItems)
        item->Refresh();
    if (m_cursorItem)
        m_cursorItem->Refresh();
}

void CCore::ReleaseGlobalItems()
{
    // The cursor item is kept apart from m_globalItems, so it needs its own call, and there may be
    // none.
    if (m_cursorItem)
        m_cursorItem->Invalidate();
    for (CItem* item : m_globalItems)
        item->Invalidate();
}

void CCore::ReInit() { CreateCaptureTool(); }

// From here on come the answers of a game that overrides nothing: no skipping, empty disc texts,
// drive 0, and no screen or transition. Callers of the two Create functions must therefore expect
// null.
bool CCore::IsVideoSkipRequested(const char*, bool) { return false; }

std::string CCore::GetDiscPromptText(int32_t) { return ""; }

std::string CCore::GetDiscLabelText() { return ""; }

int32_t CCore::FindDiscDrive(int32_t) { return 0; }

CScriptOwner* CCore::CreateInterface(const char*) { return nullptr; }

CTransition* CCore::CreateTransition(int32_t) { return nullptr; }

// Empty because the base creates no transition. A class that overrides CreateTransition has to
// free its own objects here.
void CCore::ReleaseTransition(CTransition*) {}

bool CCore::PresentNow()
{
    Present();
    return true;
}

void CCore::OnDropFiles(const std::vector<std::string>&) {}

void CCore::OnCopyData(uintptr_t wParam, intptr_t lParam)
{
    // lParam is the address of a copy-data block, as in the Windows message. It is read only when
    // a debugger server exists and must stay valid during the call.
    if (CLuaDebuggerServer* server = CLuaDebuggerServer::GetInstance())
        server->OnCopyData(*reinterpret_cast<const Platform::CopyDataBlock*>(lParam), wParam);
}

bool CCore::Notify(CItem*, const char*, const char* event, const char*, int32_t value)
{
    // Only SetCursor is acted on, with value naming the cursor, and its result is returned; any
    // other event is answered with true. The null test comes first because a string_view cannot be
    // made from null.
    if (event && std::string_view(event) == "SetCursor")
        return SetCurCursor(value);
    return true;
}
