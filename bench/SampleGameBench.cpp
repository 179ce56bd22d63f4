#include "core/level/Scene.h"
#include "framework/TaskList.h"
#include "game/AdventureCore.h"
#include "game/AdventureInterface.h"
#include "game/AtelierInterface.h"
#include "game/WorkshopInventory.h"
#include "sample/SampleBuilder.h"
#include "script/ScriptManager.h"
#include "tests/support/SampleGame.h"
#include "ui/SprItem.h"
#include "views3d/FixedView3DItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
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

namespace {

// Frames of the running game, one per scheduler pass, once arrive has taken
// it from the first picture to where they are counted: items_per_second is
// the frame rate at 1024 x 768 (wall-clock time).
void RunFrames(benchmark::State& state, const std::function<bool(CSampleGame&)>& arrive)
{
    CSampleGame game;
    if (!game.Start() || !game.RunUntil([&] { return ShowsFirstPlace(game); }, 2000)) {
        state.SkipWithError("the sample game showed no first picture");
        return;
    }
    if (!arrive(game)) {
        state.SkipWithError("the sample game did not reach the place measured");
        return;
    }
    for (auto _ : state)
        CTaskList::Instance().RunPass();
    state.SetItemsProcessed(state.iterations());
}

// The in-game interface over the garden gate: the back-to-game button and an
// object in hand in its frame.
bool ShowHud(CSampleGame& game)
{
    CAdventureCore* core = game.Core();
    auto* hud = dynamic_cast<CAdventureInterface*>(core->GetMainInterface());
    auto* object = new CSprItem();
    if (!hud || !object->Create("SampleKey", "Spr\\Button.spr", -1, 0.0f, 0.0f, 1024, 768, 0, false)) {
        delete object;
        return false;
    }
    core->AddItem(object);
    hud->ExecuteCommand("DisplayBackToGame", "1");
    hud->SetObjectInHand(object, false);
    game.RunPasses(3);
    return true;
}

// The workshop with the banana and the knife on its pile.
bool OpenWorkshop(CSampleGame& game)
{
    CAdventureCore* core = game.Core();
    GetWorkshopInventory().ResetWorkshopState();
    if (core->GetScriptManager().ExecuteString("TakeBelongings()") != 0 || !core->CreateInterface("Atelier"))
        return false;
    return game.RunUntil([core] { return dynamic_cast<CAtelierInterface*>(core->GetInterface()) != nullptr; }) &&
           (game.RunPasses(3), true);
}

// The hall's fixed 3D view with Hero standing in it.
bool EnterHall(CSampleGame& game)
{
    CAdventureCore* core = game.Core();
    core->ChangeScene(kSampleHallView.decor, kSampleHallView.scene, "");
    return game.RunUntil([core] {
        const CScene* scene = core->GetCurScene();
        return scene && dynamic_cast<CFixedView3DItem*>(scene->GetBackgroundItem()) && core->FindItem("Hero") &&
               !core->IsTransitionRunning();
    });
}

}  // namespace

// The first scene (the garden gate's panorama).
static void BM_SampleGameFirstSceneFrames(benchmark::State& state)
{
    RunFrames(state, [](CSampleGame&) { return true; });
}
BENCHMARK(BM_SampleGameFirstSceneFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The in-game interface over the first panorama (goal: 0.7 x the first scene).
static void BM_SampleGameHudFrames(benchmark::State& state) { RunFrames(state, ShowHud); }
BENCHMARK(BM_SampleGameHudFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The workshop screen (goal: 0.7 x the first scene).
static void BM_SampleGameWorkshopFrames(benchmark::State& state) { RunFrames(state, OpenWorkshop); }
BENCHMARK(BM_SampleGameWorkshopFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The hall's fixed 3D view with its character (goal: 0.5 x the first scene).
static void BM_SampleGameHallViewFrames(benchmark::State& state) { RunFrames(state, EnterHall); }
BENCHMARK(BM_SampleGameHallViewFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
