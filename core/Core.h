#pragma once
#include "core/CoreScriptLink.h"
#include "core/CoreStartup.h"
#include "core/DataBase.h"
#include "engine3d/Camera.h"
#include "files/FileManager.h"
#include "files/StringManager.h"
#include "framework/BufferSurface.h"
#include "framework/DirectDrawSurface.h"
#include "framework/PixelFormat.h"
#include "framework/Task.h"
#include "framework/Timer.h"
#include "items/InputSwitch.h"
#include "items/ItemHolder.h"
#include "platform/WindowMessages.h"
#include "script/ScriptManager.h"
#include "ui/FontManager.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Ondrel {
class CSurface;
}
class C3DSceneManager;
class CCaptureTool;
class CDialogManager;
class CInputRecorder;
class CInterface;
class CDecor;
class CItem;
class CLevel;
class CMenu;
class CMusicManager;
class CPrintManager;
class CSaveManager;
class CScene;
class CScreen;
class CScriptOwner;
class CSprItem;
class CSoundManagerEx;
class CTgaItem;
class CTransition;
class CTxtItem;
class CVideoItem;

// The engine core: one per process, reached everywhere through GetCore. It
// owns every engine service, the loaded levels, the interfaces and screens,
// the global items and the deferred command queue, and runs the engine
// frame. The game derives its core from it, installs it with SetInstance
// before Create, and customises the engine through the virtual operations
// (their order is the order in which a derived core overrides them).
//
// The class is laid out by role: each group of operations and each group of
// members belongs to one part of the engine, so that part can grow here
// without touching the others.
class CCore {
public:
    // Language codes of the option "LOC".
    struct Language {
        const char* code;
        int32_t index;
        const char* locale;
        int32_t codePage;
        int32_t characterSet;
    };
    static const std::array<Language, 13>& GetLanguages();

    // ---- Singleton --------------------------------------------------------
    // The installed core; a plain core is made and installed when none is.
    static CCore* GetInstance();
    // The core when one exists; unlike GetInstance never makes one.
    static CCore* FindInstance() { return s_instance; }
    // Deletes the installed core (if any) and installs core.
    static void SetInstance(CCore* core);
    // Forgets the installed core without deleting it, and the saved play time.
    static void SFINIT0_StaticMembersInit();

    // config.ini is read from the folder of the executable.
    CCore();
    // The same with another executable path (tests, tools).
    explicit CCore(const std::string& executablePath);
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    // ---- Virtual operations, in order --------------------------------------
    virtual ~CCore();
    virtual void EndFrame(bool frameCompleted);
    virtual void BeginFrame();
    virtual void OnVideoStopped() {}
    virtual void OnVideoStarting() {}
    virtual void OnSceneDrawn() {}
    virtual void OnSceneDrawing() {}
    virtual void OnInterfaceDrawn() {}
    virtual void OnInterfaceDrawing() {}
    virtual void RestoreGlobalItems();
    virtual void ReleaseGlobalItems();
    virtual bool Create(CoreStartup parameters);
    virtual void Release();
    virtual bool CreateMainWindow() { return true; }
    virtual void ReInit();
    virtual bool IsVideoSkipRequested(const char* text, bool flag);
    virtual std::string GetDiscPromptText(int32_t disc);
    virtual std::string GetDiscLabelText();
    virtual int32_t FindDiscDrive(int32_t disc);
    // Install discs are looked for in drives C: (2) to Z: (25); each drive is
    // a folder that the configuration names in section "DRIVES", key its
    // letter.
    static constexpr int32_t kFirstDiscDrive = 2;
    static constexpr int32_t kLastDiscDrive = 25;
    virtual bool LoadLevel(const char* file);
    virtual void SetStateLevel(const char* level, const char* decor, const char* scene, const char* view);
    virtual void ChangeScene(const char* decor, const char* scene, const char* view);
    virtual void OpenScreen(CScriptOwner* screen);
    virtual CScriptOwner* CreateInterface(const char* name);
    virtual void CloseScreen();
    virtual void SuspendScreen() { m_screenSuspended = true; }
    virtual void ResumeScreen() { m_screenSuspended = false; }
    virtual void ActivateScreen();
    virtual void DoCloseScreen();
    // DoCloseScreen asked by a script, which may be the screen's own: the
    // previous screen comes back now, the closed one is released when the
    // next frame starts.
    void CloseScreenFromScript();
    virtual CTransition* CreateTransition(int32_t id);
    virtual void ReleaseTransition(CTransition* transition);
    virtual bool PresentNow();
    virtual void RequestResetDisplay();
    virtual void OnDropFiles(const std::vector<std::string>& files);
    virtual void OnCopyData(uintptr_t wParam, intptr_t lParam);
    virtual bool Notify(CItem* sender, const char* argument, const char* event, const char* text, int32_t value);
    // Engine text commands; none when the command is not known.
    virtual std::optional<std::string> ExecuteCommand(const char* command, const char* arguments);
    // Frame steps: 1 ends the frame early, 0 lets it go on.
    virtual int32_t UpdateVideo();
    virtual int32_t MainLoop();
    virtual int32_t ScreenModeFrame();
    virtual int32_t MenuModeFrame();
    virtual int32_t SceneModeFrame();
    virtual int32_t DrawCursor();
    virtual int32_t DrawOverlay(CTimer& frameTimer);
    virtual int32_t UpdateTransition();
    virtual int32_t Present();
    virtual int32_t PostFrame();
    virtual int32_t UpdateZoneTransition();
    virtual int32_t ModeFrame();

    // ---- Start-up and shutdown ---------------------------------------------
    bool InitialisalizeLoader();
    bool InitDisplay();
    bool IsCreated() const { return m_created; }

    // ---- Configuration (config.ini beside the executable) ------------------
    // True when the value is not empty; a missing key reads as "".
    bool GetSectionMemoVar(const char* section, const char* key, std::string& value) const;
    // False when config.ini cannot be written (the old file stays whole).
    bool SetSectionMemoVar(const char* section, const char* key, const char* value);
    // The same on section "OPTION".
    bool GetMemoVar(const char* key, std::string& value) const;
    bool SetMemoVar(const char* key, const char* value);
    const std::string& GetConfigPath() const { return m_configPath; }
    const std::string& GetExecutableFolder() const { return m_executableFolder; }
    // Where settings are written back: config.ini itself, or its copy in the
    // user's data folder when the game's folder is read-only.
    const std::string& GetSettingsPath() const { return m_settingsPath; }
    // Why start-up failed, in one line for the player (the first cause noted);
    // empty when nothing was noted.
    const std::string& GetStartupFailure() const { return m_startupFailure; }
    void NoteStartupFailure(const std::string& text);
    void SetGameVersion(int32_t major, int32_t minor, int32_t patch);
    void GetGameVersion(int32_t& major, int32_t& minor, int32_t& patch) const;
    bool IsDevMode() const { return m_developerMode; }
    bool IsDemoMode() const { return m_demoMode; }
    bool IsDebuggerEnabled() const { return m_debugger; }
    // The 3D debugging aids (free cameras, strict checks): off from start-up.
    bool Is3DDebug() const { return m_3DDebug; }
    void Set3DDebug(bool on) { m_3DDebug = on; }
    bool IsFullScreen() const { return m_fullScreen; }
    const std::string& GetDataRoot() const { return m_dataRoot; }
    // The folder data files are read from.
    const std::string& GetFileRoot() const { return m_fileManager.GetRootPath(); }
    // Set from "LOC" by Create.
    int32_t GetLanguageIndex() const { return m_languageIndex; }
    // Another language for the files and strings (a tool's switch): its
    // number and locale name, with the Western code page and character set.
    void SetLanguage(int32_t index, const std::string& localeName);
    const std::string& GetLocaleName() const { return m_localeName; }
    // Set from "dataset" by Create: 1 LOW, 2 MED, 3 HIG.
    int32_t GetQuality() const { return m_quality; }
    // The font character set of the language, used wherever fonts are made.
    static int32_t GetFontCharacterSet() { return s_fontCharacterSet; }

    // ---- Display -----------------------------------------------------------
    uint16_t GetScreenWidth() const { return m_screenWidth; }
    uint16_t GetScreenHeight() const { return m_screenHeight; }
    bool IsDisplayActive() const { return m_displayActive; }
    bool IsDisplayStarted() const { return m_displayStarted; }
    bool IsCustomResolution() const { return m_customResolution; }
    bool IsRenderHardware() const { return m_hardware; }
    bool IsSoftBilinear() const { return m_softBilinear; }
    bool Uses32BitSprites() const { return m_32BitSprites; }
    CPixelFormat GetScreenFormat() const { return m_screenFormat; }
    CPixelFormat GetCursorFormat() const { return m_cursorFormat; }
    const CCamera& GetScreenCamera() const { return m_screenCamera; }
    const CCamera& GetInterfaceCamera() const { return m_interfaceCamera; }
    CCamera& GetInterfaceCamera() { return m_interfaceCamera; }
    // Called by the window when it takes its input devices back.
    void OnDisplayLost();
    // The surface over the display's render target; none without a display.
    Ondrel::CSurface* GetFrameSurface() { return &m_frameSurface; }
    // The smallest square cursor surface (16 to 256 pixels, with its device
    // texture) that holds size pixels; none in software mode or beyond 256.
    Ondrel::CDirectDrawSurface* GetCursorSurface(int32_t size);
    // The 32-bit screen-sized surface text is drawn into before it reaches
    // the cursor surfaces; none in software mode. Only the processor reads
    // it, so it lives in memory: a device surface would send the whole
    // screen to the graphics card at each text drawn.
    Ondrel::CSurface* GetTextSurface();

    // ---- Services ----------------------------------------------------------
    CFileManager& GetFileManager() { return m_fileManager; }
    CStringManager& GetStringManager() { return m_stringManager; }
    CScriptManager& GetScriptManager() { return m_scriptManager; }
    CDataBase& GetDataBase() { return m_dataBase; }
    CFontManager& GetFontManager() { return m_fontManager; }
    CSoundManagerEx* GetSoundManager() const { return m_soundManager; }
    CMusicManager* GetMusicManager() const { return m_musicManager.get(); }
    void CreateMusicManager();
    CSaveManager* GetSaveManager() const { return m_saveManager.get(); }
    CInputRecorder* GetInputRecorder() const { return m_inputRecorder.get(); }
    C3DSceneManager* Get3DSceneManager() const { return m_sceneManager3D.get(); }
    CInputSwitch& GetInputSwitch() { return m_inputSwitch; }
    CTask& GetTask() { return m_task; }
    CTxtItem* GetSubtitleItem() const { return m_subtitleItem; }
    // A subtitle item supplied by the game before Create; the core then
    // leaves it to the game.
    void SetSubtitleItem(CTxtItem* item);
    CDialogManager* GetDialogManager() const { return m_dialogManager; }
    void SetDialogManager(CDialogManager* manager) { m_dialogManager = manager; }

    // ---- Interfaces and screens --------------------------------------------
    CInterface* GetInterface() const { return m_interface; }
    CInterface* GetMainInterface() const { return m_mainInterface; }
    CScriptOwner* GetCurScreen() const { return m_currentScreen; }

    // ---- Global items and ignored items ------------------------------------
    bool AddItem(CItem* item);
    bool DestroyItem(CItem* item);
    bool DestroyItemByName(const char* name);
    CItem* FindGlobalItem(const char* name) const;
    // A global item first, then an item of the current scene.
    CItem* FindItem(const char* name) const;
    const std::vector<CItem*>& GetGlobalItems() const { return m_globalItems; }
    bool IsIgnoredItem(const char* name) const;
    void ResetIgnoredItemsList();
    void AddIgnoredItem(const char* name);
    void RemoveIgnoredItem(const char* name);
    bool IsSceneRefreshRequested() const { return m_sceneRefreshRequested; }
    void ClearSceneRefreshRequest() { m_sceneRefreshRequested = false; }
    void RequestSceneRefresh() { m_sceneRefreshRequested = true; }

    // ---- Sound managers ----------------------------------------------------
    void RegisterSoundManager(CSoundManagerEx* manager);
    bool UnRegisterSoundManager(CSoundManagerEx* manager);
    bool IsSoundManagerRegistered(CSoundManagerEx* manager) const;
    const std::set<CSoundManagerEx*>& GetSoundManagers() const { return m_soundManagers; }
    void SetVolumeSfx(int32_t volume);
    void SetVolumeVoice(int32_t volume);
    void SetVolumeAmbient(int32_t volume);
    void SetVolumeSfx3d(int32_t volume);

    // ---- Mask, message boxes, printing, capture tool -----------------------
    bool CreateMask(const char* pictureFile);
    void DestroyMask();
    CTgaItem* GetMask() const { return m_mask.get(); }
    bool ShowMessageHBox(const char* spriteFile, int32_t textId, bool flag1, bool flag2, int32_t scriptId);
    bool ShowMessageTBox(const char* spriteFile, const char* text, bool flag1, bool flag2, int32_t scriptId);
    void CloseMessageBox();
    bool BuildPrintManager();
    void DestroyPrintManager();
    CPrintManager* GetPrintManager() const { return m_printManager.get(); }
    // What BuildPrintManager makes; the engine's own print manager when empty.
    using PrintManagerFactory = std::function<std::unique_ptr<CPrintManager>()>;
    void SetPrintManagerFactory(PrintManagerFactory factory) { m_printManagerFactory = std::move(factory); }
    // Deletes any capture tool and starts a new one at the screen size, its
    // settings read; the base ReInit calls it.
    void CreateCaptureTool();
    void DestroyCaptureTool();
    bool IsCaptureToolActive() const { return m_captureToolRunning; }
    CCaptureTool* GetCaptureTool() const { return m_captureTool.get(); }

    // rand() scaled to 0..n-1.
    static int32_t Random(int32_t n);

    // ---- Levels, decors and scenes -----------------------------------------
    void DestroyLevel(const char* name);
    void DestroyAllLevels();
    // A camera placement for the current view, applied by the next frame.
    void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fov);
    const std::string& GetLastDecorName() const { return m_lastDecorName; }
    const std::string& GetLastSceneName() const { return m_lastSceneName; }
    const std::string& GetLastDecorShortName() const { return m_lastDecorShortName; }
    CScene* GetCurScene() const;
    CDecor* GetCurDecor() const;
    CLevel* GetCurLevel() const { return m_currentLevel; }
    CLevel* FindLevel(const std::string& name) const;
    const std::map<std::string, CLevel*>& GetLevels() const { return m_levels; }
    // The item of that name in the current scene; none without a scene.
    CItem* FindSceneItem(const char* name) const;
    // Destroys the level named by the level-to-destroy name, or all levels
    // when that name is empty.
    void DestroyLevels();
    // What the deferred level commands do when they run: load a level file
    // (replacing a level of the same name), make a level current and record
    // the decor, scene and view to go to, destroy one level or all of them.
    bool RunLoadLevel(const char* file);
    bool RunSetStateLevel(const char* level, const char* decor, const char* scene, const char* view);
    void RunDestroyLevel(const char* name);
    void RunDestroyAllLevels();
    // The level whose decor the next main loop deactivates; none.
    CLevel* GetPendingDeactivation() const { return m_pendingDeactivation; }
    bool SetCurLevel(const char* name);
    bool SetCurDecor(const char* name);
    bool SetCurScene(const char* name);
    // The current scene turns to the named view, smoothly with the flag;
    // without it transition 20 starts first.
    bool SetCameraView(const char* view, bool smooth);
    // None (after a log line without a current level) when there is none.
    const char* GetCurLevelName() const;
    const char* GetCurLevelFileName() const;
    const char* GetCurDecorName() const;
    const char* GetCurDecorShortCut() const;
    const char* GetCurSceneName() const;
    // Play time in milliseconds: clock seconds - start of the active period
    // + the play-time offset, truncated.
    int32_t GetPlayTimeMilliseconds() const;
    // The play clock: start of the active period, real time accumulated and
    // the play-time offset, in seconds. The capture tool sets it every frame.
    const CTimer& GetPlayClock() const { return m_playClock; }
    void SetPlayClock(const CTimer& clock) { m_playClock = clock; }
    // Focus tags "SPW" or "ZCN" + item name: the current frame's, written by
    // the item under the mouse, and the last frame's.
    std::string& GetFocusTag() { return m_focusTag; }
    std::string& GetLastFocusTag() { return m_lastFocusTag; }
    bool IsResetFocusRequested() const { return m_resetFocus; }
    void SetResetFocus(bool reset) { m_resetFocus = reset; }

    // ---- Deferred command queue --------------------------------------------
    // Kinds of queued command, in the order of their numbers.
    enum Command : int32_t {
        kOpenScreen,
        kCloseScreen,
        kPlayVideo,
        kStopVideo,
        kLoadLevel,
        kSetStateLevel,
        kDestroyLevel,
        kDestroyAllLevels,
        kResetDisplay,
    };
    struct QueuedCommand {
        Command type;
        std::vector<std::string> arguments;
    };
    // Runs the queued commands from the stored position; commands queued
    // meanwhile run too. A movie start ends the pass for this frame.
    void RunCommandQueue();
    const std::vector<QueuedCommand>& GetQueuedCommands() const { return m_commands; }
    size_t GetQueuePosition() const { return m_commandPosition; }
    // Queues a movie: width or height -1 take the screen's; only the red,
    // green and blue bytes of the colour are kept.
    bool PlayVideo(const char* file, int32_t x, int32_t y, int32_t width, int32_t height, const char* subtitleFile,
                   uint32_t colour);
    void StopVideo();
    CVideoItem* GetVideoItem() const { return m_videoItem; }
    // Builds the engine menu screen "Menu" from "scp\BUILDMENU.scp".
    bool BuildMenu();
    CMenu* GetMenu() const { return m_menu.get(); }
    bool IsScreenMode() const { return m_screenMode; }
    bool IsScreenSuspended() const { return m_screenSuspended; }
    bool IsMenuMode() const { return m_menuMode; }
    void SetMenuMode(bool on) { m_menuMode = on; }
    bool IsRestoreWarpStatePending() const { return m_restoreWarpState; }
    // Whether the player is in no place: the place asked for could not be
    // shown and there was none to stay in, or no level could be made current.
    // The game offers its menu then; a place shown again clears it.
    bool IsPlaceLost() const { return m_placeLost; }
    bool IsSceneChangeRequested() const { return m_sceneChangeRequested; }
    bool IsCameraChangeRequested() const { return m_cameraRequested; }
    const std::string& GetRequestedDecor() const { return m_requestedDecor; }
    const std::string& GetRequestedScene() const { return m_requestedScene; }
    const std::string& GetRequestedView() const { return m_requestedView; }
    // The game asks the next scene change to put the stored camera back.
    void SetRestoreOrientation(bool on) { m_restoreOrientation = on; }
    bool IsZoneTransitionPending() const { return m_zoneTransitionPending; }
    int32_t GetZoneTransitionState() const { return m_zoneTransitionState; }

    // ---- Movies and transitions --------------------------------------------
    void SetSubtitleBaseTime(float time) { m_subtitleBaseTime = time; }
    float GetSubtitleBaseTime() const { return m_subtitleBaseTime; }
    void SetAmbianceDuringVideo(bool on) { m_ambianceDuringVideo = on; }
    bool IsAmbianceDuringVideo() const { return m_ambianceDuringVideo; }
    bool IsVideoPlaying() const { return m_videoActive; }
    void StartTransition(int32_t id);
    void EndTransition();
    bool IsTransitionRunning() const { return m_transition != nullptr; }
    void SetStateTransition(int32_t value);
    CTransition* GetTransition() const { return m_transition; }
    // The coming frames not to present.
    void SkipFlips(int32_t count) { m_skipFlips = count; }
    int32_t GetSkipFlips() const { return m_skipFlips; }

    // ---- Frame, cursors, window --------------------------------------------
    // The step of the core's scheduler task.
    void Frame();
    // Developer mode, while Alt is down: F10 starts recording input, F12
    // replays "scp/sequence.rec", F11 writes the recording under the data
    // root ("cmn/cmn/scp/sequence.rec"), tested in this order.
    void HandleRecorderKeys();
    // Play time in milliseconds, as the frame's steps get it.
    uint32_t GetTime() const { return static_cast<uint32_t>(m_playTimeMs); }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    // Pictures shown since the core was made.
    uint32_t GetPresentedFrames() const { return m_presentedFrames; }
    // The pointer drives a centred panorama view this frame.
    bool IsPointerCentred() const { return m_pointerCentred; }
    bool IsWaitingForDisc() const { return m_waitingForDisc; }
    void SetScriptsPaused(bool paused) { m_scriptsPaused = paused; }
    // Ends the game: the main loop gets WM_QUIT.
    void ExitGame();
    float GetCursorX() const { return m_cursorX; }
    float GetCursorY() const { return m_cursorY; }
    // Centre-view mode: on only when "bCenterMouse" allows it.
    void CenterView(bool on) { m_centerViewMode = on && m_centerMouse; }
    bool IsCenterViewMode() const { return m_centerViewMode; }
    bool Cursor(int32_t index, const char* spriteFile);
    void ReleaseCursor();
    void ShowCursor(bool show);
    bool AllocTabCursor();
    void FreeTabCursor();
    // A deleted item stops following the cursor or being one.
    void LetGoOf(const CItem* item);
    bool SetCurCursor(int32_t index);
    int32_t GetCurCursor() const { return m_currentCursor; }
    // The sprite of the current cursor (of the menu cursor in menu-cursor
    // mode); none without one.
    CItem* GetCurCursorItem() const;
    // The sprite of a cursor slot; none for a free or unknown slot.
    CSprItem* GetCursorSprite(int32_t index) const;
    void SetMenuCursor(int32_t index) { m_menuCursor = index; }
    void SetMenuCursorMode(bool on) { m_menuCursorMode = on; }
    bool IsCursorShownLatch() const { return m_cursorShown; }
    // An item drawn with the cursor, offset in screen fractions.
    void AttachToCursor(CItem* item, float x, float y);
    void DetachFromCursor() { AttachToCursor(nullptr, 0.0f, 0.0f); }
    CItem* GetCursorAttachment() const { return m_cursorItem; }
    void SetCursorItemOrder(bool cursorAbove, bool alwaysDrawn);
    void SetKeepCursorOnScreen(bool keep) { m_keepCursorOnScreen = keep; }
    // Off, a sprite-world item under the pointer shows cursor 12 while the
    // current interface drags an object; on, it keeps its own cursor.
    void SetDragCursor(bool on) { m_dragCursor = on; }
    bool IsDragCursor() const { return m_dragCursor; }
    // Makes an interface current and tells it whether the cursor shows.
    void SetInterface(CInterface* interface);
    // Mouse-button bytes (0 left, 1 right, 2 middle) of this frame and of the
    // previous one, written by the game's BeginFrame.
    std::array<uint8_t, 8>& GetMouseButtons() { return m_mouseButtons; }
    std::array<uint8_t, 8>& GetLastMouseButtons() { return m_lastMouseButtons; }
    // The scripts' copy of this frame's buttons (0 left, 1 right, 2 middle),
    // written with the others; taking a click does not clear it.
    std::array<uint8_t, 3>& GetScriptMouseButtons() { return m_scriptMouseButtons; }
    // The core's window procedure: what the core handles, then the window's
    // own procedure.
    static intptr_t WindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The file manager's request for an install disc (0..2): true once a
    // drive holds it. user is the core.
    static bool FindDisc(int disc, void* user);

    // ---- Clicks and cursor of the frame, shared by the items --------------
    // An item took the click: no later item or interface sees it.
    void ClearMouseButtons() { m_mouseButtons[0] = m_mouseButtons[1] = m_mouseButtons[2] = 0; }
    // Set by the first item that chooses the cursor in a frame.
    bool IsCursorChosen() const { return m_cursorChosen; }
    void SetCursorChosen(bool chosen) { m_cursorChosen = chosen; }
    // A zone's way to its target through a movie and a first view.
    void StartZoneTransition(const char* decor, const char* scene, const char* view, const char* video,
                             const char* firstView);

    // Script actions flushed by the script manager reach the core first.
    void ActionNotify(int32_t scriptId, const char* name, const char* action, int32_t value, int32_t value2);

protected:
    // A setting as written back, else as config.ini has it, else fallback.
    std::string ReadSetting(const char* section, const char* key, const char* fallback) const;

    // ---- Start-up and shutdown steps ---------------------------------------
    void OpenLog();
    void ApplyLanguage();
    void ApplyQuality();
    bool CreateSaveSurfaces(int32_t width, int32_t height);
    bool CreateScriptManager();
    bool CreateInterfacePage(const char* scriptFile);
    void SetUpCameras();
    void CreateSubtitleItem();
    void WriteBackScreenDepth();
    void InstallKeyCallback();

    // ---- Files and strings (CoreFiles.cpp) ---------------------------------
    bool SetUpFileManager(const CoreStartup& parameters);
    void SetUpDriveFolders();
    bool LoadStringTable(const std::string& file);
    void ClearStringTable();
    void ResetFileManager();

    // ---- Display and window (CoreDisplay.cpp) ------------------------------
    bool StartDisplay();
    void SetDisplayTransforms();
    void SubclassWindow();
    void HideSystemCursor();
    void ClearScreen();
    void* GetWindowHandle() const;
    void SetWindowCaption(const char* caption);
    void InstallDisplayLostCallback();
    void RemoveDisplayLostCallback();
    bool CreateCursorSurfaces();
    void ReleaseCursorSurfaces();
    void ReleaseFrameSurfaces();
    // The display reset: device-dependent resources released and rebuilt.
    void ResetDisplay();
    void ReleaseScreenSurfaces();
    void RestoreScreenSurfaces();

    // ---- Frame steps (CoreFrame.cpp, CoreQueue.cpp, CoreWindow.cpp) --------
    // Stores the play time in milliseconds and gives it.
    int32_t StorePlayTime();
    void Queue(Command type, std::vector<std::string> arguments = {});
    // False when the command ends the queue's pass.
    bool RunCommand(const QueuedCommand& command);
    void RunOpenScreen(const std::string& address);
    void RunPlayVideo(const std::vector<std::string>& arguments);
    bool StartVideoItem(const std::vector<std::string>& arguments);
    void RunStopVideo();
    void RestoreCenterView(CScriptOwner* screen);
    void DeleteScreen(CScriptOwner* screen);
    void ReleaseClosedScreens();
    void ApplySceneChange();
    void ReturnToLastPlace();
    void ApplyCamera();
    void PlaceCursor(CSprItem* sprite, bool current, float& x, float& y);
    void PaintCursor(CSprItem* sprite, bool current);
    bool CursorDrawable() const;
    void KeepCursorOnScreen(CSprItem* sprite, float& x, float& y);
    bool PromptForDisc(int32_t disc);

    // ---- Singleton ---------------------------------------------------------
    static inline CCore* s_instance = nullptr;
    static inline double s_savedPlayTime = 0.0;
    static inline int32_t s_fontCharacterSet = 0;

    // ---- Sound and music ---------------------------------------------------
    // The core's own sound manager, registered in the set below.
    CSoundManagerEx* m_soundManager = nullptr;
    std::set<CSoundManagerEx*> m_soundManagers;
    std::unique_ptr<CMusicManager> m_musicManager;

    // ---- Capture tool ------------------------------------------------------
    std::unique_ptr<CCaptureTool> m_captureTool;
    bool m_captureToolRunning = false;

    // ---- Display options and state -----------------------------------------
    bool m_centerMouse = true;
    bool m_hardware = false;
    bool m_32BitSprites = false;
    bool m_softBilinear = false;
    CCamera m_screenCamera;
    CCamera m_interfaceCamera;
    CPixelFormat m_screenFormat = CPixelFormat::kUnknown;
    CPixelFormat m_cursorFormat = CPixelFormat::kUnknown;
    CPixelFormat m_cursorFormat2 = CPixelFormat::kUnknown;
    // The square cursor surfaces of 256, 128, 64, 32 and 16 pixels and the
    // screen copy (hardware rendering only).
    struct CursorSurface {
        std::string name;
        Ondrel::CDirectDrawSurface surface;
        std::vector<uint8_t> buffer;
    };
    std::array<CursorSurface, 5> m_cursorSurfaces;
    CBufferSurface m_screenCopy;
    // Views of the display's render target and depth-stencil surface.
    Ondrel::CDirectDrawSurface m_frameSurface;
    Ondrel::CDirectDrawSurface m_depthSurface;
    bool m_displayStarted = false;
    bool m_fullScreen = false;
    bool m_displayActive = false;
    bool m_customResolution = false;
    uint16_t m_screenWidth = 640;
    uint16_t m_screenHeight = 480;
    bool m_logging = false;

    // ---- Movies ------------------------------------------------------------
    bool m_ambianceDuringVideo = true;
    float m_subtitleBaseTime = 100.0f;
    CTxtItem* m_subtitleItem = nullptr;
    bool m_subtitleItemOwned = false;
    CVideoItem* m_videoItem = nullptr;
    bool m_videoActive = false;
    bool m_videoEnded = false;
    bool m_musicPausedForVideo = false;

    // ---- Options from config.ini -------------------------------------------
    bool m_developerMode = false;
    bool m_demoMode = false;
    bool m_debugger = false;
    bool m_3DDebug = false;
    int32_t m_languageIndex = 0;
    std::string m_localeName;
    int32_t m_quality = 2;

    // ---- Discs -------------------------------------------------------------
    static inline bool s_discPrompting = false;
    bool m_waitingForDisc = false;
    int32_t m_wantedDisc = 0;
    int32_t m_foundDisc = -1;

    // ---- Time --------------------------------------------------------------
    CTimer m_playClock;
    int32_t m_playTimeMs = 0;
    float m_framesPerSecond = 60.0f;
    // Started on the first frame; measures one frame.
    CTimer m_frameTimer;
    bool m_frameTimerStarted = false;
    uint32_t m_presentedFrames = 0;

    // ---- Deferred command queue --------------------------------------------
    std::vector<QueuedCommand> m_commands;
    size_t m_commandPosition = 0;
    bool m_openingScreen = false;

    // ---- Cursor ------------------------------------------------------------
    CInputSwitch m_inputSwitch;
    int32_t m_currentCursor = 8;
    int32_t m_menuCursor = 14;
    bool m_menuCursorMode = false;
    bool m_centerViewMode = false;
    bool m_scriptCursorReleased = false;
    bool m_cursorChosen = false;
    CItem* m_cursorItem = nullptr;
    float m_cursorItemX = 0.0f;
    float m_cursorItemY = 0.0f;
    bool m_cursorAboveItem = false;
    bool m_cursorItemAlwaysDrawn = false;
    float m_cursorX = 0.0f;
    float m_cursorY = 0.0f;
    bool m_keepCursorOnScreen = true;
    bool m_dragCursor = false;
    bool m_cursorShown = true;
    bool m_pointerCentred = false;
    struct CursorEntry {
        CSprItem* sprite = nullptr;
        std::string file;
    };
    std::vector<CursorEntry> m_cursors;
    CSprItem* m_lastDrawnCursor = nullptr;

    // ---- Focus -------------------------------------------------------------
    std::string m_lastFocusTag;
    std::string m_focusTag;
    bool m_resetFocus = false;

    // ---- Level teardown ----------------------------------------------------
    bool m_destroyingLevels = false;
    std::string m_levelToDestroy;
    bool m_restoreWarpState = false;
    bool m_placeLost = false;

    // ---- Start-up and modes ------------------------------------------------
    bool m_created = false;
    bool m_screenMode = false;
    bool m_screenSuspended = false;
    bool m_scriptsPaused = false;
    bool m_menuMode = false;

    // ---- Window ------------------------------------------------------------
    // The window's procedure before the core took the window's messages.
    Platform::WindowProcedure m_previousWindowProc = nullptr;

    // ---- Framework task ----------------------------------------------------
    CTask m_task;

    // ---- Fonts, transitions, mask ------------------------------------------
    CFontManager m_fontManager;
    CTransition* m_transition = nullptr;
    bool m_transitionStarted = false;
    std::unique_ptr<CTgaItem> m_mask;

    // ---- Interfaces and screens --------------------------------------------
    CInterface* m_interface = nullptr;
    CInterface* m_mainInterface = nullptr;
    CScriptOwner* m_currentScreen = nullptr;
    std::vector<std::pair<CScriptOwner*, CInterface*>> m_screenStack;
    std::vector<CScriptOwner*> m_closedScreens;
    bool m_keepClosedScreens = false;
    std::map<CScriptOwner*, bool> m_centerViewMemory;
    std::unique_ptr<CMenu> m_menu;

    // ---- Saves, printing, input --------------------------------------------
    std::unique_ptr<CSaveManager> m_saveManager;
    std::unique_ptr<CPrintManager> m_printManager;
    PrintManagerFactory m_printManagerFactory;
    std::unique_ptr<CInputRecorder> m_inputRecorder;

    // ---- Levels ------------------------------------------------------------
    std::map<std::string, CLevel*> m_levels;
    CLevel* m_currentLevel = nullptr;
    CLevel* m_pendingDeactivation = nullptr;

    // ---- Zone transition, scene and camera requests ------------------------
    bool m_zoneTransitionPending = false;
    int32_t m_zoneTransitionState = 0;
    std::string m_zoneTransitionVideo;
    std::string m_zoneTransitionFirstView;
    std::string m_zoneTransitionDecor;
    std::string m_zoneTransitionScene;
    std::string m_zoneTransitionView;
    bool m_sceneChangeRequested = false;
    std::string m_requestedDecor;
    std::string m_requestedScene;
    std::string m_requestedView;
    std::string m_lastDecorName;
    std::string m_lastSceneName;
    std::string m_lastDecorShortName;
    bool m_cameraRequested = false;
    bool m_restoreOrientation = false;
    std::array<float, 4> m_requestedRotation{};
    std::array<float, 3> m_requestedPosition{};
    float m_requestedFov = 0.0f;

    // ---- Paths -------------------------------------------------------------
    std::string m_executableFolder;
    std::string m_dataRoot;
    std::string m_configPath;
    std::string m_settingsPath;
    std::string m_startupFailure;

    // ---- Embedded services -------------------------------------------------
    CScriptManager m_scriptManager;
    // How the script functions reach the core.
    CCoreScriptLink m_scriptLink{*this};
    CDataBase m_dataBase;
    CStringManager m_stringManager;
    CFileManager m_fileManager;

    // ---- Global and ignored items ------------------------------------------
    std::vector<CItem*> m_globalItems;
    std::set<std::string> m_ignoredItems;
    bool m_sceneRefreshRequested = false;

    // ---- 3D ----------------------------------------------------------------
    std::unique_ptr<C3DSceneManager> m_sceneManager3D;

    // ---- Mouse buttons (the game's BeginFrame writes them) -----------------
    std::array<uint8_t, 8> m_mouseButtons{};
    std::array<uint8_t, 8> m_lastMouseButtons{};
    std::array<uint8_t, 3> m_scriptMouseButtons{};

    // ---- Dialogue (the game's) ---------------------------------------------
    CDialogManager* m_dialogManager = nullptr;

    // ---- Version and presentation ------------------------------------------
    int32_t m_versionMajor = 0;
    int32_t m_versionMinor = 0;
    int32_t m_versionPatch = 0;
    int32_t m_skipFlips = 0;

    // Last, so that it goes first: an item deleted while the core's other
    // members are let go of still finds them.
    CItemHolder m_itemHolder{[this](const CItem* item) { LetGoOf(item); }};
};

// The installed core (made on first use).
CCore* GetCore();

// Fills a rectangle of the screen with an ARGB colour blended over what is
// there: the background boxes of text items.
void DrawFilledRect(void* unused, const CViewport& rect, const uint32_t& colour);
