#pragma once
#include "framework/3DVector.h"
#include "framework/Quaternion.h"

#include <cstdint>
#include <optional>
#include <string>

class CDataBase;
class CFixedView3DItem;
class CFrame;
class CInterface;
class CItem;
class CItemScene;
class CMenu;
class CPrintManager;
class CScreen;
class CScriptOwner;
class CSoundManagerEx;
namespace Ondrel {
class CSurface;
}

// The engine core as the script API reaches it. The core implements this and
// hands itself to the script manager (CScriptManager::SetCore); without a
// core every script function gives its "no core" answer.
class CScriptCore {
public:
    virtual ~CScriptCore() = default;

    // Commands, clock, files.
    virtual std::optional<std::string> ExecuteCommand(const char* command, const char* argument) = 0;
    virtual void ExitGame() = 0;
    virtual uint32_t GetTime() = 0;             // the play clock in milliseconds
    virtual std::string GetRootPath() = 0;      // the file manager's data root, ending with a backslash
    virtual bool ReloadInterface() = 0;         // CInterface::Reload of the main interface; false without one
    virtual void ClearSaveVariables() = 0;      // CSaveManager::ClearVariables
    virtual void ClearIdleAnimations() = 0;     // CTicTable::Clear
    virtual void CreateCaptureTool() = 0;

    // config.ini beside the executable. The getter answers true when the
    // value is not empty; the setter answers whether the write succeeded.
    virtual bool GetSectionMemoVar(const char* section, const char* key, std::string& value) = 0;
    virtual bool SetSectionMemoVar(const char* section, const char* key, const char* value) = 0;

    // Mouse and cursor.
    virtual float GetMouseX() = 0;  // the position kept for the frame
    virtual float GetMouseY() = 0;
    virtual uint16_t GetScreenWidth() = 0;
    virtual uint16_t GetScreenHeight() = 0;
    virtual void CenterView(bool on) = 0;
    virtual bool Cursor(int32_t index, const char* spriteFile) = 0;
    virtual void ReleaseCursor() = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool HasInterface() = 0;
    virtual int32_t GetInterfaceScriptId() = 0;  // the main interface's script id
    // CInterface::ExecuteCommand of the current interface, when there is one.
    virtual void InterfaceCommand(const char* command, const char* argument) = 0;

    // What is put over the game picture. The message boxes report the
    // button chosen to the script of that id; the mask is the picture item
    // "Mask" over the whole screen.
    virtual bool ShowMessageHBox(const char* spriteFile, int32_t textId, bool first, bool second,
                                 int32_t scriptId) = 0;
    virtual bool ShowMessageTBox(const char* spriteFile, const char* text, bool first, bool second,
                                 int32_t scriptId) = 0;
    virtual void CreateMask(const char* pictureFile) = 0;
    virtual void DestroyMask() = 0;

    // The interfaces and screens. The current interface receives input (a
    // page or a screen's interface); the main one holds the inventory. Null
    // when there is none.
    virtual CInterface* GetCurInterface() = 0;
    virtual CInterface* GetMainInterface() = 0;
    virtual CScriptOwner* GetCurScreen() = 0;
    // The current scene's sound manager while the scene is activated; null
    // otherwise.
    virtual CSoundManagerEx* GetActiveSceneSoundManager() = 0;
    // Closes the open screen at once, not at the next frame.
    virtual void CloseScreenNow() = 0;
    virtual void SuspendScreen() = 0;
    virtual void ResumeScreen() = 0;
    // The frame's mouse buttons: the copy the items and interfaces take
    // clicks from is cleared; the scripts' own copy is read as bits (1 right,
    // 2 middle, 4 left).
    virtual void ClearClickButtons() = 0;
    virtual int32_t GetInputEvent() = 0;

    // An item made by a script joins the core's global items, which own it.
    virtual bool AddGlobalItem(CItem* item) = 0;
    // The engine's menu screen; null when none is open.
    virtual CMenu* GetMenu() = 0;

    // Where the player is. Names the core cannot give are null.
    virtual const char* GetCurLevelName() = 0;
    virtual const char* GetCurLevelFileName() = 0;
    virtual const char* GetCurDecorName() = 0;
    virtual const char* GetCurSceneName() = 0;
    virtual const char* GetLastDecorName() = 0;
    virtual const char* GetLastSceneName() = 0;
    virtual const char* GetCurDecorShortCut() = 0;
    virtual const char* GetLastDecorShortCut() = 0;

    // Changes of place; each queues a deferred command for the next frame.
    virtual bool LoadLevel(const char* file) = 0;
    virtual void SetStateLevel(const char* level, const char* decor, const char* scene, const char* view) = 0;
    virtual void DestroyLevel(const char* level) = 0;
    virtual void DestroyAllLevels() = 0;
    virtual bool SetCameraView(const char* view, bool smooth) = 0;
    virtual void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fov) = 0;

    // The current scene.
    virtual bool HasCurScene() = 0;
    virtual int32_t GetCurSceneType() = 0;  // 0 panorama, 2 3D
    virtual void DeactivateCurScene() = 0;
    virtual bool IsViewSettled() = 0;
    // Outputs keep the caller's presets in a scene without a panorama.
    virtual void GetViewRotation(CQuaternion& rotation) = 0;
    virtual void GetViewPosition(C3DVector& position) = 0;
    virtual float GetViewFOV() = 0;
    // The current scene has a panorama item.
    virtual bool HasPanorama() = 0;
    // frame receives a node placed as the named 3D item (global items first,
    // then the current scene's); false when there is none.
    virtual bool FindItemFrame(const char* name, CFrame& frame) = 0;

    // Flags and values of the core.
    virtual void SetSubtitleBaseTime(float time) = 0;
    virtual void SetAmbianceDuringVideo(bool on) = 0;
    virtual bool IsVideoPlaying() = 0;
    virtual bool IsTransitionRunning() = 0;
    virtual bool IsRenderHardware() = 0;
    virtual void PlaySequence(const char* file) = 0;
    virtual bool IsSequenceRunning() = 0;
    virtual void SetGameVersion(int32_t major, int32_t minor, int32_t patch) = 0;
    virtual void GetGameVersion(int32_t& major, int32_t& minor, int32_t& patch) = 0;
    virtual void StartTransition(int32_t id) = 0;
    virtual void SetStateTransition(int32_t state) = 0;
    // Queues a movie; -1 for the screen's position or size, colour 0xAARRGGBB.
    virtual void PlayVideo(const char* file, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char* subtitleFile, uint32_t colour) = 0;
    virtual void SkipFlips(int32_t count) = 0;
    // Items by name: the global items first, then the current scene's; null
    // when none has the name.
    virtual CItem* FindItem(const char* name) = 0;
    // Removes a global item and deletes it; false (nothing done) for any
    // other item.
    virtual bool DestroyItem(CItem* item) = 0;
    // The first global item of that name; false when there is none.
    virtual bool DestroyItemByName(const char* name) = 0;
    // The current scene as its items know it; null without one.
    virtual CItemScene* GetCurItemScene() = 0;
    // The core's ignored items, by name; adding or removing one the current
    // scene holds has the scene redrawn.
    virtual void ResetIgnoredItemsList() = 0;
    virtual void AddIgnoredItem(const char* name) = 0;
    virtual void RemoveIgnoredItem(const char* name) = 0;
    virtual bool IsIgnoredItem(const char* name) = 0;
    virtual void ResetFocus() = 0;
    // The current scene's fixed 3D view; null without a current scene or
    // when its view is no fixed 3D view.
    virtual CFixedView3DItem* GetCurView3D() = 0;
    // A sprite-world item made by a script joins the global items and the
    // current scene's sprite-world items; false without a current scene.
    virtual bool AddSpwInstance(CItem* item) = 0;
    virtual bool IsDevMode() = 0;
    virtual bool IsDemoMode() = 0;
    virtual void RequestResetDisplay() = 0;

    // Sounds: the core's own named sounds (null without them), the category
    // volumes of every registered sound manager (0 to 100), and the engine's
    // menu screen (null before it is built).
    virtual CSoundManagerEx* GetSoundManager() = 0;
    virtual void SetVolumeSfx(int32_t volume) = 0;
    virtual void SetVolumeSfx3d(int32_t volume) = 0;
    virtual void SetVolumeVoice(int32_t volume) = 0;
    virtual void SetVolumeAmbient(int32_t volume) = 0;
    virtual CScreen* GetMenuScreen() = 0;

    // Saved games: the core's save manager. Without one (HasSaveManager
    // false) the calls below answer false, none or nothing.
    virtual bool HasSaveManager() = 0;
    virtual bool SaveGame(int32_t slot, const char* name, int32_t userData) = 0;
    virtual bool LoadGame(int32_t slot, int32_t userData) = 0;
    virtual bool ReadSaveHeader(int32_t slot) = 0;
    virtual bool IsSaveSlotEmpty(int32_t slot) = 0;
    // The name of a listed save; none outside the list.
    virtual std::optional<std::string> GetSaveText(int32_t index) = 0;
    virtual bool GetSaveUserdata(int32_t index, int32_t& userData) = 0;
    virtual std::string GetSaveDate() = 0;
    virtual bool GrabSaveThumbnail() = 0;
    // Lists the saves of a profile folder (a single folder name).
    virtual void ListSaves(const char* profile) = 0;
    // Registers a script global for saving; false when already registered.
    virtual bool AddSaveVariable(const char* name, int32_t type) = 0;
    // A file of that name lies loose under the data root (archive entries do
    // not count). The name is relative and never climbs with "..".
    virtual bool IsLooseDataFile(const char* name) = 0;

    // A text item among the core's global items (colour 0xAARRGGBB); null
    // when it cannot be made.
    virtual CItem* CreateTextItem(const char* name, int32_t stringId, int32_t font, float x, float y, float width,
                                  float height, uint32_t colour, int32_t horizontalAlign, int32_t verticalAlign)
    {
        return nullptr;
    }
    // The global item of that name when there is one; otherwise a new sprite
    // item drawn for the current interface's screen size, among the global
    // items. Null when the sprite cannot be made.
    virtual CItem* CreateSprItem(const char* name, const char* file, int32_t framePeriod, float x, float y)
    {
        return nullptr;
    }

    // Menus and screens.
    // The name of the screen open over the game; null when none is open.
    virtual const char* GetCurScreenName() { return nullptr; }
    // The current interface's script id while a screen is open; false when
    // no screen is open or there is no current interface.
    virtual bool GetScreenInterfaceScriptId(int32_t& id) { return false; }
    // Menu mode and the menu cursor, on or off together.
    virtual void SetMenuShown(bool shown) {}
    // The game's screen factory: opens the screen of that name when it
    // knows it.
    virtual void CreateInterface(const char* name) {}
    // Stops the current screen and queues its closing.
    virtual void CloseScreen() {}

    // Interface items made by scripts.
    // The item joins the core's global items, which own it from then on;
    // false when the core cannot take it (the caller keeps it).
    virtual bool AddItem(CItem* item) { return false; }
    // The surface the interface items draw on.
    virtual Ondrel::CSurface* GetFrameSurface() { return nullptr; }
    // The encyclopedia: the core's database (null without one) and the text
    // of a string id ("" for 0 or an unknown id).
    virtual CDataBase* GetDataBase() = 0;
    virtual std::string GetString(uint32_t id) = 0;
    // The current interface's encyclopedia page; false without an interface.
    virtual bool ShowBaseDoc(int32_t level, int32_t handle) = 0;
    virtual bool CloseBaseDoc() = 0;
    // The core's print manager, made on demand; null before.
    virtual bool BuildPrintManager() = 0;
    virtual void DestroyPrintManager() = 0;
    virtual CPrintManager* GetPrintManager() = 0;
};
