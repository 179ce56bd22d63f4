// What some recipes do besides making objects: the hero's remarks, comics,
// knots to learn, and the entry of made recipes into the history.
#include "core/Core.h"
#include "game/AtelierInterface.h"
#include "game/CombiManager.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "ui/Widget.h"
#include "script/ScriptFunction.h"

#include <strings.h>

namespace {

struct Remark {
    const char* recipe;
    int32_t voiceOver;
};

// Recipes whose completion the hero always comments.
const Remark kRemarks[] = {
    {"Combi002", 2972},  {"Combi006", 5227},  {"Combi015b", 4563}, {"Combi016", 4453}, {"Combi017a", 5865},
    {"Combi017b", 4454}, {"Combi023", 5725},  {"Combi026", 4397},  {"Combi027", 4398}, {"Combi045", 4399},
    {"Combi050", 5761},  {"Combi062", 5725},  {"Combi064", 4769},  {"Combi065", 4769}, {"Combi080", 4905},
    {"Combi091", 5915},
};

struct Knot {
    const char* first;
    const char* second;
    const char* knot;
};

// Each knot recipe's two variants: the second is followed once the knot is
// learned, and its done flag blocks a second discovery.
const Knot kKnots[] = {
    {"Combi004", "Combi005", "Noeud_DEcoute"},
    {"Combi021", "Combi022", "Noeud_Etrangleur"},
    {"Combi048", "Combi049", "Noeud_Pecheur"},
    {"Combi081", "Combi082", "Noeud_Capucin"},
};

// States of the combination machine that the functions below hand back: 4 starts the comics, 9
// waits for a remark and then goes to 4, 6 arms the timer of the finished formula, 10 waits for a
// remark and then goes to 6.
constexpr int32_t kComics = 4;
constexpr int32_t kVoiceOver = 9;
constexpr int32_t kBackToIdle = 6;
constexpr int32_t kKnotVoiceOver = 10;

}  // namespace

// Returns the next m_combinationState for a recipe just completed. A recipe with no effect of its
// own goes to kComics too; with m_comicsScript empty that state plays nothing and passes on.
int32_t CAtelierInterface::ApplyRecipeEffects(const std::string& recipeId)
{
    CWorkshopInventory& inventory = Inventory();
    auto speak = [this](int32_t voiceOver) {
        QueueVoiceOver(voiceOver);
        DisplayFormula(true);
        return kVoiceOver;
    };
    if (recipeId == "Combi001") {
        if (inventory.GetWorkshopFlag("Combi001") != 0)
            return kComics;
        // Set on the first completion whatever the level, so the remark is heard only if that
        // first time is in CabineTobin.
        inventory.SetWorkshopFlag("Combi001", 1);
        const char* level = CScriptFunction::GetCurLevelName();
        return level && strcasecmp(level, "CabineTobin") == 0 ? speak(4913) : kComics;
    }
    // Both variants of this knot share one flag, so the remark is made once for the pair.
    if (recipeId == "Combi004" || recipeId == "Combi005") {
        if (inventory.GetWorkshopFlag("VoixOff4396") != 0)
            return kComics;
        inventory.SetWorkshopFlag("VoixOff4396", 1);
        return speak(4396);
    }
    if (recipeId == "Combi063") {
        float wells = 0.0f;
        CScriptFunction::GetGlobalNumber("nPepitaPuits", wells);
        return speak(wells >= 2.0f ? 4441 : 4768);
    }
    if (recipeId == "Combi066") {
        GetWorkshopHud().NotifySoundEvent("MusiqueBD_30");
        m_comicsScript = "SCP\\BDs\\BD_30.scp";
        return kComics;
    }
    for (const Remark& remark : kRemarks)
        if (recipeId == remark.recipe)
            return speak(remark.voiceOver);
    return kComics;
}

// Returns the next m_decombinationState: 7 waits for the remark and then starts the comics; 0 lets
// OnDecombinationComplete arm the timer at once.
int32_t CAtelierInterface::ApplyDecombinationEffects(const std::string& recipeId)
{
    constexpr int32_t kDecombinationVoiceOver = 7;
    if (recipeId == "Combi002") {
        QueueVoiceOver(2972);
        return kDecombinationVoiceOver;
    }
    if (recipeId == "Combi020") {
        QueueVoiceOver(4452);
        m_comicsScript = "SCP\\BDs\\BD_13.scp";
        return kDecombinationVoiceOver;
    }
    if (recipeId == "Combi051") {
        GetWorkshopHud().NotifySoundEvent("N_AppPlongeDegonfle");
        return 0;
    }
    if (recipeId == "Combi068") {
        if (Inventory().GetWorkshopFlag("VoixOff4628") != 0)
            return 0;
        Inventory().SetWorkshopFlag("VoixOff4628", 1);
        QueueVoiceOver(4628);
        return kDecombinationVoiceOver;
    }
    return 0;
}

// Runs after the comics step, and its answer does not wait for the screen: the machine goes on to
// 6 while the outcome arrives later in OnKnotScreenClosed.
int32_t CAtelierInterface::StartKnotDiscovery(const std::string& recipeId)
{
    for (const Knot& knot : kKnots) {
        if (recipeId != knot.first && recipeId != knot.second)
            continue;
        if (Inventory().GetWorkshopFlag(knot.second) != 0)
            return kBackToIdle;
        CScriptFunction::CenterMouse();
        CScriptFunction::SetGlobalString("sKnotNew", knot.knot);
        OpenScreen("NewKnot");
        return kBackToIdle;
    }
    // ApplyRecipeEffects has already chosen this recipe's comics; the remark is kept for this
    // later step so that it follows them.
    if (recipeId == "Combi066") {
        QueueVoiceOver(4770);
        CScriptFunction::SetGlobalNumber("nTobinFievre", 2.0f);
        return kKnotVoiceOver;
    }
    return kBackToIdle;
}

// Turns the screen's outcome, read from nKnotNewState, into the recipe of the current combination:
// 2 moves it to the second variant and marks the knot as learned, 3 moves it back to the first,
// and other values change nothing.
void CAtelierInterface::OnKnotScreenClosed()
{
    if (m_openedScreen != "NewKnot") {
        m_openedScreen.clear();
        return;
    }
    m_inputEnabled = false;
    float outcome = 0.0f;
    CScriptFunction::GetGlobalNumber("nKnotNewState", outcome);
    CCombiManager* combi = Combi();
    const int32_t current = CurrentCombination();
    // Without a manager the id is empty and matches no row, which keeps the combi calls below from
    // running on null.
    const std::string recipe = combi ? combi->GetRecipeId(current) : std::string();
    if (outcome == 2.0f) {
        if (CWidget* knots = GetNamedWidget("Noeuds"))
            knots->Enable(true);
        for (const Knot& knot : kKnots) {
            if (recipe != knot.first)
                continue;
            combi->EnableRecipe(knot.first, false);
            combi->SetCombinationRecipe(current, knot.second);
            // For Combi004 the combination has just been given Combi005; recording after the
            // change enters that id and not the first one.
            RecordRecipeInHistory();
            Inventory().SetWorkshopFlag(knot.second, 1);
        }
    } else if (outcome == 3.0f) {
        for (const Knot& knot : kKnots)
            if (recipe == knot.second)
                combi->SetCombinationRecipe(current, knot.first);
    }
    m_openedScreen.clear();
}

void CAtelierInterface::RecordRecipeInHistory()
{
    const CCombiManager* combi = Combi();
    const Combination* combination = combi ? combi->GetCombination(CurrentCombination()) : nullptr;
    if (!combination)
        return;
    // insert reports false for an id already in the set, so a recipe made again adds no second
    // record to the history.
    if (!Inventory().GetHistorySet().insert(combination->recipeId).second)
        return;
    CWorkshopHud& hud = GetWorkshopHud();
    hud.AddCombiHistoryRecord(combination->formula);
    if (!hud.IsCombiHistoryEmpty())
        if (CWidget* history = GetNamedWidget("Bricolage"))
            history->Enable(true);
}
