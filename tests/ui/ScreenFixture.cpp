/*
 * Builds a small game install on disk, starts a test core over it and gives tests access to its
 * log and Lua state. Data files are added first, since Start creates the core from what the
 * install holds. MakeItem, LuaNumber and Run go through m_core, so they need Start to have run.
 */
#include "tests/ui/ScreenFixture.h"

#include "framework/Log.h"
#include "game/AdventureCore.h"
#include "script/ScriptManager.h"
#include "tests/support/WindowFixture.h"

#include <cstdlib>

ScreenTest::ScreenTest()
{
    // The final 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    m_installList = m_install.Folder().Read("data/CMN/CMN/INS/Install.ins");
}

ScreenTest::~ScreenTest()
{
    CCore::SetInstance(nullptr);
    ForgetWindowLeftovers();
    SetLoggingEnabled(false);
}

void ScreenTest::AddData(const std::string& name, const std::string& text)
{
    m_install.WriteData(name, text);
    std::string windowsName = name;
    for (char& c : windowsName)
        if (c == '/')
            c = '\\';
    // For "spr/A.spr" this appends AddFile("spr\A.spr",255,0). The full list is kept in memory and
    // rewritten on each call, so earlier entries stay.
    m_installList += "AddFile(\"" + windowsName + "\",255,0)\n";
    m_install.WriteData("INS/Install.ins", m_installList);
}

void ScreenTest::AddData(const std::string& name, const std::vector<uint8_t>& bytes)
{
    AddData(name, std::string(bytes.begin(), bytes.end()));
}

bool ScreenTest::Start(bool gameFonts)
{
    CCore::SetInstance(nullptr);
    m_core = new CScreenTestCore(m_install.ExecutablePath());
    CCore::SetInstance(m_core);
    CoreStartup parameters = CCoreInstall::Parameters();
    if (gameFonts) {
        parameters.fontCount = CAdventureCore::GetFontTableSize();
        parameters.fonts = CAdventureCore::GetFontTable();
    }
    return m_core->Create(std::move(parameters));
}

std::string ScreenTest::Log() const { return m_install.Folder().Read("bin/report.log"); }

CProbeItem* ScreenTest::MakeItem(const std::string& name)
{
    auto* item = new CProbeItem(name, m_log);
    m_core->AddItem(item);
    return item;
}

double ScreenTest::LuaNumber(const char* name) const
{
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    lua_getglobal(L, name);
    // A global that really holds -1 looks the same as a missing one. Lua also accepts a string
    // such as "12" as a number here.
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1.0;
    lua_pop(L, 1);
    return value;
}

std::string ScreenTest::Run(const std::string& code) const
{
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    // Clears r, so a chunk that sets nothing answers "nil" and not the result of an earlier run.
    lua_pushnil(L);
    lua_setglobal(L, "r");
    if (luaL_dostring(L, code.c_str()) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "error: " + error;
    }
    lua_getglobal(L, "r");
    // The text belongs to the Lua value, so it is copied into a string before the pop. A boolean
    // gives no text and is answered by its type name, "boolean".
    const char* text = lua_tostring(L, -1);
    std::string value = lua_isnil(L, -1)        ? "nil"
                        : lua_isuserdata(L, -1) ? "userdata"
                        : text                  ? text
                                                : lua_typename(L, lua_type(L, -1));
    lua_pop(L, 1);
    return value;
}
