/*
 * Gives script tests a manager that reads its data files from a map in memory, and a log file of
 * their own to inspect. AddFile() fills the map, the host callback serves it when the manager asks
 * for a file, and results come back through Lua globals turned into text.
 */
#include "tests/support/ScriptFixture.h"

#include "framework/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

CScriptFixture::CScriptFixture()
{
    char path[] = "/tmp/script-log-XXXXXX";
    const int fd = mkstemp(path);
    // Only the unique name is needed, so the descriptor goes back at once.
    if (fd >= 0)
        close(fd);
    m_logPath = path;
    SetLoggingEnabled(true);
    CreateLog(m_logPath.c_str(), true, false);
    // Log() then starts without anything written while the log was created.
    ClearLog();

    ScriptHost host;
    // The callback holds this fixture's address and looks in the map at each request, so files
    // added later are found too. Both sides of the lookup are upper-cased.
    host.readDataFile = [this](const std::string& name, std::string& contents) {
        const auto it = m_files.find(Upper(name));
        if (it == m_files.end())
            return false;
        contents = it->second;
        return true;
    };
    m_manager.SetHost(std::move(host));
}

CScriptFixture::~CScriptFixture()
{
    // The manager is released while logging is still on and before the log file is removed.
    m_manager.Release();
    SetLoggingEnabled(false);
    std::remove(m_logPath.c_str());
}

void CScriptFixture::AddFile(const std::string& name, const std::string& contents) { m_files[Upper(name)] = contents; }

std::string GlobalText(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string text;
    // Lua counts numbers as strings here, so 3 gives "3". Booleans need their own branch, or they
    // would come out as the type name.
    if (lua_isnil(L, -1))
        text = "nil";
    else if (lua_isboolean(L, -1))
        text = lua_toboolean(L, -1) ? "true" : "false";
    else if (lua_isstring(L, -1))
        text = lua_tostring(L, -1);
    else
        text = lua_typename(L, lua_type(L, -1));
    lua_pop(L, 1);
    return text;
}

std::string RunForGlobal(CScriptManager& manager, const std::string& chunk, const char* name)
{
    lua_State* L = manager.GetLuaState();
    // Clearing the global first means a chunk that fails before setting it answers "nil" and not
    // an earlier result.
    lua_pushnil(L);
    lua_setglobal(L, name);
    manager.ExecuteString(chunk.c_str());
    return GlobalText(L, name);
}

std::string CScriptFixture::Global(const char* name) { return GlobalText(Lua(), name); }

// Unlike RunForGlobal(), this does not clear the global, so a value from an earlier chunk shows if
// this one leaves it alone.
std::string CScriptFixture::Eval(const std::string& text, const char* name)
{
    m_manager.ExecuteString(text.c_str());
    return Global(name);
}

std::string CScriptFixture::Log() const
{
    std::ifstream file(m_logPath);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void CScriptFixture::ClearLog() { std::ofstream(m_logPath, std::ios::trunc); }
