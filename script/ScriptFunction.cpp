/*
 * Carries out what scripts ask of the engine. A request goes through one shared manager pointer to
 * the core, which does the work, while the code here checks arguments and turns results into the
 * numbers or text a script receives. Lua globals take a second path: a list of named values is
 * handed to a work function that runs inside the Lua state. The saved place and view use that path
 * too, written as globals by a save and read back by the restore functions. SetManager has to come
 * first; until then, requests that need the core or Lua do nothing or give a default answer.
 */
#include "script/ScriptFunction.h"

#include "framework/Log.h"
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "script/Lua40Library.h"
#include "script/LuaErrorHook.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

// Shared by every function below and not owned here: nothing in this code deletes it. Null until
// SetManager gives one.
CScriptManager* g_manager = nullptr;

// Null for a missing manager as well as for a missing core, so a caller that gets a core may use
// g_manager without testing it again.
CScriptCore* Core() { return g_manager ? g_manager->GetCore() : nullptr; }

const char* OrEmpty(const char* text) { return text ? text : ""; }

// One Lua global the engine reads or writes.
struct GlobalValue {
    // Borrowed, not copied: the name must stay valid until the Lua access is over.
    const char* name;
    int type = LUA_TNIL;  // LUA_TNIL, LUA_TNUMBER or LUA_TSTRING
    double number = 0;
    std::string text{};
};

// Handed to Lua as a bare pointer. The failed flag brings a C++ failure back out, because an
// exception must not travel through Lua's own C frames.
struct GlobalsWork {
    std::vector<GlobalValue>* values;
    bool failed = false;
};

// An entry of any type other than number or string is written as nil, which removes the global.
// Text goes in with its length, so zero bytes inside it survive.
int WriteGlobalsWork(lua_State* L)
{
    auto* work = static_cast<GlobalsWork*>(lua_touserdata(L, 1));
    for (const GlobalValue& value : *work->values) {
        if (value.type == LUA_TNUMBER)
            lua_pushnumber(L, value.number);
        else if (value.type == LUA_TSTRING)
            lua_pushlstring(L, value.text.data(), value.text.size());
        else
            lua_pushnil(L);
        lua_setglobal(L, value.name);
    }
    return 0;
}

// Every Lua call comes before the copies, so an error never skips a C++ object.
int ReadGlobalsWork(lua_State* L)
{
    auto* work = static_cast<GlobalsWork*>(lua_touserdata(L, 1));
    // Drops the work pointer from the stack so that the first global lands at index 1, matching
    // the counter in the copy loop. The lists read here hold at most eight names, well within the
    // 20 free slots Lua guarantees a C function.
    lua_settop(L, 0);
    for (const GlobalValue& value : *work->values)
        lua_getglobal(L, value.name);
    try {
        int index = 1;
        for (GlobalValue& value : *work->values) {
            // lua_isstring also accepts numbers, so a global holding 5 comes back as LUA_TSTRING
            // with text and number both filled. Reading never yields LUA_TNUMBER.
            value.type = lua_isstring(L, index) ? LUA_TSTRING : LUA_TNIL;
            if (value.type == LUA_TSTRING)
                value.text = LuaToText(L, index);
            // Gives 0 for nil or for text that is no number; the text "12" gives 12.
            value.number = lua_tonumber(L, index);
            ++index;
        }
    } catch (const std::exception&) {
        // Copying text can run out of memory; the flag makes AccessGlobals answer false instead of
        // letting the exception reach Lua.
        work->failed = true;
    }
    return 0;
}

// False when there is no Lua state or Lua refused; the error is logged then.
bool AccessGlobals(std::vector<GlobalValue>& values, lua_CFunction function)
{
    if (!g_manager || !g_manager->GetLuaState())
        return false;
    GlobalsWork work{&values};
    try {
        LuaEngineWork(g_manager->GetLuaState(), function, &work);
    } catch (const std::exception&) {
        return false;
    }
    return !work.failed;
}

// Null text becomes a nil entry, so writing it clears the global; empty text is stored as an empty
// string. RestaureWarpState relies on the difference when it tests the level file.
GlobalValue Text(const char* name, const char* text)
{
    return text ? GlobalValue{name, LUA_TSTRING, 0, text} : GlobalValue{name};
}

GlobalValue Number(const char* name, float number) { return GlobalValue{name, LUA_TNUMBER, number}; }

// Puts the four place names in front of whatever view values came in and writes them all in one
// Lua call. A null name clears its global, so no name from an earlier save is left behind.
bool WriteNames(std::vector<GlobalValue> values, const char* levelFile, const char* level, const char* decor,
                const char* scene)
{
    values.insert(values.begin(), {Text("CurLevelFile", levelFile), Text("CurLevel", level), Text("CurDecor", decor),
                                   Text("CurScene", scene)});
    return AccessGlobals(values, WriteGlobalsWork);
}

// The order is a contract: 0 to 3 rotation, 4 to 6 position, 7 field of view. RestaureOrientation
// uses the same list to name what it reads and then picks the values by index.
std::vector<GlobalValue> ViewGlobals(const CQuaternion& rotation, const C3DVector& position, float fov)
{
    return {Number("CurViewQuaternion0", rotation.x), Number("CurViewQuaternion1", rotation.y),
            Number("CurViewQuaternion2", rotation.z), Number("CurViewQuaternion3", rotation.w),
            Number("CurViewTranslation0", position.x), Number("CurViewTranslation1", position.y),
            Number("CurViewTranslation2", position.z), Number("CurViewFOV", fov)};
}

int32_t Flag(bool value) { return value ? 1 : 0; }

}  // namespace

void CScriptFunction::SetManager(CScriptManager* manager) { g_manager = manager; }
CScriptManager* CScriptFunction::GetManager() { return g_manager; }

// Engine commands, log, random numbers and clock.

std::optional<std::string> CScriptFunction::SendCommand(const char* command, const char* argument)
{
    CScriptCore* core = Core();
    return core ? core->ExecuteCommand(command, argument) : std::nullopt;
}

void CScriptFunction::ExitGame()
{
    if (CScriptCore* core = Core())
        core->ExitGame();
}

void CScriptFunction::Log(const char* text)
{
    // The "%s" keeps percent signs in a script's text from being taken as format codes.
    if (text)
        LogMessage("%s", text);
}

// (r * k) * n in single precision: n itself comes only for the draw 32767.
uint32_t CScriptFunction::Random(int32_t n)
{
    const float k = 1.0f / 32767.0f;
    const float value = static_cast<float>(Platform::Random()) * k * static_cast<float>(n);
    // Goes through a signed integer because converting a negative float straight to unsigned is
    // undefined. With n = 10, a draw of 16384 makes about 5.0002 before the conversion; a negative
    // n ends as a large unsigned number.
    return static_cast<uint32_t>(FloatToInt<int32_t>(value));
}

double CScriptFunction::SeedRandom(int32_t seed)
{
    // -1 asks for the clock as seed. The seed really used is returned, so a script can learn it; a
    // clock value stays positive even above 2147483647, while other seeds come back with their
    // sign.
    const uint32_t used = seed == -1 ? Platform::TimeGetTime() : static_cast<uint32_t>(seed);
    Platform::SeedRandom(used);
    return seed == -1 ? static_cast<double>(used) : static_cast<double>(seed);
}

uint32_t CScriptFunction::GetTime()
{
    CScriptCore* core = Core();
    return core ? core->GetTime() : 0;
}

std::string CScriptFunction::BuildCmnPath(const char* name)
{
    CScriptCore* core = Core();
    // The root already ends with a backslash. Root "D:\Game\" and name "a.txt" give
    // "D:\Game\CMN\CMN\a.txt"; a null name gives the folder alone.
    return core ? core->GetRootPath() + "CMN\\" + "CMN\\" + OrEmpty(name) : std::string();
}

int32_t CScriptFunction::ReInitGame()
{
    CScriptCore* core = Core();
    // Nothing has been cleared yet when the reload fails. If the scripts' ReInit fails further
    // down, the save variables are already gone and the last two steps are skipped.
    if (!core || !core->ReloadInterface())
        return -1;
    core->ClearSaveVariables();
    if (!g_manager->ReInit())
        return -1;
    core->ClearIdleAnimations();
    core->CreateCaptureTool();
    return 0;
}

// Memo variables.

int32_t CScriptFunction::SetSectionMemoVar(const char* section, const char* key, const char* value)
{
    CScriptCore* core = Core();
    // A null value is written as empty text. That write can succeed, yet GetSectionMemoVar will
    // then report the key as missing, since it treats an empty value as a failure.
    if (core && section && key && core->SetSectionMemoVar(section, key, OrEmpty(value)))
        return 0;
    LogMessage("%s", OrEmpty(key));
    LogMessage("\nErreur ( CScriptFunction \\ SetMemoVar ) : Erreur ecriture variable mémo !\n");
    return -1;
}

std::optional<std::string> CScriptFunction::GetSectionMemoVar(const char* section, const char* key)
{
    constexpr size_t kMaxValue = 259;  // what the profile functions' buffer holds
    std::string value;
    CScriptCore* core = Core();
    if (core && section && key && core->GetSectionMemoVar(section, key, value) && !value.empty()) {
        // Longer values are cut rather than refused: 300 bytes come back as the first 259.
        if (value.size() > kMaxValue)
            value.resize(kMaxValue);
        return value;
    }
    LogMessage("%s", OrEmpty(key));
    LogMessage("\nErreur ( CScriptFunction \\ GetMemoVar ) : Erreur lecture variable mémo !\n");
    return std::nullopt;
}

int32_t CScriptFunction::SetMemoVar(const char* key, const char* value) { return SetSectionMemoVar("OPTION", key, value); }

std::optional<std::string> CScriptFunction::GetMemoVar(const char* key) { return GetSectionMemoVar("OPTION", key); }

// Mouse and cursor.

int32_t CScriptFunction::SetMousePos(int32_t x, int32_t y)
{
    // Goes straight to the mouse, so unlike CenterMouse it works without a core.
    GetMouse().SetPosition(x, y);
    return 0;
}

double CScriptFunction::GetMouseX()
{
    CScriptCore* core = Core();
    return core ? core->GetMouseX() : 0;
}

double CScriptFunction::GetMouseY()
{
    CScriptCore* core = Core();
    return core ? core->GetMouseY() : 0;
}

int32_t CScriptFunction::CenterMouse()
{
    // The halves are truncated: a screen 1023 wide gives 511. The answer is 0 even when there is
    // no core and the mouse has not moved.
    if (CScriptCore* core = Core())
        GetMouse().SetPosition(static_cast<int32_t>(core->GetScreenWidth() * 0.5),
                               static_cast<int32_t>(core->GetScreenHeight() * 0.5));
    return 0;
}

void CScriptFunction::CenterView(int32_t flag)
{
    // Only exactly 1 turns it on; 2 turns it off. ShowCursor differs and takes any nonzero flag as
    // on.
    if (CScriptCore* core = Core())
        core->CenterView(flag == 1);
}

int32_t CScriptFunction::SetCursor(int32_t index, const char* spriteFile)
{
    CScriptCore* core = Core();
    return core && spriteFile && core->Cursor(index, spriteFile) ? 0 : -1;
}

void CScriptFunction::ReleaseCursor()
{
    if (CScriptCore* core = Core())
        core->ReleaseCursor();
}

// The cursor changes only when the interface's script handles the action.
int32_t CScriptFunction::ChangeCursor(int32_t index)
{
    CScriptCore* core = Core();
    // The interface must exist before its script id is asked for in the notification below.
    if (!core || !core->HasInterface())
        return -1;
    g_manager->PostActionNotify(core->GetInterfaceScriptId(), "dummy", "SetCursor", 0, index);
    return 0;
}

int32_t CScriptFunction::ShowCursor(int32_t flag)
{
    if (CScriptCore* core = Core())
        core->ShowCursor(flag != 0);
    return 0;
}

// Levels, scenes and views.

const char* CScriptFunction::GetCurLevelName()
{
    // Hands out the core's own pointer, which may be null. The getters returning std::string turn
    // null into empty text instead.
    CScriptCore* core = Core();
    return core ? core->GetCurLevelName() : nullptr;
}

const char* CScriptFunction::GetLevelName()
{
    GetCurLevelName();
    return nullptr;
}

std::string CScriptFunction::GetCurLevelFileName()
{
    CScriptCore* core = Core();
    return core ? OrEmpty(core->GetCurLevelFileName()) : "";
}

std::string CScriptFunction::GetCurDecorName()
{
    CScriptCore* core = Core();
    return core ? OrEmpty(core->GetCurDecorName()) : "";
}

std::string CScriptFunction::GetCurSceneName()
{
    CScriptCore* core = Core();
    return core ? OrEmpty(core->GetCurSceneName()) : "";
}

std::string CScriptFunction::GetCurSceneName2()
{
    CScriptCore* core = Core();
    // Joined without a separator: shortcut "AB" and scene "12" give "AB12". A null part adds
    // nothing.
    return core ? std::string(OrEmpty(core->GetCurDecorShortCut())) + OrEmpty(core->GetCurSceneName()) : "";
}

std::string CScriptFunction::GetLastDecorName()
{
    CScriptCore* core = Core();
    return core ? OrEmpty(core->GetLastDecorName()) : "";
}

std::string CScriptFunction::GetLastSceneName()
{
    CScriptCore* core = Core();
    return core ? OrEmpty(core->GetLastSceneName()) : "";
}

const char* CScriptFunction::GetCurDecorShortCut()
{
    CScriptCore* core = Core();
    return core ? core->GetCurDecorShortCut() : nullptr;
}

std::string CScriptFunction::GetLastDecorShortCut()
{
    CScriptCore* core = Core();
    return core ? OrEmpty(core->GetLastDecorShortCut()) : "";
}

int32_t CScriptFunction::LoadLevel(const char* file)
{
    CScriptCore* core = Core();
    return core && file && core->LoadLevel(file) ? 0 : -1;
}

int32_t CScriptFunction::SetStateLevel(const char* level, const char* decor, const char* scene, const char* view)
{
    if (CScriptCore* core = Core()) {
        // Reaches the current interface before the change of place is queued, and has no effect
        // when there is no current interface.
        core->InterfaceCommand("SetHandleIsolatedZone", "1");
        core->SetStateLevel(OrEmpty(level), OrEmpty(decor), OrEmpty(scene), OrEmpty(view));
    }
    return 0;
}

int32_t CScriptFunction::DestroyLevel(const char* level)
{
    CScriptCore* core = Core();
    if (!core || !level)
        return -1;
    core->DestroyLevel(level);
    return 0;
}

int32_t CScriptFunction::DestroyAllLevel()
{
    if (CScriptCore* core = Core())
        core->DestroyAllLevels();
    return 0;
}

int32_t CScriptFunction::DestroyAllLevelIm() { return -1; }

int32_t CScriptFunction::SetCameraView(const char* view, int32_t smooth)
{
    CScriptCore* core = Core();
    return core && view && core->SetCameraView(view, smooth != 0) ? 0 : -1;
}

int32_t CScriptFunction::SetCurCamera(CScript* script, float qx, float qy, float qz, float qw, float tx, float ty,
                                      float tz, float fov)
{
    CScriptCore* core = Core();
    // The script is tested for null only; the camera values do not depend on it.
    if (!script || !core)
        return -1;
    core->SetCurCamera(CQuaternion{qx, qy, qz, qw}, C3DVector{tx, ty, tz}, fov);
    return 0;
}

// The saved view state.

int32_t CScriptFunction::SaveWarpState()
{
    CScriptCore* core = Core();
    if (!core)
        return 0;
    std::vector<GlobalValue> view;
    const bool hasScene = core->HasCurScene();
    // Only a panorama's view is saved. For other scene types the list stays empty, so the names
    // are replaced while the view globals keep their earlier values.
    if (hasScene && core->GetCurSceneType() == 0) {
        // Presets matter here: a scene without a panorama leaves them untouched. The saved
        // rotation is then 0, 0, 0, 1, which RestaureOrientation accepts because it is not four
        // zeros.
        CQuaternion rotation{0, 0, 0, 1};
        C3DVector position{0, 0, 0};
        core->GetViewRotation(rotation);
        core->GetViewPosition(position);
        view = ViewGlobals(rotation, position, core->GetViewFOV());
    }
    WriteNames(std::move(view), core->GetCurLevelFileName(), core->GetCurLevelName(), core->GetCurDecorName(),
               core->GetCurSceneName());
    // The names were written all the same, and the answer stays 0; the missing scene is only
    // logged.
    if (!hasScene)
        LogMessage("Bad scene ptr : savewarpstate");
    return 0;
}

// A missing rotation or position leaves the view globals as they were.
int32_t CScriptFunction::SaveWarpStateValues(const char* levelFile, const char* level, const char* decor,
                                             const char* scene, CQuaternion* rotation, C3DVector* position, float fov)
{
    std::vector<GlobalValue> view;
    // The field of view is not stored on its own: without both pointers, fov is ignored.
    if (rotation && position)
        view = ViewGlobals(*rotation, *position, fov);
    WriteNames(std::move(view), levelFile, level, decor, scene);
    return 0;
}

int32_t CScriptFunction::RestaureWarpStateSceneUnactivate()
{
    CScriptCore* core = Core();
    // The scene is deactivated before the saved names are looked at, so it stays deactivated even
    // when the restore then answers -1.
    if (core && core->HasCurScene())
        core->DeactivateCurScene();
    return RestaureWarpState();
}

// Without a saved level file there is nothing to go back to.
int32_t CScriptFunction::RestaureWarpState()
{
    CScriptCore* core = Core();
    // The order fixes the indexes used below. Only the level file is required; any other name that
    // was never saved is passed on as empty text.
    std::vector<GlobalValue> names = {{"CurLevelFile"}, {"CurLevel"}, {"CurDecor"}, {"CurScene"}};
    if (!core || !AccessGlobals(names, ReadGlobalsWork) || names[0].type != LUA_TSTRING)
        return -1;
    // The level has to be requested before the state that refers to it. A refused load ends here,
    // so no change of place is queued for it.
    if (!core->LoadLevel(names[0].text.c_str()))
        return -1;
    // The view is left empty; the saved orientation comes back only through RestaureOrientation.
    core->SetStateLevel(names[1].text.c_str(), names[2].text.c_str(), names[3].text.c_str(), "");
    return 0;
}

// A rotation of four zeros is no rotation: an orientation never saved is not applied.
int32_t CScriptFunction::RestaureOrientation()
{
    CScriptCore* core = Core();
    if (!core || !core->HasCurScene()) {
        LogMessage("Bad scene ptr : resaureorientation");
        return 0;
    }
    if (core->GetCurSceneType() != 0)
        return 0;
    // The zeros are placeholders; the list is built for its names, and the read replaces each
    // number. Globals that do not exist read as 0, which is what the four-zero test below catches.
    std::vector<GlobalValue> view = ViewGlobals(CQuaternion{0, 0, 0, 0}, C3DVector{}, 0);
    if (!AccessGlobals(view, ReadGlobalsWork))
        return 0;
    const auto f = [&view](int i) { return static_cast<float>(view[i].number); };
    const CQuaternion rotation{f(0), f(1), f(2), f(3)};
    if (rotation.x == 0 && rotation.y == 0 && rotation.z == 0 && rotation.w == 0)
        return 0;
    core->SetCurCamera(rotation, C3DVector{f(4), f(5), f(6)}, f(7));
    return 0;
}

// Engine state and utilities.

void CScriptFunction::SubTitleBaseTime(float time)
{
    if (CScriptCore* core = Core())
        core->SetSubtitleBaseTime(time);
}

void CScriptFunction::EnableAmbianceDuringVideo()
{
    if (CScriptCore* core = Core())
        core->SetAmbianceDuringVideo(true);
}

void CScriptFunction::DisableAmbianceDuringVideo()
{
    if (CScriptCore* core = Core())
        core->SetAmbianceDuringVideo(false);
}

int32_t CScriptFunction::IsVideoPlaying()
{
    CScriptCore* core = Core();
    return Flag(core && core->IsVideoPlaying());
}

int32_t CScriptFunction::IsTransitionRunning()
{
    CScriptCore* core = Core();
    return Flag(core && core->IsTransitionRunning());
}

int32_t CScriptFunction::IsRenderHardware()
{
    CScriptCore* core = Core();
    return Flag(core && core->IsRenderHardware());
}

int32_t CScriptFunction::IsSmoothChangingView()
{
    CScriptCore* core = Core();
    if (!core || !core->HasCurScene()) {
        LogMessage("IsSmoothChangingView : bad scene ptr");
        return 0;
    }
    // The core tells whether the view has come to rest, so the answer is inverted. Without a scene
    // it is 0, the same as a view at rest.
    return Flag(!core->IsViewSettled());
}

void CScriptFunction::PlaySequence(const char* file)
{
    CScriptCore* core = Core();
    if (core && file)
        core->PlaySequence(file);
}

int32_t CScriptFunction::IsSequenceRunning()
{
    CScriptCore* core = Core();
    return Flag(core && core->IsSequenceRunning());
}

void CScriptFunction::SetGameVersion(int32_t major, int32_t minor, int32_t patch)
{
    if (CScriptCore* core = Core())
        core->SetGameVersion(major, minor, patch);
}

std::string CScriptFunction::GetGameVersion()
{
    int32_t major = 0, minor = 0, patch = 0;
    if (CScriptCore* core = Core())
        core->GetGameVersion(major, minor, patch);
    // Room for the worst case: three numbers of 11 characters, two dots and the end mark take 36
    // bytes. Without a core the text is "0.0.0".
    char text[40];
    std::snprintf(text, sizeof(text), "%1d.%1d.%1d", major, minor, patch);
    return text;
}

void CScriptFunction::StartTransition(int32_t id)
{
    if (CScriptCore* core = Core())
        core->StartTransition(id);
}

void CScriptFunction::SkipFlips(int32_t count)
{
    if (CScriptCore* core = Core())
        core->SkipFlips(count);
}

int32_t CScriptFunction::SetStateTransition(int32_t state)
{
    // Any state other than 1 is passed on as 0.
    if (CScriptCore* core = Core())
        core->SetStateTransition(state == 1 ? 1 : 0);
    return 0;
}

int32_t CScriptFunction::StartVideo(const char* file, const char* subtitleFile)
{
    return StartVideo2(file, subtitleFile, 0, 0, 0);
}

int32_t CScriptFunction::StartVideo2(const char* file, const char* subtitleFile, int32_t red, int32_t green,
                                     int32_t blue)
{
    CScriptCore* core = Core();
    if (!core || !file)
        return -1;
    // The cast makes negative values huge, so one test catches both ends and they all become 255.
    // Red 255, green 128, blue -1 give 0xFFFF80FF.
    const auto component = [](int32_t value) { return uint32_t(value) >= 256 ? 255u : uint32_t(value); };
    const uint32_t colour = 0xFF000000u | component(red) << 16 | component(green) << 8 | component(blue);
    core->PlayVideo(file, -1, -1, -1, -1, OrEmpty(subtitleFile), colour);
    return 0;
}

int32_t CScriptFunction::IsDevMode()
{
    CScriptCore* core = Core();
    return Flag(core && core->IsDevMode());
}

int32_t CScriptFunction::IsDemoMode()
{
    CScriptCore* core = Core();
    return Flag(core && core->IsDemoMode());
}

int32_t CScriptFunction::GfxEngineUpdate(int32_t hardware, int32_t sprites32, int32_t screen32, int32_t resolution,
                                         double)
{
    // The four settings go to the OPTION section before the display reset is requested. A failed
    // write is only logged: the reset is still requested and the answer is still 1.
    SetMemoVar("bUseHardware", std::to_string(hardware).c_str());
    SetMemoVar("bUse32BitsSprites", std::to_string(sprites32).c_str());
    SetMemoVar("bUse32BitsScreen", std::to_string(screen32).c_str());
    SetMemoVar("bScreenResolution", std::to_string(resolution).c_str());
    if (CScriptCore* core = Core())
        core->RequestResetDisplay();
    return 1;
}

// The script stays loaded until the manager is released.
int32_t CScriptFunction::ExecuteScript(const char* file)
{
    if (!g_manager)
        return -1;
    // Each call takes a new id, so running the same file twice makes two scripts. This needs the
    // manager but no core.
    const int32_t id = CScriptManager::NewScriptId();
    if (!g_manager->CreateScript(nullptr, id, file))
        return -1;
    g_manager->InitializeScript(id);
    return 0;
}

// The integer part of the longest decimal prefix after blanks; 0 without one.
double CScriptFunction::ToNumber(const char* text)
{
    if (!text)
        return 0;
    // Blanks and the sign are handled by hand because std::from_chars skips no blanks and refuses
    // a leading plus.
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // Demands a digit, or a point followed by one. Without this test from_chars would accept "inf"
    // and "nan"; a second sign, as in "--5", also ends here with 0.
    if (!((*text >= '0' && *text <= '9') || (*text == '.' && text[1] >= '0' && text[1] <= '9')))
        return 0;
    double value = 0;
    // Stops at the first character that does not fit: "-12.9abc" ends as -12 and "1e3" as 1000. A
    // number out of range leaves value at 0.
    std::from_chars(text, text + std::char_traits<char>::length(text), value, std::chars_format::general);
    value = std::trunc(value);
    return negative ? -value + 0.0 : value;  // never -0
}

// The argument is single precision, so large whole numbers are already rounded on entry: 16777217
// arrives as 16777216.
std::string CScriptFunction::ToString(float number) { return std::to_string(FloatToInt<int32_t>(number)); }

int32_t CScriptFunction::And(double a, double b)
{
    // The 64-bit step lets numbers above 2147483647 keep their low 32 bits: 4294967295 and 255
    // give 255. The result is signed, so 4294967295 with itself gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(FloatToInt<int64_t>(a)) & static_cast<uint32_t>(FloatToInt<int64_t>(b)));
}

int32_t CScriptFunction::Or(double a, double b)
{
    // Same conversion as And: 2147483648 or 1 sets the top bit and gives -2147483647.
    return static_cast<int32_t>(static_cast<uint32_t>(FloatToInt<int64_t>(a)) | static_cast<uint32_t>(FloatToInt<int64_t>(b)));
}

bool CScriptFunction::GetGlobalNumber(const char* name, float& value)
{
    std::vector<GlobalValue> values{GlobalValue{name}};
    // False means Lua could not be reached, and value is untouched. A missing global is no
    // failure: it gives 0 and true.
    if (!AccessGlobals(values, ReadGlobalsWork))
        return false;
    value = static_cast<float>(values[0].number);
    return true;
}

bool CScriptFunction::GetGlobalBool(const char* name, bool& value)
{
    std::vector<GlobalValue> values{GlobalValue{name}};
    if (!AccessGlobals(values, ReadGlobalsWork))
        return false;
    // Only 1 counts as true, the number SetGlobalBool writes; a global holding 2 reads as false.
    value = values[0].number == 1;
    return true;
}

bool CScriptFunction::GetGlobalString(const char* name, std::string& value)
{
    std::vector<GlobalValue> values{GlobalValue{name}};
    if (!AccessGlobals(values, ReadGlobalsWork))
        return false;
    // A global holding a number arrives as its text, and a missing one as empty text with the
    // answer still true.
    value = values[0].text;
    return true;
}

bool CScriptFunction::SetGlobalNumber(const char* name, float value)
{
    std::vector<GlobalValue> values{Number(name, value)};
    return AccessGlobals(values, WriteGlobalsWork);
}

bool CScriptFunction::SetGlobalBool(const char* name, bool value) { return SetGlobalNumber(name, value ? 1.0f : 0.0f); }

bool CScriptFunction::SetGlobalString(const char* name, const char* value)
{
    // Null text removes the global, while "" stores an empty string.
    std::vector<GlobalValue> values{Text(name, value)};
    return AccessGlobals(values, WriteGlobalsWork);
}

namespace {

struct TableFieldWork {
    const char* table;
    const char* key;
    bool found = false;
    double number = 0;
};

int ReadTableFieldWork(lua_State* L)
{
    auto* work = static_cast<TableFieldWork*>(lua_touserdata(L, 1));
    // Clears the work pointer away so that the table sits at index 1 and its field at index 2.
    lua_settop(L, 0);
    lua_getglobal(L, work->table);
    if (!lua_istable(L, 1))
        return 0;
    lua_getfield(L, 1, work->key);
    // Stricter than ReadGlobalsWork: a field holding the text "5" does not count as found,
    // although lua_tonumber would convert it.
    work->found = lua_type(L, 2) == LUA_TNUMBER;
    work->number = lua_tonumber(L, 2);
    return 0;
}

struct GlobalTypeWork {
    const char* name;
    int type = LUA_TNIL;
};

int ReadGlobalTypeWork(lua_State* L)
{
    auto* work = static_cast<GlobalTypeWork*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getglobal(L, work->name);
    work->type = lua_type(L, 1);
    // Lua 4.0 has no boolean type and its comparisons give 1 or nil, so true is reported as a
    // number and false as nil.
    if (work->type == LUA_TBOOLEAN)
        work->type = lua_toboolean(L, 1) ? LUA_TNUMBER : LUA_TNIL;
    return 0;
}

// Runs work on the open Lua state; false when there is none or Lua refused.
bool RunGlobalWork(lua_CFunction function, void* work)
{
    // The work functions run this way store only plain values, so they need no failure flag like
    // the one AccessGlobals checks.
    if (!g_manager || !g_manager->GetLuaState())
        return false;
    try {
        LuaEngineWork(g_manager->GetLuaState(), function, work);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

bool CScriptFunction::GetGlobalTableNumber(const char* table, const char* key, float& value)
{
    if (!table || !key)
        return false;
    TableFieldWork work{table, key};
    if (!RunGlobalWork(ReadTableFieldWork, &work))
        return false;
    // A missing table or a field that is no number keeps the caller's value, yet the answer is
    // true. GetGlobalNumber would overwrite it with 0, so a preset default works only here.
    if (work.found)
        value = static_cast<float>(work.number);
    return true;
}

int CScriptFunction::GetGlobalType(const char* name)
{
    GlobalTypeWork work{name};
    // A null name, an unreachable Lua state and a global that is not set all give LUA_TNIL, so the
    // caller cannot tell them apart.
    if (!name || !RunGlobalWork(ReadGlobalTypeWork, &work))
        return LUA_TNIL;
    return work.type;
}
