#include <benchmark/benchmark.h>

#include "engine3d/NavPath.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/StateFileWriter.h"
#include "views3d/3DItem.h"

#include <lua5.1/lua.hpp>

namespace {

constexpr int kBones = 60;
constexpr float kStep = 2.0f;

// A 60-bone walker on a path of 20 points, reached by the scripts.
struct ScriptedWalker {
    CRecordingDevice device;
    CMemoryLoader loader;
    C3DItem item{"Hero"};
    CNavPath path;
    CFakeScriptCore core;
    CScriptFixture fixture;

    ScriptedWalker()
    {
        CDisplay::AttachDevice(&device, 64, 64);
        loader.Add("Hero.db", BuildChainCharacter(kBones).SaveToBytes());
        loader.Add("walk.db", BuildChainAnimation(kBones, 30, 10.0f, 0.2f, 5.0f, 1).SaveToBytes());
        loader.Add("Hero.au2", WriteStateFile({{"Walk", "walk.db", {}, {{"default", "Walk"}}}}));
        item.Create("Hero", "Hero.db", &loader);
        CDisplay::AttachDevice(nullptr, 0, 0);
        for (int i = 0; i < 20; ++i)
            path.points.push_back({float(i) * 50.0f, 0.0f, i % 2 ? 20.0f : 0.0f});
        Restart();
        core.items["Hero"] = &item;
        fixture.Manager().SetCore(&core);
        fixture.Manager().Create(nullptr);
        // The walk script's step: the next point, a turn, a move, where it
        // stands now.
        fixture.Eval("function Step()\n"
                     "  if ComputePathNextPosition3D('Hero', 2) then return 1 end\n"
                     "  local p = GetPathNextPosition3D('Hero')\n"
                     "  SteerTowardsPosition3D('Hero', p, 0.3)\n"
                     "  SetPosition3D('Hero', p)\n"
                     "  local at = GetPosition3D('Hero')\n"
                     "end\n");
    }
    void Restart()
    {
        item.SetPosition(path.points.front(), false);
        item.SetPath(path);
    }
};

// The step through the script functions; the Lua heap stays flat.
void BM_Script3DWalkStep(benchmark::State& state)
{
    ScriptedWalker walker;
    lua_State* L = walker.fixture.Lua();
    lua_gc(L, LUA_GCCOLLECT, 0);
    const int before = lua_gc(L, LUA_GCCOUNT, 0);
    for (auto _ : state) {
        lua_getglobal(L, "Step");
        lua_call(L, 0, 1);
        if (!lua_isnil(L, -1))
            walker.Restart();
        lua_pop(L, 1);
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    state.counters["luaHeapGrowthKB"] = double(lua_gc(L, LUA_GCCOUNT, 0) - before);
}
BENCHMARK(BM_Script3DWalkStep);

// The same calls from C++.
void BM_Script3DWalkStepNative(benchmark::State& state)
{
    ScriptedWalker walker;
    C3DItem& item = walker.item;
    for (auto _ : state) {
        if (item.ComputePathNextPosition(kStep)) {
            walker.Restart();
            continue;
        }
        const C3DVector next = item.GetPathNextPosition();
        item.SteerTowards(next, 0.3f);
        item.SetPosition(next, true);
        benchmark::DoNotOptimize(item.GetPosition());
    }
}
BENCHMARK(BM_Script3DWalkStepNative);

}  // namespace
