#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CScriptManager;

// Scripts held in memory for a script manager, looked up without regard to
// letter case, and the action notifications the manager delivers, recorded
// as "scriptId|name|action|value|value2".
class CMemoryScripts {
public:
    // name: a data name such as "Scp\\Room.scp".
    void Add(const std::string& name, const std::string& text);
    // The manager reads its scripts here and reports its actions here; this
    // object must outlive the manager's use of them.
    void Install(CScriptManager& manager);
    // Loads a script as an owner would; its id, -1 on failure.
    static int32_t Load(CScriptManager& manager, const std::string& name);
    // The global as text, "nil" for nil.
    static std::string Global(CScriptManager& manager, const char* name);
    // Delivers the queued actions and gives those recorded since the last call.
    std::vector<std::string> Flush(CScriptManager& manager);

private:
    std::map<std::string, std::string> m_scripts;
    std::vector<std::string> m_actions;
};
