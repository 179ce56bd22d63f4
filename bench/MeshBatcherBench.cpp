// Ordering and walking 10,000 deferred draws of the mesh batcher, against a
// plain stable sort of 10,000 floats.
#include "views3d/MeshBatcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kEntries = 10000;

// Depths with many ties, from the C run-time's generator.
std::vector<float> Depths()
{
    std::vector<float> depths;
    uint32_t x = 1;
    for (int i = 0; i < kEntries; ++i) {
        // The fixed start value gives both benchmarks the same depths. The first step makes x
        // 2745024, whose upper half is 41, so the first depth is 10.25.
        x = x * 214013u + 2531011u;
        depths.push_back(float((x >> 16) & 0x7FFF) * 0.25f);
    }
    return depths;
}

void BM_FlushDeferred(benchmark::State& state)
{
    CMeshBatcher batcher(2048, 2048, 16);
    // Only the addresses of these ints are used, as four distinct keys. The two indices below run
    // through all 16 pairs: i = 6 takes keys 2 and 1.
    static const int keys[4] = {};
    const std::vector<float> depths = Depths();
    for (int i = 0; i < kEntries; ++i)
        batcher.DeferredEntries().push_back({depths[size_t(i)], &keys[i % 4], &keys[(i / 4) % 4]});
    for (auto _ : state) {
        batcher.FlushDeferred();
        benchmark::DoNotOptimize(batcher.DeferredOrder().data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FlushDeferred);

void BM_StableSortFloats(benchmark::State& state)
{
    const std::vector<float> depths = Depths();
    std::vector<float> sorted;
    for (auto _ : state) {
        // Each turn starts again from the unsorted depths, since sorting an already sorted list
        // would be a different job. The copy is timed too, but reuses the vector's storage after
        // the first turn.
        sorted = depths;
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_StableSortFloats);

}  // namespace
