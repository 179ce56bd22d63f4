#pragma once
#include "script/ScriptManager.h"

#include <map>
#include <string>

// The global name of the scripts' state as text: "nil", "true", "false", the
// number or string, else the value's type name.
std::string GlobalText(lua_State* L, const char* name);
// Runs the chunk in the manager's state with the global name cleared first,
// and answers that global as text (GlobalText).
std::string RunForGlobal(CScriptManager& manager, const std::string& chunk, const char* name = "r");

// A script manager whose data files are texts held in memory, looked up
// without regard to letter case, and a log captured in a temporary file.
class CScriptFixture {
public:
    CScriptFixture();
    ~CScriptFixture();

    // name: a data name such as "Scp\Interface.scp".
    void AddFile(const std::string& name, const std::string& contents);
    CScriptManager& Manager() { return m_manager; }
    lua_State* Lua() const { return m_manager.GetLuaState(); }

    // Runs text and answers the global name as text ("nil" for nil).
    std::string Eval(const std::string& text, const char* name = "r");
    std::string Global(const char* name);

    std::string Log() const;
    void ClearLog();

private:
    std::map<std::string, std::string> m_files;
    CScriptManager m_manager;
    std::string m_logPath;
};
