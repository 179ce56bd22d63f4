#include "tests/items/ItemFixture.h"

#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

const char* const kRootScript =
    "defaults = \"\"\n"
    "function Show(value)\n"
    "  if value == nil then return \"nil\" end\n"
    "  return value\n"
    "end\n"
    "function DefaultZoneClicNotify(a, b, c, d)\n"
    "  defaults = defaults .. \"(\" .. Show(a) .. \",\" .. Show(b) .. \",\" .. Show(c) .. \",\" .. Show(d) .. \")\"\n"
    "end\n";

}  // namespace

void CRecordingCore::ChangeScene(const char* decor, const char* scene, const char* view)
{
    sceneChanges.push_back(std::string(decor) + "|" + scene + "|" + view);
}

std::string CRecordingCore::ZoneTransition() const
{
    if (!m_zoneTransitionPending)
        return "";
    return m_zoneTransitionDecor + "|" + m_zoneTransitionScene + "|" + m_zoneTransitionView + "|" +
           m_zoneTransitionVideo + "|" + m_zoneTransitionFirstView;
}

void CRecordingCore::FillCursorTable()
{
    AllocTabCursor();
    for (CursorEntry& entry : m_cursors)
        entry.sprite = &m_cursorSprite;
}

ItemTest::ItemTest()
{
    CCore::SetInstance(nullptr);
    m_core = new CRecordingCore(m_folder.File("bin/game"));
    CCore::SetInstance(m_core);
    m_core->FillCursorTable();
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("report.log").c_str(), true, false);

    AddScript("Scp\\Global.scp", kRootScript);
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
    m_core->GetScriptManager().SetHost(std::move(host));
    m_core->GetScriptManager().Create("Scp\\Global.scp");
    GetMouse().SetPosition(0, 0);
}

ItemTest::~ItemTest()
{
    CCore::SetInstance(nullptr);
    SetLoggingEnabled(false);
    CZoneItem::SetInteractive(true);
    CZoneItem::SetMarkUnknownTargets(false);
    GetMouse().SetPosition(0, 0);
}

void ItemTest::AddScript(const std::string& name, const std::string& text) { m_scripts[Upper(name)] = text; }

int32_t ItemTest::LoadScript(const std::string& name)
{
    const int32_t id = CScriptManager::NewScriptId();
    return m_core->GetScriptManager().CreateScript(nullptr, id, name.c_str()) ? id : -1;
}

std::string ItemTest::Global(const char* name)
{
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "nil";
    lua_pop(L, 1);
    return value;
}

std::string ItemTest::Log() const { return m_folder.Read("report.log"); }

std::vector<std::string> ItemTest::FlushActions()
{
    m_core->GetScriptManager().FlushActionNotifies();
    return std::exchange(m_actions, {});
}
