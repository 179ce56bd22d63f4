#include "game/ApplicationCallbacks.h"

#include "framework/Application.h"
#include "framework/Log.h"
#include "game/AdventureCore.h"
#include "platform/Clock.h"

namespace Ondrel {
namespace {

uint32_t settleMilliseconds = 1000;

// The game's shutdown: deleting the core releases every engine service.
void Shutdown() { CCore::SetInstance(nullptr); }

}  // namespace

void OnInitialize(CApplication& application)
{
    Platform::Sleep(settleMilliseconds);
    if (!CAdventureCore::Startup())
        application.TerminateApplication(0);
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
