// Turning a paged viewer to a page of six 1024 x 768 pictures and a list
// (every element built afresh: read, decode, convert, upload), against
// decoding the six pictures alone. Goal: within 1.3x.
#include "core/Core.h"
#include "files/FileManager.h"
#include "platform/Jpeg.h"
#include "script/ScriptManager.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/KeptTexture.h"
#include "tests/support/MemoryScripts.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/JpegItem.h"
#include "ui/KeyboardQueue.h"
#include "ui/MediaViewer2Interface.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr int kPictures = 6;

// Gives the core a screen size without a call to Create, by writing the two fields directly.
class CBenchCore : public CCore {
public:
    explicit CBenchCore(const std::string& path) : CCore(path)
    {
        m_screenWidth = kWidth;
        m_screenHeight = kHeight;
    }
};

// A painted picture of its own for each element.
std::vector<uint8_t> Picture(int seed)
{
    std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &bgr[(size_t(y) * kWidth + size_t(x)) * 3];
            // The seed shifts the gradient and the sum wraps at 256: with x = 1023 and seed 5, 255
            // + 200 = 455 is stored as 199.
            pixel[0] = uint8_t(x / 4 + seed * 40);
            pixel[1] = uint8_t(y / 3);
            pixel[2] = uint8_t((x * y / 64 + ((x ^ y) & 15) + seed) & 0xFF);
        }
    return EncodeJpegFace(bgr, kWidth, kHeight, 90);
}

// Sets up what both benchmarks share: a core, the pictures as files under the data root and as
// bytes in memory, the texture maker and the scripts. The order matters, because the file and
// script managers are reached through the core, which therefore has to be installed first.
struct SViewerData {
    SViewerData()
    {
        CCore::SetInstance(nullptr);
        CCore::SetInstance(new CBenchCore(folder.File("bin/game")));
        folder.Write("data/.keep", "");
        for (int i = 0; i < kPictures; ++i) {
            jpegs.push_back(Picture(i));
            folder.Write("data/Jpg/P" + std::to_string(i) + ".jpg", std::string(jpegs[i].begin(), jpegs[i].end()));
        }
        CFileManager& files = GetCore()->GetFileManager();
        files.SetDeveloperMode(true);
        files.SetRootPath(folder.File("data").c_str());
        CJpegItem::SetTextureMaker([](uint32_t width, uint32_t height, CPixelFormat format) {
            return new CKeptTexture(width, height, format);
        });
        scripts.Add("Scp\\Global.scp", "");
        scripts.Add("Scp\\Viewer.scp", "VIEWER = {}\nfunction VIEWER.Initialize() return 1 end\n");
        CScriptManager& manager = GetCore()->GetScriptManager();
        // The in-memory scripts are installed before Create asks the manager for the global one.
        scripts.Install(manager);
        manager.Create("Scp\\Global.scp");
    }
    ~SViewerData()
    {
        // The static texture maker, the keyboard queue and the core are all let go here, in the
        // body, while the folder and scripts members still exist.
        CJpegItem::SetTextureMaker(nullptr);
        CKeyboardQueue::Destroy();
        CCore::SetInstance(nullptr);
    }

    CTemporaryFolder folder;
    CMemoryScripts scripts;
    // The same bytes that were written to the files, kept so that the decode-only benchmark works
    // on identical pictures.
    std::vector<std::vector<uint8_t>> jpegs;
};

void BM_MediaViewer2TurnToSixPictures(benchmark::State& state)
{
    SViewerData data;
    // Declared after data, so it is destroyed first, while the core is still installed.
    CMediaViewer2Interface viewer;
    if (!viewer.Create("Scp\\Viewer.scp")) {
        state.SkipWithError("the viewer was not made");
        return;
    }
    viewer.ExecuteCommand("AddPage", "BACK=-");
    // The pictures and the list are added after this second page, and the first page stays without
    // elements.
    viewer.ExecuteCommand("AddPage", "BACK=-");
    for (int i = 0; i < kPictures; ++i) {
        const std::string picture = "NAME=P" + std::to_string(i) + " X=0 Y=0 T=-1 FILE=Jpg\\P" + std::to_string(i) + ".jpg";
        viewer.ExecuteCommand("AddPicture", picture.c_str());
    }
    viewer.ExecuteCommand("AddList", "NAME=L X=100 Y=100 W=300 H=200 F=0 T=-1");
    for (auto _ : state) {
        // Going to the empty page first makes the next call a real page turn, which has to build
        // the elements again. Both calls are timed.
        viewer.DisplayPage(1);
        viewer.DisplayPage(2);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MediaViewer2TurnToSixPictures)->Unit(benchmark::kMillisecond);

void BM_MediaViewer2SixPicturesDecodeOnly(benchmark::State& state)
{
    SViewerData data;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (auto _ : state)
        for (const std::vector<uint8_t>& jpeg : data.jpegs)
            benchmark::DoNotOptimize(
                Platform::DecodeJpegBgr(jpeg, pixels.data(), kWidth, kHeight, size_t(kWidth) * 3, pixels.size()));
    // One item is a whole set of six pictures, as it is one whole turn in the viewer benchmark, so
    // the two rates compare directly.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MediaViewer2SixPicturesDecodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
