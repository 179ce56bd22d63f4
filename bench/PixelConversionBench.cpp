/*
 * Times the CSurface pixel conversions on a 1024 x 768 picture, against a memcpy of as many bytes.
 * Each benchmark gives RunScreen two formats and a callable. RunScreen creates and fills the
 * surfaces before the loop, so only the callable is timed.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "framework/MipSurface.h"

using Ondrel::CSurface;

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// Runs convert (target, source) over a screen-sized source of the given format.
template <typename Convert>
void RunScreen(benchmark::State& state, int32_t sourceFormat, int32_t targetFormat, Convert convert) {
    CMipSurface source(kWidth, kHeight, sourceFormat, 0, 1), target(kWidth, kHeight, targetFormat, 0, 1);
    // Every byte is the same, so a 16-bit pixel reads 0x5A5A and a P8 pixel is index 90, inside
    // the 256-entry palette.
    std::memset(source.bits, 0x5A, source.LevelBytes(0));
    for (auto _ : state) {
        convert(target, source);
        benchmark::DoNotOptimize(target.bits);
    }
    // Items are pixels, 786,432 per iteration, which makes the rates comparable across source
    // formats.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The yardstick: memcpy of the bytes the conversions write.
void BM_MemcpyConvertedBytes(benchmark::State& state) {
    RunScreen(state, CPixelFormat::kA8R8G8B8, CPixelFormat::kA8R8G8B8, [](CSurface& target, CSurface& source) {
        std::memcpy(target.bits, source.bits, size_t(source.RowBytes()) * size_t(source.height));
    });
}
BENCHMARK(BM_MemcpyConvertedBytes);

void BM_ConvertR5G6B5ToA8R8G8B8(benchmark::State& state) {
    RunScreen(state, CPixelFormat::kR5G6B5, CPixelFormat::kA8R8G8B8, &CSurface::Convert);
}
BENCHMARK(BM_ConvertR5G6B5ToA8R8G8B8);

void BM_ConvertKeyedX1R5G5B5ToA8R8G8B8(benchmark::State& state) {
    RunScreen(state, CPixelFormat::kX1R5G5B5, CPixelFormat::kA8R8G8B8,
              [](CSurface& target, CSurface& source) { CSurface::ConvertKeyed(target, source, 0); });
}
BENCHMARK(BM_ConvertKeyedX1R5G5B5ToA8R8G8B8);

void BM_ConvertP8WithPaletteToA8R8G8B8(benchmark::State& state) {
    CMipSurface palette(256, 1, CPixelFormat::kR8G8B8, 0, 1);
    std::memset(palette.bits, 0x33, palette.LevelBytes(0));
    // Capturing the palette by reference is sound because RunScreen finishes before the palette
    // goes out of scope.
    RunScreen(state, CPixelFormat::kP8, CPixelFormat::kA8R8G8B8, [&](CSurface& target, CSurface& source) {
        CSurface::ConvertWithPalette(target, source, palette);
    });
}
BENCHMARK(BM_ConvertP8WithPaletteToA8R8G8B8);

}  // namespace
