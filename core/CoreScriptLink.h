/*
 * Adapts the engine core to the interface that script functions call. The object keeps one
 * reference to a core and no other data, so an answer reflects the core at the moment of the call.
 * Most definitions hand their arguments straight on; a few add a null test first and turn a
 * missing scene or interface into a fixed answer such as false, -1, 0 or null. Pointers passed out
 * remain the core's, and some stop being valid when a later call rebuilds or destroys the object
 * behind them.
 */
#pragma once
#include "script/ScriptCore.h"

class CCore;

// The engine core as the script functions reach it: every call goes to the
// core operation of the same role. Places the core cannot name yet (no level
// is current) answer none.
class CCoreScriptLink : public CScriptCore {
public:
    // Borrows the core without owning it, so the core has to outlive the link and every script
    // function still able to call it.
    explicit CCoreScriptLink(CCore& core) : m_core(core) {}

    // An empty optional is a different answer from an empty string, so callers must test it before
    // reading the text.
    std::optional<std::string> ExecuteCommand(const char* command, const char* argument) override;
    void ExitGame() override;
    uint32_t GetTime() override;
    std::string GetRootPath() override;
    bool ReloadInterface() override;
    void ClearSaveVariables() override;
    // Accepts the call and changes nothing.
    void ClearIdleAnimations() override {}
    void CreateCaptureTool() override;

    bool GetSectionMemoVar(const char* section, const char* key, std::string& value) override;
    bool SetSectionMemoVar(const char* section, const char* key, const char* value) override;

    float GetMouseX() override;
    float GetMouseY() override;
    uint16_t GetScreenWidth() override;
    uint16_t GetScreenHeight() override;
    void CenterView(bool on) override;
    // Fills one slot of the cursor table without selecting it. Slots run from 0 to 15, and an
    // index outside the allocated table is refused.
    bool Cursor(int32_t index, const char* spriteFile) override;
    // Lifts the lock that slot 15 puts on cursor changes; the picture stays until another slot is
    // selected.
    void ReleaseCursor() override;
    void ShowCursor(bool show) override;
    bool HasInterface() override;
    int32_t GetInterfaceScriptId() override;
    void InterfaceCommand(const char* command, const char* argument) override;

    const char* GetCurLevelName() override;
    const char* GetCurLevelFileName() override;
    const char* GetCurDecorName() override;
    const char* GetCurSceneName() override;
    const char* GetLastDecorName() override;
    const char* GetLastSceneName() override;
    const char* GetCurDecorShortCut() override;
    const char* GetLastDecorShortCut() override;

    bool LoadLevel(const char* file) override;
    void SetStateLevel(const char* level, const char* decor, const char* scene, const char* view) override;
    void DestroyLevel(const char* level) override;
    void DestroyAllLevels() override;
    bool SetCameraView(const char* view, bool smooth) override;
    void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fov) override;

    bool HasCurScene() override;
    // Answers -1 when no scene is current, so callers can tell that case from a type.
    int32_t GetCurSceneType() override;
    void DeactivateCurScene() override;
    // Answers true without a current scene, so a script waiting for the view to come to rest is
    // not held up for ever.
    bool IsViewSettled() override;
    // Writes nothing when no scene is current: callers should set the argument to a sensible value
    // beforehand. GetViewPosition keeps the same rule.
    void GetViewRotation(CQuaternion& rotation) override;
    void GetViewPosition(C3DVector& position) override;
    float GetViewFOV() override;
    bool HasPanorama() override;
    bool FindItemFrame(const char* name, CFrame& frame) override;

    void SetSubtitleBaseTime(float time) override;
    void SetAmbianceDuringVideo(bool on) override;
    bool IsVideoPlaying() override;
    bool IsTransitionRunning() override;
    bool IsRenderHardware() override;
    void PlaySequence(const char* file) override;
    bool IsSequenceRunning() override;
    void SetGameVersion(int32_t major, int32_t minor, int32_t patch) override;
    void GetGameVersion(int32_t& major, int32_t& minor, int32_t& patch) override;
    void StartTransition(int32_t id) override;
    void SetStateTransition(int32_t state) override;
    void PlayVideo(const char* file, int32_t x, int32_t y, int32_t width, int32_t height, const char* subtitleFile,
                   uint32_t colour) override;
    void SkipFlips(int32_t count) override;
    CItem* FindItem(const char* name) override;
    CFixedView3DItem* GetCurView3D() override;
    bool AddSpwInstance(CItem* item) override;
    bool DestroyItem(CItem* item) override;
    bool DestroyItemByName(const char* name) override;
    CItemScene* GetCurItemScene() override;
    void ResetIgnoredItemsList() override;
    void AddIgnoredItem(const char* name) override;
    void RemoveIgnoredItem(const char* name) override;
    bool IsIgnoredItem(const char* name) override;
    void ResetFocus() override;
    bool IsDevMode() override;
    bool IsDemoMode() override;
    void RequestResetDisplay() override;
    CMenu* GetMenu() override;
    const char* GetCurScreenName() override;
    bool GetScreenInterfaceScriptId(int32_t& id) override;
    void SetMenuShown(bool shown) override;
    void CreateInterface(const char* name) override;
    void CloseScreen() override;
    bool AddItem(CItem* item) override;
    Ondrel::CSurface* GetFrameSurface() override;
    CItem* CreateTextItem(const char* name, int32_t stringId, int32_t font, float x, float y, float width,
                          float height, uint32_t colour, int32_t horizontalAlign, int32_t verticalAlign) override;
    CItem* CreateSprItem(const char* name, const char* file, int32_t framePeriod, float x, float y) override;

    CSoundManagerEx* GetSoundManager() override;
    void SetVolumeSfx(int32_t volume) override;
    void SetVolumeSfx3d(int32_t volume) override;
    void SetVolumeVoice(int32_t volume) override;
    void SetVolumeAmbient(int32_t volume) override;
    CScreen* GetMenuScreen() override;

    bool HasSaveManager() override;
    bool SaveGame(int32_t slot, const char* name, int32_t userData) override;
    bool LoadGame(int32_t slot, int32_t userData) override;
    bool ReadSaveHeader(int32_t slot) override;
    bool IsSaveSlotEmpty(int32_t slot) override;
    std::optional<std::string> GetSaveText(int32_t index) override;
    bool GetSaveUserdata(int32_t index, int32_t& userData) override;
    std::string GetSaveDate() override;
    bool GrabSaveThumbnail() override;
    void ListSaves(const char* profile) override;
    bool AddSaveVariable(const char* name, int32_t type) override;
    bool IsLooseDataFile(const char* name) override;

    // True says that the request was handed over, not that a box is on screen: the core answers
    // true even when it has no interface to show it.
    bool ShowMessageHBox(const char* spriteFile, int32_t textId, bool first, bool second, int32_t scriptId) override;
    bool ShowMessageTBox(const char* spriteFile, const char* text, bool first, bool second,
                         int32_t scriptId) override;
    void CreateMask(const char* pictureFile) override;
    void DestroyMask() override;
    CInterface* GetCurInterface() override;
    CInterface* GetMainInterface() override;
    CScriptOwner* GetCurScreen() override;
    // Null both without a current scene and while the current scene is inactive.
    CSoundManagerEx* GetActiveSceneSoundManager() override;
    void CloseScreenNow() override;
    void SuspendScreen() override;
    void ResumeScreen() override;
    void ClearClickButtons() override;
    // A bit mask of the mouse buttons kept for scripts, 0 when none is set. Several bits can be
    // set together, so test them with a bitwise and, not by equality.
    int32_t GetInputEvent() override;
    // Refuses null. An accepted item is from then on deleted by the core, so the caller must not
    // delete it.
    bool AddGlobalItem(CItem* item) override;
    CDataBase* GetDataBase() override;
    std::string GetString(uint32_t id) override;
    bool ShowBaseDoc(int32_t level, int32_t handle) override;
    bool CloseBaseDoc() override;
    // Call this before GetPrintManager. Building again destroys the previous manager first, which
    // leaves pointers obtained earlier dangling.
    bool BuildPrintManager() override;
    void DestroyPrintManager() override;
    CPrintManager* GetPrintManager() override;

private:
    // Being a reference, it cannot be pointed at another core later, and the class has no usable
    // copy assignment.
    CCore& m_core;
};
