/*
 * Runs the game's start-up and shutdown when the framework calls back, and reports what goes
 * wrong. BindApplicationCallbacks must have filled the framework's slots first. OnInitialize
 * waits, starts the core and, on failure, hands the exception's text to ReportStartupFailure
 * before asking the application to end; OnTerminate deletes the core and then waits. Both waits
 * share settleMilliseconds.
 */
#include "game/ApplicationCallbacks.h"

#include "framework/Application.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "game/AdventureCore.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <cstdio>

namespace Ondrel {
namespace {

uint32_t settleMilliseconds = 1000;

// The game's shutdown: deleting the core releases every engine service.
void Shutdown() { CCore::SetInstance(nullptr); }

}  // namespace

void ReportStartupFailure(const std::string& otherCause)
{
    const CCore* core = CCore::GetInstance();
    // Without a core there is no first cause to ask for, so the choice falls to otherCause and
    // then to a hint about the log.
    std::string cause = core ? core->GetStartupFailure() : std::string();
    if (cause.empty())
        cause = otherCause;
    if (cause.empty())
        cause = !GetLogPath().empty()
                    ? "start-up failed; the log " + GetLogPath() + " says where"
                    : "start-up failed; with LOG=1 in config.ini the log report.log says where";
    const std::string text = "The game could not start: " + cause;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (Platform::IsWindow(CDisplay::GetWindowHandle()))
        Platform::MessageBoxA(text.c_str(), "Orvane", Platform::MB_OK);
}

void OnInitialize(CApplication& application)
{
    Platform::Sleep(settleMilliseconds);
    // An exception out of start-up is a failed start-up, not a game that
    // ends well.
    std::string escaped;
    // Stays false when Startup throws, so an exception and a plain false take the same path below.
    bool started = false;
    try {
        started = CAdventureCore::Startup();
    } catch (const std::exception& error) {
        OnException(error);
        escaped = error.what();
        // The report adds its own line end: "disk error\r\n" is cut to "disk error" so that it
        // stays one line.
        while (!escaped.empty() && (escaped.back() == '\n' || escaped.back() == '\r'))
            escaped.pop_back();
    }
    if (!started) {
        ReportStartupFailure(escaped);
        application.TerminateApplication(kStartupFailureExitCode);
    }
}

void OnTerminate(CApplication&)
{
    Shutdown();
    Platform::Sleep(settleMilliseconds);
}

void OnException(const std::exception& error) { LogMessage("%s", error.what()); }

void SetSettleMilliseconds(uint32_t milliseconds) { settleMilliseconds = milliseconds; }

void BindApplicationCallbacks()
{
    SetInitializeCallback(OnInitialize);
    SetTerminateCallback(OnTerminate);
    SetExceptionCallback(OnException);
}

}  // namespace Ondrel
