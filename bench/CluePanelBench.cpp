// One frame of a 40-line clue panel against drawing the lines it shows alone.
#include "bench/TextScreen.h"
#include "files/StringManager.h"
#include "game/ScrollTextItem.h"
#include "tests/support/StringTableWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The list's size as fractions of a 1024x768 screen. BM_CluePanelLinesAlone repeats it in pixels,
// 335 by 446, so both have to change together.
constexpr int32_t kLines = 40;
constexpr float kWidth = 335.0f / 1024.0f;
constexpr float kHeight = 446.0f / 768.0f;
const uint32_t kColour = 0xFFE1E1E1u;

// Fills ids 100 to 139, the ones both benchmarks pass to AddLine. Every third clue, 14 of the 40,
// gets the long sentence, so the lines differ in length.
void LoadClues()
{
    CStringTableWriter strings;
    for (int32_t i = 0; i < kLines; ++i)
        strings.Add(uint32_t(100 + i), "Clue " + std::to_string(i + 1) +
                                           (i % 3 == 0 ? ": the keeper's lantern burns only while the tide is low"
                                                       : ": a short note"));
    const std::vector<uint8_t> table = strings.Build();
    GetCore()->GetStringManager().Load(table);
}

}  // namespace

// Update and OnPaint of the panel's list scrolled to its tenth visual line,
// after the first frame measured it; the goal is within 1.3x of
// BM_CluePanelLinesAlone.
static void BM_CluePanelFrame(benchmark::State& state)
{
    STextScreen screen;
    LoadClues();
    CScrollTextItem list;
    list.Init("EnigmeList", 450.0f / 1024.0f, 50.0f / 768.0f, kWidth, kHeight);
    for (int32_t i = 0; i < kLines; ++i)
        list.AddLine(100 + i, 1, &kColour);
    list.SetScroll(10);
    int32_t time = 16;
    list.Update(time);
    list.OnPaint();
    // Taken after the first frame, so "remeasured" counts only the measuring done inside the timed
    // frames; it stays 0 while the list reuses its layout.
    const uint64_t measured = list.GetMeasureCount();
    for (auto _ : state) {
        list.Update(time += 16);
        list.OnPaint();
    }
    state.counters["remeasured"] = double(list.GetMeasureCount() - measured);
}
BENCHMARK(BM_CluePanelFrame)->Unit(benchmark::kMicrosecond);

// The same lines drawn where the panel draws them, their places found once.
static void BM_CluePanelLinesAlone(benchmark::State& state)
{
    STextScreen screen;
    LoadClues();
    CScrollTextItem list;
    list.Init("EnigmeList", 450.0f / 1024.0f, 50.0f / 768.0f, kWidth, kHeight);
    for (int32_t i = 0; i < kLines; ++i)
        list.AddLine(100 + i, 1, &kColour);
    list.SetScroll(10);
    list.Update(16);
    CFontManager& fonts = STextScreen::Fonts();
    Ondrel::CSurface* frame = GetCore()->GetFrameSurface();
    // Holds bare pointers into the strings, which therefore have to stay loaded until the timed
    // loop ends.
    struct Shown {
        const char* text;
        int32_t y, height;
    };
    std::vector<Shown> shown;
    // The list's top and height in pixels, the same 50 and 446 as in Init. Each line is offered
    // the height still left: if the first measures 20, the next starts at y 70 with 426 remaining.
    // The walk ends when the height or the lines run out, so the last line shown may be cut.
    int32_t y = 50, remaining = 446;
    for (size_t i = size_t(list.GetFirstLine()); i < list.GetLines().size() && remaining > 0; ++i) {
        const char* text = GetCore()->GetStringManager().GetString(uint32_t(list.GetLines()[i].stringId)).c_str();
        const CViewport rect = fonts.MeasureTextRect(335, remaining, frame, text, 1, 4, 0, false, nullptr);
        shown.push_back({text, y, remaining});
        y += rect.Height();
        remaining -= rect.Height();
    }
    // Measuring is already done, so only the drawing is timed.
    for (auto _ : state)
        for (const Shown& line : shown)
            benchmark::DoNotOptimize(fonts.DrawText(frame, line.text, 1, &kColour, 450, line.y, 335, line.height, 4,
                                                    0, false));
    state.counters["lines"] = double(shown.size());
}
BENCHMARK(BM_CluePanelLinesAlone)->Unit(benchmark::kMicrosecond);
