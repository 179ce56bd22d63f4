// A sample-game frame of a comics showing the 30th frame of its strip, every
// frame before it painted again, against an empty frame presented by the same
// game at 1024x768: the goal is at least half the empty frame's rate. The
// comics at its first frame shows what the strip's frames add.
#include "framework/Display.h"
#include "framework/TaskList.h"
#include "game/AdventureCore.h"
#include "game/Comics.h"
#include "game/ComicsInterface.h"
#include "tests/support/SampleGame.h"

#include <benchmark/benchmark.h>

namespace {

void ComicsFrames(benchmark::State& state, int32_t frame)
{
    CSampleGame game;
    if (!game.Start() || !game.RunUntil([&] { return !game.Core()->IsTransitionRunning(); }, 2000)) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    CAdventureCore& core = *game.Core();
    auto* comics = dynamic_cast<CComics*>(core.CreateInterface("Comics"));
    if (!comics) {
        state.SkipWithError("no comics screen");
        return;
    }
    comics->SetSpriteFile("Spr\\ComicsLong.spr");
    // Every frame before the measured one goes at the next update.
    for (int32_t i = 0; i < frame; ++i)
        comics->SetFrameTime(i, 0);
    const auto page = [&core] { return dynamic_cast<CComicsInterface*>(core.GetInterface()); };
    if (!game.RunUntil([&] { return page() && page()->GetCurrentFrame() == frame && page()->IsDrawing(); }, 4000)) {
        state.SkipWithError("the comics did not reach its frame");
        return;
    }
    for (auto _ : state)
        CTaskList::Instance().RunPass();
    state.SetItemsProcessed(state.iterations());
}

void BM_ComicsBaselineEmptyPresentedFrame(benchmark::State& state)
{
    CSampleGame game;
    if (!game.Start()) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    CAdventureCore& core = *game.Core();
    constexpr uint32_t kBlack = 0xFF000000;
    constexpr uint32_t kTargetAndDepth = 3;
    for (auto _ : state) {
        CDisplay::Clear(kTargetAndDepth, &kBlack, 1.0f, 0);
        CDisplay::BeginScene();
        CDisplay::EndScene();
        core.Present();
    }
    state.counters["width"] = double(core.GetScreenWidth());
    state.counters["height"] = double(core.GetScreenHeight());
    state.SetItemsProcessed(state.iterations());
}

void BM_ComicsFrameAtItsFirstFrame(benchmark::State& state) { ComicsFrames(state, 0); }
void BM_ComicsFrameAtItsThirtiethFrame(benchmark::State& state) { ComicsFrames(state, 29); }
BENCHMARK(BM_ComicsBaselineEmptyPresentedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ComicsFrameAtItsFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ComicsFrameAtItsThirtiethFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
