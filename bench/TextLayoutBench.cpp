/*
 * Times text layout on a test fixture, with text made from a fixed word list. One benchmark draws
 * a long paragraph, the other only measures a short line, and both build their text before the
 * timed loop.
 */
#include "tests/support/TextLayoutFixture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Paragraph(int words)
{
    static const char* const kWords[] = {"the", "adventure", "of", "a", "lighthouse", "keeper", "and", "his",
                                         "lamp", "in", "winter"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        // Steps of 7 through 11 words visit each word once before any repeats, as the two numbers
        // share no factor: indices 0, 7, 3, 10, 6 and so on.
        text += kWords[(i * 7) % std::size(kWords)];
        text += ' ';
    }
    return text;
}

// A long paragraph into a 600-pixel column, drawn to the fixed-width device.
void BM_LayoutParagraph(benchmark::State& state)
{
    const int words = static_cast<int>(state.range(0));
    CTextLayoutFixture f;
    f.gdiFont.advance = 7;
    f.gdiFont.averageWidth = 7;
    f.manager.layout = {0, 0, 600, 0xFFFFFF};
    const std::string text = Paragraph(words);
    for (auto _ : state) {
        // Without this the recorded draws would pile up from one iteration to the next.
        f.dc.draws.clear();
        benchmark::DoNotOptimize(f.Run(text));
    }
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(words) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutParagraph)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Measure-only passes, as list boxes size their lines.
void BM_MeasureShortLines(benchmark::State& state)
{
    CTextLayoutFixture f;
    f.manager.draw = false;
    f.manager.layout = {0, 0, 300, 0xFFFFFF};
    const std::string text = Paragraph(6);
    for (auto _ : state) {
        // One iteration covers 200 lines, so the reported time is for 200, not for one.
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(f.Run(text));
    }
}
BENCHMARK(BM_MeasureShortLines)->Unit(benchmark::kMicrosecond);

}  // namespace
