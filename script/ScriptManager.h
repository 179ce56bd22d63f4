#pragma once
#include "platform/WindowMessages.h"
#include "script/Lua40Library.h"
#include "script/LuaDebuggerServer.h"
#include "script/LuaFunctionCall.h"
#include "script/Script.h"

#include <lua5.1/lua.hpp>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFileManager;
class CScriptCore;
class CScriptOwner;

// What the script manager needs of the engine core. The core fills it in
// before Create.
struct ScriptHost {
    // Option "DEVMODE": scripts are read from disk under the data root.
    bool developerMode = false;
    // The file manager's data root, a host folder. In developer mode a script
    // "Scp\X.scp" is read from <root>CMN\CMN\Scp\X.scp, found through the
    // path resolver (any letter case, never outside the root).
    std::string dataRoot;
    // Normal mode: the whole data file as the file manager opens it ("rb");
    // false when it cannot be opened.
    ScriptFileReader readDataFile;
    // CCore::ActionNotify: every flushed action goes there first.
    std::function<void(int scriptId, const char* name, const char* action, int32_t value, int32_t value2)>
        actionNotify;
    // Option "DEBUGGER": the scripts are linked to the debugger client, which
    // takes the main window for the game's.
    bool debugger = false;
    Platform::WindowHandle mainWindow = nullptr;
};

// One queued script action.
struct ActionNotifyRecord {
    int32_t scriptId;
    std::string name;
    std::string action;
    int32_t value;
    int32_t value2;
};

// The single Lua state of the game, the scripts loaded into it by script id,
// and the queue of script actions delivered once per frame.
class CScriptManager {
public:
    CScriptManager() = default;
    explicit CScriptManager(ScriptHost host) : m_host(std::move(host)) {}
    virtual ~CScriptManager();
    CScriptManager(const CScriptManager&) = delete;
    CScriptManager& operator=(const CScriptManager&) = delete;

    void SetHost(ScriptHost host) { m_host = std::move(host); }
    const ScriptHost& GetHost() const { return m_host; }
    // The core the script API drives; null when there is none.
    void SetCore(CScriptCore* core) { m_core = core; }
    CScriptCore* GetCore() const { return m_core; }

    bool Create(const char* rootScript);
    bool ReInit();
    void Release();

    // Process-wide, from 0; never handed out twice.
    static int32_t NewScriptId();
    // A ScriptHost reader over the core's file manager: the whole file as it
    // opens it for reading.
    static ScriptFileReader FileManagerReader(CFileManager& files);

    bool CreateScript(CScriptOwner* owner, int32_t id, const char* file);
    bool DestroyScript(int32_t id);
    bool InitializeScript(int32_t id);
    bool UnInitializeScript(int32_t id);
    bool ScriptUpdate(int32_t id, int32_t milliseconds);

    bool ZoneClicNotifyScript(int32_t id, const char* zone, bool over, bool clicked);
    void SoundNotifyScript(int32_t id, const char* sound, bool looped, bool ended, uint8_t category);
    void SpriteAnimNotifyScript(int32_t id, const char* item, const char* anim, bool startEnded, bool loopEnded,
                                bool endEnded);
    void SpriteNotifyScript(int32_t id, const char* item, bool over, bool clicked);
    bool ActionNotifyScript(int32_t id, const char* name, const char* action, int32_t value, int32_t value2);
    // itemName: the name of the widget's item, null when there is none.
    void WidgetNotifyScript(int32_t id, const char* widget, const char* event, const char* itemName,
                            const char* value);

    // format: one letter per value: "d" double, "f" float (passed as double),
    // "i" int32, "s" string.
    bool NotifyScript(int32_t id, const char* function, const char* format, ...);
    bool Notify(const char* function, const char* format, ...);

    void PostActionNotify(int32_t id, const char* name, const char* action, int32_t value, int32_t value2);
    void FlushActionNotifies();
    // The actions queued and not yet delivered.
    const std::vector<ActionNotifyRecord>& GetPendingActions() const { return m_actions; }

    int ExecuteString(const char* text);

    // stream: the open saved game, lent to the scripts as a plain userdata
    // for the time of the call. True once the script function ran, even when
    // it failed; StreamFailed then says whether the stream can be trusted.
    bool LoadGlobalArray(void* stream);
    bool SaveGlobalArray(void* stream, const char* name);
    // The stream lent to the array call under way; null between calls. The
    // stream primitives of the script API act on it and on nothing else.
    void* GetLentStream() const { return m_lentStream; }
    // A primitive met a damaged record or a failed write, or the script
    // function failed, during the last array call: what it read or wrote is
    // not whole.
    bool StreamFailed() const { return m_streamFailed; }
    void MarkStreamFailed() { m_streamFailed = true; }

    lua_State* GetLuaState() const { return m_lua; }
    CScript* FindScript(int32_t id) const;
    // The manager that owns a state, for the script API's functions.
    static CScriptManager* FromLuaState(lua_State* L);

    // Runs a script file as the manager runs every script: from disk under the
    // data root in developer mode, else through the file manager. sourcePath
    // receives the path that ran. Answers the Lua status, or -1 when the file
    // could not be opened in normal mode.
    int RunScriptFile(const std::string& path, std::string* sourcePath);
    std::string DeveloperPath(const std::string& path) const;

private:
    bool CallNotify(const char* global, const char* field, const char* format, va_list values,
                    const char* errorText, const char* errorName);
    bool ReadScriptFile(const std::string& name, std::string& contents) const;
    bool CallArrayFunction(const char* function, void* stream, std::vector<LuaArgument> arguments);

    ScriptHost m_host;
    CScriptCore* m_core = nullptr;
    ScriptFileReader m_reader = [this](const std::string& name, std::string& contents) {
        return ReadScriptFile(name, contents);
    };
    std::map<int32_t, std::unique_ptr<CScript>> m_scripts;
    lua_State* m_lua = nullptr;
    std::vector<ActionNotifyRecord> m_actions;
    std::string m_rootScript;
    // The path the root script ran from: the source of the global functions.
    std::string m_rootSource;
    std::unique_ptr<CLuaDebuggerServer> m_debugger;
    void* m_lentStream = nullptr;
    bool m_streamFailed = false;
};
