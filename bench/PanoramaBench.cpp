/*
 * Times loading a six-face panorama from memory, the decoder alone on the same pictures, and the
 * pixel converters and scaler that write display layouts. DetailedFace supplies the source pixels,
 * either compressed into the cube or handed raw to the converters. The buffers are allocated
 * before the loops, so the benchmarks' own allocations stay out of the timing.
 */
#include <benchmark/benchmark.h>

#include "files/FileManager.h"
#include "framework/BufferSurface.h"
#include "items/JP6Loader.h"
#include "platform/Jpeg.h"
#include "sound/PixelRows.h"
#include "tests/support/JP6Writer.h"

#include <vector>

namespace {

constexpr int32_t kFace = 512;

// A face with gradients and fine detail, so the decoder has real work.
std::vector<uint8_t> DetailedFace(int32_t size, int seed)
{
    std::vector<uint8_t> bgr(size_t(size) * size * 3);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* p = &bgr[(size_t(y) * size + x) * 3];
            p[0] = uint8_t(x + seed * 40);
            p[1] = uint8_t(y ^ x);
            p[2] = uint8_t((x * y + seed) >> 5);
        }
    return bgr;
}

std::array<SJP6Face, 6> DetailedCube()
{
    std::array<SJP6Face, 6> faces;
    // The face number is the seed, so the six pictures differ, yet both cube benchmarks get the
    // same six.
    for (int k = 0; k < 6; ++k)
        faces[k].jpeg = EncodeJpegFace(DetailedFace(kFace, k), kFace, kFace, 90);
    return faces;
}

// The whole load of a panorama file held in memory: header, six faces.
void BM_JP6LoadSixFaces512(benchmark::State& state)
{
    const auto file = WriteJP6(0x20001, kFace, kFace, DetailedCube());
    CFileManager files;
    CJP6Loader loader(files);
    loader.SetVersion("v2.00.00");
    CBufferSurface image(kFace, kFace, CPixelFormat::kR8G8B8);
    for (auto _ : state) {
        // The six reads below move through the file one face at a time, so each turn opens the
        // data again and closes it at the end.
        loader.OpenData(file);
        for (int k = 0; k < 6; ++k)
            benchmark::DoNotOptimize(loader.ReadFace(image));
        loader.Close();
    }
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_JP6LoadSixFaces512)->Unit(benchmark::kMillisecond);

// The same six pictures through the decoder alone: the floor of the load.
void BM_JpegDecodeSixFaces512(benchmark::State& state)
{
    const auto faces = DetailedCube();
    std::vector<uint8_t> pixels(size_t(kFace) * kFace * 3);
    for (auto _ : state)
        for (const SJP6Face& face : faces)
            benchmark::DoNotOptimize(
                Platform::DecodeJpegBgr(face.jpeg, pixels.data(), kFace, kFace, kFace * 3, pixels.size()));
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_JpegDecodeSixFaces512)->Unit(benchmark::kMillisecond);

// A decoded 1024 face into each display layout.
template <typename Target, void (*Convert)(const uint8_t*, Target*, int32_t, int32_t, int32_t), int Units>
void BM_ConvertFace1024(benchmark::State& state)
{
    constexpr int32_t kSize = 1024;
    const std::vector<uint8_t> source = DetailedFace(kSize, 1);
    // Rows are 32 pixels further apart than the picture is wide, so the converter has to step by
    // the pitch and not the width. The pitch counts pixels: 1056 * 1024 * 4 makes 4,325,376 bytes
    // for the 32-bit layout.
    std::vector<Target> target(size_t(kSize + 32) * kSize * Units);
    for (auto _ : state) {
        Convert(source.data(), target.data(), kSize, kSize, kSize + 32);
        benchmark::DoNotOptimize(target.data());
    }
    // Counted in pixels, so the rate does not depend on the size of a layout's pixel.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_ConvertFace1024<uint16_t, ConvertRows24To565Dithered, 1>)->Name("BM_ConvertFace1024To565Dithered");
BENCHMARK(BM_ConvertFace1024<uint16_t, ConvertRows24To555Dithered, 1>)->Name("BM_ConvertFace1024To555Dithered");
BENCHMARK(BM_ConvertFace1024<uint8_t, ConvertRows24To32, 4>)->Name("BM_ConvertFace1024To32");

void BM_Scale565To1024x768(benchmark::State& state)
{
    const std::vector<uint16_t> source(size_t(kScaleSourceWidth) * 480, 0x1234);
    // No padding here: the 1024 passed as the last argument equals the width of the target's rows.
    std::vector<uint16_t> target(1024 * 768);
    for (auto _ : state) {
        Scale565To1024x768(source.data(), target.data(), 1024);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_Scale565To1024x768)->Unit(benchmark::kMillisecond);

}  // namespace
