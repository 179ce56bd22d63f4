/*
 * Times UpdateTimedObjects on an inventory filled once, before the loop, with entries stamped with
 * the current time. The same inventory serves all iterations.
 */
#include "game/WorkshopInventory.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One frame's timed changes over a full inventory: 90 cells, 4 objects on
// the pile, nothing old enough to change.
void BM_UpdateTimedObjects(benchmark::State& state)
{
    CWorkshopInventory inventory;
    const int32_t now = int32_t(Platform::TimeGetTime());
    for (int32_t tab = 0; tab < CWorkshopInventory::kTabs; ++tab)
        for (int32_t column = 0; column < CWorkshopInventory::kColumns; ++column)
            for (int32_t row = 0; row < CWorkshopInventory::kRows; ++row) {
                // Cells whose three indexes add up to a multiple of 7 hold ResineChaude; tab 1,
                // column 2, row 1 adds up to 4 and gets Objet121.
                const bool hot = (tab + column + row) % 7 == 0;
                const std::string name = hot ? "ResineChaude" : "Objet" + std::to_string(tab * 100 + column * 10 + row);
                inventory.SetCell(tab, column, row, InventoryEntry{name, -1, now});
            }
    for (const char* name : {"Corde", "ResineChaude", "Casque", "Banane"})
        inventory.AddObjectToHolding(name, -1);
    for (auto _ : state)
        inventory.UpdateTimedObjects();
    // Reading a count afterwards gives the updates a result that is used.
    benchmark::DoNotOptimize(inventory.CountObject("ResineChaude"));
}
BENCHMARK(BM_UpdateTimedObjects);

}  // namespace
