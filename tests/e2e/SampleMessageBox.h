#pragma once
// The message box of the running sample game, answered with replayed clicks.
#include "core/Interface.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/ButtonItem.h"
#include "ui/MsgBox.h"
#include "ui/SprItem.h"

namespace e2e {

// The attic's place in the sample game's list of places.
constexpr int kAtticPlace = 3;

// Takes the game to the attic, facing its window, and waits for the place to
// fade in.
inline bool GoToTheAtticWindow(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    core.ChangeScene(kSamplePlaces[kAtticPlace].decor, kSamplePlaces[kAtticPlace].scene, "Front");
    return game.RunUntil([&] {
        return IsCurrent(core, kAtticPlace) && !core.IsTransitionRunning() && CentreShowsPlace(game, kAtticPlace);
    });
}

inline bool MessageBoxShown(CAdventureCore& core)
{
    return core.GetInterface() && core.GetInterface()->IsMessageBoxShown();
}

// Clicks the middle of the screen, where the attic's window is, and waits for
// the box's two buttons, drawn once the click's replay has ended.
inline bool AskAtTheAtticWindow(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    GetMouse().SetPosition(core.GetScreenWidth() / 2, core.GetScreenHeight() / 2);
    ReplayLeftClick(core);
    if (!game.RunUntil([&] { return MessageBoxShown(core) && CMsgBox::GetButtonCount() == 2; }, 60))
        return false;
    game.RunUntil([&] { return !core.GetInputRecorder()->IsReplaying(); }, 60);
    game.RunPasses(3);
    return true;
}

inline void ClickMessageBoxButton(CAdventureCore& core, int32_t number)
{
    const CViewport zone = CMsgBox::GetButton(number)->GetSprite()->BuildZone();
    GetMouse().SetPosition((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
    ReplayLeftClick(core);
}

}  // namespace e2e
