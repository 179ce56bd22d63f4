// Reading a level file of 50 decors, 500 scenes and 5,000 item records, against
// copying the same bytes.
#include "core/level/Level.h"
#include "framework/Log.h"
#include "items/Item.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/TestSceneItems.h"

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

constexpr int kDecors = 50;
constexpr int kScenesPerDecor = 10;
constexpr int kItemsPerScene = 10;

std::vector<uint8_t> BuildLevel()
{
    CLevelFileWriter writer("Bench");
    for (int d = 0; d < kDecors; ++d) {
        // Both references are taken afresh in their loop and dropped before the next decor or
        // scene is added, so none is held while its container may grow and move its elements.
        LevelFileDecor& decor = writer.AddDecor("Decor" + std::to_string(d), "decor" + std::to_string(d));
        decor.ambiance = {{"wind"}, {"birds", 40, 10, 0, 20, 5}};
        for (int s = 0; s < kScenesPerDecor; ++s) {
            LevelFileScene& scene = decor.scenes.emplace_back();
            scene.name = "Warp_" + std::to_string(s);
            scene.ambiance = {{"drip", 70, 0, 0, 50, 3}};
            for (int i = 0; i < kItemsPerScene; ++i)
                scene.items.push_back({"Item" + std::to_string(i), kTestItemClass,
                                       TestItemData(18, "spw\\item" + std::to_string(i) + ".spw", {"step"})});
        }
    }
    return writer.Build();
}

const std::vector<uint8_t>& Level()
{
    // Built on the first call and kept for the whole run. Both benchmarks call this before their
    // loops, so they work on the same bytes and the building is not timed.
    static const std::vector<uint8_t> bytes = BuildLevel();
    return bytes;
}

void BM_LoadLevel(benchmark::State& state)
{
    SetLoggingEnabled(false);
    // The item records name kTestItemClass, so the class is registered before the first load.
    RegisterTestItemClass();
    const std::vector<uint8_t>& bytes = Level();
    for (auto _ : state) {
        std::string name;
        // Starting from null keeps the delete below harmless when a load hands back no level. The
        // delete is part of the timed turn.
        CLevel* level = nullptr;
        const bool loaded = CLevel::Load(bytes, "Levels\\Bench.lvl", name, level);
        benchmark::DoNotOptimize(loaded);
        delete level;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

void BM_CopyLevelBytes(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Level();
    for (auto _ : state) {
        std::vector<uint8_t> copy(bytes);
        // Summing the copy makes the baseline read every byte as well as write it. The 0u start
        // makes the sum unsigned, so an overflow would wrap with a defined result.
        benchmark::DoNotOptimize(std::accumulate(copy.begin(), copy.end(), 0u));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_CopyLevelBytes)->Unit(benchmark::kMillisecond);

}  // namespace
