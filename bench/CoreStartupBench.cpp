#include "core/Core.h"
#include "tests/support/CoreInstall.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// As near to the process start as a benchmark can see.
const Clock::time_point g_processStart = Clock::now();

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

// CCore::Create to ready with the engine's services over a small loose
// install, the display on the offscreen driver (the second's wait before
// start-up is the game's, not measured).
// start_share: the first start-up's part of the time from process start.
static void BM_CoreCreate(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CCoreInstall install;
    install.WriteConfig("[INSTALL]\nPATH=" + install.DataRoot() + "\n");
    double total = 0.0;
    double share = 0.0;
    for (auto _ : state) {
        CCore::SetInstance(nullptr);
        CCore* core = new CCore(install.ExecutablePath());
        CCore::SetInstance(core);
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(core->Create(CCoreInstall::Parameters()));
        const Clock::time_point ready = Clock::now();
        const double elapsed = MillisecondsBetween(start, ready);
        if (share == 0.0)
            share = elapsed / MillisecondsBetween(g_processStart, ready);
        total += elapsed;
        state.PauseTiming();
        CCore::SetInstance(nullptr);
        state.ResumeTiming();
    }
    state.counters["create_ms"] = total / static_cast<double>(state.iterations());
    state.counters["start_share"] = share;
}
BENCHMARK(BM_CoreCreate)->Unit(benchmark::kMillisecond);
