// Software sprite drawing: one screen frame of 200 animated 128 x 128 sprites
// at half transparency on 1024 x 768, against plain row copies of the same
// pixels. Items processed = screen frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "items/spr/SprLibrary.h"
#include "tests/support/SpriteMemoryFile.h"
#include "tests/support/SpriteWriter.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768, kSide = 128, kSprites = 200, kFrames = 8;

// A disc of 128 pixels on a transparent square, its colours shifting per frame.
std::vector<uint8_t> AnimatedSprite()
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        SpriteImage image = SpriteImage::Filled(kSide, kSide, 0);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const int32_t dx = x - kSide / 2, dy = y - kSide / 2;
                // The right side is 64 squared, so the disc has a radius of 64 and the corners
                // keep the fill value 0. Masking with 0xF0 gives colour bands 16 pixels wide, and
                // adding frame * 8 shifts the vertical ones by half a band per frame.
                if (dx * dx + dy * dy < kSide * kSide / 4)
                    image.At(x, y) = 0xFF000000 | uint32_t((x + frame * 8) & 0xF0) << 16 | uint32_t(y & 0xF0) << 8;
            }
        writer.AddFrame(image);
    }
    return writer.Build();
}

// The layout and bytesPerPixel have to describe the same format, because the screen size and row
// pitch come from bytesPerPixel while the file is set up with the layout.
void DrawSprites(benchmark::State& state, SprPixelLayout layout, int32_t bytesPerPixel, int32_t level)
{
    CSpriteMemoryFile file(layout);
    const std::vector<uint8_t> bytes = AnimatedSprite();
    file.Serve(bytes);
    std::vector<uint8_t> data(bytes.size());
    // Loaded once into a buffer of the file's size, so the timed loop contains drawing alone.
    Spr_Load("bench.spr", data.data());
    std::vector<uint8_t> screen(size_t(kWidth) * kHeight * bytesPerPixel);
    // The pitch is in bytes, 4096 for 32-bit pixels and 2048 for 16-bit ones; the bounds after it
    // span the full screen.
    const SprTarget target{screen.data(), kWidth * bytesPerPixel, 0, kHeight, 0, kWidth};
    int32_t tick = 0;
    for (auto _ : state) {
        // Positions leave room for only half a sprite, so some squares can reach past the screen
        // and need the target's bounds. Sprite 39 is placed at (903, 659), and 128 more pixels
        // would end at 1031 and 787.
        for (int32_t i = 0; i < kSprites; ++i)
            Spr_AffTrs(data.data(), &target, (i * 97) % (kWidth - kSide / 2), (i * 53) % (kHeight - kSide / 2),
                       (i + tick) % kFrames, level);
        // Moves every sprite on by one frame per pass: sprite 3 shows frame 3 in the first pass
        // and wraps to frame 0 in the sixth.
        ++tick;
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Sprites32Transparent(benchmark::State& state) { DrawSprites(state, {2, 16, 0, 8, 0, 0, 0}, 4, 15); }
BENCHMARK(BM_Sprites32Transparent);

void BM_Sprites565Transparent(benchmark::State& state) { DrawSprites(state, {0, 11, 3, 5, 2, 0, 3}, 2, 15); }
BENCHMARK(BM_Sprites565Transparent);

// Only the level differs from BM_Sprites32Transparent, so the gap between the two is the price of
// blending.
void BM_Sprites32Opaque(benchmark::State& state) { DrawSprites(state, {2, 16, 0, 8, 0, 0, 0}, 4, 31); }
BENCHMARK(BM_Sprites32Opaque);

// The yardstick: copying 200 squares of 128 x 128 32-bit pixels row by row.
void BM_PlainBlit32(benchmark::State& state)
{
    std::vector<uint32_t> source(size_t(kSide) * kSide, 0x5A5A5A5A);
    std::vector<uint32_t> screen(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        for (int32_t i = 0; i < kSprites; ++i) {
            // Unlike the sprites, these squares must fit entirely, as memcpy knows no bounds: x
            // stays below 896 and y below 640, so the furthest copy ends at column 1023 and row
            // 767.
            const int32_t x = (i * 97) % (kWidth - kSide), y = (i * 53) % (kHeight - kSide);
            for (int32_t row = 0; row < kSide; ++row)
                std::memcpy(&screen[size_t(y + row) * kWidth + x], &source[size_t(row) * kSide], kSide * 4);
        }
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainBlit32);

}  // namespace
