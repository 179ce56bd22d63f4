#include "game/AdventureCore.h"

#include "core/CoreStartup.h"
#include "core/Interface.h"
#include "core/SaveManager.h"
#include "framework/Mouse.h"
#include "platform/Process.h"

#include <array>
#include <filesystem>
#include <memory>

namespace {

constexpr int32_t kInterfaceWidth = 1024;
constexpr int32_t kInterfaceHeight = 768;
constexpr int32_t kThumbnailWidth = 319;
constexpr int32_t kThumbnailHeight = 239;
constexpr int32_t kBold = 700;
constexpr char kFace[] = "Times New Roman";

// The game's fonts by slot: height, italic, strike-out.
const std::array<FontRecord, 13> kFonts = {{
    {kFace, 16, kBold, 0, 0, 0},
    {kFace, 20, kBold, 0, 0, 0},
    {kFace, 30, kBold, 0, 0, 0},
    {kFace, 12, kBold, 0, 0, 0},
    {kFace, 14, kBold, 0, 0, 0},
    {kFace, 25, kBold, 0, 0, 0},
    {kFace, 37, kBold, 0, 0, 0},
    {kFace, 15, kBold, 0, 1, 0},
    {kFace, 20, kBold, 0, 0, 0},
    {kFace, 20, kBold, 0, 0, 0},
    {kFace, 18, kBold, 0, 0, 0},
    {kFace, 18, kBold, 0, 1, 0},
    {kFace, 18, kBold, 1, 0, 0},
}};

}  // namespace

bool CAdventureCore::Startup() { return Startup(Platform::ExecutablePath()); }

bool CAdventureCore::Startup(const std::string& executablePath)
{
    auto* core = new CAdventureCore(executablePath);
    CCore::SetInstance(core);
    CoreStartup parameters;
    parameters.developerDataRoot =
        (std::filesystem::path(executablePath).parent_path() / ".." / ".." / "Datas").string();
    parameters.interface = std::make_unique<CInterface>(kInterfaceWidth, kInterfaceHeight);
    parameters.saveManager = std::make_unique<CSaveManager>();
    parameters.stringTableFile = "Txt\\demo.bin";
    parameters.fontCount = static_cast<uint8_t>(kFonts.size());
    parameters.fonts = kFonts.data();
    parameters.thumbnailWidth = kThumbnailWidth;
    parameters.thumbnailHeight = kThumbnailHeight;
    return core->Create(std::move(parameters));
}

void CAdventureCore::BeginFrame()
{
    CCore::BeginFrame();
    SampleMouseButtons();
}

void CAdventureCore::SampleMouseButtons()
{
    static constexpr uint8_t kBits[3] = {CMouse::kLeft, CMouse::kRight, CMouse::kMiddle};
    const uint8_t down = GetMouse().GetButtons();
    for (size_t i = 0; i < 3; ++i) {
        GetLastMouseButtons()[i] = m_sampledButtons[i];
        uint8_t pressed = (down & kBits[i]) != 0;
        if (i == 0 && m_syntheticLeftClick)
            pressed = 1;
        GetMouseButtons()[i] = pressed;
        m_sampledButtons[i] = pressed;
    }
    m_syntheticLeftClick = false;
}
