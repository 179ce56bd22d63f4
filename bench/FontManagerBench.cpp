// The font manager's road from a string to the screen, against its parts.
#include "core/Core.h"
#include "files/text/Dudiri.h"
#include "framework/BufferSurface.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "game/AdventureCore.h"
#include "platform/FreeTypeFont.h"
#include "platform/FreeTypeTextDevice.h"
#include "tests/support/TemporaryFolder.h"
#include "bench/TextScreen.h"
#include "tests/support/TileTexture.h"
#include "ui/FontManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

const char kLabel[] = "The keeper climbed the lighthouse stairs and lit the lamp...";
// BM_TextDeviceDrawLabel passes the length 60 as a literal; this stops the build if the label
// changes without it. The subtraction leaves out the terminating zero.
static_assert(sizeof(kLabel) - 1 == 60);

void BM_FontManagerDrawText(benchmark::State& state)
{
    STextScreen screen;
    const uint32_t colour = 0xFFFFFF00;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            screen.Fonts().DrawText(&screen.scratch, kLabel, 1, &colour, 20, 700, 1000, 30, 0, 0, false));
}
BENCHMARK(BM_FontManagerDrawText)->Unit(benchmark::kMicrosecond);

// The same label drawn by the text device alone into a memory surface.
void BM_TextDeviceDrawLabel(benchmark::State& state)
{
    std::vector<uint32_t> pixels(1024 * 30, 0xFF000000u);
    Platform::CFreeTypeTextDevice dc({pixels.data(), 1024, 30, 1024});
    Platform::HFONT font = Platform::CreateFontA(20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 4, 2, "Times New Roman");
    dc.SelectObject(font);
    dc.SetBkMode(Platform::TRANSPARENT);
    // The device takes its colour with red in the low byte, so 0x00FFFF is the same yellow as the
    // 0xFFFFFF00 given to the font manager.
    dc.SetTextColor(0x00FFFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(dc.ExtTextOut(0, 0, 0, kLabel, 60, nullptr));
    Platform::DeleteObject(font);
}
BENCHMARK(BM_TextDeviceDrawLabel)->Unit(benchmark::kMicrosecond);

void BM_ConvertTextToAlpha256(benchmark::State& state)
{
    std::vector<uint32_t> source(256 * 256), target(256 * 256);
    // Mixes full, half and no text colour so the conversion meets all three. The test for 7 comes
    // first: pixel 35 is full yellow, 10 is half, 1 is black. About one pixel in seven is full and
    // one in six half.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (i % 7 == 0) ? 0xFFFFFF00u : (i % 5 == 0 ? 0xFF808000u : 0xFF000000u);
    for (auto _ : state) {
        CFontManager::ConvertTextToAlpha(source.data(), 256, target.data(), 256, 256, 256, 0xFFFFFF00u);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertTextToAlpha256)->Unit(benchmark::kMicrosecond);

// The floor for BM_ConvertTextToAlpha256: the same 256 x 256 pixels, 262,144 bytes, moved without
// looking at them.
void BM_MemcpyTile256(benchmark::State& state)
{
    std::vector<uint32_t> source(256 * 256, 0xFF000000u), target(256 * 256);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyTile256)->Unit(benchmark::kMicrosecond);

// Init of the thirteen game fonts for a language.
void InitFonts(benchmark::State& state, uint8_t charSet)
{
    // One manager serves all iterations, so from the second on Init runs on a manager that already
    // has its fonts, and the time includes whatever replacing them costs.
    CFontManager fonts;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fonts.Init(CAdventureCore::GetFontTableSize(), CAdventureCore::GetFontTable(), charSet));
}
// Both languages load the same font table, so the two times differ by the character set alone.
void BM_FontManagerInitFrench(benchmark::State& state) { InitFonts(state, Platform::ANSI_CHARSET); }
void BM_FontManagerInitJapanese(benchmark::State& state) { InitFonts(state, Platform::SHIFTJIS_CHARSET); }
BENCHMARK(BM_FontManagerInitFrench)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontManagerInitJapanese)->Unit(benchmark::kMillisecond);

}  // namespace
