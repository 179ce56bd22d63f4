/*
 * Ties a script file to the Lua global table named after it and passes engine events to the
 * functions in that table. Create runs the file and notes in m_has which notify functions the
 * table holds; Initialize then stores the object in the table as "this" and runs the script's own
 * Initialize. After that, Update and the notify methods go through CallEntryPoint, which logs a
 * failed lookup and returns an empty optional. Each caller decides for itself what a missing
 * function or a failed call means.
 */
#include "script/Script.h"

#include "framework/Log.h"
#include "script/LuaDebuggerServer.h"
#include "script/LuaErrorHook.h"
#include "script/LuaFunctionCall.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjects.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace {

// The position in this list is the index into m_has that the notify methods test, so the order has
// to match their constants and the count has to match the loop in ReadEntryPointsWork.
const char* const kEntryPointNames[] = {"ZoneClicNotify", "SoundNotify",  "SpriteAnimNotify",
                                        "SpriteNotify",   "ActionNotify", "WidgetNotify"};

struct EntryPointsWork {
    const char* table;
    bool* has;
};

int ReadEntryPointsWork(lua_State* L)
{
    // The work struct lives on the caller's stack and is reached through its pointer. Indexing
    // raises a Lua error if the global is nil, which ReadEntryPoints receives as an exception.
    auto* work = static_cast<EntryPointsWork*>(lua_touserdata(L, 1));
    lua_getfield(L, LUA_GLOBALSINDEX, work->table);
    for (int i = 0; i < 6; ++i) {
        lua_getfield(L, -1, kEntryPointNames[i]);
        // Anything but nil counts as present, even a value that cannot be called; that case shows
        // up later as an answer with called false.
        work->has[i] = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    return 0;
}

struct ThisWork {
    const char* table;
    CScript* script;
};

int SetThisWork(lua_State* L)
{
    auto* work = static_cast<ThisWork*>(lua_touserdata(L, 1));
    lua_getfield(L, LUA_GLOBALSINDEX, work->table);
    PushScriptObject(L, work->script, "CScript");
    lua_setfield(L, -2, "this");
    return 0;
}

std::string ToUpper(const char* text)
{
    // Works byte by byte; the unsigned parameter keeps std::toupper defined for bytes above 127.
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

}  // namespace

CScript::CScript(CScriptManager& manager) : m_manager(manager) {}

CScript::~CScript()
{
    // SetThisWork handed this pointer to PushScriptObject, so ForgetScriptObject has to be told as
    // well when the object goes.
    Destroy();
    ForgetScriptObject(this);
}

void CScript::Destroy()
{
    // With the flags cleared the notify methods return early, and the empty name lets Create be
    // used again. The Lua table is not touched.
    std::fill(std::begin(m_has), std::end(m_has), false);
    m_tableName.clear();
}

std::string CScript::TableNameOf(const std::string& upperPath)
{
    // "SCRIPTS\MENU.LUA" gives "MENU". The last four characters go whatever they are, and a name
    // shorter than four stays whole.
    const size_t slash = upperPath.rfind('\\');
    std::string name = slash == std::string::npos ? upperPath : upperPath.substr(slash + 1);
    if (name.size() >= 4)
        name.resize(name.size() - 4);
    return name;
}

bool CScript::Create(CScriptOwner* owner, const char* path)
{
    if (!path || !*path)
        return false;
    const std::string upper = ToUpper(path);
    m_owner = owner;
    // A name that is still set refuses a second Create. It also stays set when the run below
    // fails, so Destroy has to come before another try.
    if (!m_tableName.empty())
        return false;
    m_tableName = TableNameOf(upper);
    if (m_manager.RunScriptFile(upper, &m_sourcePath) != kLuaOk)
        return false;
    return ReadEntryPoints();
}

bool CScript::ReadEntryPoints()
{
    EntryPointsWork work{m_tableName.c_str(), m_has};
    try {
        LuaEngineWork(m_manager.GetLuaState(), ReadEntryPointsWork, &work);
        return true;
    } catch (const std::exception&) {
        // A file that ran but made no table of its name: the script is not created.
        LogMessage("Erreur ( CScript \\ Create ) : L'execution du script %s a rencontrée une erreur !",
                   m_sourcePath.c_str());
        std::fill(std::begin(m_has), std::end(m_has), false);
        return false;
    }
}

bool CScript::RunText(const char* function)
{
    // Builds a small chunk such as "MENU.Initialize()". What the function returns is ignored; the
    // result tells whether the chunk ran without an error.
    const std::string text = m_tableName + "." + function + "()";
    const CDebuggerSourceScope debugged(m_sourcePath);
    return LuaDoString(m_manager.GetLuaState(), text.c_str()) == kLuaOk;
}

bool CScript::Initialize()
{
    ThisWork work{m_tableName.c_str(), this};
    try {
        // "this" has to be in the table before the script's Initialize runs, so that the function
        // can use it.
        LuaEngineWork(m_manager.GetLuaState(), SetThisWork, &work);
        return RunText("Initialize");
    } catch (const std::exception&) {
        LogMessage("Erreur ( CScript \\ Initialize ) : L'execution d'une fonction du script %s a rencontrée une erreur !",
                   m_tableName.c_str());
        return false;
    }
}

bool CScript::UnInitialize() { return RunText("UnInitialize"); }

// Nothing when the engine's own lookup failed; that is logged here.
std::optional<LuaAnswer> CScript::CallEntryPoint(const char* function, const std::vector<LuaArgument>& arguments,
                                                 int results)
{
    // An empty optional means the lookup threw. An error inside the script function does not end
    // up here but in the answer's status.
    try {
        const CDebuggerSourceScope debugged(m_sourcePath);
        return CallLuaFunction(m_manager.GetLuaState(), m_tableName.c_str(), function, arguments, results);
    } catch (const std::exception&) {
        LogMessage("Erreur dans CScript::%s() : l'exécution d'une fonction du script %s a rencontré une erreur !",
                   function, m_tableName.c_str());
        return std::nullopt;
    }
}

bool CScript::Update(uint32_t milliseconds)
{
    const auto answer = CallEntryPoint("Update", {LuaArgument::Number(milliseconds)}, 1);
    // With no function to call the result is true. Once one ran, nil, 0 or an error gives false,
    // while true or the string "1" counts as nonzero.
    return !answer || !answer->called || answer->NonZeroNumber();
}

bool CScript::ZoneClicNotify(const char* zone, bool over, bool clicked)
{
    // A script without this function answers true, as does a failed lookup below.
    if (!m_has[kZoneClic])
        return true;
    const auto answer = CallEntryPoint(
        "ZoneClicNotify", {LuaArgument::String(zone), LuaArgument::Flag(over), LuaArgument::Flag(clicked)}, 1);
    return !answer || !answer->called || answer->NonZeroNumber();
}

void CScript::SoundNotify(const char* sound, bool looped, bool ended, uint8_t category)
{
    // No results are requested, so a failure has no effect on the caller.
    if (m_has[kSound])
        CallEntryPoint("SoundNotify",
                       {LuaArgument::String(sound), LuaArgument::Flag(looped), LuaArgument::Flag(ended),
                        LuaArgument::Number(category)},
                       0);
}

void CScript::SpriteAnimNotify(const char* item, const char* anim, bool startEnded, bool loopEnded, bool endEnded)
{
    if (m_has[kSpriteAnim])
        CallEntryPoint("SpriteAnimNotify",
                       {LuaArgument::String(item), LuaArgument::String(anim), LuaArgument::Flag(startEnded),
                        LuaArgument::Flag(loopEnded), LuaArgument::Flag(endEnded)},
                       0);
}

void CScript::SpriteNotify(const char* item, bool over, bool clicked)
{
    if (m_has[kSprite])
        CallEntryPoint("SpriteNotify",
                       {LuaArgument::String(item), LuaArgument::Flag(over), LuaArgument::Flag(clicked)}, 0);
}

// False only for the number 0; an answer that is no function is false too.
bool CScript::ActionNotify(const char* name, const char* action, int32_t value, int32_t value2)
{
    if (!m_has[kAction])
        return true;
    // The value travels inside a pointer and is not read as an address here. value2 goes through
    // uint32_t, so -1 reaches the script as 4294967295.
    void* opaque = reinterpret_cast<void*>(static_cast<intptr_t>(value));
    const auto answer = CallEntryPoint("ActionNotify",
                                       {LuaArgument::String(name), LuaArgument::String(action),
                                        LuaArgument::Pointer(opaque), LuaArgument::Number(static_cast<uint32_t>(value2))},
                                       1);
    if (!answer || !answer->called)
        return false;
    // An error in the function, nil and the string "0" all give true, unlike in Update.
    return !(answer->status == kLuaOk && answer->isNumberValue && answer->number == 0);
}

void CScript::WidgetNotify(const char* widget, const char* event, const char* itemName, const char* value)
{
    if (!m_has[kWidget])
        return;
    const auto answer = CallEntryPoint("WidgetNotify",
                                       {LuaArgument::String(widget), LuaArgument::String(event),
                                        LuaArgument::String(itemName), LuaArgument::String(value)},
                                       0);
    // The flag was set for a value other than nil, so this is reached when the field holds
    // something that is not a function or has changed since Create.
    if (answer && !answer->called)
        LogMessage("Erreur dans CScript::WidgetNotify() : script %s, fonction introuvable !", m_tableName.c_str());
}
