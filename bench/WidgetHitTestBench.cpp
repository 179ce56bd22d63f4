// The interface page hit-tests its widget tree on every frame.
#include "ui/WidgetContainer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A root holding a grid of containers of count widgets in all, each
// container a row of ten children.
std::unique_ptr<CWidgetContainer> MakePage(int count)
{
    auto root = std::make_unique<CWidgetContainer>("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    const int rows = count / 10;
    for (int row = 0; row < rows; ++row) {
        auto* line = new CWidgetContainer("Row", 0.0f, static_cast<float>(row) / rows, 1.0f, 1.0f / rows, 0, -1, true,
                                          false);
        for (int column = 0; column < 10; ++column)
            line->AddChild(new CWidget("Cell", column * 0.1f, 0.0f, 0.1f, 1.0f, 0, -1, true, false), false);
        root->AddChild(line, false);
    }
    return root;
}

void BM_HitTest(benchmark::State& state)
{
    const std::unique_ptr<CWidgetContainer> root = MakePage(static_cast<int>(state.range(0)));
    float x = 0.0f;
    for (auto _ : state) {
        x = x >= 0.99f ? 0.0f : x + 0.013f;
        benchmark::DoNotOptimize(root->HitTest(x, 1.0f - x));
    }
}
BENCHMARK(BM_HitTest)->Arg(20)->Arg(200);

} // namespace
