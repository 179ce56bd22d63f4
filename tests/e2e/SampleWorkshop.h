#pragma once
// The workshop of the running sample game, played with replayed clicks.
#include "core/Interface.h"
#include "game/AdventureInterface.h"
#include "game/AtelierInterface.h"
#include "game/CombiManager.h"
#include "game/WorkshopInventory.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace e2e {

inline CAtelierInterface* Workshop(CAdventureCore& core)
{
    return dynamic_cast<CAtelierInterface*>(core.GetInterface());
}

// The pointer on the middle of a widget.
inline void PointAt(CAdventureCore& core, const CWidget* widget)
{
    GetMouse().SetPosition(int32_t((widget->GetX() + widget->GetWidth() / 2) * core.GetScreenWidth()),
                           int32_t((widget->GetY() + widget->GetHeight() / 2) * core.GetScreenHeight()));
}

// Replays a left click on the middle of a widget once the replay before has ended.
inline bool ClickOn(CSampleGame& game, const CWidget* widget)
{
    CAdventureCore& core = *game.Core();
    if (!game.RunUntil([&] { return !core.GetInputRecorder()->IsReplaying(); }))
        return false;
    PointAt(core, widget);
    ReplayLeftClick(core);
    return true;
}

// From the game: the belongings taken, the workshop opened with a right click,
// the pile stored into the first tab, the banana dropped on the knife and cut
// ("Combi015a"), and a right click back to the game once the pieces have flown.
inline void CutTheBananaInTheWorkshop(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    CWorkshopInventory& inventory = GetWorkshopInventory();
    CInterface* inGame = core.GetInterface();
    ASSERT_EQ(core.GetScriptManager().ExecuteString("TakeBelongings()"), 0) << game.Log();
    ASSERT_TRUE(game.RunUntil([&] { return !core.GetInputRecorder()->IsReplaying(); }));
    ReplayRightClick(core);
    ASSERT_TRUE(game.RunUntil([&] { return Workshop(core) != nullptr; })) << game.Log();
    CAtelierInterface* workshop = Workshop(core);
    game.RunPasses(2);
    workshop->SetItemState(workshop->GetNamedWidget("StoreAll"), CInterface::kRelease, 1);
    ASSERT_TRUE(ClickOn(game, workshop->GetCellWidget(1, 0)));
    ASSERT_TRUE(game.RunUntil([&] { return inventory.GetHand().name == "Banane"; })) << game.Log();
    ASSERT_TRUE(ClickOn(game, workshop->GetCellWidget(0, 0)));
    ASSERT_TRUE(game.RunUntil([&] { return inventory.GetCurrentCombination() != -1; })) << game.Log();
    EXPECT_EQ(inventory.GetCombiManager()->GetRecipeId(inventory.GetCurrentCombination()), "Combi015a");
    ASSERT_TRUE(game.RunUntil([&] { return workshop->GetCombinationState() == 1; })) << game.Log();
    ASSERT_TRUE(game.RunUntil([&] { return workshop->GetCombinationState() == 0; }, 1000)) << game.Log();
    EXPECT_EQ(inventory.GetHistorySet(), std::set<std::string>{"Combi015a"});
    ASSERT_TRUE(game.RunUntil([&] { return !core.GetInputRecorder()->IsReplaying(); }));
    // Back in the game the pointer does not stand at an edge, which would turn the view.
    GetMouse().SetPosition(core.GetScreenWidth() / 2, core.GetScreenHeight() / 2);
    ReplayRightClick(core);
    ASSERT_TRUE(game.RunUntil([&] { return core.GetInterface() == inGame; })) << game.Log();
}

}  // namespace e2e
