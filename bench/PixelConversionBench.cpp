#include <benchmark/benchmark.h>

#include <cstring>

#include "framework/MipSurface.h"

using Ondrel::CSurface;

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// The yardstick: memcpy of the bytes the conversion writes.
void BM_MemcpyConvertedBytes(benchmark::State& state) {
    CMipSurface source(kWidth, kHeight, CPixelFormat::kA8R8G8B8, 0, 1), target(kWidth, kHeight, CPixelFormat::kA8R8G8B8, 0, 1);
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    for (auto _ : state) {
        std::memcpy(target.bits, source.bits, source.LevelBytes(0));
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyConvertedBytes);

void BM_ConvertR5G6B5ToA8R8G8B8(benchmark::State& state) {
    CMipSurface source(kWidth, kHeight, CPixelFormat::kR5G6B5, 0, 1), target(kWidth, kHeight, CPixelFormat::kA8R8G8B8, 0, 1);
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    for (auto _ : state) {
        CSurface::Convert(target, source);
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ConvertR5G6B5ToA8R8G8B8);

void BM_ConvertKeyedX1R5G5B5ToA8R8G8B8(benchmark::State& state) {
    CMipSurface source(kWidth, kHeight, CPixelFormat::kX1R5G5B5, 0, 1), target(kWidth, kHeight, CPixelFormat::kA8R8G8B8, 0, 1);
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    for (auto _ : state) {
        CSurface::ConvertKeyed(target, source, 0);
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ConvertKeyedX1R5G5B5ToA8R8G8B8);

void BM_ConvertP8WithPaletteToA8R8G8B8(benchmark::State& state) {
    CMipSurface source(kWidth, kHeight, CPixelFormat::kP8, 0, 1), target(kWidth, kHeight, CPixelFormat::kA8R8G8B8, 0, 1);
    CMipSurface palette(256, 1, CPixelFormat::kR8G8B8, 0, 1);
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    std::memset(palette.bits, 0x33, palette.LevelBytes(0));
    for (auto _ : state) {
        CSurface::ConvertWithPalette(target, source, palette);
        benchmark::DoNotOptimize(target.bits);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ConvertP8WithPaletteToA8R8G8B8);

}  // namespace
