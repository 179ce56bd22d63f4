#pragma once
#include "script/ScriptTypes.h"

#include <cstdint>
#include <optional>
#include <string>

class CScriptManager;
class CScriptCore;
struct Quaternion3D;
struct Vector3D;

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

    // Named sounds of the core's sound manager (ScriptFunctionSound.cpp).
    // Volumes are 0 to 100; a value out of its range, a nil name or no sound
    // manager answer -1 and do nothing; otherwise 0 when the manager agrees.
    static int32_t CreateSnd(const char* name, const char* file, int32_t autoDestroy, int32_t category);
    static int32_t CreateStream(const char* name, const char* file, int32_t autoDestroy, int32_t category);
    static int32_t DestroySnd(const char* name);
    // loops: -1 endless, 0 or 1 once, n times.
    static int32_t PlaySnd(const char* name, int32_t loops);
    static int32_t PlaySnd3dEntity(const char* name, int32_t loops, const char* itemKey, const char* animation);
    static int32_t StopSnd(const char* name);
    static int32_t PauseSound(const char* name);
    static int32_t ResumeSnd(const char* name);
    static int32_t FadeInSnd(const char* name, int32_t time, int32_t from, int32_t to, int32_t loops);
    static int32_t FadeOutSnd(const char* name, int32_t time, int32_t from, int32_t to);
    static int32_t SetVolumeSnd(const char* name, int32_t volume);
    // Playback frequency in Hz, 1 to 44100.
    static int32_t SetFrequencySnd(const char* name, int32_t frequency);
    // Only 0 (middle) to 100 (right) are taken.
    static int32_t SetPanSnd(const char* name, int32_t panning);
    // Category volumes, given to every registered sound manager.
    static int32_t SetVolumeSfx3d(int32_t volume);
    static int32_t SetVolumeSfx(int32_t volume);
    static int32_t SetVolumeVoice(int32_t volume);
    static int32_t SetVolumeAmbient(int32_t volume);
    static double GetVolumeSfx();
    static double GetVolumeSfx3d();
    static double GetVolumeVoice();
    static double GetVolumeAmbient();
    // -1 for an unknown name; the panning 0.
    static int32_t GetVolumeSnd(const char* name);
    static int32_t GetPanSnd(const char* name);
    // The menu screen's own sounds: stopped, then played again from the
    // start at full volume, looping. -1 without a menu screen.
    static int32_t PauseSoundMenu(const char* name);
    static int32_t ResumeSoundMenu(const char* name);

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

    // What is put over the game picture (ScriptFunctionInterfaces.cpp). A
    // script id of -1 opens no box; flags count when non-zero.
    static int32_t ShowMessageHBox(int32_t scriptId, const char* spriteFile, int32_t textId, int32_t first,
                                   int32_t second);
    static int32_t ShowMessageTBox(int32_t scriptId, const char* spriteFile, const char* text, int32_t first,
                                   int32_t second);
    // -1 without a current interface or an open box.
    static int32_t CloseMessageBox();
    static void CreateMask(const char* pictureFile);
    static void DestroyMask();
    // Accepted and not drawn.
    static void CreateColorFilter(int32_t red, int32_t green, int32_t blue);
    static void DestroyColorFilter();

    // Link text items (ScriptFunctionLinkText.cpp). Colour components above
    // 255 count as 255; the second kind of link becomes invisible.
    static CItem* CreateLinkTextItem(const char* name, const char* text, int32_t font, float x, float y, float width,
                                     float height);
    static int32_t SetColorLinkTextItem(const char* item, int32_t red1, int32_t green1, int32_t blue1, int32_t red2,
                                        int32_t green2, int32_t blue2, int32_t red3, int32_t green3, int32_t blue3);
    static int32_t SetMemoSelectionLinkTextItem(const char* item, int32_t flag);
    // The menu's name is compared without case.
    static int32_t SetLinkTxtItem(const char* menu, const char* page, const char* item, const char* text);

    // Puzzle screens, dialogue lines, the inventory, dragging, widgets and
    // the mouse buttons, through the core's interfaces. Colours are three
    // components of which the low 8 bits count, packed opaque.
    static int32_t StopPuzzleIm();
    static void PausePuzzle();
    static void ResumePuzzle();
    static int32_t PlayDialog(const char* name, int32_t mode, int32_t lineId, int32_t red, int32_t green,
                              int32_t blue);
    static int32_t PlayMultipleChoiceDialog(const char* name, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                            int32_t red1, int32_t green1, int32_t blue1, int32_t red2,
                                            int32_t green2, int32_t blue2);
    static int32_t StopDialog();
    static int32_t AddInventoryItem(const char* item);
    static int32_t SupInventoryItem(const char* item);
    static int32_t IsItemInInventory(const char* item);
    static int32_t SetDraggedItem(const char* item);
    static int32_t RemDraggedItem(const char* item);
    static int32_t IsDraggedItem(const char* item);
    static int32_t HasDraggedItem();
    static std::optional<std::string> GetDraggedItemName();
    static void UndoDrag();
    static std::string GetWidgetItem(const char* widget);
    static int32_t SetNotifyWidget(const char* widget, int32_t flag);
    static std::optional<std::string> SendCommandInterface(const char* command, const char* arguments);
    static void ClearInputEvent();
    static int32_t GetInputEvent();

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
    // Single items by name (the global items, then the current scene's) or
    // as values (ScriptFunctionItem.cpp). An unknown name or a nil value
    // answers -1 (nil for the name) and changes nothing.
    static int32_t DestroyItem(CItem* item);
    static int32_t DestroyItemByName(const char* name);
    static int32_t SetScriptItem(const char* item, int32_t scriptId);
    // Only 1 counts as on.
    static int32_t SetNotifyItem(const char* item, CMenu* menu, int32_t flag);
    static int32_t SetNotifyZone(const char* item, int32_t flag);
    static int32_t SetVisibleItem(const char* item, int32_t flag);
    // Shows or hides only an item that is not so already.
    static int32_t SetVisibleItemCond(const char* item, int32_t flag);
    static int32_t IsVisibleItem(const char* item);
    static int32_t EnableItem(const char* item, int32_t flag);
    static int32_t SetItemLocDescr(const char* item, int32_t shortId, int32_t longId);
    static int32_t SetItemLocDescr2(const char* item, int32_t shortId, int32_t longId, int32_t thirdId);
    static int32_t GetItemLocDescr(const char* item);
    static int32_t GetItemLocLongDescr(const char* item);
    static std::optional<std::string> GetItemName(CItem* item);
    // Scene items (ScriptFunctionItem.cpp). The behaviours of sprite-world
    // items (bits 1 takable, 2 examinable, 4 actionable, 8 talkable) need a
    // current scene and such an item: otherwise a log line and -1.
    static int32_t SetNoBehaviour(const char* item);
    static int32_t SetExaminable(const char* item);
    static int32_t SetActionable(const char* item);
    static int32_t TakableBehaviour(const char* item, int32_t flag);
    static int32_t ExaminableBehaviour(const char* item, int32_t flag);
    static int32_t ActionableBehaviour(const char* item, int32_t flag);
    static int32_t TalkableBehaviour(const char* item, int32_t flag);
    // 1 for a sprite-world item, 0 for another or none; -1 without a scene.
    static int32_t IsSpwInScene(const char* item);
    // 1 moved, 0 no such item, -1 without a scene.
    static int32_t MoveItem(const char* item, float x, float y);
    static void SetAnimEvent(const char* item, const char* event);
    static void SetAnimEventExec(const char* item, const char* event, const char* script);
    static void SetTransparence(const char* item, int32_t level);
    static int32_t GetTransparence(const char* item);
    // The sprite item's current frame; -1 for no sprite item.
    static int32_t GetAnimPos(const char* item);
    // Whether the mouse is on a drawn pixel of the sprite-world item's frame;
    // 0 for another kind, -1 for no item.
    static int32_t IsMouseCollision(const char* item);
    static void ResetIgnoredItemsList();
    static void AddIgnoredItem(const char* item);
    static void RemoveIgnoredItem(const char* item);
    static int32_t IsIgnoredItem(const char* item);
    static void ResetFocus();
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
    // 3D characters and the current fixed 3D view (ScriptFunction3D.cpp). A
    // name that is no 3D item logs its line and gives the neutral answer.
    static Vector3D GetPosition3D(const char* name);
    static Quaternion3D GetRotation3D(const char* name);
    static void SetPosition3D(const char* item, Vector3D* position);
    static void SetRotation3D(const char* item, Quaternion3D* rotation);
    static void SetOrientation3DRotation(const char* item, Quaternion3D* rotation);
    static void SetOrientation3D(const char* item, Vector3D* direction);
    static double GetAngle3D(const char* item, Vector3D* point);
    static void GotoPosition3D(const char* item, Vector3D* target, const char* ground, const char* behaviour,
                               const char* argument);
    static void GotoPosition3DRotation(const char* item, Vector3D* target, Quaternion3D* rotation,
                                       const char* ground, const char* behaviour, const char* argument);
    static void PlayAnim3D(const char* item, const char* state, float unused);
    static void AddAnim3D(const char* item, const char* state, float frame);
    static void SetAnimEvent3D(const char* item, const char* event);
    static void StopAnim3D(const char* item);
    // True lets the animation run, false freezes it.
    static void PauseAnim3D(const char* item, bool run);
    static void SetAnimSpeed3D(const char* item, float framesPerSecond);
    static double GetAnimSpeed3D(const char* item);
    static std::string GetAnim3D(const char* item);
    static void SetAnimBehavior3D(const char* item, const char* behaviour);
    static std::string GetAnimBehavior3D(const char* item);
    static void ClearPath3D(const char* item);
    // True once the point distance further reaches the path's end.
    static bool ComputePathNextPosition3D(const char* item, float distance);
    static Vector3D GetPathNextPosition3D(const char* item);
    static Vector3D GetPathEndPosition3D(const char* item);
    static void SteerTowardsPosition3D(const char* item, Vector3D* point, float fraction);
    // True once nothing is left to do.
    static bool FinalizeInterpolation3D(const char* item, float positionFraction, float rotationFraction);
    static Vector3D GetClic3D();
    static Vector3D GetRay3D();
    static std::string GetUserInfo3D(const char* node);
    static int32_t FrameExists(const char* name);
    static double Distance(Vector3D* a, Vector3D* b);
    static double SignedAngle(Vector3D* a, Vector3D* b, Vector3D* axis);
    static Vector3D CrossProduct(Vector3D* a, Vector3D* b);
    static Vector3D Transform(Quaternion3D* rotation, Vector3D* vector);
    static void MoveCharacter(const char* character, const char* target);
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
    // The level in percent scrolls a link text item's pointer test.
    static int32_t SetLinkTextLevel(AnyMenu menu, const char* page, const char* item, int32_t level);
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

    // The encyclopedia (ScriptFunctionDataBase.cpp): 0 done, -1 refused, no
    // database or a nil text. Texts are string ids; handles reach scripts
    // unsigned, so the database's error -1 reads 4294967295.
    static int32_t CreateDatabase(const char* file);
    static int32_t DestroyDatabase();
    static int32_t AddChapter(int32_t chapter, int32_t title);
    static int32_t AddSubChapter(int32_t chapter, int32_t subChapter, int32_t title);
    static int32_t AddCard(int32_t chapter, int32_t subChapter, int32_t card, int32_t title, int32_t text1,
                           const char* picture, int32_t text2, int32_t text3);
    static int32_t SetCard(int32_t card);
    static uint32_t GetNextCard();
    static uint32_t GetPrevCard();
    // level: "INDEX", "CHAPTER", "SUBCHAPTER" or "CARD", with case.
    static int32_t ShowBaseDoc(const char* level, int32_t handle);
    static int32_t CloseBaseDoc();
    static std::string GetString(int32_t id);

    // Printing, through the core's print manager: -1 without one.
    static int32_t CreatePrintManager();
    static int32_t DestroyPrintManager();
    static int32_t CreatePrinter();
    static int32_t DestroyPrinter();
    static int32_t SetGreyscale(int32_t flag);
    static int32_t GetGreyscale();
    // 0 high, 1 medium, 2 low, anything else draft.
    static int32_t SetQuality(int32_t quality);
    static int32_t GetQuality();
    // mode 0: the titles, the card's title and text 1; 1: text 2, text 3 and
    // the picture; anything else: all of them.
    static int32_t PrintCard(int32_t card, int32_t mode);
    static int32_t PrintChapter(int32_t chapter, int32_t withPictures);
    static int32_t PrintDatabase(int32_t withPictures);
    static int32_t PrintBitmap(const char* file);
    static int32_t PrintScreenshot();
};

// The encyclopedia's plain Lua functions SetCurChapter, SetCurSubChapter and
// GetCard, which answer several results: entered into the state by the
// script manager when it opens it, set back to nil when it closes it.
void RegisterEncyclopediaFunctions(lua_State* L);
void CloseEncyclopediaFunctions(lua_State* L);
