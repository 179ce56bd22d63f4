/*
 * Opens one Lua state, runs the root script in it and passes engine events on to the scripts, kept
 * in a map by id. Create has to come before scripts are loaded or functions called; Release undoes
 * it, and both Create and the destructor start from it. Script text comes through ReadScriptFile,
 * from the host's reader or from disk in developer mode. An event goes to a CScript found by id,
 * or by name to a Lua function through CallNotify; actions can also wait in a queue for
 * FlushActionNotifies. An unknown id is logged and the event dropped.
 */
#include "script/ScriptManager.h"

#include "files/FileManager.h"
#include "framework/Log.h"
#include "platform/PathResolver.h"
#include "script/LuaDebuggerServer.h"
#include "script/LuaErrorHook.h"
#include "script/LuaFunctionCall.h"
#include "script/Script.h"
#include "script/ScriptApi.h"
#include "script/ScriptFunction.h"

#include <exception>
#include <fstream>
#include <iterator>

namespace {

// Written by RememberManager and read by FromLuaState: both must use the same registry key.
const char kManagerKey[] = "engine.scriptManager";
const char kDeveloperFolder[] = "CMN\\CMN\\";

// Belongs to the process and not to a manager, so Release does not restart the numbering.
int32_t g_nextScriptId = 0;

// Called through lua_cpcall, which passes the manager as a light userdata at index 1. Setting a
// registry field can raise a Lua error when memory runs out; in a protected call this becomes a
// status instead of a panic.
int RememberManager(lua_State* L)
{
    lua_pushvalue(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kManagerKey);
    return 0;
}

int RegisterApi(lua_State* L)
{
    RegisterScriptApi(L);
    RegisterEncyclopediaFunctions(L);
    return 0;
}

int CloseApi(lua_State* L)
{
    CloseScriptApi(L);
    CloseEncyclopediaFunctions(L);
    return 0;
}

bool ReadHostFile(const std::string& path, std::string& contents)
{
    // Binary mode keeps line ends and other bytes as they are on disk.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

CScriptManager::~CScriptManager() { Release(); }

int32_t CScriptManager::NewScriptId() { return g_nextScriptId++; }

ScriptFileReader CScriptManager::FileManagerReader(CFileManager& files)
{
    // The reader holds a reference, so the file manager must outlive each copy of it. When the
    // read fails, contents is left as it was.
    return [&files](const std::string& name, std::string& contents) {
        std::vector<uint8_t> bytes;
        if (!files.ReadWholeFile(name.c_str(), bytes))
            return false;
        contents.assign(bytes.begin(), bytes.end());
        return true;
    };
}

CScriptManager* CScriptManager::FromLuaState(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kManagerKey);
    // A state in which no manager was remembered has nil under the key, and lua_touserdata turns
    // that into null. The pop below leaves the caller's stack as it was.
    auto* manager = static_cast<CScriptManager*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return manager;
}

std::string CScriptManager::DeveloperPath(const std::string& path) const
{
    return m_host.dataRoot + kDeveloperFolder + path;
}

bool CScriptManager::ReadScriptFile(const std::string& name, std::string& contents) const
{
    // An unset reader counts as a file that cannot be read; calling an empty std::function would
    // throw.
    if (!m_host.developerMode)
        return m_host.readDataFile && m_host.readDataFile(name, contents);
    // The path is resolved rather than joined and opened as DeveloperPath spells it, so the file
    // read may differ in letter case from the path that is reported.
    const auto hostPath = Platform::ResolvePath(m_host.dataRoot, kDeveloperFolder + name);
    return hostPath && ReadHostFile(*hostPath, contents);
}

int CScriptManager::RunScriptFile(const std::string& path, std::string* sourcePath)
{
    std::string contents;
    const bool read = ReadScriptFile(path, contents);
    if (!m_host.developerMode) {
        if (!read)
            return -1;
        // Set only after a successful read: in normal mode a caller that gets -1 finds its string
        // unchanged.
        if (sourcePath)
            *sourcePath = path;
        const CDebuggerSourceScope debugged(path);
        // The scope above has to stay alive while the chunk runs, so it is a named local and not a
        // temporary.
        return LuaDoBuffer(m_lua, contents, "?");
    }
    const std::string fullPath = DeveloperPath(path);
    // Set before the read is checked, so that an error message can name the file that was looked
    // for.
    if (sourcePath)
        *sourcePath = fullPath;
    // A missing file gives a Lua error status here, not the -1 of normal mode, so Create and
    // ReInit log it.
    if (!read)
        return kLuaErrFile;
    const CDebuggerSourceScope debugged(fullPath);
    // Lua takes a chunk name that starts with "@" as a file name, so its error messages show the
    // path; in normal mode they show only "?".
    return LuaDoBuffer(m_lua, contents, ("@" + fullPath).c_str());
}

bool CScriptManager::Create(const char* rootScript)
{
    // Makes a second Create start from nothing: the old scripts, state and queued actions go
    // first.
    Release();
    m_lua = luaL_newstate();
    if (!m_lua)
        return false;
    InstallLuaPanicHook(m_lua);
    CScriptFunction::SetManager(this);
    // The order matters: the manager is in the registry before the library and the script API are
    // set up. A failure leaves the state open, and the next Release closes it.
    if (lua_cpcall(m_lua, RememberManager, this) != 0 || !OpenLua40Library(m_lua, &m_reader, m_host.dataRoot) ||
        lua_cpcall(m_lua, RegisterApi, nullptr) != 0)
        return false;
    if (m_host.debugger) {
        m_debugger = std::make_unique<CLuaDebuggerServer>(m_host.mainWindow);
        CLuaDebuggerServer::SetInstance(m_debugger.get());
        m_debugger->Connect(m_lua);
    }
    // Without a root script the manager is ready for use, with the libraries and the script API
    // but no script code run.
    if (!rootScript)
        return true;
    m_rootScript = rootScript;
    const int status = RunScriptFile(m_rootScript, &m_rootSource);
    if (status == kLuaOk)
        return true;
    // A root script the file manager cannot open fails without a line of ours.
    if (status != -1)
        LogMessage("%s\nErreur ( CScriptManager \\ Create ) : Création de table de script impossible !",
                   m_rootScript.c_str());
    return false;
}

// The whole file runs again; the old way left its last byte out, which broke
// a file that does not end with a line break.
bool CScriptManager::ReInit()
{
    if (!m_lua || m_rootScript.empty())
        return false;
    std::string sourcePath;
    // Runs in the state that is already open: globals and loaded scripts stay, and the file only
    // redefines what it assigns. The path goes to a local, so m_rootSource keeps the value from
    // Create.
    const int status = RunScriptFile(m_rootScript, &sourcePath);
    if (status == kLuaOk)
        return true;
    if (status != -1)
        LogMessage("CScriptManager::ReInit() : erreur lors de l'exécution de %s", sourcePath.c_str());
    return false;
}

// May be called at any time and more than once, since each part is tested or may be empty. The
// order is debugger, scripts, script API, then the Lua state the others were using.
void CScriptManager::Release()
{
    if (m_debugger) {
        m_debugger->Request(CLuaDebuggerServer::kAddBreakpoint, 0, nullptr);  // the goodbye
        m_debugger->Disconnect();
        m_debugger.reset();
    }
    // begin() is taken again each round, so no iterator is held while a script is being destroyed.
    while (!m_scripts.empty())
        m_scripts.erase(m_scripts.begin());
    if (m_lua) {
        lua_cpcall(m_lua, CloseApi, nullptr);
        lua_close(m_lua);
        m_lua = nullptr;
    }
    // Actions still waiting are dropped, not delivered.
    m_actions.clear();
    // Another manager may have registered itself since. If A is created, then B, releasing A must
    // leave B in place.
    if (CScriptFunction::GetManager() == this)
        CScriptFunction::SetManager(nullptr);
}

CScript* CScriptManager::FindScript(int32_t id) const
{
    const auto it = m_scripts.find(id);
    return it == m_scripts.end() ? nullptr : it->second.get();
}

bool CScriptManager::CreateScript(CScriptOwner* owner, int32_t id, const char* file)
{
    if (!m_lua) {
        LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Erreur objet LUA non ouvert !");
        return false;
    }
    if (!file) {
        LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Argument invalide !");
        return false;
    }
    // An id in use is refused and its script kept; the caller has to destroy that one first.
    if (m_scripts.count(id)) {
        LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Handle de script déja utilisé !");
        return false;
    }
    auto script = std::make_unique<CScript>(*this);
    if (!script->Create(owner, file)) {
        LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script '%s' !", file);
        return false;
    }
    // Stored only once loaded: until then FindScript does not know the id, and a script that fails
    // to load is destroyed on return.
    m_scripts.emplace(id, std::move(script));
    return true;
}

bool CScriptManager::DestroyScript(int32_t id)
{
    if (!m_scripts.erase(id)) {
        LogMessage("Erreur ( CScriptManager \\ DestroyScript ) : Script introuvable !");
        return false;
    }
    return true;
}

bool CScriptManager::InitializeScript(int32_t id)
{
    CScript* script = FindScript(id);
    if (!script) {
        LogMessage("Erreur ( CScriptManager \\ InitializeScript ) : Script introuvable !");
        return false;
    }
    return script->Initialize();
}

bool CScriptManager::UnInitializeScript(int32_t id)
{
    CScript* script = FindScript(id);
    if (!script) {
        LogMessage("Erreur ( CScriptManager \\ UnInitializeScript ) : Script introuvable !");
        return false;
    }
    return script->UnInitialize();
}

bool CScriptManager::ScriptUpdate(int32_t id, int32_t milliseconds)
{
    CScript* script = FindScript(id);
    if (!script) {
        LogMessage("Erreur ( CScriptManager \\ ScriptUpdate ) : Script introuvable !");
        return false;
    }
    return script->Update(static_cast<uint32_t>(milliseconds));
}

bool CScriptManager::ZoneClicNotifyScript(int32_t id, const char* zone, bool over, bool clicked)
{
    CScript* script = FindScript(id);
    if (!script) {
        LogMessage("Erreur ( CScriptManager \\ ZoneClicNotifyScript ) : Script introuvable !");
        return false;
    }
    return script->ZoneClicNotify(zone, over, clicked);
}

void CScriptManager::SoundNotifyScript(int32_t id, const char* sound, bool looped, bool ended, uint8_t category)
{
    if (CScript* script = FindScript(id))
        script->SoundNotify(sound, looped, ended, category);
    else
        LogMessage("Erreur ( CScriptManager \\ SoundNotifyScript ) : Script introuvable !");
}

void CScriptManager::SpriteAnimNotifyScript(int32_t id, const char* item, const char* anim, bool startEnded,
                                            bool loopEnded, bool endEnded)
{
    if (CScript* script = FindScript(id))
        script->SpriteAnimNotify(item, anim, startEnded, loopEnded, endEnded);
    else
        LogMessage("Erreur ( CScriptManager \\ SpriteAnimNotifyScript ) : Script introuvable !");
}

void CScriptManager::SpriteNotifyScript(int32_t id, const char* item, bool over, bool clicked)
{
    if (CScript* script = FindScript(id))
        script->SpriteNotify(item, over, clicked);
    else
        LogMessage("Erreur ( CScriptManager \\ SpriteNotifyScript ) : Script introuvable !");
}

bool CScriptManager::ActionNotifyScript(int32_t id, const char* name, const char* action, int32_t value,
                                        int32_t value2)
{
    CScript* script = FindScript(id);
    if (!script) {
        LogMessage("Erreur ( CScriptManager \\ ActionNotifyScript ) : Script introuvable !");
        return false;
    }
    return script->ActionNotify(name, action, value, value2);
}

void CScriptManager::WidgetNotifyScript(int32_t id, const char* widget, const char* event, const char* itemName,
                                        const char* value)
{
    if (CScript* script = FindScript(id))
        script->WidgetNotify(widget, event, itemName, value);
    else
        LogMessage("Erreur ( CScriptManager \\ WidgetNotifyScript ) : Script introuvable !");
}

bool CScriptManager::NotifyScript(int32_t id, const char* function, const char* format, ...)
{
    CScript* script = FindScript(id);
    if (!script) {
        LogMessage("Erreur ( CScriptManager \\ Notify ) : Script introuvable !");
        return false;
    }
    va_list values;
    va_start(values, format);
    // The function is looked up as a field of the script's own table, so scripts can use the same
    // function names without clashing. The table name also fills the %s of the error text.
    const bool answer = CallNotify(script->GetTableName().c_str(), function, format, values,
                                   "Erreur dans CScriptManager::Notify() : l'exécution d'une fonction du script %s a "
                                   "rencontré une erreur !",
                                   script->GetTableName().c_str());
    va_end(values);
    return answer;
}

bool CScriptManager::Notify(const char* function, const char* format, ...)
{
    va_list values;
    va_start(values, format);
    // With no field, the name stands for a global function, as the root script defines them.
    const bool answer = CallNotify(function, nullptr, format, values,
                                   "Erreur dans CScriptManager::Notify() : l'exécution de la fonction %s a rencontré "
                                   "une erreur !",
                                   function);
    va_end(values);
    return answer;
}

// Shared end of NotifyScript and Notify. It reads the values by the letters of format, calls
// global, or global.field when a field is given, and answers whether the one result is a non-zero
// number. errorText must hold exactly one %s, for errorName.
bool CScriptManager::CallNotify(const char* global, const char* field, const char* format, va_list values,
                                const char* errorText, const char* errorName)
{
    if (!m_lua || !global)
        return false;
    // Notices are sent every frame: their few arguments stay off the heap.
    constexpr size_t kHeld = 8;
    LuaArgument held[kHeld]{};
    size_t count = 0;
    std::vector<LuaArgument> more;
    const auto add = [&](const LuaArgument& argument) {
        if (count < kHeld) {
            held[count++] = argument;
            return;
        }
        // At the ninth value the eight held ones are copied over first, so order is kept; from
        // then on more holds the whole list and held is no longer read.
        if (more.empty())
            more.assign(held, held + kHeld);
        more.push_back(argument);
    };
    for (const char* letter = format ? format : ""; *letter; ++letter) {
        // A float passed through "..." arrives as a double, so both letters read the same type.
        // The letters must match the values passed: with "si" a string is taken first, then an
        // int32.
        if (*letter == 'd' || *letter == 'f')
            add(LuaArgument::Number(va_arg(values, double)));
        else if (*letter == 'i')
            add(LuaArgument::Number(va_arg(values, int32_t)));
        else if (*letter == 's')
            add(LuaArgument::String(va_arg(values, const char*)));
        else
            break;  // the letters after an unknown one cannot be read safely
    }
    const std::span<const LuaArgument> arguments =
        more.empty() ? std::span<const LuaArgument>(held, count) : std::span<const LuaArgument>(more);
    try {
        const CDebuggerSourceScope debugged(m_rootSource);
        return CallLuaFunction(m_lua, global, field, arguments, 1).NonZeroNumber();
    } catch (const std::exception&) {
        // An exception stops here and reads as a false answer, so the caller's va_end is still
        // reached.
        LogMessage(errorText, errorName);
        return false;
    }
}

void CScriptManager::PostActionNotify(int32_t id, const char* name, const char* action, int32_t value,
                                      int32_t value2)
{
    // The strings are copied, so the caller's buffers need not last until the flush; null becomes
    // an empty string.
    m_actions.push_back({id, name ? name : "", action ? action : "", value, value2});
}

// Handlers may post further actions; those are delivered in this same flush.
void CScriptManager::FlushActionNotifies()
{
    // The size is read again each round. With one action queued, another posted by its handler
    // lands at index 1 and is the next one delivered. Handlers that always post again would keep
    // this loop running.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // A copy, not a reference: a handler that posts can make the vector move its records,
        // which would leave the pointers passed below dangling.
        const ActionNotifyRecord record = m_actions[i];
        if (m_host.actionNotify)
            m_host.actionNotify(record.scriptId, record.name.c_str(), record.action.c_str(), record.value,
                                record.value2);
        // -1 marks an action meant for the host alone; looking it up as a script would only log an
        // error.
        if (record.scriptId != -1)
            ActionNotifyScript(record.scriptId, record.name.c_str(), record.action.c_str(), record.value,
                               record.value2);
    }
    m_actions.clear();
}

int CScriptManager::ExecuteString(const char* text)
{
    if (!m_lua)
        return kLuaErrRun;
    return LuaDoString(m_lua, text);
}

// The stream is lent for the call alone; a failing script leaves it part
// read or part written, so the call counts as a failed stream.
bool CScriptManager::CallArrayFunction(const char* function, void* stream, std::vector<LuaArgument> arguments)
{
    if (!m_lua)
        return false;
    // Kept so that an array call made from within another gives the outer one its stream back at
    // the end.
    void* const outerStream = m_lentStream;
    m_lentStream = stream;
    // Cleared at the start, not at the end, so the result can still be asked for after the call.
    m_streamFailed = false;
    bool called = false;
    try {
        const CDebuggerSourceScope debugged(m_rootSource);
        const LuaAnswer answer = CallLuaFunction(m_lua, function, nullptr, arguments, 0);
        // Stays false when an exception cuts the call short, so the caller gets false and
        // StreamFailed() is true.
        called = answer.called;
        if (answer.Failed())
            m_streamFailed = true;
    } catch (const std::exception&) {
        LogMessage("Erreur lors de l'execution de %s", function);
        m_streamFailed = true;
    }
    m_lentStream = outerStream;
    return called;
}

bool CScriptManager::LoadGlobalArray(void* stream)
{
    // The stream is passed twice: as an argument for the script to hold, and as the lent stream
    // the primitives work on.
    return CallArrayFunction("LoadGlobalArray", stream, {LuaArgument::Pointer(stream)});
}

bool CScriptManager::SaveGlobalArray(void* stream, const char* name)
{
    return CallArrayFunction("SaveGlobalArray", stream, {LuaArgument::Pointer(stream), LuaArgument::String(name)});
}
