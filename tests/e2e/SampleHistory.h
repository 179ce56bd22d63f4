#pragma once
// The workshop's history on the running sample game, filled as the workshop
// fills it.
#include "game/CombiHistory.h"
#include "game/CombiManager.h"
#include "game/WorkshopInventory.h"

#include <cstdint>

namespace e2e {

// The banana cut with the knife, as the workshop enters it in the history;
// false when the recipe is not done.
inline bool EnterTheCutBananaInTheHistory()
{
    CWorkshopInventory& workshop = GetWorkshopInventory();
    ClearCombiHistory();
    int32_t slotA = -1;
    int32_t slotB = -1;
    CCombiManager& combi = *workshop.GetCombiManager();
    const int32_t cut = combi.StartCombination({"Banane", -1, -1}, {"Couteau", -1, -1}, slotA, slotB).second;
    if (cut == -1)
        return false;
    combi.ConfirmCombination(cut);
    if (!AddCombiHistoryRecord(*combi.GetDoneCombination(cut)))
        return false;
    workshop.GetHistorySet().insert(combi.GetRecipeId(cut));
    return true;
}

}  // namespace e2e
