/*
 * Extends the interface fixture with a data folder, the sprite library, a log and scripts held in
 * memory, and gives tests short helpers for feeding and reading them. The constructor starts these
 * in order of need; the helpers then go through the same core, so that files, scripts and input
 * reach the items as they would in use. Log and mouse are global, so the destructor puts both
 * back.
 */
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

const uint32_t kFrameColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};

}  // namespace

UiItemTest::UiItemTest()
{
    m_folder.Write("data/.keep", "");
    CFileManager& files = m_core->GetFileManager();
    files.SetDeveloperMode(true);
    files.SetRootPath(m_folder.File("data").c_str());
    // The format is chosen before the sprite library starts, so that the library starts on a
    // 32-bit screen.
    m_core->SetScreenFormat(CPixelFormat::kX8R8G8B8);
    InitializeSprLib();
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("report.log").c_str(), true, false);
    // The script's text must be in memory and the memory scripts installed before the manager is
    // asked to create it by name.
    AddScript("Scp\\Global.scp", "");
    m_scripts.Install(m_core->GetScriptManager());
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
    // The string is a plain byte container here; building it from a range keeps zero bytes that a
    // C string would cut at.
    m_folder.Write("data/" + name, std::string(bytes.begin(), bytes.end()));
}

void UiItemTest::WriteSprite(const std::string& name, const std::vector<std::pair<int32_t, int32_t>>& frames) const
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    size_t index = 0;
    // The colours repeat after five frames, so the sixth is red again. Neighbouring frames always
    // differ.
    for (const auto& [width, height] : frames)
        writer.AddFrame(SpriteImage::Filled(width, height, kFrameColours[index++ % std::size(kFrameColours)]));
    WriteData(name, writer.Build());
}

void UiItemTest::AddScript(const std::string& name, const std::string& text) { m_scripts.Add(name, text); }

int32_t UiItemTest::LoadScript(const std::string& name)
{
    return CMemoryScripts::Load(m_core->GetScriptManager(), name);
}

std::string UiItemTest::Global(const char* name) { return CMemoryScripts::Global(m_core->GetScriptManager(), name); }

std::string UiItemTest::Log() const { return m_folder.Read("report.log"); }

std::vector<std::string> UiItemTest::FlushActions() { return m_scripts.Flush(m_core->GetScriptManager()); }

void UiItemTest::SetLeftButton(bool down, bool wasDown)
{
    // A button is down when its high bit is set. Down now but not before is a press, the reverse a
    // release, and both set a held button.
    m_core->GetMouseButtons()[0] = down ? 0x80 : 0;
    m_core->GetLastMouseButtons()[0] = wasDown ? 0x80 : 0;
}

void UiItemTest::MoveMouse(float x, float y)
{
    // Rounds to the nearest pixel: 0.25 gives x = 200, and 1.0 gives 800, one past the last
    // column.
    GetMouse().SetPosition(int32_t(std::lround(x * 800.0f)), int32_t(std::lround(y * 600.0f)));
}
