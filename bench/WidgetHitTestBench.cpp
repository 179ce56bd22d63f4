// The interface page hit-tests its widget tree on every frame.
#include "ui/WidgetContainer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A root holding a grid of containers of count widgets in all, each
// container a row of ten children.
std::unique_ptr<CWidgetContainer> MakePage(int count)
{
    auto root = std::make_unique<CWidgetContainer>("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    // Integer division: Arg(20) gives 2 rows and Arg(200) gives 20, while a remainder below ten is
    // dropped.
    const int rows = count / 10;
    for (int row = 0; row < rows; ++row) {
        // Rows share the height evenly: with 2 rows, row 1 starts at 0.5 and is 0.5 high.
        auto* line = new CWidgetContainer("Row", 0.0f, static_cast<float>(row) / rows, 1.0f, 1.0f / rows, 0, -1, true,
                                          false);
        for (int column = 0; column < 10; ++column)
            line->AddChild(new CWidget("Cell", column * 0.1f, 0.0f, 0.1f, 1.0f, 0, -1, true, false), false);
        root->AddChild(line, false);
    }
    return root;
}

void BM_HitTest(benchmark::State& state)
{
    const std::unique_ptr<CWidgetContainer> root = MakePage(static_cast<int>(state.range(0)));
    float x = 0.0f;
    for (auto _ : state) {
        // The point walks the diagonal x + y = 1 and wraps once x reaches 0.99, so successive
        // iterations land on different rows and cells.
        x = x >= 0.99f ? 0.0f : x + 0.013f;
        benchmark::DoNotOptimize(root->HitTest(x, 1.0f - x));
    }
}
BENCHMARK(BM_HitTest)->Arg(20)->Arg(200);

} // namespace

// One interface frame of 100 sprite buttons in a widget tree (update,
// hit test, draw), against the same sprite items updated and painted on
// their own.
#include "core/Core.h"
#include "files/FileManager.h"
#include "framework/BufferSurface.h"
#include "items/SprLib.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/SprItem.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 10, kColumns = 10;

// Sets the screen size and format by hand, because CCore::Create, which reads them from the
// settings and opens a window, is not called here.
class CWidgetBenchCore : public CCore {
public:
    explicit CWidgetBenchCore(const std::string& path) : CCore(path)
    {
        m_screenWidth = 1024;
        m_screenHeight = 768;
        m_screenFormat = CPixelFormat::kX8R8G8B8;
    }
};

// A page of 10 by 10 cells, each holding a sprite item that draws into a memory surface. Both
// benchmarks below build the same page, so their times can be compared.
struct SSpritePage {
    SSpritePage() : screen(1024, 768, CPixelFormat::kX8R8G8B8)
    {
        // The old core must go first: the CCore constructor clears the instance pointer without
        // deleting what it points to.
        CCore::SetInstance(nullptr);
        CCore::SetInstance(new CWidgetBenchCore(folder.File("bin/game")));
        std::memset(screen.bits, 0, size_t(screen.RowBytes()) * 768);
        CSpriteWriter writer = CSpriteWriter::Sprite();
        // Four frames, each 0x202020 brighter than the last; -24, -16 is half of the 48 by 32
        // size, negated.
        for (int frame = 0; frame < 4; ++frame)
            writer.AddFrame(SpriteImage::Filled(48, 32, 0xFF204060u + uint32_t(frame) * 0x202020u), -24, -16);
        const std::vector<uint8_t> bytes = writer.Build();
        folder.Write("data/Spr/Button.spr", std::string(bytes.begin(), bytes.end()));
        // The new core is installed by now, so GetCore() returns it instead of making a default
        // one. The root path must be set before the items ask for their sprite.
        CFileManager& files = GetCore()->GetFileManager();
        files.SetDeveloperMode(true);
        files.SetRootPath(folder.File("data").c_str());
        InitializeSprLib();
        root = std::make_unique<CWidgetContainer>("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
        for (int row = 0; row < kRows; ++row) {
            auto* line = new CWidgetContainer("Row", 0.0f, float(row) / kRows, 1.0f, 1.0f / kRows, 0, -1, true, false);
            for (int column = 0; column < kColumns; ++column) {
                auto* sprite = new CSprItem;
                sprite->Create("Cell", "Spr\\Button.spr", 100, 0.0f, 0.0f, 1024, 768, 0, false);
                sprite->SetTarget(&screen);
                // Kept beside the tree so that the second benchmark can reach the items without
                // going through the widgets.
                items.push_back(sprite);
                auto* cell = new CWidget("Cell", column * 0.1f, 0.0f, 0.1f, 1.0f, 0, -1, true, false);
                cell->SetItem(sprite, true);
                line->AddChild(cell, false);
            }
            root->AddChild(line, false);
        }
    }
    ~SSpritePage()
    {
        // The tree goes first, while the sprite library and the core its items were made with
        // still exist.
        root.reset();
        ReleaseSprLib();
        CCore::SetInstance(nullptr);
    }

    CTemporaryFolder folder;
    CBufferSurface screen;
    std::unique_ptr<CWidgetContainer> root;
    std::vector<CSprItem*> items;
};

void BM_WidgetTreeFrame100(benchmark::State& state)
{
    SSpritePage page;
    int32_t time = 0;
    float x = 0.0f;
    for (auto _ : state) {
        time += 16;
        x = x >= 0.99f ? 0.0f : x + 0.013f;
        page.root->Update(time);
        benchmark::DoNotOptimize(page.root->HitTest(x, 1.0f - x));
        page.root->Draw();
    }
    // One item is a whole frame of 100 sprites, not one sprite.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WidgetTreeFrame100);

// What the tree benchmark takes beyond this one is the cost of the widgets themselves, the hit
// test included.
void BM_SpriteItemsAloneFrame100(benchmark::State& state)
{
    SSpritePage page;
    // Each sprite where the tree draws it.
    page.root->Draw();
    int32_t time = 0;
    for (auto _ : state) {
        time += 16;
        // All updates come before the first paint, in the same order as in a frame of the tree.
        for (CSprItem* item : page.items)
            item->Update(time);
        for (CSprItem* item : page.items)
            item->OnPaint();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpriteItemsAloneFrame100);

}  // namespace
