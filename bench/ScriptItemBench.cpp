// Scripts reach items by name: IsVisibleItem called 10,000 times by a script
// among 300 items, against as many lookups of the core from C++.
#include "core/CoreScriptLink.h"
#include "items/Item.h"
#include "tests/support/InventoryCore.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

constexpr int kItems = 300;
constexpr int kCalls = 10000;
// The last item added: the longest search.
constexpr const char* kSought = "Item299";

// The set-up both benchmarks share: a core holding 300 items and a script manager that reaches it
// through the link. Members are destroyed in reverse order, so the script fixture goes before the
// link and the folder goes last.
class CItemBenchGame {
public:
    CItemBenchGame()
    {
        CCore::SetInstance(nullptr);
        m_core = new CInventoryCore(m_folder.File("bin/game"));
        CCore::SetInstance(m_core);
        for (int i = 0; i < kItems; ++i)
            m_core->AddItem(new CItem(("Item" + std::to_string(i)).c_str()));
        m_scripts.Manager().Create(nullptr);
        m_link.emplace(*m_core);
        // The manager is given the address of the object inside m_link. The destructor takes it
        // back first, before any member is destroyed.
        m_scripts.Manager().SetCore(&*m_link);
    }
    ~CItemBenchGame()
    {
        m_scripts.Manager().SetCore(nullptr);
        CCore::SetInstance(nullptr);
    }

    CCore& Core() { return *m_core; }
    CScriptFixture& Scripts() { return m_scripts; }

private:
    CTemporaryFolder m_folder;
    CInventoryCore* m_core = nullptr;
    std::optional<CCoreScriptLink> m_link;
    CScriptFixture m_scripts;
};

void BM_ScriptIsVisibleItem10000(benchmark::State& state)
{
    CItemBenchGame game;
    // One chunk holds all 10,000 calls, so the cost of entering Eval is spread over them.
    const std::string loop = "for i = 1, " + std::to_string(kCalls) + " do r = IsVisibleItem('" + kSought + "') end";
    // This run is a check outside the timing: without it, a failed lookup would be timed as if it
    // were a hit.
    if (game.Scripts().Eval(loop) != "1")
        state.SkipWithError("the script did not find the item");
    for (auto _ : state)
        game.Scripts().Eval(loop);
}
BENCHMARK(BM_ScriptIsVisibleItem10000)->Unit(benchmark::kMillisecond);

void BM_CoreFindItem10000(benchmark::State& state)
{
    CItemBenchGame game;
    // After SkipWithError the timed loop below runs no iterations, so no return is needed here.
    if (!game.Core().FindItem(kSought))
        state.SkipWithError("the core did not find the item");
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(game.Core().FindItem(kSought));
}
BENCHMARK(BM_CoreFindItem10000)->Unit(benchmark::kMillisecond);

}  // namespace
