/*
 * Times copies between two 32-bit surfaces in memory and sets them beside a plain memcpy. Every
 * benchmark hands a copy function to RunScreen, which builds the surfaces, runs the timed loop and
 * reports the throughput. The bytes reported are those of the whole target, so a full blit, a
 * partial one and a stretch share one scale.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "framework/MipSurface.h"
#include "framework/SurfaceBlit.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// Runs copy (target, source) from a source of the given size onto a 32-bit screen.
template <typename Copy>
void RunScreen(benchmark::State& state, int32_t sourceWidth, int32_t sourceHeight, Copy copy) {
    CMipSurface source(sourceWidth, sourceHeight, CPixelFormat::kX8R8G8B8, 0, 1);
    CMipSurface target(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1);
    // Writing the source first keeps the cost of touching its memory for the first time out of the
    // timed copies.
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    for (auto _ : state) {
        copy(target, source);
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(target.LevelBytes(0)));
}

// The yardstick for the same-format blit: memcpy of the same bytes.
void BM_MemcpyScreen32(benchmark::State& state) {
    RunScreen(state, kWidth, kHeight, [](CMipSurface& target, CMipSurface& source) {
        std::memcpy(target.bits, source.bits, source.LevelBytes(0));
    });
}
BENCHMARK(BM_MemcpyScreen32);

void BM_BlitScreen32(benchmark::State& state) {
    RunScreen(state, kWidth, kHeight,
              [](CMipSurface& target, CMipSurface& source) { CSurfaceBlit(target, source, 0).Run(); });
}
BENCHMARK(BM_BlitScreen32);

// A sub-rectangle takes the row-by-row path.
void BM_BlitRect32(benchmark::State& state) {
    const CViewport rect(1, 1, kWidth - 2, kHeight - 2);
    RunScreen(state, kWidth, kHeight, [&](CMipSurface& target, CMipSurface& source) {
        CSurfaceBlit(target, rect, source, rect, 0).Run();
    });
}
BENCHMARK(BM_BlitRect32);

void BM_Stretch640To1024(benchmark::State& state) {
    // Both axes grow by the same factor: 1024 / 640 and 768 / 480 are both 1.6.
    RunScreen(state, 640, 480, [](CMipSurface& target, CMipSurface& source) {
        CSurfaceBlit(target, target.Bounds(), source, source.Bounds(), 0).Run();
    });
}
BENCHMARK(BM_Stretch640To1024);

}  // namespace
