// An idle workshop frame against the base interface updating and drawing the
// same widgets: 90 filled cells and 4 objects on the pile, then 5 open
// combinations with 3 flights on their way.
#include "core/Interface.h"
#include "game/WorkshopInventory.h"
#include "tests/support/AtelierFixture.h"
#include "ui/SprItem.h"

#include <benchmark/benchmark.h>

namespace {

void Fill(CAtelierFixture& f, bool formulas)
{
    CWorkshopInventory& inventory = GetWorkshopInventory();
    const auto& objects = CAtelierFixture::Objects();
    // Five tabs of 6 by 3 cells make the 90. Tab 1, column 2, row 1 has index 18 + 6 + 1 = 25; the
    // remainder starts the object list over when it is shorter than that.
    for (int32_t tab = 0; tab < 5; ++tab)
        for (int32_t c = 0; c < 6; ++c)
            for (int32_t r = 0; r < 3; ++r)
                inventory.SetCell(tab, c, r, {objects[size_t(tab * 18 + c * 3 + r) % objects.size()], -1, 1});
    for (const char* name : {"Corde", "Casque", "Banane", "Sextant"})
        inventory.AddObjectToHolding(name, -1);
    // With formulas the workshop is opened here, since combinations and flights need the page.
    // Without them the caller opens it after the cells are filled.
    if (!formulas || !f.Open())
        return;
    for (int i = 0; i < 5; ++i) {
        int32_t a = -1;
        int32_t b = -1;
        const auto [found, id] = f.combi.StartCombination({"Banane", -1, 1}, {"Couteau", -1, 1}, a, b);
        // Only a combination that was found has an id worth making current.
        if (found)
            inventory.SetCurrentCombination(id);
    }
    for (int i = 0; i < 3; ++i) {
        auto sprite = std::make_unique<CSprItem>();
        // Far away and slow: the flights stay in the air for the whole run.
        f.Page().StartFlight({"Casque", -1, 1}, std::move(sprite), -1.0e6f, -1.0e6f, f.Page().GetHoldingSlot(0),
                             false);
    }
}

void RunFrames(benchmark::State& state, bool workshop, bool formulas)
{
    CAtelierFixture f;
    Fill(f, formulas);
    // Opens only in the case Fill left closed; a failure ends the benchmark with an error instead
    // of timing nothing.
    if (!formulas && !f.Open()) {
        state.SkipWithError("the workshop does not open");
        return;
    }
    CAtelierInterface& page = f.Page();
    // One update ahead of the loop keeps first-frame work out of the timing.
    page.Update(int32_t(f.Now()));
    for (auto _ : state) {
        if (workshop) {
            page.Update(int32_t(f.Now()));
            page.Draw();
        } else {
            // The qualified names bypass virtual dispatch, so the same page with the same widgets
            // runs just the base class's update and drawing.
            page.CInterface::Update(int32_t(f.Now()));
            page.CInterface::Draw();
        }
    }
    f.Close();
}

void BM_WorkshopIdleFrame(benchmark::State& state) { RunFrames(state, true, false); }
void BM_WorkshopIdleFrameBaseInterface(benchmark::State& state) { RunFrames(state, false, false); }
void BM_WorkshopFormulasIdleFrame(benchmark::State& state) { RunFrames(state, true, true); }
void BM_WorkshopFormulasIdleFrameBaseInterface(benchmark::State& state) { RunFrames(state, false, true); }

BENCHMARK(BM_WorkshopIdleFrame);
BENCHMARK(BM_WorkshopIdleFrameBaseInterface);
BENCHMARK(BM_WorkshopFormulasIdleFrame);
BENCHMARK(BM_WorkshopFormulasIdleFrameBaseInterface);

}  // namespace
