// One frame of a list box against drawing its lines alone.
#include "bench/TextScreen.h"
#include "ui/LstBoxItem.h"
#include "ui/SliderItem.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kLines = 15;
constexpr float kLineHeight = 0.04f;

std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back("Saved game " + std::to_string(i + 1) + " - The lighthouse, evening");
    return lines;
}

}  // namespace

// Update and OnPaint of a 15-line list (all visible) with its background and
// scroll bar; the goal is within 1.2x of BM_ListBoxLinesAlone.
static void BM_ListBoxFrame(benchmark::State& state)
{
    STextScreen screen;
    CLstBoxItem list;
    list.Create("List", 0.1f, 0.1f, 0.5f, kLineHeight * kLines + 0.001f, 1, kLineHeight, 0xFFFFFFFFu, 0xFF000000u,
                0xFF323232u, -1, 0xFFFFFF00u);
    list.SetBackgroundSprite(new CItem("Background"));
    list.SetScrollBar(new CSliderItem);  // a bar without sprites: its numbers and mouse handling
    for (const std::string& line : Lines())
        list.AddLine(line);
    int32_t time = 0;
    for (auto _ : state) {
        list.Update(time += 16);
        list.OnPaint();
    }
    state.counters["visible"] = list.GetVisibleCount();
}
BENCHMARK(BM_ListBoxFrame)->Unit(benchmark::kMicrosecond);

static void BM_ListBoxLinesAlone(benchmark::State& state)
{
    STextScreen screen;
    const std::vector<std::string> lines = Lines();
    const uint32_t colour = 0xFF000000u;
    const int32_t rowHeight = int32_t(768.0f * kLineHeight);
    for (auto _ : state)
        for (int i = 0; i < kLines; ++i)
            benchmark::DoNotOptimize(screen.Fonts().DrawText(GetCore()->GetFrameSurface(), lines[size_t(i)].c_str(),
                                                             1, &colour, 102, 76 + i * rowHeight, 512, rowHeight, 4,
                                                             0, false));
}
BENCHMARK(BM_ListBoxLinesAlone)->Unit(benchmark::kMicrosecond);
