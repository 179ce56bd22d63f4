// The choice list of a 30-retort conversation against setting its finished
// text alone.
#include "bench/TextScreen.h"
#include "files/StringManager.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureInterface.h"
#include "tests/support/StringTableWriter.h"
#include "ui/LinkTextItem.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kRetorts = 30;

void LoadRetorts(CAdventureDialogManager& dialogs)
{
    CStringTableWriter strings;
    strings.Add(4990, "What do you ask the keeper?");
    dialogs.AddSubject("Head", 4990, true);
    for (int32_t i = 0; i < kRetorts; ++i) {
        strings.Add(uint32_t(200 + i), "Ask about the lantern number " + std::to_string(i + 1));
        const std::string name = "R_" + std::to_string(i);
        dialogs.AddSubject(name.c_str(), 200 + i, true);
        if (i % 4 == 0)
            dialogs.SetRetortTold(name);
    }
    const std::vector<uint8_t> table = strings.Build();
    GetCore()->GetStringManager().Load(table);
}

}  // namespace

// The choice list built from the retorts and laid out as links; the goal is within 1.2x of BM_ChoiceTextAlone,
// which lays the finished text out alone.
static void BM_ShowChoices(benchmark::State& state)
{
    STextScreen screen;
    CAdventureDialogManager dialogs;
    LoadRetorts(dialogs);
    GetCore()->SetDialogManager(&dialogs);
    // The page is not created here: its list is laid out beside it, as
    // ShowChoices lays out the list of a created page.
    CAdventureInterface hud(1024, 768);
    CLinkTextItem list;
    list.Create("MultipleChoiceArea", " ", 1, 0.13476563f, 0.79427083f, 0.73632813f, 0.19010417f);
    list.SetColors(0xFFE6E6E6u, 0xFFE6E6E6u, 0xFFFEFFABu, 0xFF969696u);
    for (auto _ : state) {
        hud.ShowChoices();
        list.SetLinkText(hud.GetChoiceText().c_str(), 4, 0);
        benchmark::DoNotOptimize(list.GetEntries().size());
    }
    GetCore()->SetDialogManager(nullptr);
    state.counters["bytes"] = double(hud.GetChoiceText().size());
}
BENCHMARK(BM_ShowChoices)->Unit(benchmark::kMicrosecond);

static void BM_ChoiceTextAlone(benchmark::State& state)
{
    STextScreen screen;
    CAdventureDialogManager dialogs;
    LoadRetorts(dialogs);
    GetCore()->SetDialogManager(&dialogs);
    CAdventureInterface hud(1024, 768);
    hud.ShowChoices();
    const std::string finished = hud.GetChoiceText();
    GetCore()->SetDialogManager(nullptr);
    CLinkTextItem list;
    list.Create("MultipleChoiceArea", " ", 1, 0.13476563f, 0.79427083f, 0.73632813f, 0.19010417f);
    list.SetColors(0xFFE6E6E6u, 0xFFE6E6E6u, 0xFFFEFFABu, 0xFF969696u);
    for (auto _ : state) {
        list.SetLinkText(finished.c_str(), 4, 0);
        benchmark::DoNotOptimize(list.GetEntries().size());
    }
}
BENCHMARK(BM_ChoiceTextAlone)->Unit(benchmark::kMicrosecond);
