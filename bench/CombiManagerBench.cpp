#include "game/CombiManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The shipped table plus generated recipes of two or three parts, numbered
// after the shipped ids so the shipped ones are visited first. As in the
// shipped table, about one recipe in three has a class among its parts.
void AddGeneratedRecipes(CCombiManager& manager, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string id = "Gen" + std::to_string(10000 + i);
        const std::string part = "Part" + std::to_string(i);
        const std::string a = part + "A";
        const std::string b = i % 3 == 0 ? "(@Cordes)" : part + "B";
        if (i % 2 == 0)
            manager.AddRecipe(id, false, a.c_str(), b.c_str(), "=", ("[" + part + "Made]").c_str());
        else
            manager.AddRecipe(id, false, a.c_str(), b.c_str(), (part + "C").c_str(), "=", (part + "Made").c_str());
    }
}

// The table's size and the time per recipe visited, to compare tables.
void CountRecipes(benchmark::State& state, const CCombiManager& manager)
{
    const double recipes = double(manager.GetRecipes().size());
    state.counters["recipes"] = recipes;
    state.counters["time_per_recipe"] = benchmark::Counter(double(state.iterations()) * recipes,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A drop that fits the rope recipes, on the shipped table or the large one.
void BM_StartCombination(benchmark::State& state)
{
    CCombiManager manager;
    AddGeneratedRecipes(manager, int(state.range(0)));
    const InventoryEntry a{"GrosseCorde", 1, 0};
    const InventoryEntry b{"Corde", 2, 0};
    int32_t slotA = 0;
    int32_t slotB = 0;
    for (auto _ : state) {
        const int32_t id = manager.StartCombination(a, b, slotA, slotB).second;
        manager.DeleteCombination(id);
    }
    CountRecipes(state, manager);
}
BENCHMARK(BM_StartCombination)->Arg(0)->Arg(1000);

// String added to a handle and a blade: every recipe is tested against the
// placed parts and two of them rebuild the slots.
void BM_AddObjectToCombination(benchmark::State& state)
{
    CCombiManager manager;
    AddGeneratedRecipes(manager, int(state.range(0)));
    int32_t slotA = 0;
    int32_t slotB = 0;
    const int32_t start = manager
                              .StartCombination({"MancheDeCouteau", 1, 0}, {"LameDeCouteau", 2, 0}, slotA, slotB)
                              .second;
    const InventoryEntry string{"Cordelette", 3, 0};
    for (auto _ : state) {
        const int32_t id = manager.CloneCombination(start);
        benchmark::DoNotOptimize(manager.AddObjectToCombination(id, string));
        manager.DeleteCombination(id);
    }
    CountRecipes(state, manager);
}
BENCHMARK(BM_AddObjectToCombination)->Arg(0)->Arg(1000);

}  // namespace
