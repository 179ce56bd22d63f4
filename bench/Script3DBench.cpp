#include <benchmark/benchmark.h>

#include "bench/WalkingCharacter.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"

#include <lua5.1/lua.hpp>

namespace {

constexpr float kStep = 2.0f;

// The walker reached by the scripts.
struct ScriptedWalker : WalkingCharacter {
    CFakeScriptCore core;
    CScriptFixture fixture;

    ScriptedWalker()
    {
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
