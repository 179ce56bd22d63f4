// The gallery's page of nine 256 x 192 thumbnails shown afresh (each cell's
// picture item made from its file: read, decode, convert, upload into a
// memory texture), against decoding the nine JPEG files alone; and the same
// page with textures that drop what is uploaded, which leaves the page's own
// work and the picture reading without the upload.
#include "core/Core.h"
#include "files/FileManager.h"
#include "game/GalleryInterface.h"
#include "platform/Jpeg.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/KeptTexture.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/JpegItem.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kThumbWidth = 256, kThumbHeight = 192, kThumbs = 9;

// Gives the core a screen size directly in its constructor, since no display is started here.
class CBenchCore : public CCore {
public:
    explicit CBenchCore(const std::string& path) : CCore(path)
    {
        m_screenWidth = 1024;
        m_screenHeight = 768;
    }
};

// A painted-looking thumbnail, a little different for each.
std::vector<uint8_t> Thumbnail(int32_t seed)
{
    std::vector<uint8_t> bgr(size_t(kThumbWidth) * kThumbHeight * 3);
    for (int32_t y = 0; y < kThumbHeight; ++y)
        for (int32_t x = 0; x < kThumbWidth; ++x) {
            uint8_t* pixel = &bgr[(size_t(y) * kThumbWidth + size_t(x)) * 3];
            // Blue and green are gradients that wrap at 256: x = 200 with seed 8 gives 360, stored
            // as 104.
            pixel[0] = uint8_t(x + seed * 20);
            pixel[1] = uint8_t(y + seed * 7);
            // The exclusive-or adds fine detail over a smooth product, so the JPEG has more than
            // flat areas to code. At x = 64, y = 16, seed 1 the value is 32 + 0 + 1 = 33.
            pixel[2] = uint8_t((x * y / 32 + ((x ^ y) & 15) + seed) & 0xFF);
        }
    return EncodeJpegFace(bgr, kThumbWidth, kThumbHeight, 90);
}

// A texture without a device that keeps nothing.
class CDroppingTexture : public C2DTexture {
public:
    // Size and format still reach the base class, so only the pixel upload is missing from what
    // the page works with.
    CDroppingTexture(uint32_t width, uint32_t height, CPixelFormat format) : C2DTexture(width, height, format, 1, 0) {}
    void ReleaseDeviceObject() override {}
    CDeviceTexture* DeviceTexture() const override { return nullptr; }
    void UpdateLevel(uint32_t, Ondrel::CSurface&) override {}
};

// Sets up the global state the page needs: a core, a file root with nine pictures, and the texture
// maker of CJpegItem. The core and the maker are global, so only one of these may be alive at a
// time.
struct SGalleryData {
    explicit SGalleryData(bool keepUploads = true)
    {
        // Clears the instance first, because the new core's constructor runs before the second
        // SetInstance call and should not find an earlier core in place.
        CCore::SetInstance(nullptr);
        CCore::SetInstance(new CBenchCore(folder.File("bin/game")));
        for (int32_t k = 0; k < kThumbs; ++k) {
            jpegs.push_back(Thumbnail(k));
            // The same bytes go to a file for the page and stay in jpegs for the bare decode, so
            // both benchmarks work on identical data. The iterator pair keeps zero bytes that a C
            // string would cut off at.
            folder.Write("data/Pic/" + std::to_string(k) + ".jpg", std::string(jpegs.back().begin(), jpegs.back().end()));
        }
        CFileManager& files = GetCore()->GetFileManager();
        files.SetDeveloperMode(true);
        // The page's names, such as Pic\0.jpg, are relative to this root, which is why the files
        // are written below data/Pic.
        files.SetRootPath(folder.File("data").c_str());
        if (keepUploads)
            CJpegItem::SetTextureMaker([](uint32_t width, uint32_t height, CPixelFormat format) {
                return new CKeptTexture(width, height, format);
            });
        else
            CJpegItem::SetTextureMaker([](uint32_t width, uint32_t height, CPixelFormat format) {
                return new CDroppingTexture(width, height, format);
            });
    }
    ~SGalleryData()
    {
        // The maker would otherwise outlive this object and serve the next user of CJpegItem. The
        // folder is a member, so it is still there while the core is taken down.
        CJpegItem::SetTextureMaker(nullptr);
        CCore::SetInstance(nullptr);
    }

    CTemporaryFolder folder;
    std::vector<std::vector<uint8_t>> jpegs;
};

void ShowPageOfNine(benchmark::State& state, bool keepUploads)
{
    // Declared before the page, so the core and the files outlive it.
    SGalleryData data(keepUploads);
    CGalleryInterface page;
    if (!page.Create("")) {
        state.SkipWithError("the page was not made");
        return;
    }
    // The nine entries are added once, outside the timing; the loop below measures ShowPage alone.
    for (int32_t k = 0; k < kThumbs; ++k) {
        const std::string picture = "Pic\\" + std::to_string(k) + ".jpg";
        page.ExecuteCommand("AddMedia", ("Picture " + picture + " " + picture).c_str());
    }
    for (auto _ : state)
        page.ShowPage();
    // Checks the ninth cell after the loop: a missing item or another kind of item gives null, and
    // a picture that was not read would not be 256 wide. Either way the run is reported as an
    // error instead of as a fast time.
    const auto* shown = dynamic_cast<const CJpegItem*>(page.GetCell(kThumbs - 1)->GetItem());
    if (!shown || shown->GetPictureWidth() != kThumbWidth)
        state.SkipWithError("the thumbnails were not shown");
    page.Release();
    state.SetItemsProcessed(state.iterations() * kThumbs);
}

void BM_GalleryShowPageOfNine(benchmark::State& state) { ShowPageOfNine(state, true); }
BENCHMARK(BM_GalleryShowPageOfNine)->Unit(benchmark::kMillisecond);

void BM_GalleryShowPageOfNineWithoutUpload(benchmark::State& state) { ShowPageOfNine(state, false); }
BENCHMARK(BM_GalleryShowPageOfNineWithoutUpload)->Unit(benchmark::kMillisecond);

void BM_GalleryDecodeNineOnly(benchmark::State& state)
{
    SGalleryData data;
    // One buffer of 256 * 192 * 3 = 147,456 bytes takes all nine pictures in turn, so no
    // allocation for the output is timed.
    std::vector<uint8_t> pixels(size_t(kThumbWidth) * kThumbHeight * 3);
    for (auto _ : state)
        for (const std::vector<uint8_t>& jpeg : data.jpegs)
            benchmark::DoNotOptimize(Platform::DecodeJpegBgr(jpeg, pixels.data(), kThumbWidth, kThumbHeight,
                                                             size_t(kThumbWidth) * 3, pixels.size()));
    state.SetItemsProcessed(state.iterations() * kThumbs);
}
BENCHMARK(BM_GalleryDecodeNineOnly)->Unit(benchmark::kMillisecond);

}  // namespace
