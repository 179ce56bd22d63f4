#pragma once
// The attic seen from its hatch, played as the player does: reached by
// replayed clicks from the garden gate, the keeper sent across its floor by
// clicks, his talk answered in the choice list.
#include "core/level/Scene.h"
#include "engine3d/Camera.h"
#include "framework/Window.h"
#include "game/AdventureInterface.h"
#include "platform/InjectedInput.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/LinkTextItem.h"
#include "ui/TxtItem.h"
#include "views3d/3DItem.h"
#include "views3d/FixedView3DItem.h"

#include <cstdint>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

inline bool InTheAtticView(CAdventureCore& core)
{
    if (!core.GetCurLevel() || core.IsTransitionRunning())
        return false;
    const char* decor = core.GetCurDecorName();
    const char* scene = core.GetCurSceneName();
    return decor && scene && std::string(decor) == kSampleAtticView.decor &&
           std::string(scene) == kSampleAtticView.scene;
}

inline C3DItem* AtticKeeper(CAdventureCore& core) { return dynamic_cast<C3DItem*>(core.FindItem("Keeper")); }

inline CFixedView3DItem* AtticView(CAdventureCore& core)
{
    CScene* scene = core.GetCurScene();
    return scene ? dynamic_cast<CFixedView3DItem*>(scene->GetBackgroundItem()) : nullptr;
}

// The pixel of the screen where the current scene's camera sees a point.
inline C3DVector SceneOnScreen(CAdventureCore& core, const C3DVector& world)
{
    const CCamera& camera = *core.GetCurScene()->GetFrame();
    const CFrame& eye = camera.Node();
    return camera.ProjectToScreen(eye.WorldRotation().InverseRotate(world - eye.WorldPosition()));
}

// How many pixels around where the camera sees a point show the keeper's
// warm colours over the attic's cool picture.
inline int KeeperPixels(const CSampleGame& game, const C3DVector& screen)
{
    return WarmPixelsAround(game, screen.x, screen.y, kSampleAtticPictureColour);
}

// From the garden gate, facing its door: the door to the hall, the stairs to
// the attic, and the loft, which the player faces coming up, to the attic
// seen from its hatch.
inline bool ClimbToTheAtticView(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    if (!ClickCentreAndArriveAt(game, 2) || !ClickCentreAndArriveAt(game, 3))
        return false;
    game.RunUntil([&core] { return !core.IsTransitionRunning(); });
    GetMouse().SetPosition(core.GetScreenWidth() / 2, core.GetScreenHeight() / 2);
    ReplayLeftClick(core);
    return game.RunUntil([&core] { return InTheAtticView(core); });
}

// A replayed click where the attic's camera sees a point, once the click
// before has been replayed to its end.
inline void ClickInTheAttic(CSampleGame& game, const C3DVector& world)
{
    CAdventureCore& core = *game.Core();
    game.RunUntil([&core] { return !core.GetInputRecorder()->IsReplaying(); });
    const C3DVector screen = SceneOnScreen(core, world);
    GetMouse().SetPosition(int32_t(screen.x), int32_t(screen.y));
    ReplayLeftClick(core);
}

// A click on the floor, then frames until the keeper has arrived there.
inline bool WalkTheKeeperTo(CSampleGame& game, const C3DVector& point)
{
    CAdventureCore& core = *game.Core();
    const std::string before = Global(core, "ATTIC_ARRIVALS");
    ClickInTheAttic(game, point);
    return game.RunUntil([&] { return Global(core, "ATTIC_ARRIVALS") != before; });
}

inline CAdventureInterface* AtticHud(CAdventureCore& core)
{
    return dynamic_cast<CAdventureInterface*>(core.GetMainInterface());
}

// The text of the first dialogue panel.
inline std::string AtticSubtitle(CAdventureCore& core)
{
    CAdventureInterface* hud = AtticHud(core);
    const auto* text = hud ? dynamic_cast<const CTxtItem*>(hud->GetDialogue(1)->GetItem()) : nullptr;
    return text ? text->GetText() : "";
}

inline const CLinkTextItem* AtticChoices(CAdventureCore& core)
{
    CAdventureInterface* hud = AtticHud(core);
    return hud ? dynamic_cast<const CLinkTextItem*>(hud->GetDialogue(3)->GetItem()) : nullptr;
}

// The first and last rows of the presented picture, inside the choice
// list's panel, that show the answers' colour (0xRRGGBB); -1, -1 when none
// does.
inline std::pair<int32_t, int32_t> AtticChoiceRows(const CSampleGame& game, const CAdventureInterface& hud,
                                                    uint32_t colour)
{
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    const CWidget* panel = hud.GetDialogue(3);
    const int32_t top = std::max(int32_t(panel->GetY() * float(height)), 0);
    const int32_t bottom = std::min(int32_t((panel->GetY() + panel->GetHeight()) * float(height)), height);
    const int32_t left = std::max(int32_t(panel->GetX() * float(width)), 0);
    const int32_t right = std::min(int32_t((panel->GetX() + panel->GetWidth()) * float(width)), width);
    std::pair<int32_t, int32_t> rows{-1, -1};
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (NearColour(picture[size_t(y) * size_t(width) + size_t(x)], colour, 24)) {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
                break;
            }
    return rows;
}

// A click on the answer whose link is a text id. The list lies below the
// replays' 800 x 600 reach: the click takes the window system's road, as the
// player's does.
inline bool ChooseInTheAttic(CSampleGame& game, int32_t textId)
{
    CAdventureCore& core = *game.Core();
    const CLinkTextItem* list = AtticChoices(core);
    if (!list)
        return false;
    for (const CLinkTextItem::Entry& entry : list->GetEntries()) {
        if (entry.card != textId)
            continue;
        const int32_t x = int32_t(list->GetX() * float(core.GetScreenWidth())) + (entry.rect.left + entry.rect.right) / 2;
        const int32_t y = int32_t(list->GetY() * float(core.GetScreenHeight())) + (entry.rect.top + entry.rect.bottom) / 2;
        GetMouse().SetPosition(x, y);
        game.RunPasses(2);
        Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, true, x, y);
        game.RunPasses(2);
        Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, false, x, y);
        return true;
    }
    return false;
}

// The whole attic from the garden gate: up to the attic's view, the keeper
// sent to his lectern, his line heard, the answer about the stone wall
// chosen and its card opened.
inline bool PlayTheAttic(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    if (!ClimbToTheAtticView(game))
        return false;
    const C3DVector lectern = (kSampleAtticLectern.low + kSampleAtticLectern.high) * 0.5f;
    if (!WalkTheKeeperTo(game, {lectern.x, 0.0f, lectern.z}))
        return false;
    CAdventureInterface* hud = AtticHud(core);
    if (!hud || !game.RunUntil([hud] { return hud->IsInChoiceList(); }))
        return false;
    game.RunPasses(2);
    if (!ChooseInTheAttic(game, 3202))
        return false;
    return game.RunUntil([hud] { return hud->IsBaseDocShown(); });
}

// A fresh game started, settled at the garden gate once its first place has
// faded in, and the whole attic played from there.
inline void StartAndPlayTheAttic(CSampleGame& game)
{
    ASSERT_TRUE(game.HasData());
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore& core = *game.Core();
    ASSERT_TRUE(game.RunUntil(
        [&] { return IsCurrent(core, 0) && !core.IsTransitionRunning() && CentreShowsPlace(game, 0); }));
    ASSERT_TRUE(PlayTheAttic(game)) << game.Log();
}

}  // namespace e2e
