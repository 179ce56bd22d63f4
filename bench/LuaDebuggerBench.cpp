#include "script/LuaDebuggerServer.h"

#include <benchmark/benchmark.h>
#include <lua5.1/lua.hpp>

#include <string>

namespace {

// A loop of a million lines in a chunk run from a file.
const std::string kLoop = "local n = 0\n"
                          "for i = 1, 500000 do\n"
                          "  n = n + i\n"
                          "end\n";

void RunLoop(lua_State* L)
{
    luaL_loadbuffer(L, kLoop.data(), kLoop.size(), "@/bench/Loop.lua");
    lua_pcall(L, 0, 0, 0);
}

void EmptyHook(lua_State*, lua_Debug*) {}

}  // namespace

// The loop with a client connected and no breakpoint set.
static void BM_DebuggedLoop(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    CLuaDebuggerServer server(nullptr);
    CLuaDebuggerServer::SetInstance(&server);
    server.Attach(L, 1, [&server](uint32_t code, const void*, uint32_t) {
        if (code != 5)
            server.OnCopyData({CLuaDebuggerServer::kAcknowledge, 0, nullptr}, 1);
        return true;
    });
    for (auto _ : state) {
        server.SetSource("/bench/Loop.lua");
        RunLoop(L);
        server.ClearHooks();
    }
    server.Disconnect();
    CLuaDebuggerServer::SetInstance(nullptr);
    lua_close(L);
}
BENCHMARK(BM_DebuggedLoop)->Unit(benchmark::kMillisecond);

// The same loop under a line hook that does nothing: the goal's measure.
static void BM_LoopUnderAnEmptyLineHook(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        lua_sethook(L, EmptyHook, LUA_MASKLINE, 0);
        RunLoop(L);
        lua_sethook(L, nullptr, 0, 0);
    }
    lua_close(L);
}
BENCHMARK(BM_LoopUnderAnEmptyLineHook)->Unit(benchmark::kMillisecond);
