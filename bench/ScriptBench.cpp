#include "script/LuaTranslator.h"
#include "tests/support/ScriptFixture.h"

#include <benchmark/benchmark.h>
#include <lua5.1/lua.hpp>

#include <string>

// One click from the engine into a script's ZoneClicNotify and back.
static void BM_ZoneClicNotifyRoundTrip(benchmark::State& state)
{
    CScriptFixture fixture;
    fixture.Manager().Create(nullptr);
    fixture.AddFile("Scp\\Scene.scp",
                    "SCENE = {}\nfunction SCENE.ZoneClicNotify(zone, over, clic)\n"
                    "  if zone == 'door' and clic == 1 then return 1 end\n  return 0\nend\n");
    const int32_t id = CScriptManager::NewScriptId();
    fixture.Manager().CreateScript(nullptr, id, "Scp\\Scene.scp");
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.Manager().ZoneClicNotifyScript(id, "door", true, true));
}
BENCHMARK(BM_ZoneClicNotifyRoundTrip);

// Script code as the game writes it: handlers of twenty lines, some with upvalues.
static std::string TenThousandLineScript()
{
    std::string source = "BIG = {}\nlocal base = 1\n";
    for (int i = 0; i < 500; ++i) {
        const std::string n = std::to_string(i);
        source += "function BIG.Handler" + n + "(name, over, clic)\n";
        source += "  local count = 0\n";
        source += "  for k, v in BIG do count = count + 1 end\n";
        for (int line = 0; line < 5; ++line) {
            source += "  if name == 'zone" + n + "' and clic == 1 then\n";
            source += "    LoadLevel('Level" + n + "', 'decor', 'scene') -- [[ go\n";
            source += "  end\n";
        }
        source += i % 5 == 0 ? "  count = count + %base\n" : "  count = count + getn(BIG)\n";
        source += "  return strlen(name) + count\n";
        source += "end\n";
    }
    return source;
}

// Translating and loading a script of 10,000 lines.
static void BM_TranslateAndLoad10000Lines(benchmark::State& state)
{
    const std::string source = TenThousandLineScript();
    CScriptFixture fixture;
    fixture.Manager().Create(nullptr);
    fixture.AddFile("Scp\\Big.scp", source);
    for (auto _ : state) {
        const int32_t id = CScriptManager::NewScriptId();
        benchmark::DoNotOptimize(fixture.Manager().CreateScript(nullptr, id, "Scp\\Big.scp"));
        fixture.Manager().DestroyScript(id);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_TranslateAndLoad10000Lines)->Unit(benchmark::kMillisecond);

// The translator alone over the same script.
static void BM_TranslateOnly10000Lines(benchmark::State& state)
{
    const std::string source = TenThousandLineScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(TranslateLua40(source));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_TranslateOnly10000Lines)->Unit(benchmark::kMillisecond);

// A walk over a table of 100 fields with the dialect's "for k, v in t", which
// reaches the fields through the library's next.
static void RunWalk(benchmark::State& state, lua_State* L)
{
    for (auto _ : state) {
        lua_getglobal(L, "Walk");
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

static void BM_ScriptTableWalk100(benchmark::State& state)
{
    CScriptFixture fixture;
    fixture.Manager().Create(nullptr);
    fixture.Eval("T = {}\nfor i = 1, 100 do T[i] = i end\n"
                 "function Walk() local s = 0 for k, v in T do s = s + v end return s end");
    RunWalk(state, fixture.Lua());
}
BENCHMARK(BM_ScriptTableWalk100);

// The same walk on Lua 5.1's own next, without the library: the floor.
static void BM_ScriptTableWalk100RawNext(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "T = {}\nfor i = 1, 100 do T[i] = i end\n"
                     "function Walk() local s = 0 for k, v in next, T do s = s + v end return s end");
    RunWalk(state, L);
    lua_close(L);
}
BENCHMARK(BM_ScriptTableWalk100RawNext);
