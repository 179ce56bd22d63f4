/*
 * Stands in for the engine behind the script API, so that scripts can be tested without one.
 * Commands append a line of text to calls, which a test compares with what it expects, while
 * queries mostly answer from public fields that the test sets beforehand. A few pairs of methods
 * share real state, such as the memo, the ignored items and the save variables. Pointers are
 * borrowed: nothing here deletes what it is given.
 */
#pragma once
#include "framework/Frame.h"
#include "items/Item.h"
#include "script/ScriptCore.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// A core that records what the script API asks of it, as text lines.
class CFakeScriptCore : public CScriptCore {
public:
    // Kept in call order, and refused calls are often in it too, since many methods record before
    // they decide.
    std::vector<std::string> calls;
    // The interfaces, the open screen and the activated scene's sound manager.
    std::vector<CItem*> globalItems;  // items made by scripts
    // These stay null until a test sets them, which also lets it check how a script copes without
    // them.
    CMenu* engineMenu = nullptr;
    CInterface* curInterface = nullptr;
    CInterface* mainInterface = nullptr;
    CScriptOwner* screen = nullptr;
    CSoundManagerEx* sceneSound = nullptr;
    // The two copies of the frame's buttons, as bits (1 right, 2 middle, 4 left).
    int32_t clickButtons = 0;
    int32_t inputButtons = 0;
    std::map<std::string, std::string> memo;  // "SECTION/key" -> value
    // False makes SetSectionMemoVar refuse and leave memo as it was.
    bool memoWrites = true;
    // Besides answering HasInterface, this decides whether the encyclopedia page calls succeed.
    bool interface = true;
    bool reloadInterface = true;
    // False also makes AddSpwInstance fail and hides itemScene, even when that pointer is set.
    bool scene = true;
    int32_t sceneType = 0;
    bool viewSettled = true;
    const char* levelName = "Level1";
    const char* levelFile = "Lvl\\Level1.lvl";
    const char* decorName = "Hall";
    const char* sceneName = "Door";
    const char* decorShortCut = "P1";
    // The components differ and are exact in binary, so a swapped or rounded one shows in a
    // comparison.
    CQuaternion viewRotation{0.5f, 0.25f, 0.125f, 1.0f};
    C3DVector viewPosition{1, 2, 3};
    float viewFov = 1.5f;
    bool panorama = true;
    // FindItemFrame copies from these pointers, so an entry must not be null.
    std::map<std::string, CFrame*> itemFrames;
    std::map<std::string, CItem*> items;  // what FindItem finds
    CFixedView3DItem* view3D = nullptr;    // the current scene's 3D view
    std::vector<CItem*> added;             // instances made by scripts
    std::set<CItem*> globals;              // what DestroyItem may destroy (the test deletes)
    CItemScene* itemScene = nullptr;       // the current scene as items know it
    std::set<std::string> ignored;
    int32_t version[3] = {0, 0, 0};
    // The save manager: absent, or answering every operation with saveAnswers.
    bool saveManager = true;
    // One switch for success and failure; the calls are recorded either way.
    bool saveAnswers = true;
    // Index 0 is present but empty, which differs from index 2, where there is no text at all.
    std::vector<std::string> saveNames{"", "First"};
    // Name to type; the first type given to a name stays.
    std::map<std::string, int32_t> saveVariables;
    std::set<std::string> looseFiles{"Scp\\Loose.scp"};
    CSoundManagerEx* sounds = nullptr;  // the core's named sounds
    CScreen* menu = nullptr;

    void Record(const std::string& call) { calls.push_back(call); }
    // Makes a null argument visible in the log and keeps std::string from being built from null.
    // The maps that use it as key file a null name under "(null)".
    static std::string S(const char* text) { return text ? text : "(null)"; }

    std::optional<std::string> ExecuteCommand(const char* command, const char* argument) override
    {
        Record("ExecuteCommand " + S(command) + " " + S(argument));
        // The command "none" stands for one without an answer. Any other echoes its argument, so
        // "x" gives "answer:x".
        if (S(command) == "none")
            return std::nullopt;
        return "answer:" + S(argument);
    }
    void ExitGame() override { Record("ExitGame"); }
    uint32_t GetTime() override { return 1234; }
    std::string GetRootPath() override { return "D:\\Data\\"; }
    bool ReloadInterface() override { Record("ReloadInterface"); return reloadInterface; }
    void ClearSaveVariables() override { Record("ClearSaveVariables"); }
    void ClearIdleAnimations() override { Record("ClearIdleAnimations"); }
    void CreateCaptureTool() override { Record("CreateCaptureTool"); }
    bool GetSectionMemoVar(const char* section, const char* key, std::string& value) override
    {
        // Section and key are joined with a slash and compared exactly, so case matters here.
        const auto it = memo.find(S(section) + "/" + S(key));
        value = it == memo.end() ? "" : it->second;
        // A stored empty value counts as missing, and value is emptied in both cases.
        return !value.empty();
    }
    bool SetSectionMemoVar(const char* section, const char* key, const char* value) override
    {
        if (!memoWrites)
            return false;
        // A null value is stored as the text "(null)", not as an empty one.
        memo[S(section) + "/" + S(key)] = S(value);
        return true;
    }
    // The fraction shows whether a caller rounds or cuts the position.
    float GetMouseX() override { return 10.5f; }
    float GetMouseY() override { return 20.25f; }
    // Odd sizes leave a remainder when halved: 801 / 2 is 400 in whole numbers.
    uint16_t GetScreenWidth() override { return 801; }
    uint16_t GetScreenHeight() override { return 601; }
    void CenterView(bool on) override { Record(std::string("CenterView ") + (on ? "1" : "0")); }
    bool Cursor(int32_t index, const char* file) override
    {
        Record("Cursor " + std::to_string(index) + " " + S(file));
        // Indexes 0 to 15 succeed; -1 or 16 fails but has been recorded by then.
        return index >= 0 && index < 16;
    }
    void ReleaseCursor() override { Record("ReleaseCursor"); }
    void ShowCursor(bool show) override { Record(std::string("ShowCursor ") + (show ? "1" : "0")); }
    bool HasInterface() override { return interface; }
    int32_t GetInterfaceScriptId() override { return 77; }
    void InterfaceCommand(const char* command, const char* argument) override
    {
        Record("InterfaceCommand " + S(command) + " " + S(argument));
    }
    const char* GetCurLevelName() override { return levelName; }
    const char* GetCurLevelFileName() override { return levelFile; }
    const char* GetCurDecorName() override { return decorName; }
    const char* GetCurSceneName() override { return sceneName; }
    const char* GetLastDecorName() override { return "OldHall"; }
    // Null on purpose of the answers: a script asking for the last scene meets a name that does
    // not exist.
    const char* GetLastSceneName() override { return nullptr; }
    const char* GetCurDecorShortCut() override { return decorShortCut; }
    const char* GetLastDecorShortCut() override { return "P0"; }
    bool LoadLevel(const char* file) override { Record("LoadLevel " + S(file)); return true; }
    void SetStateLevel(const char* level, const char* decor, const char* scene, const char* view) override
    {
        // The brackets tell an empty view, "[]", from a null one, "[(null)]".
        Record("SetStateLevel " + S(level) + " " + S(decor) + " " + S(scene) + " [" + S(view) + "]");
    }
    void DestroyLevel(const char* level) override { Record("DestroyLevel " + S(level)); }
    void DestroyAllLevels() override { Record("DestroyAllLevels"); }
    bool SetCameraView(const char* view, bool smooth) override
    {
        Record("SetCameraView " + S(view) + (smooth ? " smooth" : ""));
        // The view named "missing" plays the failing case; the others succeed.
        return S(view) != "missing";
    }
    void SetCurCamera(const CQuaternion& q, const C3DVector& p, float fov) override
    {
        char text[200];
        // %g drops trailing zeros, so a field of view of 1.5 prints as 1.5 and a position of 2 as
        // 2. The order is rotation x y z w, position x y z, then field of view.
        std::snprintf(text, sizeof(text), "SetCurCamera %g %g %g %g %g %g %g %g", q.x, q.y, q.z, q.w, p.x, p.y, p.z,
                      fov);
        Record(text);
    }
    bool HasCurScene() override { return scene; }
    int32_t GetCurSceneType() override { return sceneType; }
    void DeactivateCurScene() override { Record("DeactivateCurScene"); }
    bool IsViewSettled() override { return viewSettled; }
    void GetViewRotation(CQuaternion& rotation) override { rotation = viewRotation; }
    void GetViewPosition(C3DVector& position) override { position = viewPosition; }
    float GetViewFOV() override { return viewFov; }
    bool HasPanorama() override { return panorama; }
    bool FindItemFrame(const char* name, CFrame& frame) override
    {
        const auto found = itemFrames.find(S(name));
        // On an unknown name the caller's frame is left untouched; otherwise it receives a copy.
        if (found == itemFrames.end())
            return false;
        frame = *found->second;
        return true;
    }
    // std::to_string writes six decimals, so 1.5 is recorded as 1.500000.
    void SetSubtitleBaseTime(float time) override { Record("SetSubtitleBaseTime " + std::to_string(time)); }
    void SetAmbianceDuringVideo(bool on) override { Record(std::string("SetAmbianceDuringVideo ") + (on ? "1" : "0")); }
    bool IsVideoPlaying() override { return true; }
    bool IsTransitionRunning() override { return false; }
    bool IsRenderHardware() override { return true; }
    void PlaySequence(const char* file) override { Record("PlaySequence " + S(file)); }
    bool IsSequenceRunning() override { return false; }
    void SetGameVersion(int32_t major, int32_t minor, int32_t patch) override
    {
        // Stored and not recorded; GetGameVersion hands the same three numbers back.
        version[0] = major, version[1] = minor, version[2] = patch;
    }
    void GetGameVersion(int32_t& major, int32_t& minor, int32_t& patch) override
    {
        major = version[0], minor = version[1], patch = version[2];
    }
    void StartTransition(int32_t id) override { Record("StartTransition " + std::to_string(id)); }
    void SetStateTransition(int32_t state) override { Record("SetStateTransition " + std::to_string(state)); }
    void PlayVideo(const char* file, int32_t x, int32_t y, int32_t width, int32_t height, const char* subtitleFile,
                   uint32_t colour) override
    {
        char text[16];
        // Eight digits with leading zeros, so 255 is recorded as 000000FF.
        std::snprintf(text, sizeof text, "%08X", colour);
        Record("PlayVideo " + S(file) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(width) + " " + std::to_string(height) + " [" + S(subtitleFile) + "] " + text);
    }
    void SkipFlips(int32_t count) override { Record("SkipFlips " + std::to_string(count)); }
    CItem* FindItem(const char* name) override
    {
        // A null name is sorted out first, because the lookup would build a std::string from it.
        const auto found = name ? items.find(name) : items.end();
        return found != items.end() ? found->second : nullptr;
    }
    bool AddSpwInstance(CItem* item) override
    {
        // Without a scene nothing is added, and the caller still holds the item.
        if (!scene || !item)
            return false;
        added.push_back(item);
        return true;
    }
    bool DestroyItem(CItem* item) override
    {
        // erase answers 0 for an item not listed, so destroying the same item twice fails the
        // second time.
        if (!item || globals.erase(item) == 0)
            return false;
        // Still readable here: the item has left the set but has not been deleted.
        Record("DestroyItem " + ItemName(item));
        return true;
    }
    bool DestroyItemByName(const char* name) override
    {
        for (CItem* item : globals)
            if (name && ItemName(item) == name)
                return DestroyItem(item);
        // Reached when no name matched. On a match the loop returns at once, which it must, since
        // DestroyItem has just erased the element the loop stands on.
        return false;
    }
    CItemScene* GetCurItemScene() override { return scene ? itemScene : nullptr; }
    void ResetIgnoredItemsList() override { ignored.clear(); }
    // A set, so adding a name twice still needs one removal.
    void AddIgnoredItem(const char* name) override { ignored.insert(S(name)); }
    void RemoveIgnoredItem(const char* name) override { ignored.erase(S(name)); }
    bool IsIgnoredItem(const char* name) override { return ignored.count(S(name)) != 0; }
    void ResetFocus() override { Record("ResetFocus"); }
    // The item must not be null, as it is dereferenced unchecked.
    static std::string ItemName(const CItem* item) { return item->GetName(); }
    bool IsDevMode() override { return true; }
    bool IsDemoMode() override { return false; }
    void RequestResetDisplay() override { Record("RequestResetDisplay"); }

    CSoundManagerEx* GetSoundManager() override { return sounds; }
    void SetVolumeSfx(int32_t volume) override { Record("SetVolumeSfx " + std::to_string(volume)); }
    void SetVolumeSfx3d(int32_t volume) override { Record("SetVolumeSfx3d " + std::to_string(volume)); }
    void SetVolumeVoice(int32_t volume) override { Record("SetVolumeVoice " + std::to_string(volume)); }
    void SetVolumeAmbient(int32_t volume) override { Record("SetVolumeAmbient " + std::to_string(volume)); }
    CScreen* GetMenuScreen() override { return menu; }

    bool HasSaveManager() override { return saveManager; }
    bool SaveGame(int32_t slot, const char* name, int32_t userData) override
    {
        Record("SaveGame " + std::to_string(slot) + " " + S(name) + " " + std::to_string(userData));
        return saveAnswers;
    }
    bool LoadGame(int32_t slot, int32_t userData) override
    {
        Record("LoadGame " + std::to_string(slot) + " " + std::to_string(userData));
        return saveAnswers;
    }
    bool ReadSaveHeader(int32_t slot) override
    {
        Record("ReadSaveHeader " + std::to_string(slot));
        return saveAnswers;
    }
    bool IsSaveSlotEmpty(int32_t slot) override
    {
        // With the default saveAnswers of true a slot is reported as empty.
        Record("IsSaveSlotEmpty " + std::to_string(slot));
        return saveAnswers;
    }
    std::optional<std::string> GetSaveText(int32_t index) override
    {
        // The negative test comes first, since -1 turned into size_t would be a huge index.
        if (index < 0 || size_t(index) >= saveNames.size())
            return std::nullopt;
        return saveNames[size_t(index)];
    }
    bool GetSaveUserdata(int32_t index, int32_t& userData) override
    {
        Record("GetSaveUserdata " + std::to_string(index));
        // Derived from the index, so index 2 gives 42 and a mixed-up slot shows. It is written
        // even when the answer is false.
        userData = 40 + index;
        return saveAnswers;
    }
    std::string GetSaveDate() override { return "25/12/2006 14:05"; }
    bool GrabSaveThumbnail() override
    {
        Record("GrabSaveThumbnail");
        return saveAnswers;
    }
    void ListSaves(const char* profile) override { Record("ListSaves " + S(profile)); }
    bool AddSaveVariable(const char* name, int32_t type) override
    {
        Record("AddSaveVariable " + S(name) + " " + std::to_string(type));
        // When saveAnswers is false the name is not stored at all. Otherwise a second call with
        // the same name returns false and keeps the first type.
        return saveAnswers && saveVariables.emplace(S(name), type).second;
    }
    CFixedView3DItem* GetCurView3D() override { return view3D; }
    bool IsLooseDataFile(const char* name) override
    {
        Record("IsLooseDataFile " + S(name));
        // The whole name must match, backslash and case included.
        return looseFiles.count(S(name)) != 0;
    }

    bool ShowMessageHBox(const char* sprite, int32_t textId, bool first, bool second, int32_t scriptId) override
    {
        // The two flags are written without a space between them: first alone gives "10", both
        // give "11".
        Record("ShowMessageHBox " + S(sprite) + " " + std::to_string(textId) + " " + (first ? "1" : "0") +
               (second ? "1" : "0") + " " + std::to_string(scriptId));
        return true;
    }
    bool ShowMessageTBox(const char* sprite, const char* text, bool first, bool second, int32_t scriptId) override
    {
        Record("ShowMessageTBox " + S(sprite) + " " + S(text) + " " + (first ? "1" : "0") + (second ? "1" : "0") +
               " " + std::to_string(scriptId));
        return true;
    }
    void CreateMask(const char* file) override { Record("CreateMask " + S(file)); }
    void DestroyMask() override { Record("DestroyMask"); }
    CInterface* GetCurInterface() override { return curInterface; }
    CInterface* GetMainInterface() override { return mainInterface; }
    CScriptOwner* GetCurScreen() override { return screen; }
    CSoundManagerEx* GetActiveSceneSoundManager() override { return sceneSound; }
    void CloseScreenNow() override { Record("CloseScreenNow"); }
    void SuspendScreen() override { Record("SuspendScreen"); }
    void ResumeScreen() override { Record("ResumeScreen"); }
    // Clears one of the two copies; GetInputEvent goes on reporting inputButtons as before.
    void ClearClickButtons() override { clickButtons = 0; }
    int32_t GetInputEvent() override { return inputButtons; }
    bool AddGlobalItem(CItem* item) override
    {
        if (!item)
            return false;
        // Not entered in globals, so DestroyItem refuses such an item until a test lists it there.
        globalItems.push_back(item);
        return true;
    }
    CMenu* GetMenu() override { return engineMenu; }
    // No database nor print manager; the string table and the interface's
    // encyclopedia page answer from these.
    std::map<uint32_t, std::string> strings;
    bool baseDocAnswer = true;
    CDataBase* GetDataBase() override { return nullptr; }
    std::string GetString(uint32_t id) override
    {
        const auto it = strings.find(id);
        // find adds no entry for an unknown id, which reads as an empty text.
        return it == strings.end() ? "" : it->second;
    }
    bool ShowBaseDoc(int32_t level, int32_t handle) override
    {
        Record("ShowBaseDoc " + std::to_string(level) + " " + std::to_string(handle));
        // Both switches must be on for success; the request is recorded regardless.
        return interface && baseDocAnswer;
    }
    bool CloseBaseDoc() override
    {
        Record("CloseBaseDoc");
        return interface && baseDocAnswer;
    }
    // Building fails, in step with GetPrintManager, which has no manager to return.
    bool BuildPrintManager() override { return false; }
    void DestroyPrintManager() override {}
    CPrintManager* GetPrintManager() override { return nullptr; }
};
