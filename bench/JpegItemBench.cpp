// A 1024 x 768 background picture item made from its file (read, decode,
// convert to the texture format, upload into a memory texture), against
// decoding the same file alone.
#include "core/Core.h"
#include "files/FileManager.h"
#include "platform/Jpeg.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/KeptTexture.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/JpegItem.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;

// The core is never sent through Create here, so the constructor writes the screen size into the
// core's own fields itself.
class CBenchCore : public CCore {
public:
    explicit CBenchCore(const std::string& path) : CCore(path)
    {
        m_screenWidth = kWidth;
        m_screenHeight = kHeight;
    }
};

// Smooth gradients with some detail, as a painted background has.
std::vector<uint8_t> Background()
{
    std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &bgr[(size_t(y) * kWidth + size_t(x)) * 3];
            // The divisors keep both gradients inside a byte without wrapping: x = 1023 gives 255
            // and y = 767 gives 255.
            pixel[0] = uint8_t(x / 4);
            pixel[1] = uint8_t(y / 3);
            pixel[2] = uint8_t((x * y / 64 + ((x ^ y) & 15)) & 0xFF);
        }
    return EncodeJpegFace(bgr, kWidth, kHeight, 90);
}

struct SPictureData {
    SPictureData()
    {
        CCore::SetInstance(nullptr);
        // The argument is evaluated before the call, so the new core is constructed while no
        // instance is set; the GetCore() calls below need it installed first.
        CCore::SetInstance(new CBenchCore(folder.File("bin/game")));
        jpeg = Background();
        folder.Write("data/Jpg/Back.jpg", std::string(jpeg.begin(), jpeg.end()));
        CFileManager& files = GetCore()->GetFileManager();
        files.SetDeveloperMode(true);
        files.SetRootPath(folder.File("data").c_str());
        // The maker is static state of CJpegItem and outlives this struct, which is why the
        // destructor sets it back to null.
        CJpegItem::SetTextureMaker([](uint32_t width, uint32_t height, CPixelFormat format) {
            return new CKeptTexture(width, height, format);
        });
    }
    // A destructor's body runs before the members are destroyed, so the core is let go while the
    // temporary folder it points into still exists.
    ~SPictureData()
    {
        CJpegItem::SetTextureMaker(nullptr);
        CCore::SetInstance(nullptr);
    }

    CTemporaryFolder folder;
    std::vector<uint8_t> jpeg;
};

void BM_JpegItemCreate1024x768(benchmark::State& state)
{
    SPictureData data;
    for (auto _ : state) {
        // The item lives inside the loop, so each turn times its destruction as well as its
        // creation, and no turn starts from an item that already has a picture.
        CJpegItem item;
        if (!item.Create("Back", "Jpg\\Back.jpg", GetCore()->GetFrameSurface(), 0.0f, 0.0f)) {
            state.SkipWithError("the picture was not made");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JpegItemCreate1024x768)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeOnly1024x768(benchmark::State& state)
{
    SPictureData data;
    // One buffer, allocated before the loop, takes every decode, so the baseline holds no
    // allocation of its own for the pixels.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Platform::DecodeJpegBgr(data.jpeg, pixels.data(), kWidth, kHeight, size_t(kWidth) * 3, pixels.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JpegDecodeOnly1024x768)->Unit(benchmark::kMillisecond);

}  // namespace
