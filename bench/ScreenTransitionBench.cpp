// Full-screen overlays: the software colour filter against a copy of the
// same bytes, and a sample-game frame with a running cross-fade against the
// same frame without one.
#include "framework/TaskList.h"
#include "game/AdventureCore.h"
#include "tests/support/SampleGame.h"
#include "ui/ColorFilter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 1024;

// The buffer is filled once and never reset, so every iteration filters the pixels the previous
// one left behind instead of the starting colour.
void BM_ColorFilterAddColor32(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFF204060u);
    for (auto _ : state) {
        CColorFilter::AddColor32(pixels.data(), 3, 2, 1, kWidth, kHeight, kWidth);
        // Tells the compiler that all memory may be read here, so the writes to the pixels cannot
        // be dropped as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ColorFilterAddColor32)->Unit(benchmark::kMicrosecond);

void BM_ColorFilterAddColor16(benchmark::State& state)
{
    CColorFilter filter(0);
    // The tables are built ahead of the loop, which keeps their cost out of the figure: only the
    // pass over the pixels is timed.
    filter.BuildAddTables(16);
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight, 0x4208);
    for (auto _ : state) {
        filter.AddColor16(pixels.data(), 3, 2, 1, kWidth, kHeight, kWidth);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ColorFilterAddColor16)->Unit(benchmark::kMicrosecond);

// The baseline for both filters: the same 1280 x 1024 pixels, which makes 5,242,880 bytes a copy
// for 32-bit pixels and half that for 16-bit ones.
template <typename Pixel>
void MemcpyFrame(benchmark::State& state)
{
    std::vector<Pixel> source(size_t(kWidth) * kHeight, 1), target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(Pixel));
        benchmark::ClobberMemory();
    }
}
void BM_MemcpyFrame32(benchmark::State& state) { MemcpyFrame<uint32_t>(state); }
void BM_MemcpyFrame16(benchmark::State& state) { MemcpyFrame<uint16_t>(state); }
BENCHMARK(BM_MemcpyFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFrame16)->Unit(benchmark::kMicrosecond);

// Frames of the first place, one per scheduler pass, with a long cross-fade
// kept running or none.
void SampleFrames(benchmark::State& state, bool fading)
{
    CSampleGame game;
    // RunUntil is reached only when Start succeeded, so the core is not asked for before that.
    // Waiting for the opening transition to end gives both variants the same start, with no fade
    // running.
    if (!game.Start() || !game.RunUntil([&] { return !game.Core()->IsTransitionRunning(); }, 2000)) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    CAdventureCore& core = *game.Core();
    for (auto _ : state) {
        // A new fade starts only once the last one has ended, so nearly every timed pass has one
        // in progress. The check itself is timed too, but only in the fading variant.
        if (fading && !core.IsTransitionRunning())
            core.StartTransition(10);
        CTaskList::Instance().RunPass();
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_SampleGameFrameWithCrossFade(benchmark::State& state) { SampleFrames(state, true); }
void BM_SampleGameFrameWithoutFade(benchmark::State& state) { SampleFrames(state, false); }
BENCHMARK(BM_SampleGameFrameWithCrossFade)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SampleGameFrameWithoutFade)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
