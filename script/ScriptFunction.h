#pragma once
#include "script/ScriptTypes.h"

#include <cstdint>
#include <optional>
#include <string>

class CScriptManager;
class CScriptCore;

// The implementations behind the script API's global functions. Each answers
// as the scripts expect: 0 success and -1 failure, 1 or 0 for questions, the
// value or nil. They reach the engine through the manager whose Lua state is
// open (SetManager) and its core; without a core they give their failure
// answers.
class CItem;

class CScriptFunction {
public:
    static void SetManager(CScriptManager* manager);
    static CScriptManager* GetManager();

    // Engine commands, log, random numbers and clock.
    static std::optional<std::string> SendCommand(const char* command, const char* argument);
    static void ExitGame();
    static void Log(const char* text);
    static uint32_t Random(int32_t n);
    static double SeedRandom(int32_t seed);
    static uint32_t GetTime();
    static std::string BuildCmnPath(const char* name);
    static int32_t ReInitGame();

    // Memo variables of config.ini.
    static int32_t SetSectionMemoVar(const char* section, const char* key, const char* value);
    static std::optional<std::string> GetSectionMemoVar(const char* section, const char* key);
    static int32_t SetMemoVar(const char* key, const char* value);
    static std::optional<std::string> GetMemoVar(const char* key);

    // Mouse and cursor.
    static int32_t SetMousePos(int32_t x, int32_t y);
    static double GetMouseX();
    static double GetMouseY();
    static int32_t CenterMouse();
    static void CenterView(int32_t flag);
    static int32_t SetCursor(int32_t index, const char* spriteFile);
    static void ReleaseCursor();
    static int32_t ChangeCursor(int32_t index);
    static int32_t ShowCursor(int32_t flag);

    // Levels, scenes and views.
    static const char* GetCurLevelName();
    static const char* GetLevelName();
    static std::string GetCurLevelFileName();
    static std::string GetCurDecorName();
    static std::string GetCurSceneName();
    static std::string GetCurSceneName2();
    static std::string GetLastDecorName();
    static std::string GetLastSceneName();
    static const char* GetCurDecorShortCut();
    static std::string GetLastDecorShortCut();
    static int32_t LoadLevel(const char* file);
    static int32_t SetStateLevel(const char* level, const char* decor, const char* scene, const char* view);
    static int32_t DestroyLevel(const char* level);
    static int32_t DestroyAllLevel();
    static int32_t DestroyAllLevelIm();
    static int32_t SetCameraView(const char* view, int32_t smooth);
    static int32_t SetCurCamera(CScript* script, float qx, float qy, float qz, float qw, float tx, float ty, float tz,
                                float fov);

    // The panorama camera and its effects; rectangles left, top, right, bottom.
    static void SetPosPlayer(float x, float y);
    static void SetSpeed(float speed);
    static void LockCamera(int32_t flag);
    static void LockWarp();
    static void UnlockWarp();
    static int32_t CenterCameraOn(const char* item);
    static int32_t CenterCameraOnSmooth(const char* item);
    static void SetCameraScreen(float left, float top, float right, float bottom);
    static void SetCameraDeadScreen(float left, float top, float right, float bottom);
    static int32_t SetTimeSmoothView(int32_t time);
    static void StartShake(float amplitude, float period);
    static void StopShake();
    static void StartRool(float amplitude, float period);
    static void StopRool();
    static void StartMouseDelay(int32_t delay);
    static void StopMouseDelay();
    static void StartMouseEcho(int32_t delay);
    static void StopMouseEcho();
    static void StartSpaceMovement(int32_t amount);
    static void StopSpaceMovement();
    static void SetMouseVelocity(float velocity);
    static double GetMouseVelocity();
    static void SetFocale(float degrees);

    // The saved view state, kept in Lua globals.
    static int32_t SaveWarpState();
    static int32_t SaveWarpStateValues(const char* levelFile, const char* level, const char* decor, const char* scene,
                                       CQuaternion* rotation, C3DVector* position, float fov);
    static int32_t RestaureWarpStateSceneUnactivate();
    static int32_t RestaureWarpState();
    static int32_t RestaureOrientation();

    // Engine state and utilities.
    static void SubTitleBaseTime(float time);
    static void EnableAmbianceDuringVideo();
    static void DisableAmbianceDuringVideo();
    static int32_t IsVideoPlaying();
    static int32_t IsTransitionRunning();
    static int32_t IsRenderHardware();
    static int32_t IsSmoothChangingView();
    static void PlaySequence(const char* file);
    static int32_t IsSequenceRunning();
    static void SetGameVersion(int32_t major, int32_t minor, int32_t patch);
    static std::string GetGameVersion();
    static void StartTransition(int32_t id);
    static void SkipFlips(int32_t count);
    // Only 1 counts as on.
    static int32_t SetStateTransition(int32_t state);
    // Full-screen movies on opaque black, or on a colour of the script's
    // (components of 256 or more, or negative, read as 255).
    static int32_t StartVideo(const char* file, const char* subtitleFile);
    static int32_t StartVideo2(const char* file, const char* subtitleFile, int32_t red, int32_t green, int32_t blue);

    // Sprite-world and sprite item animations (ScriptFunctionAnim.cpp). An
    // item of another kind answers -1 ("failed" for the name).
    static int32_t PlayAnimSprite(CScript* script, const char* item, const char* anim, int32_t frame);
    static int32_t PlayAnimSpriteNoTimeReset(CScript* script, const char* item, const char* anim, int32_t frame);
    static int32_t StopAnimSprite(CScript* script, const char* item);
    static int32_t PauseAnimSprite(CScript* script, const char* item, int32_t flag);
    static int32_t AnimSprite(const char* item, int32_t flag);
    static int32_t AnimPos(const char* item, int32_t frame);
    static int32_t GetAnimNbFrames(const char* item);
    static std::string GetEntityCurrentAnim(const char* item);
    static int32_t GetEntityCurrentAnimFrame(const char* item);
    static int32_t PlayAnimStart(CScript* script, const char* item, const char* anim);
    static int32_t PlayAnimLoop(CScript* script, const char* item, const char* anim);
    static int32_t PlayAnimEnd(CScript* script, const char* item, const char* anim);
    static void SetSpwFPS(int32_t fps);
    static int32_t SetFPS(CScript* script, const char* item, int32_t fps);
    static CItem* CreateSpwItemInstance(const char* item, const char* instance);
    static int32_t IsDevMode();
    static int32_t IsDemoMode();
    static int32_t GfxEngineUpdate(int32_t hardware, int32_t sprites32, int32_t screen32, int32_t resolution,
                                   double unused);
    static int32_t ExecuteScript(const char* file);
    static double ToNumber(const char* text);
    static std::string ToString(float number);
    static int32_t And(double a, double b);
    static int32_t Or(double a, double b);

    // Interface items made by scripts; they join the core's global items.
    // The alignment words are "HA_DEFAULT", "HA_LEFT", "HA_RIGHT",
    // "HA_CENTER", "HA_JUSTIFY" and "VA_DEFAULT", "VA_TOP", "VA_BOTTOM",
    // "VA_CENTER", "VA_JUSTIFY"; any other word gives nil. String id -1
    // gives the empty text.
    static CItem* CreateTextItem(const char* name, int32_t stringId, int32_t font, float x, float y, float width,
                                 float height, int32_t red, int32_t green, int32_t blue, const char* horizontal,
                                 const char* vertical);
    static CItem* CreateSprItem(const char* name, const char* file, int32_t framePeriod, float x, float y,
                                int32_t unused);
    // A list box with its background sprite "lstspr" (the list takes its
    // size), margins and scroll bar "ScrollBar".
    static CItem* CreateLstBoxItem(const char* name, const char* scrollBarSprite, int32_t font, float x, float y,
                                   float width, float height);
    // The label right of the sprite; text id -1 gives none.
    static CItem* CreateButtonItem(const char* name, const char* sprite, int32_t textId, int32_t font, float gap,
                                   float x, float y, float textOffset, int32_t referenceWidth, int32_t referenceHeight);
    static CItem* CreateVerticalSliderItem(const char* name, const char* sprite, float x, float y, float width,
                                           float height);
    static CItem* CreateSaveItem(const char* name, float x, float y);
    // Width and height both non-zero size the picture; otherwise it keeps its
    // own size and file name.
    static CItem* CreateJpegItem(const char* name, const char* file, float x, float y, float width, float height);
    static CItem* CreateTgaItem(const char* name, const char* file, float x, float y, int32_t red, int32_t green,
                                int32_t blue);
    // The button's normal, highlighted and disabled text colours; each
    // component keeps its low byte.
    static int32_t SetColorTxtButtonItem(const char* name, int32_t red1, int32_t green1, int32_t blue1, int32_t red2,
                                         int32_t green2, int32_t blue2, int32_t red3, int32_t green3, int32_t blue3);
    // The script an item notifies, and whether it does (only 1 counts as on),
    // handing the menu with its notifications; -1 when no item has the name
    // or, for the notify flag, without a menu.
    static int32_t SetScriptItem(const char* name, int32_t scriptId);
    static int32_t SetNotifyItem(const char* name, CMenu* menu, int32_t flag);
    // List boxes by name: -1 when no list box has the name.
    static int32_t ClearLstLines(const char* name);
    static int32_t GetLstPos(const char* name);
    // The number of lines after adding.
    static int32_t AddLstLine(const char* name, const char* text);
    static int32_t SetLstPos(const char* name, int32_t line);

    // The menu screen and its pages (ScriptFunctionMenu.cpp). A menu given
    // by value may be any userdata: only a live menu counts, anything else
    // answers as nil. A menu given by name must be the menu screen's name,
    // case and all. Missing menus, pages and items answer -1 (nil for a
    // page or menu).
    static CMenu* GetMenuPtr();
    static int32_t GetCurScript();
    static std::string GetPuzzle();
    static int32_t DisplayMenu(int32_t flag);
    static int32_t ActivatePage(AnyMenu menu, const char* page);
    static int32_t SetTxtTxtItem(const char* menu, const char* page, const char* item, const char* text);
    static double GetSliderLevel(AnyMenu menu, const char* page, const char* item);
    // Clamped to the slider's range; the slider sends "Scroll".
    static int32_t SetSliderLevel(AnyMenu menu, const char* page, const char* item, float value);
    static int32_t EnableItemMenu(const char* menu, const char* page, const char* item, int32_t flag);
    static int32_t ShowItemMenu(const char* menu, const char* page, const char* item, int32_t flag);
    static void ShowItemGame();
    static int32_t ChangeScriptPage(AnyMenu menu, const char* page, const char* scriptFile);
    static int32_t GetScriptPage(AnyMenu menu, const char* page);
    // small 1 loads the picture of the same name ending "_S.jpg".
    static int32_t ChangeImageItem(const char* menu, const char* page, const char* item, const char* file,
                                   int32_t small);
    // An item that does not exist is added as an entry every page loop skips.
    static int32_t AddItemMenu(CMenu* menu, const char* page, const char* item);
    // A page the menu refuses (its name is taken) is deleted: nil.
    static CPage* CreatePageMenu(AnyMenu menu, const char* page, const char* background, const char* builderFile,
                                 const char* scriptFile);
    static int32_t RefreshPage(AnyMenu menu, const char* page);
    static int32_t StartPuzzle(const char* screen);
    static int32_t StopPuzzle();

    // Lua globals by name, for the saved games. False only when there is no
    // Lua state or Lua refused; a missing global reads as 0, false or "".
    static bool GetGlobalNumber(const char* name, float& value);
    // True when the global's number is 1.
    static bool GetGlobalBool(const char* name, bool& value);
    static bool GetGlobalString(const char* name, std::string& value);
    static bool SetGlobalNumber(const char* name, float value);
    // The number 1 or 0.
    static bool SetGlobalBool(const char* name, bool value);
    // A null text sets nil.
    static bool SetGlobalString(const char* name, const char* value);
    // value = the number field key of the global table; left as it was when
    // the global is no table or the field no number.
    static bool GetGlobalTableNumber(const char* table, const char* key, float& value);
    // The Lua type of a global as the scripts' dialect sees it: true is a
    // number, false is nil. LUA_TNIL when it cannot be read.
    static int GetGlobalType(const char* name);

    // The variable stream of a saved table, on the stream lent to the array
    // call under way: any other handle reads and writes nothing and gives ""
    // or 0. A damaged record gives "" or 0 and marks the stream failed.
    static std::string ReadType(void* file);
    static double ReadNumber(void* file);
    // At most 4095 bytes are kept; the whole string is read.
    static std::string ReadString(void* file);
    static void WriteNumber(void* file, float number);
    // The text up to its first zero byte.
    static void WriteString(void* file, const char* text);
    static void WriteTableHeader(void* file);

    // Saved games, through the core's save manager: 0 done, -1 refused or
    // no save manager (unless said).
    static int32_t SaveGameSav(int32_t slot, const char* text);
    static int32_t SaveGameSavUserdata(int32_t slot, const char* text, int32_t userData);
    static int32_t RestaureGameSav(int32_t slot);
    static int32_t RestaureGameSavUserdata(int32_t slot, int32_t userData);
    // The untitled save, written and read back.
    static int32_t QuickSaveSav();
    static int32_t QuickLoadSav();
    static int32_t SelectGameSav(int32_t slot);
    // 1 empty, 0 not.
    static int32_t IsEmptySav(int32_t slot);
    static std::optional<std::string> GetTextSav(int32_t index);
    // 0 without a save manager.
    static int32_t GetUserdataSav(int32_t index);
    static std::optional<std::string> GetSaveTime();
    static int32_t UpdateGameSav();
    // profile: one folder name under the users' folder.
    static int32_t UpdateTextSav(const char* profile);
    static int32_t AddVariableSav(const char* name);
    // 1 for a loose file under the data root, else 0.
    static int32_t IsFileExist(const char* path);
};
