/*
 * Compares writing 300 uncompressed-size frames through the AVI writer with writing equal bytes by
 * plain file calls. Both benchmarks use the same directory and reuse one frame buffer, and open
 * and close their file inside the timed loop, so the gap between them is the writer's own cost.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/BufferSurface.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/AviWriter.h"

namespace {

// Memory-backed where the system has it, so the figures compare the writer
// with plain writes rather than the disk with itself.
std::string BenchPath(const CTemporaryFolder& folder, const char* name)
{
    // Systems without this directory fall back to the temporary folder.
    const std::filesystem::path memory = "/dev/shm";
    return std::filesystem::is_directory(memory) ? (memory / name).string() : folder.File(name);
}

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kFrames = 300;

// 300 frames of 1024x768 through the capture writer ...
void BM_AviWriter300Frames1024x768(benchmark::State& state)
{
    CTemporaryFolder folder;
    const std::string path = BenchPath(folder, "ondrel-bench.avi");
    CBufferSurface source(kWidth, kHeight, CPixelFormat(CPixelFormat::kX8R8G8B8));
    // 1024 * 768 * 4 = 3,145,728 bytes a frame, about 944 million for all 300.
    const std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4, 0x5A);
    for (auto _ : state) {
        CAviWriter writer(&source);
        writer.Open(path.c_str(), 30, -1);
        for (int i = 0; i < kFrames; ++i)
            writer.WriteFrame(frame.data());
        writer.Close();
    }
    // A file in the memory-backed directory lies outside the temporary folder, so it must be
    // removed by hand.
    std::filesystem::remove(path);
    // The 64-bit factor matters: three rounds already exceed a signed 32-bit count.
    state.SetBytesProcessed(state.iterations() * int64_t(frame.size()) * kFrames);
}
BENCHMARK(BM_AviWriter300Frames1024x768)->Unit(benchmark::kMillisecond);

// ... against the same bytes written with plain file calls.
void BM_PlainFileWrite300Frames1024x768(benchmark::State& state)
{
    CTemporaryFolder folder;
    const std::string path = BenchPath(folder, "ondrel-bench.raw");
    const std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4, 0x5A);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        for (int i = 0; i < kFrames; ++i)
            std::fwrite(frame.data(), 1, frame.size(), file);
        // Closing flushes what the library still buffers, so it belongs inside the timing.
        std::fclose(file);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * int64_t(frame.size()) * kFrames);
}
BENCHMARK(BM_PlainFileWrite300Frames1024x768)->Unit(benchmark::kMillisecond);

}  // namespace
