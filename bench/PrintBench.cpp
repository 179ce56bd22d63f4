/*
 * Times two steps of printing, each next to a simpler operation that sets its goal. Greyscale
 * conversion of a large picture is set against a memcpy of the same bytes, and printing a whole
 * card page to PDF against decoding that page's JPEG alone. The print manager gets its output
 * target and its picture through callbacks, so the page needs neither a printer nor game files.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Jpeg.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TwoColourJpeg.h"
#include "tools/PrintLayout.h"
#include "tools/PrintManager.h"

namespace {

// A 4000 x 3000 picture of three-byte pixels.
constexpr int32_t kPictureWidth = 4000;
constexpr int32_t kPictureHeight = 3000;

std::vector<uint8_t> PicturePixels()
{
    std::vector<uint8_t> pixels(size_t(kPictureWidth) * kPictureHeight * 3);
    // The cast keeps the low eight bits, so the bytes run 0, 7, 14 and so on, and i = 37 gives 259
    // - 256 = 3. Neighbouring channels differ, so the picture does not start out grey.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    return pixels;
}

// Greyscale of a whole printed picture ...
void BM_PrintGreyscale4000x3000(benchmark::State& state)
{
    std::vector<uint8_t> pixels = PicturePixels();
    for (auto _ : state) {
        // The conversion works in place, so from the second iteration on its input is the result
        // of the one before.
        ConvertToGreyscale(pixels.data(), kPictureWidth, kPictureHeight, size_t(kPictureWidth) * 3);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PrintGreyscale4000x3000)->Unit(benchmark::kMillisecond);

// ... against copying it (goal: within 4x).
void BM_PrintGreyscaleMemcpyAlone(benchmark::State& state)
{
    const std::vector<uint8_t> pixels = PicturePixels();
    // Allocated before the loop so that the timing covers the copy alone.
    std::vector<uint8_t> copy(pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PrintGreyscaleMemcpyAlone)->Unit(benchmark::kMillisecond);

std::string BenchPath(const CTemporaryFolder& folder, const char* name)
{
    const std::filesystem::path memory = "/dev/shm";
    // A folder held in memory keeps disk speed out of the result. Where there is none, the file
    // goes into the temporary folder.
    return std::filesystem::is_directory(memory) ? (memory / name).string() : folder.File(name);
}

const std::vector<uint8_t>& CardPicture()
{
    // Encoded once, on the first call. The page and the lone decode then work on the same bytes.
    static const std::vector<uint8_t> jpeg = TwoColourJpeg(1024, 768, 0x30A030, 0x806040);
    return jpeg;
}

// One card page with a 1024 x 768 picture to a PDF file, at medium quality ...
void BM_PrintCardPageToPdf(benchmark::State& state)
{
    CTemporaryFolder folder;
    const std::string path = BenchPath(folder, "ondrel-bench-card.pdf");
    CPrintManager manager([path](const Platform::PrintSettings& settings, std::unique_ptr<Platform::CPrintTarget>& target) {
        target = Platform::OpenPrintFile(path, settings);
        return Platform::PrintOpenResult::kOk;
    });
    // The reader ignores the name it is asked for, so the picture path given to PrintCard need not
    // exist.
    manager.SetFileReader([](const char*, std::vector<uint8_t>& bytes) {
        bytes = CardPicture();
        return true;
    });
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "An iron gate in the @2[stone wall], painted green. ";
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.PrintCard("The garden", "Walls and gates", "The gate", body.c_str(),
                                                   "The gate seen from the lane", "Photo", "Pic\\Gate.jpg"));
    // The file may lie outside the temporary folder, whose own clean-up would then miss it.
    std::filesystem::remove(path);
}
BENCHMARK(BM_PrintCardPageToPdf)->Unit(benchmark::kMillisecond);

// ... against decoding the picture alone (goal: within 3x).
void BM_PrintCardPictureDecodeAlone(benchmark::State& state)
{
    // Three bytes a pixel with no padding: rows of 3,072 bytes, 2,359,296 in all.
    std::vector<uint8_t> pixels(size_t(1024) * 768 * 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Platform::DecodeJpegBgr(CardPicture(), pixels.data(), 1024, 768, size_t(1024) * 3, pixels.size()));
}
BENCHMARK(BM_PrintCardPictureDecodeAlone)->Unit(benchmark::kMillisecond);

}  // namespace
