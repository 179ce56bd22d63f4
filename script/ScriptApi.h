#pragma once
#include <lua5.1/lua.hpp>

#include <span>

// One registration of a global script function.
struct ScriptFunctionEntry {
    const char* name;
    lua_CFunction binding;
};

// The script API's global functions in registration order. A name that
// appears more than once is overloaded, one row per form: a call is tried on
// the last form first and passed down to the earlier ones.
std::span<const ScriptFunctionEntry> ScriptApiFunctions();

// Enters the user types, then every function, into the state. Raises a Lua
// error when Lua runs out of memory: call it protected.
void RegisterScriptApi(lua_State* L);

// Sets every registered name to nil, in registration order.
void CloseScriptApi(lua_State* L);
