/*
 * Times activating a menu page whose items come from a script, beside decoding its background
 * alone. Activation runs the builder script, which calls back into MakeItem, and that function
 * finds the page through g_building. So the core has to be started first, then MakeItem registered
 * in its Lua state, and g_building set before the page is activated.
 */
#include "core/Core.h"
#include "items/Item.h"
#include "platform/Jpeg.h"
#include "script/ScriptManager.h"
#include "tests/support/CoreInstall.h"
#include "ui/Menu.h"
#include "ui/Page.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kItems = 20;

// A Lua C function receives nothing but the Lua state, so the page being built is passed through
// this global. While it is null, MakeItem creates nothing.
CPage* g_building = nullptr;

// A 1024 x 768 picture with some detail, as a JPEG.
std::vector<uint8_t> Background()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t(x ^ y);
            p[1] = uint8_t(x + 2 * y);
            // The value can be negative or above 255 and wraps into a byte: x = 0, y = 1 gives -1,
            // stored as 255.
            p[2] = uint8_t(3 * x - y);
        }
    std::vector<uint8_t> jpeg;
    Platform::EncodeJpegBgr(pixels.data(), kWidth, kHeight, size_t(kWidth) * 3, 85, jpeg);
    return jpeg;
}

int MakeItem(lua_State* L)
{
    // Null when the argument is neither a string nor a number; the call then makes no item.
    const char* name = lua_tostring(L, 1);
    if (g_building && name) {
        auto* item = new CItem(name);
        GetCore()->AddItem(item);
        g_building->AddItem(name, item);
    }
    return 0;
}

}  // namespace

// A menu page made active: its 1024 x 768 background and the 20 items its
// builder script makes (the page's earlier items destroyed first), against
// decoding the background alone (BM_PageBackgroundDecode).
static void BM_PageActivation(benchmark::State& state)
{
    // The last argument 0 keeps a driver already set in the environment. It has to be set before
    // the core is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CCoreInstall install;
    const std::vector<uint8_t> jpeg = Background();
    install.WriteData("Gfx/Back.jpg", std::string(jpeg.begin(), jpeg.end()));
    install.WriteData("Scp/Build.scp", "BUILD = {}\nfunction BUILD.Initialize()\n"
                                       "  for i = 1, 20 do MakeItem(\"Item\" .. i) end\nend\n");
    // The list is read back and extended, so the entries the install already had stay in it beside
    // the two new files.
    install.WriteData("INS/Install.ins", install.ReadData("INS/Install.ins") +
                                             "AddFile(\"Gfx\\Back.jpg\",255,0)\nAddFile(\"Scp\\Build.scp\",255,0)\n");
    CCore::SetInstance(nullptr);
    CCore* core = new CCore(install.ExecutablePath());
    CCore::SetInstance(core);
    if (!core->Create(CCoreInstall::Parameters())) {
        state.SkipWithError("the core did not start");
        return;
    }
    lua_register(core->GetScriptManager().GetLuaState(), "MakeItem", MakeItem);
    {
        // The inner scope destroys the menu before the core instance is cleared below.
        CMenu menu;
        menu.Create("Menu", "", "", 100.0f);
        auto* page = new CPage;
        page->Create("Main", "Gfx\\Back.jpg", core->GetFrameSurface(), "Scp\\Build.scp", "", &menu);
        menu.AddPage("Main", page);
        g_building = page;
        for (auto _ : state) {
            menu.ActivePage("Main");
            benchmark::DoNotOptimize(page->GetItemCount());
        }
        // Staying at 20 however many turns were run shows that each activation replaces the items
        // instead of adding to them.
        state.counters["items"] = double(page->GetItemCount());
        // Cleared before the menu goes out of scope, so that the global does not outlive its use
        // here.
        g_building = nullptr;
    }
    CCore::SetInstance(nullptr);
}
BENCHMARK(BM_PageActivation)->Unit(benchmark::kMillisecond);

static void BM_PageBackgroundDecode(benchmark::State& state)
{
    const std::vector<uint8_t> jpeg = Background();
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Platform::DecodeJpegBgr(jpeg, pixels.data(), kWidth, kHeight, size_t(kWidth) * 3, pixels.size()));
}
BENCHMARK(BM_PageBackgroundDecode)->Unit(benchmark::kMillisecond);
