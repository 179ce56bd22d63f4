#pragma once
// The game's side of the script debugger: breakpoints in script files, stops
// and steps through Lua's hooks, variables looked at and set for the client.
// The client is reached over the platform's debugger link.
#include "platform/DebuggerLink.h"
#include "platform/Event.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A file and line: the stop message and the breakpoint requests.
struct DebugLineRecord {
    char file[260];
    int32_t line;
};
static_assert(sizeof(DebugLineRecord) == 264);

// A variable: the inspect and set requests and the value reply.
struct DebugValueRecord {
    int32_t type;
    char name[268];
    int32_t length;
    uint8_t value[4100];
};
static_assert(sizeof(DebugValueRecord) == 4376);

class CLuaDebuggerServer {
public:
    enum Code : uint32_t {
        kAcknowledge = 1,
        kLost = 2,  // from the client; the hello to it
        kAddBreakpoint = 3,  // from the client; the goodbye to it
        kSource = 4,
        kInspect = 5,  // from the client; the stop to it
        kSet = 6,  // from the client; the value to it
        kRemoveBreakpoint = 7,
        kStepOver = 8,
        kStepInto = 9,
        kRun = 10,
    };
    enum ValueType : int32_t { kNumber = 4, kString = 5, kNil = 6, kUserdata = 7 };
    // How long a request waits for the client's acknowledgement.
    static constexpr uint32_t kAcknowledgeWait = 2000;

    using Sender = std::function<bool(uint32_t code, const void* data, uint32_t size)>;
    using Breakpoints = std::map<std::string, std::map<int32_t, int32_t>>;

    explicit CLuaDebuggerServer(Platform::WindowHandle mainWindow);
    virtual ~CLuaDebuggerServer();
    CLuaDebuggerServer(const CLuaDebuggerServer&) = delete;
    CLuaDebuggerServer& operator=(const CLuaDebuggerServer&) = delete;

    // The one server of the process, for the script layer's calls and the
    // core's window procedure; null when the debugger is off.
    static CLuaDebuggerServer* GetInstance() { return s_instance; }
    static void SetInstance(CLuaDebuggerServer* server) { s_instance = server; }

    // Finds the listening client, asking Retry or Cancel while there is none,
    // and says hello.
    void Connect(lua_State* L);
    // Takes a client already found: its number and how to send to it.
    void Attach(lua_State* L, uintptr_t client, Sender sender);
    void Disconnect();
    bool IsConnected() const { return m_connected; }

    void SetSource(const std::string& path);
    void ClearHooks();
    void OnCopyData(const Platform::CopyDataBlock& block, uintptr_t sender);
    // Sends and waits for the acknowledgement (at most kAcknowledgeWait ms).
    void Request(uint32_t code, uint32_t size, const void* data);
    void SendCopyData(uint32_t code, uint32_t size, const void* data);

    const Breakpoints& GetBreakpoints() const { return m_breakpoints; }
    // The upper-case full path the breakpoints are kept under (at most 259
    // characters).
    static std::string FullUpperPath(const std::string& path);

private:
    static void Hook(lua_State* L, lua_Debug* event);
    void OnCall(bool call);
    void OnLine(lua_State* L, lua_Debug* event);
    bool IsBreakpoint(const std::string& path, int32_t line) const;
    void AddBreakpoint(const DebugLineRecord& record);
    void RemoveBreakpoint(const DebugLineRecord& record);
    void Reply(const DebugValueRecord& reply);
    void LookUp(DebugValueRecord& reply);
    bool PushLocal(const std::string& name);
    void PushGlobal(const std::string& name);
    void Resume(bool stopAtNextLine, bool stepInto, bool stepOver);
    // Pumps the window's messages (and with them the client's frames) until
    // the event is set or the time is up (0: no limit).
    void Wait(Platform::CEvent& event, uint32_t limit);
    void ShowBox(const char* text, unsigned buttons) const;

    static CLuaDebuggerServer* s_instance;

    Platform::WindowHandle m_serverWindow;
    Breakpoints m_breakpoints;
    bool m_connected = false;
    uintptr_t m_client = 0;
    Sender m_sender;
    std::unique_ptr<Platform::CEvent> m_acknowledged;
    std::unique_ptr<Platform::CEvent> m_resume;
    lua_State* m_lua = nullptr;
    bool m_stopAtNextLine = false;
    bool m_stepInto = false;
    bool m_stepOver = false;
    std::vector<bool> m_frames;
    bool m_ownLink = false;
    // Upper-case full paths by chunk source, made once per source.
    const std::string& CachedPath(const char* source);
    std::map<std::string, std::string> m_paths;
    // The running function's path; null until its first line after a call
    // or return, kNotAFile for a chunk not run from a file.
    const std::string* m_lastPath = nullptr;
    static const std::string kNotAFile;
};

// For the time of an engine call into a script, the debugger (when there is
// one) follows the file it runs.
class CDebuggerSourceScope {
public:
    explicit CDebuggerSourceScope(const std::string& source)
    {
        if (CLuaDebuggerServer* server = CLuaDebuggerServer::GetInstance())
            server->SetSource(source);
    }
    ~CDebuggerSourceScope()
    {
        if (CLuaDebuggerServer* server = CLuaDebuggerServer::GetInstance())
            server->ClearHooks();
    }
    CDebuggerSourceScope(const CDebuggerSourceScope&) = delete;
    CDebuggerSourceScope& operator=(const CDebuggerSourceScope&) = delete;
};
