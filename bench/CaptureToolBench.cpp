#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "framework/BufferSurface.h"
#include "tools/AviWriter.h"
#include "tools/CaptureTool.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

// One recorded frame: the frame surface grabbed into the capture surface,
// then converted to the file's bottom-up rows by the writer. The file is the
// null device, so no disc time is counted ...
void BM_CaptureGrabConvertFlip1024x768(benchmark::State& state)
{
    CBufferSurface frame(kWidth, kHeight, CPixelFormat(CPixelFormat::kA8R8G8B8));
    std::memset(frame.bits, 0x5A, kFrameBytes);
    CBufferSurface capture(kWidth, kHeight, CPixelFormat(CPixelFormat::kX8R8G8B8));
    CAviWriter writer(&capture);
    if (!writer.Open("/dev/null", 25, 50)) {
        state.SkipWithError("the null device cannot be written");
        return;
    }
    for (auto _ : state) {
        CCaptureTool::GrabFrame(frame, capture);
        writer.WriteFrame(nullptr);
        benchmark::ClobberMemory();
    }
    writer.Close();
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
}
BENCHMARK(BM_CaptureGrabConvertFlip1024x768)->Unit(benchmark::kMicrosecond);

// ... against one plain copy of the frame's bytes (goal: within 3x).
void BM_CaptureMemcpy1024x768(benchmark::State& state)
{
    const std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    std::vector<uint8_t> copy(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), kFrameBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
}
BENCHMARK(BM_CaptureMemcpy1024x768)->Unit(benchmark::kMicrosecond);

}  // namespace
