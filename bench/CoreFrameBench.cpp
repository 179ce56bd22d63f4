#include "core/Core.h"
#include "framework/Display.h"
#include "platform/WindowMessages.h"
#include "tests/support/CoreInstall.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// One engine frame of a started core without a level (scene mode clears the
// screen and draws the interface), presented on the offscreen driver; with
// skipped flips, the frame without its present.
static void BM_CoreFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CCoreInstall install;
    install.WriteConfig("[INSTALL]\nPATH=" + install.DataRoot() + "\n");
    CCore::SetInstance(nullptr);
    CCore* core = new CCore(install.ExecutablePath());
    CCore::SetInstance(core);
    if (!core->Create(CCoreInstall::Parameters())) {
        state.SkipWithError("the core did not start");
        return;
    }
    CCore::WindowProc(CDisplay::GetWindowHandle(), Platform::WM_ACTIVATEAPP, 1, 0);
    const bool present = state.range(0) != 0;
    for (auto _ : state) {
        if (!present)
            core->SkipFlips(1);
        core->Frame();
    }
    state.counters["presented"] = double(core->GetPresentedFrames());
    state.counters["fps"] = core->GetFramesPerSecond();
    CCore::SetInstance(nullptr);
}
BENCHMARK(BM_CoreFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
