/*
 * Times text drawn through FreeType into a pixel buffer in memory. RenderParagraph sets up a text
 * manager, selects its font into the device and repeats DrawText over the same text, drawing or
 * only measuring as its flag says; a second kind of benchmark times the selection of fonts alone.
 * Both use their fonts once before the timed loop, to keep one-time work out of the results.
 */
#include "files/text/Dudiri.h"
#include "platform/FreeTypeFont.h"
#include "platform/FreeTypeTextDevice.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 600;

std::string Paragraph(size_t characters)
{
    const std::string words = "The keeper climbed the stairs of the lighthouse and lit the lamp once more. ";
    std::string text;
    // Whole sentences of 76 characters are added until the length is reached, then the excess is
    // cut: 2,000 characters take 27 sentences, or 2,052 characters, and lose the last 52.
    while (text.size() < characters)
        text += words;
    text.resize(characters);
    return text;
}

// The game's font laying out and drawing a 2,000-character paragraph, after a
// first pass has rendered every glyph it uses.
void RenderParagraph(benchmark::State& state, bool draw)
{
    std::vector<uint32_t> pixels(kWidth * kHeight, 0xFF000000u);
    Platform::CFreeTypeTextDevice dc({pixels.data(), kWidth, kHeight, kWidth});
    CTextManager manager;
    manager.Initialize(kDudiriVersion);
    manager.font.description = {20, 0, 0, 0, 700, 0, 0, 0, Platform::ANSI_CHARSET, 0, 0, 4, 2, "Times New Roman"};
    Platform::HFONT font = manager.font.CreateFont();
    const std::string text = Paragraph(2000);
    // The manager gets a bare pointer, so the string must stay alive and unchanged until the last
    // DrawText.
    manager.text = text.c_str();
    manager.textLength = static_cast<int32_t>(text.size());
    manager.layout = {20, 0, 620, kHeight};
    manager.breakAnywhere = true;
    manager.draw = draw;
    manager.font.Select(dc, font);
    manager.DrawText(dc, nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.DrawText(dc, nullptr, nullptr));
    // Every character counts as a glyph, spaces included.
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(text.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    Platform::DeleteObject(font);
}

void BM_MeasureParagraph(benchmark::State& state) { RenderParagraph(state, false); }
void BM_DrawParagraph(benchmark::State& state) { RenderParagraph(state, true); }
BENCHMARK(BM_MeasureParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The font manager selects the font of every text it draws: switching
// between two Japanese fonts reads their width tables again each time.
void BM_SwitchJapaneseFonts(benchmark::State& state)
{
    std::vector<uint32_t> pixels(16 * 16, 0);
    Platform::CFreeTypeTextDevice dc({pixels.data(), 16, 16, 16});
    CTextFont font;
    // The two fonts differ only in height, 20 against 24.
    Platform::HFONT fonts[2] = {
        Platform::CreateFontA(20, 0, 0, 0, 700, 0, 0, 0, Platform::SHIFTJIS_CHARSET, 0, 0, 4, 2, "Times New Roman"),
        Platform::CreateFontA(24, 0, 0, 0, 700, 0, 0, 0, Platform::SHIFTJIS_CHARSET, 0, 0, 4, 2, "Times New Roman"),
    };
    font.Select(dc, fonts[0]);
    font.Select(dc, fonts[1]);
    // Font 1 was selected last, so starting with font 0 makes every timed Select a real change of
    // font.
    int next = 0;
    for (auto _ : state) {
        font.Select(dc, fonts[next]);
        next ^= 1;
    }
    Platform::DeleteObject(fonts[0]);
    Platform::DeleteObject(fonts[1]);
}
BENCHMARK(BM_SwitchJapaneseFonts)->Unit(benchmark::kMicrosecond);

}  // namespace
