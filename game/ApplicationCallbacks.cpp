#include "game/ApplicationCallbacks.h"

#include "framework/Application.h"
#include "framework/Log.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/Profile.h"

#include <filesystem>

namespace Ondrel {
namespace {

constexpr uint32_t kSettleMilliseconds = 1000;

std::string ExecutableFolder()
{
    return std::filesystem::path(Platform::ExecutablePath()).parent_path().string();
}

// The game's start-up. Until the engine core exists this only opens the log
// as the core will: "LOG" of section "OPTION" in config.ini beside the
// executable, report.log beside it.
bool Startup()
{
    const std::string folder = ExecutableFolder();
    const std::string config = (std::filesystem::path(folder) / "config.ini").string();
    if (Platform::GetProfileString("OPTION", "LOG", "", config) == "1") {
        SetLoggingEnabled(true);
        CreateLog((std::filesystem::path(folder) / "report.log").string().c_str(), true, true);
    }
    return true;
}

// The game's shutdown: the engine core is released here.
void Shutdown() {}

}  // namespace

void OnInitialize(CApplication& application)
{
    Platform::Sleep(kSettleMilliseconds);
    if (!Startup())
        application.TerminateApplication(0);
}

void OnTerminate(CApplication&)
{
    Shutdown();
    Platform::Sleep(kSettleMilliseconds);
}

void OnException(const std::exception& error) { LogMessage("%s", error.what()); }

void BindApplicationCallbacks()
{
    SetInitializeCallback(OnInitialize);
    SetTerminateCallback(OnTerminate);
    SetExceptionCallback(OnException);
}

}  // namespace Ondrel
