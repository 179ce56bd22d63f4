// The animation step of a scene's sprite-world items: 200 items looping
// endlessly, each update one frame duration after the last.
#include "items/SpwItem.h"
#include "items/TicTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Each benchmark iteration steps this many items, and the reported item rate counts every step.
constexpr int kItems = 200;
constexpr int32_t kFrames = 64;

void BM_SpwItemsAnimationStep(benchmark::State& state)
{
    // Locals are destroyed in reverse order, so the blocks outlive the items set up from them.
    std::vector<SpwItemBlock> blocks(kItems);
    std::vector<std::unique_ptr<CSpwItem>> items;
    for (SpwItemBlock& block : blocks) {
        SpwAnim& loop = block.animations["Loop"];
        loop.hasLoop = true;
        // The last index is inclusive: 64 frames run from 0 to 63.
        loop.loopLast = kFrames - 1;
        loop.loopCount = SpwAnim::kEndless;
        block.initialAnimation = "Loop";
        items.push_back(std::make_unique<CSpwItem>("Item" + std::to_string(items.size()), "Anim\\abxc.spw"));
        items.back()->SetAnimations(block, kFrames);
    }
    // All items are set up alike, so the first one's frame duration serves for every item.
    const int32_t duration = items.front()->GetFrameDuration();
    int32_t time = 0;
    for (auto _ : state) {
        for (const auto& item : items)
            item->Update(time);
        time += duration;
    }
    CTicTable::Get().Clear();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SpwItemsAnimationStep);

}  // namespace
