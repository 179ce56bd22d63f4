// The choice list of a 30-retort conversation against setting its finished
// text alone.
#include "bench/TextScreen.h"
#include "files/StringManager.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureInterface.h"
#include "tests/support/StringTableWriter.h"
#include "ui/TxtItem.h"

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

// The choice text built from the retorts and handed to the list's text item,
// which lays it out as a link text does when given its text; the goal is
// within 1.2x of BM_ChoiceTextAlone.
static void BM_ShowChoices(benchmark::State& state)
{
    STextScreen screen;
    CAdventureDialogManager dialogs;
    LoadRetorts(dialogs);
    GetCore()->SetDialogManager(&dialogs);
    CAdventureInterface hud(1024, 768);
    CTxtItem list;
    const uint32_t colour = 0xFFE6E6E6u;
    list.Create("MultipleChoiceArea", " ", 1, &colour, 0.13f, 0.79f, 4, 0, 0.74f, 0.19f);
    for (auto _ : state) {
        hud.ShowChoices();
        list.SetText(hud.GetChoiceText().c_str());
        benchmark::DoNotOptimize(list.CountLines());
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
    CTxtItem list;
    const uint32_t colour = 0xFFE6E6E6u;
    list.Create("MultipleChoiceArea", " ", 1, &colour, 0.13f, 0.79f, 4, 0, 0.74f, 0.19f);
    for (auto _ : state) {
        list.SetText(finished.c_str());
        benchmark::DoNotOptimize(list.CountLines());
    }
}
BENCHMARK(BM_ChoiceTextAlone)->Unit(benchmark::kMicrosecond);
