// One frame of the in-game interface with its widgets in play against the
// interface base's frame over the same widgets.
#include "bench/TextScreen.h"
#include "core/Interface.h"
#include "files/StringManager.h"
#include "game/AdventureInterface.h"
#include "game/HeldObjectFrame.h"
#include "script/ScriptManager.h"
#include "tests/support/MemoryScripts.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The HUD made over in-memory scripts, a dialogue line shown, the object in
// hand framed, the back-to-game button and an info line up.
struct SHudInPlay {
    SHudInPlay()
    {
        scripts.Add("Scp\\Global.scp", "");
        scripts.Add("Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() return 1 end\n");
        scripts.Install(GetCore()->GetScriptManager());
        GetCore()->GetScriptManager().Create("Scp\\Global.scp");
        hud = std::make_unique<CAdventureInterface>(1024, 768);
        hud->Create("Scp\\Interface.scp");
        object = std::make_unique<CSprItem>();
        hud->ShowInventoryButtons(true);
        hud->SetObjectInHand(object.get(), false);
        hud->ShowDialogText("The keeper looks at the key in your hand and nods towards the gate.", 0x00FFFFFF, 2);
        hud->ShowInfo("You take the key", 0xFFFFFFFF);
    }
    ~SHudInPlay()
    {
        hud->SetObjectInHand(nullptr, true);
        hud.reset();
    }

    CMemoryScripts scripts;
    std::unique_ptr<CAdventureInterface> hud;
    std::unique_ptr<CSprItem> object;
};

}  // namespace

// Update and Draw of the HUD: its frame step, the info backdrop and the text
// backdrop; the goal is within 1.25x of BM_HudFrameBase.
static void BM_HudFrame(benchmark::State& state)
{
    STextScreen screen;
    SHudInPlay play;
    int32_t time = 1000;
    for (auto _ : state) {
        play.hud->Update(time += 16);
        play.hud->Draw();
    }
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

static void BM_HudFrameBase(benchmark::State& state)
{
    STextScreen screen;
    SHudInPlay play;
    int32_t time = 1000;
    for (auto _ : state) {
        play.hud->CInterface::Update(time += 16);
        play.hud->CInterface::Draw();
    }
}
BENCHMARK(BM_HudFrameBase)->Unit(benchmark::kMicrosecond);
