#include "tests/ui/UiItemFixture.h"

#include "files/FileManager.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/SprLib.h"
#include "script/ScriptManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

const uint32_t kFrameColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};

}  // namespace

UiItemTest::UiItemTest()
{
    m_folder.Write("data/.keep", "");
    CFileManager& files = m_core->GetFileManager();
    files.SetDeveloperMode(true);
    files.SetRootPath(m_folder.File("data").c_str());
    m_core->SetScreenFormat(CPixelFormat::kX8R8G8B8);
    InitializeSprLib();
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("report.log").c_str(), true, false);
    AddScript("Scp\\Global.scp", "");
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

UiItemTest::~UiItemTest()
{
    ReleaseSprLib();
    SetLoggingEnabled(false);
    GetMouse().SetPosition(0, 0);
}

void UiItemTest::WriteData(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    m_folder.Write("data/" + name, std::string(bytes.begin(), bytes.end()));
}

void UiItemTest::WriteSprite(const std::string& name, const std::vector<std::pair<int32_t, int32_t>>& frames) const
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    size_t index = 0;
    for (const auto& [width, height] : frames)
        writer.AddFrame(SpriteImage::Filled(width, height, kFrameColours[index++ % std::size(kFrameColours)]));
    WriteData(name, writer.Build());
}

void UiItemTest::AddScript(const std::string& name, const std::string& text) { m_scripts[Upper(name)] = text; }

int32_t UiItemTest::LoadScript(const std::string& name)
{
    const int32_t id = CScriptManager::NewScriptId();
    return m_core->GetScriptManager().CreateScript(nullptr, id, name.c_str()) ? id : -1;
}

std::string UiItemTest::Global(const char* name)
{
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "nil";
    lua_pop(L, 1);
    return value;
}

std::string UiItemTest::Log() const { return m_folder.Read("report.log"); }

std::vector<std::string> UiItemTest::FlushActions()
{
    m_core->GetScriptManager().FlushActionNotifies();
    return std::exchange(m_actions, {});
}

void UiItemTest::SetLeftButton(bool down, bool wasDown)
{
    m_core->GetMouseButtons()[0] = down ? 0x80 : 0;
    m_core->GetLastMouseButtons()[0] = wasDown ? 0x80 : 0;
}

void UiItemTest::MoveMouse(float x, float y)
{
    GetMouse().SetPosition(int32_t(std::lround(x * 800.0f)), int32_t(std::lround(y * 600.0f)));
}
