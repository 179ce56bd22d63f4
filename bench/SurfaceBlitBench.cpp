#include <benchmark/benchmark.h>

#include <cstring>

#include "framework/MipSurface.h"
#include "framework/SurfaceBlit.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// The yardstick for the same-format blit: memcpy of the same bytes.
void BM_MemcpyScreen32(benchmark::State& state) {
    CMipSurface source(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1), target(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1);
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    for (auto _ : state) {
        std::memcpy(target.bits, source.bits, source.LevelBytes(0));
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.LevelBytes(0)));
}
BENCHMARK(BM_MemcpyScreen32);

void BM_BlitScreen32(benchmark::State& state) {
    CMipSurface source(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1), target(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1);
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    for (auto _ : state) {
        CSurfaceBlit(target, source, 0).Run();
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.LevelBytes(0)));
}
BENCHMARK(BM_BlitScreen32);

// A sub-rectangle takes the row-by-row path.
void BM_BlitRect32(benchmark::State& state) {
    CMipSurface source(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1), target(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1);
    const CViewport rect(1, 1, kWidth - 2, kHeight - 2);
    for (auto _ : state) {
        CSurfaceBlit(target, rect, source, rect, 0).Run();
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rect.Width()) * rect.Height());
}
BENCHMARK(BM_BlitRect32);

void BM_Stretch640To1024(benchmark::State& state) {
    CMipSurface source(640, 480, CPixelFormat::kX8R8G8B8, 0, 1), target(kWidth, kHeight, CPixelFormat::kX8R8G8B8, 0, 1);
    for (auto _ : state) {
        CSurfaceBlit(target, target.Bounds(), source, source.Bounds(), 0).Run();
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Stretch640To1024);

}  // namespace
