#include "framework/TaskList.h"
#include "game/AdventureCore.h"
#include "sample/SampleBuilder.h"
#include "tests/support/SampleGame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from the kernel's record of its
// start (10 ms steps).
double MillisecondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i)
        fields >> field;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - started;
}

// Whether the presented picture shows the first place.
bool ShowsFirstPlace(const CSampleGame& game) { return ShowsShadeNearCentre(game, kSamplePlaces[0].colour); }

}  // namespace

// The game's start-up over the sample data to the first presented picture of
// the first panorama, at 1024 x 768 on the offscreen driver (the second's
// wait before start-up is left out). from_process_start_ms: the first run's
// time from the process start to that picture.
static void BM_SampleGameFirstFrame(benchmark::State& state)
{
    double fromProcessStart = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<CSampleGame>();
        state.ResumeTiming();
        if (!game->Start() || !game->RunUntil([&] { return ShowsFirstPlace(*game); }, 2000)) {
            state.SkipWithError("the sample game showed no first picture");
            break;
        }
        if (fromProcessStart == 0.0)
            fromProcessStart = MillisecondsSinceProcessStart();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["from_process_start_ms"] = fromProcessStart;
}
BENCHMARK(BM_SampleGameFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Frames of the first scene, one per scheduler pass: items_per_second is the
// frame rate at 1024 x 768 (wall-clock time).
static void BM_SampleGameFirstSceneFrames(benchmark::State& state)
{
    CSampleGame game;
    if (!game.Start() || !game.RunUntil([&] { return ShowsFirstPlace(game); }, 2000)) {
        state.SkipWithError("the sample game showed no first picture");
        return;
    }
    for (auto _ : state)
        CTaskList::Instance().RunPass();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleGameFirstSceneFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
