/*
 * Compares a movie's upload of its decoded picture to a screen surface with xvidcore's own colour
 * conversion, at 16 and 32 bits per pixel. DecodedMovie encodes a two-picture movie in memory,
 * starts it and brings it to a decoded picture. The upload benchmark then steps to the next
 * picture outside the timing before each upload, while the conversion benchmark works on one
 * picture throughout.
 */
#include <benchmark/benchmark.h>

#include "framework/MipSurface.h"
#include "framework/PixelFormat.h"
#include "platform/VirtualClock.h"
#include "sound/HnmMovie.h"
#include "sound/HnmPlayer.h"
#include "tests/support/HnmWriter.h"

#include <xvid.h>

#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// A looping movie of two 640 x 480 XviD pictures on a clock of its own.
struct DecodedMovie {
    Platform::CVirtualClock clock;
    CHnmMovie movie;

    DecodedMovie()
    {
        CXvidWriter encoder(kWidth, kHeight, 4);
        CHnmWriter writer(kWidth, kHeight, 8);
        for (int32_t f = 0; f < 2; ++f)
            writer.AddRecord({{"XV", 0, encoder.Encode(MakeMoviePicture(kWidth, kHeight, f), f == 0)}});
        movie.OpenMemory(writer.Build());
        // The movie has just two pictures, so it must loop for Next to keep supplying them.
        movie.GetPlayer()->SetLoop(true);
        movie.Play();
        // Together with the step inside Next, the clock is 80 ms on at the first Update; each
        // later call of Next adds 40 ms.
        clock.Advance(40);
        Next();
    }

    // The next picture, on the movie's clock.
    void Next()
    {
        clock.Advance(40);
        movie.Update();
    }
};

// Any depth other than 32 gives the 16-bit format; the benchmarks pass 16 and 32.
int32_t FormatOf(int64_t bits) { return bits == 32 ? CPixelFormat::kX8R8G8B8 : CPixelFormat::kR5G6B5; }

// The movie's upload of its picture into a 640 x 480 screen (no borders),
// against xvidcore's own conversion of the same planes: the goal is within
// 1.1 times.
void BM_HnmUploadXvid640x480(benchmark::State& state)
{
    // This size is static and outlasts the benchmark, so it is set before the movie is made and
    // put back to 0 x 0 at the end.
    CMovie::SetScreenSizeForTests(kWidth, kHeight);
    DecodedMovie decoded;
    CMipSurface screen;
    screen.Create(kWidth, kHeight, FormatOf(state.range(0)), 0, 1);
    // The rectangle is given by its last column and row, 639 and 479, not by its size.
    const CViewport rect(0, 0, kWidth - 1, kHeight - 1);
    for (auto _ : state) {
        // Decoding happens while the timer is stopped, so only UploadFrame is measured.
        state.PauseTiming();
        decoded.Next();
        state.ResumeTiming();
        decoded.movie.UploadFrame(screen, rect, false);
        benchmark::DoNotOptimize(screen.bits);
    }
    CMovie::SetScreenSizeForTests(0, 0);
}
BENCHMARK(BM_HnmUploadXvid640x480)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_XvidConvert640x480(benchmark::State& state)
{
    DecodedMovie decoded;
    // A reference to the player's own planes; decoded must stay alive as long as they are read.
    const HnmXvidOutput& planes = decoded.movie.GetPlayer()->GetXvidOutput();
    const int32_t bytes = state.range(0) == 32 ? 4 : 2;
    std::vector<uint8_t> target(size_t(kWidth) * kHeight * size_t(bytes));
    for (auto _ : state) {
        xvid_gbl_convert_t convert{};
        convert.version = XVID_VERSION;
        convert.input.csp = XVID_CSP_YV12;
        // Only the first plane is passed: for YV12 input xvidcore works out where the chroma
        // planes lie from this address, the stride and the height.
        convert.input.plane[0] = planes.plane[0];
        convert.input.stride[0] = planes.stride[0];
        convert.output.csp = bytes == 4 ? XVID_CSP_BGRA : XVID_CSP_RGB565;
        convert.output.plane[0] = target.data();
        // The stride is in bytes: 1,280 at 16 bits per pixel and 2,560 at 32.
        convert.output.stride[0] = kWidth * bytes;
        convert.width = kWidth;
        convert.height = kHeight;
        xvid_global(nullptr, XVID_GBL_CONVERT, &convert, nullptr);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_XvidConvert640x480)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
