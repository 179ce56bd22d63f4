/*
 * Keeps script texts under upper-cased names and serves them to a script manager through host
 * callbacks. Install comes first, so that a later Load can find its text here. Notifications
 * gather in m_actions until Flush takes them.
 */
#include "tests/support/MemoryScripts.h"

#include "script/ScriptManager.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

std::string Upper(std::string text)
{
    // The unsigned char parameter matters: toupper is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

// Names that differ only in case share one entry, so a later Add replaces the earlier text.
void CMemoryScripts::Add(const std::string& name, const std::string& text) { m_scripts[Upper(name)] = text; }

void CMemoryScripts::Install(CScriptManager& manager)
{
    ScriptHost host;
    host.readDataFile = [this](const std::string& name, std::string& contents) {
        const auto found = m_scripts.find(Upper(name));
        if (found == m_scripts.end())
            return false;
        contents = found->second;
        return true;
    };
    host.actionNotify = [this](int id, const char* name, const char* action, int32_t value, int32_t value2) {
        m_actions.push_back(std::to_string(id) + "|" + name + "|" + action + "|" + std::to_string(value) + "|" +
                            std::to_string(value2));
    };
    manager.SetHost(std::move(host));
}

int32_t CMemoryScripts::Load(CScriptManager& manager, const std::string& name)
{
    const int32_t id = CScriptManager::NewScriptId();
    return manager.CreateScript(nullptr, id, name.c_str()) ? id : -1;
}

std::string CMemoryScripts::Global(CScriptManager& manager, const char* name)
{
    lua_State* L = manager.GetLuaState();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    // lua_tostring also gives null for tables, functions and booleans, so those read "nil" too.
    // The text is copied before the pop, while the value is still on the stack.
    std::string value = text ? text : "nil";
    lua_pop(L, 1);
    return value;
}

std::vector<std::string> CMemoryScripts::Flush(CScriptManager& manager)
{
    manager.FlushActionNotifies();
    return std::exchange(m_actions, {});
}
