/*
 * Lets a client outside the game stop, step through and inspect running Lua scripts. Lua's hooks
 * feed OnCall and OnLine; a line that has to stop sends its file and number, then blocks in Wait,
 * which goes on pumping window messages. The client's answers come in through those messages to
 * OnCopyData, which sets one of two events: one ends a Request, the other ends a stop. Attach,
 * directly or through Connect, has to come first, because the events, the sender and the Lua state
 * are held only from there until Disconnect.
 */
#include "script/LuaDebuggerServer.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "script/LuaErrorHook.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

const char kBoxTitle[] = "Lua Debugger Server";
// One less than the file field of DebugLineRecord, which leaves room for the closing zero.
constexpr size_t kMaxPath = 259;
constexpr size_t kMaxName = 255;
// Below the 4100 bytes of the value field, so a string cut to this length fits.
constexpr size_t kMaxString = 4096;
// The Lua text "name = value" must fit in 255 characters.
constexpr size_t kMaxSetText = 252;

// Looks for the closing zero inside the field only. Records come from the client as raw bytes, so
// this has to pass before one of their texts is read as a C string.
bool Terminated(const char* text, size_t field) { return std::memchr(text, 0, field) != nullptr; }

bool IsAbsolute(const std::string& path)
{
    return path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':');
}

}  // namespace

CLuaDebuggerServer* CLuaDebuggerServer::s_instance = nullptr;

CLuaDebuggerServer::CLuaDebuggerServer(Platform::WindowHandle mainWindow) : m_serverWindow(mainWindow) {}

// Another server may have been registered since, so the instance pointer is cleared only when it
// still names this one.
CLuaDebuggerServer::~CLuaDebuggerServer()
{
    Disconnect();
    if (s_instance == this)
        s_instance = nullptr;
}

// With the working directory /game, "scp/a.lua" becomes "/GAME/SCP/A.LUA". Slashes and ".." stay
// as written, so two spellings of one file give two different paths. An empty path stays empty.
std::string CLuaDebuggerServer::FullUpperPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::string full = path;
    if (!IsAbsolute(path)) {
        std::error_code error;
        // The overload with an error code does not throw. This can run inside a Lua hook, where an
        // exception would have to cross Lua's frames.
        full = std::filesystem::current_path(error).string() + "/" + path;
    }
    std::transform(full.begin(), full.end(), full.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return full.substr(0, kMaxPath);
}

void CLuaDebuggerServer::ShowBox(const char* text, unsigned buttons) const
{
    Platform::MessageBoxA(text, kBoxTitle, buttons | Platform::MB_ICONEXCLAMATION | Platform::MB_SETFOREGROUND);
}

// ---- connection ----

void CLuaDebuggerServer::Connect(lua_State* L)
{
    // Tries again for as long as the user picks Retry; any other answer leaves the server
    // unconnected.
    for (;;) {
        if (const std::optional<uintptr_t> link = Platform::OpenDebuggerLink(m_serverWindow)) {
            // The link's number is copied into the sender, which outlives the local variable.
            Attach(L, *link, [id = *link](uint32_t code, const void* data, uint32_t size) {
                return Platform::SendDebuggerFrame(id, code, data, size);
            });
            m_ownLink = true;
            return;
        }
        if (Platform::MessageBoxA("Lua Debugger client cannot be found.", kBoxTitle,
                                  Platform::MB_RETRYCANCEL | Platform::MB_ICONEXCLAMATION |
                                      Platform::MB_SETFOREGROUND) != Platform::IDRETRY)
            return;
    }
}

// Everything is in place before the hello goes out: Request needs the event and the sender, and
// the answer is accepted only when m_connected and m_client already match.
void CLuaDebuggerServer::Attach(lua_State* L, uintptr_t client, Sender sender)
{
    m_connected = true;
    m_client = client;
    m_sender = std::move(sender);
    m_lua = L;
    m_acknowledged = std::make_unique<Platform::CEvent>(true, false);
    m_resume = std::make_unique<Platform::CEvent>(true, false);
    // The client learns who we are: the process stands for the game's window.
    const uint32_t process = uint32_t(getpid());
    Request(kLost, sizeof process, &process);
}

// The hooks go with the connection: left in place they would stop a script
// with nobody to resume it.
void CLuaDebuggerServer::Disconnect()
{
    // Makes a second call harmless, such as the destructor's after a lost client. The breakpoints
    // are not cleared below, so they outlast the connection.
    if (!m_connected)
        return;
    m_connected = false;
    if (m_lua)
        lua_sethook(m_lua, nullptr, 0, 0);
    // A client handed straight to Attach brings its own way of sending, so only a link that
    // Connect opened is closed here.
    if (m_ownLink)
        Platform::CloseDebuggerLink(m_client);
    m_ownLink = false;
    m_sender = nullptr;
    m_acknowledged.reset();
    m_resume.reset();
    m_lua = nullptr;
    m_frames.clear();
    m_lastPath = nullptr;
    m_stopAtNextLine = m_stepInto = m_stepOver = false;
}

// ---- messages ----

void CLuaDebuggerServer::SendCopyData(uint32_t code, uint32_t size, const void* data)
{
    // The sending happens inside this condition. Without a connection the frame is dropped
    // quietly, a delivered one ends here, and a sender that answers false leads to the box and the
    // disconnect. Callers must therefore test m_connected again before they use the events.
    if (!m_connected || !m_sender || m_sender(code, data, size))
        return;
    ShowBox("Lua Debugger client connection lost.", Platform::MB_OK);
    Disconnect();
}

void CLuaDebuggerServer::Request(uint32_t code, uint32_t size, const void* data)
{
    if (!m_connected) {
        ShowBox("no Lua Debugger client connection.", Platform::MB_OK);
        return;
    }
    // Reset comes before the send, because an acknowledgement may arrive while the frame is still
    // going out and a later reset would erase it.
    m_acknowledged->Reset();
    SendCopyData(code, size, data);
    // A failed send has already destroyed the event.
    if (m_connected)
        Wait(*m_acknowledged, kAcknowledgeWait);
}

// Gives no reason for its return: the event, the time limit, a quit message and a lost connection
// look the same to the caller.
void CLuaDebuggerServer::Wait(Platform::CEvent& event, uint32_t limit)
{
    const uint32_t start = Platform::TimeGetTime();
    // The order of the two tests matters: a message dispatched below may run Disconnect, which
    // destroys the event, and m_connected then ends the loop before the event is touched.
    while (m_connected && !event.Wait(0)) {
        if (Platform::PeekMessage()) {
            Platform::WindowMessage message;
            if (!Platform::GetMessage(message)) {
                Platform::PostQuitMessage(int(message.wParam));  // the main loop must still see it
                return;
            }
            Platform::DispatchMessage(message);
        } else {
            // With no message pending, a short wait on the event keeps the loop from spinning.
            event.Wait(1);
        }
        if (limit && Platform::MillisecondsBetween(start, Platform::TimeGetTime()) > limit)
            return;
    }
}

// Runs from the window's messages, so often inside a Wait further up the stack. Frames from a
// sender other than the attached client are dropped.
void CLuaDebuggerServer::OnCopyData(const Platform::CopyDataBlock& block, uintptr_t sender)
{
    if (!m_connected || sender != m_client)
        return;
    const auto* bytes = static_cast<const uint8_t*>(block.data);
    switch (block.code) {
    case kAcknowledge:
        m_acknowledged->Set();
        break;
    case kLost:
        ShowBox("Lua Debugger client connection lost.", Platform::MB_OK);
        Disconnect();
        break;
    case kAddBreakpoint:
    case kRemoveBreakpoint: {
        DebugLineRecord record;
        // Only a record of exactly the expected size is copied, and it goes into a local because
        // the block's bytes need not be aligned.
        if (block.size != sizeof record)
            break;
        std::memcpy(&record, bytes, sizeof record);
        if (!Terminated(record.file, sizeof record.file))
            break;
        if (block.code == kAddBreakpoint)
            AddBreakpoint(record);
        else
            RemoveBreakpoint(record);
        break;
    }
    case kInspect:
    case kSet: {
        auto request = std::make_unique<DebugValueRecord>();
        if (block.size != sizeof *request)
            break;
        std::memcpy(request.get(), bytes, sizeof *request);
        if (!Terminated(request->name, kMaxName + 1))
            break;
        if (block.code == kSet) {
            const char* value = reinterpret_cast<const char*>(request->value);
            // The 252 characters allowed for both texts plus the three of " = " make 255. A name
            // of 2 characters leaves 250 for the value.
            if (!Terminated(value, sizeof request->value) || std::strlen(request->name) + std::strlen(value) > kMaxSetText)
                break;
            // The value is Lua source: "hp" and "5" run as "hp = 5", and a string must bring its
            // own quotes. During a stop this runs inside the line hook, where Lua keeps hooks off,
            // so it cannot stop in turn.
            const std::string text = std::string(request->name) + " = " + value;
            // A failing text is in the log through the error hook; the client
            // gets nothing.
            if (LuaDoString(m_lua, text.c_str()) != kLuaOk)
                break;
        }
        // The request is filled in and sent back as the reply, so the client gets the name it
        // asked for.
        LookUp(*request);
        Reply(*request);
        break;
    }
    case kStepOver:
        Resume(true, false, true);
        break;
    case kStepInto:
        Resume(true, true, true);
        break;
    case kRun:
        Resume(false, false, false);
        break;
    default:
        break;
    }
}

// The value goes out twice: first as kSet, waiting for the acknowledgement, then in a kAcknowledge
// frame that waits for nothing.
void CLuaDebuggerServer::Reply(const DebugValueRecord& reply)
{
    Request(kSet, sizeof reply, &reply);
    SendCopyData(kAcknowledge, sizeof reply, &reply);
}

// The flags are set before the event, so they are ready when the stopped OnLine returns to the
// script.
void CLuaDebuggerServer::Resume(bool stopAtNextLine, bool stepInto, bool stepOver)
{
    m_stopAtNextLine = stopAtNextLine;
    m_stepInto = stepInto;
    m_stepOver = stepOver;
    m_resume->Set();
}

// ---- breakpoints ----

void CLuaDebuggerServer::AddBreakpoint(const DebugLineRecord& record) { ++m_breakpoints[record.file][record.line]; }

// Breakpoints are counted: a line added twice holds 2, and the first removal leaves 1, which still
// stops. Emptied files are erased so that OnLine can skip its search when no breakpoint is left.
void CLuaDebuggerServer::RemoveBreakpoint(const DebugLineRecord& record)
{
    const auto file = m_breakpoints.find(record.file);
    if (file == m_breakpoints.end())
        return;
    const auto line = file->second.find(record.line);
    if (line == file->second.end())
        return;
    if (--line->second <= 0)
        file->second.erase(line);
    if (file->second.empty())
        m_breakpoints.erase(file);
}

// Compares the path exactly, so the client must send files in the form FullUpperPath gives.
bool CLuaDebuggerServer::IsBreakpoint(const std::string& path, int32_t line) const
{
    const auto file = m_breakpoints.find(path);
    return file != m_breakpoints.end() && file->second.count(line);
}

// ---- variables ----

bool CLuaDebuggerServer::PushLocal(const std::string& name)
{
    lua_Debug frame;
    // Level 0 is the function running now, at a stop the stopped one. When nothing runs, the
    // look-up falls through to the globals.
    if (!lua_getstack(m_lua, 0, &frame))
        return false;
    for (int n = 1;; ++n) {
        // A value is pushed only together with a name, so popping each mismatch leaves the stack
        // as it was when the search fails.
        const char* local = lua_getlocal(m_lua, &frame, n);
        if (!local)
            return false;
        if (name == local)
            return true;
        lua_pop(m_lua, 1);
    }
}

// Raw reads: a metamethod could raise an error in the middle of the window
// procedure. A field of a global that is not a table is nil.
void CLuaDebuggerServer::PushGlobal(const std::string& name)
{
    // Splits at the first dot: "a.b" reads field b of global a. At most two parts count, so
    // "a.b.c" reads a.b as well.
    const size_t dot = name.find('.');
    lua_pushlstring(m_lua, name.data(), dot == std::string::npos ? name.size() : dot);
    lua_rawget(m_lua, LUA_GLOBALSINDEX);
    if (dot == std::string::npos)
        return;
    const std::string rest = name.substr(dot + 1);
    const std::string field = rest.substr(0, rest.find('.'));
    if (!lua_istable(m_lua, -1)) {
        lua_pop(m_lua, 1);
        lua_pushnil(m_lua);
        return;
    }
    lua_pushlstring(m_lua, field.data(), field.size());
    lua_rawget(m_lua, -2);
    // Drops the table from under its field, so one value is left here as on the other paths.
    lua_remove(m_lua, -2);
}

// The stack goes back to where it was, not to empty: a look-up can come in the
// middle of the engine's own use of the stack.
void CLuaDebuggerServer::LookUp(DebugValueRecord& reply)
{
    const int top = lua_gettop(m_lua);
    const std::string name = reply.name;
    if (!PushLocal(name))
        PushGlobal(name);
    switch (lua_type(m_lua, -1)) {
    case LUA_TNUMBER: {
        // Lua's double is narrowed to the four bytes of a float, so the client may see a rounded
        // value.
        const float number = float(lua_tonumber(m_lua, -1));
        reply.type = kNumber;
        reply.length = sizeof number;
        std::memcpy(reply.value, &number, sizeof number);
        break;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(m_lua, -1, &length);
        // A longer string is cut. No closing zero is added to the copied text, so the client has
        // to go by length.
        length = std::min(length, kMaxString);
        reply.type = kString;
        reply.length = int32_t(length);
        if (length)
            std::memcpy(reply.value, text, length);
        else
            reply.value[0] = 0;
        break;
    }
    case LUA_TNIL:
        reply.type = kNil;
        reply.length = 0;
        break;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: {
        // The address itself is sent, not the data behind it.
        const void* pointer = lua_touserdata(m_lua, -1);
        reply.type = kUserdata;
        reply.length = sizeof pointer;
        std::memcpy(reply.value, &pointer, sizeof pointer);
        break;
    }
    default:
        break;  // tables and functions: the request comes back unchanged
    }
    lua_settop(m_lua, top);
}

// ---- hooks ----

void CLuaDebuggerServer::SetSource(const std::string& path)
{
    if (!m_connected)
        return;
    lua_sethook(m_lua, Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
    // The next line event must look its file up again, as another chunk is about to run.
    m_lastPath = nullptr;
    const std::string full = FullUpperPath(path);
    Request(kSource, uint32_t(full.size() + 1), full.c_str());
}

void CLuaDebuggerServer::ClearHooks()
{
    if (m_connected)
        lua_sethook(m_lua, nullptr, 0, 0);
}

// Lua takes a plain function, so the server is found through s_instance. Events from another Lua
// state, a coroutine's included, are ignored.
void CLuaDebuggerServer::Hook(lua_State* L, lua_Debug* event)
{
    CLuaDebuggerServer* server = s_instance;
    if (!server || !server->m_connected || server->m_lua != L)
        return;
    switch (event->event) {
    case LUA_HOOKCALL:
        server->OnCall(true);
        break;
    case LUA_HOOKRET:
    case LUA_HOOKTAILRET:  // the tail-called function's frames end here too
        server->OnCall(false);
        break;
    case LUA_HOOKLINE:
        server->OnLine(L, event);
        break;
    default:
        break;
    }
}

// Recognised by its address, not by its text.
const std::string CLuaDebuggerServer::kNotAFile;

// The caller has checked for the leading '@', which is skipped here. Map entries do not move when
// others are added, so m_lastPath may keep pointing at the result.
const std::string& CLuaDebuggerServer::CachedPath(const char* source)
{
    auto [path, added] = m_paths.try_emplace(source);
    if (added)
        path->second = FullUpperPath(source + 1);
    return path->second;
}

// Each call saves whether to stop again once it returns. Stepping over a line that calls f pushes
// true and lets f run; calls inside f push false, and f's own return pops the true, which stops at
// the caller's next line. Stepping into also stops at f's first line.
void CLuaDebuggerServer::OnCall(bool call)
{
    m_lastPath = nullptr;
    if (call) {
        m_frames.push_back(m_stepOver);
        m_stopAtNextLine = m_stepInto;
    } else if (!m_frames.empty()) {
        m_stopAtNextLine = m_frames.back();
        m_frames.pop_back();
    }
    m_stepInto = false;
    m_stepOver = false;
}

void CLuaDebuggerServer::OnLine(lua_State* L, lua_Debug* event)
{
    // The running function changes only at calls and returns: its file is
    // looked up once after each. A line event carries its line already.
    if (!m_lastPath) {
        if (!lua_getinfo(L, "S", event))
            return;
        m_lastPath = event->source[0] == '@' ? &CachedPath(event->source) : &kNotAFile;
    }
    // Text run from a string never stops, not even while stepping.
    if (m_lastPath == &kNotAFile)
        return;
    if (!m_breakpoints.empty() && IsBreakpoint(*m_lastPath, event->currentline))
        m_stopAtNextLine = true;
    if (!m_stopAtNextLine)
        return;
    DebugLineRecord stop{};
    // Paths have at most 259 characters, so the closing zero fits too.
    std::memcpy(stop.file, m_lastPath->c_str(), m_lastPath->size() + 1);
    stop.line = event->currentline;
    // A quit message or a lost client ends the wait without a Resume; with the flags down, the
    // script then runs on.
    m_stopAtNextLine = m_stepInto = m_stepOver = false;
    // Reset before the stop goes out: a client may answer at once.
    m_resume->Reset();
    SendCopyData(kInspect, sizeof stop, &stop);
    // Zero means no limit: the script stands still inside the hook while look-ups and breakpoint
    // changes are still served.
    Wait(*m_resume, 0);
}
