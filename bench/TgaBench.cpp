/*
 * Times the decoding of a run-length TGA image from a string in memory, built once before the
 * timed loop.
 */
#include <benchmark/benchmark.h>

#include <sstream>

#include "framework/MipSurface.h"
#include "framework/Tga.h"
#include "tests/support/TgaFixture.h"

namespace {

void BM_TgaReadRunLength1024x768(benchmark::State& state) {
    const std::string file = MakeRunLengthTga(1024, 768);
    CMipSurface image, palette;
    for (auto _ : state) {
        // Each load consumes its stream, so every iteration needs a fresh one.
        std::istringstream in(file);
        benchmark::DoNotOptimize(TgaLoad(in, image, palette));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}
BENCHMARK(BM_TgaReadRunLength1024x768);

}  // namespace
