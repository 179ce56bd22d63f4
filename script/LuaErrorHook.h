#pragma once
#include "framework/Exception.h"

#include <lua5.1/lua.hpp>

#include <string>
#include <string_view>

// Every call of the engine into Lua goes through these functions. A script's
// error never ends the process: it is written to the engine log after the
// line "/** LUA ERROR", handed to the script's own handler _ERRORMESSAGE, and
// comes back as a status. No C++ exception ever passes through Lua's frames.

// Statuses as the game's scripts know them.
enum LuaStatus {
    kLuaOk = 0,
    kLuaErrRun = 1,
    kLuaErrFile = 2,
    kLuaErrSyntax = 3,
    kLuaErrMem = 4,
    kLuaErrErr = 5,
};

// The engine's own work on the Lua stack (reading a global, a table field)
// raised a Lua error. The error has been logged; the stack may hold leftovers.
class CLuaException : public Ondrel::CException {
public:
    using CException::CException;
};

// Status of Lua 5.1 -> status of the scripts' dialect.
int ToScriptStatus(int luaStatus);

// Writes the error to the log after "/** LUA ERROR" and calls _ERRORMESSAGE
// with it. A null message is not logged.
void ReportLuaError(lua_State* L, const char* message);

// Calls the function below nargs arguments, protected, as lua_call did in the
// scripts' dialect. On success nresults values are left (LUA_MULTRET: all);
// on failure the error has been reported and one value (the message) is left.
int LuaCallProtected(lua_State* L, int nargs, int nresults);

// Translates, loads and runs a chunk of source. A precompiled chunk is refused.
int LuaDoBuffer(lua_State* L, std::string_view chunk, const char* chunkName, int nresults = 0);
int LuaDoString(lua_State* L, const char* text);

// Runs work(L, context) in a protected frame. When it raises a Lua error the
// error is reported, the scripts' handler hears that the engine could not
// recover, and CLuaException is thrown once Lua's frames are gone. work must
// keep no C++ object with a destructor alive across its Lua calls.
void LuaEngineWork(lua_State* L, lua_CFunction work, void* context);

// Sets the panic function of a new state. The engine never leaves a Lua call
// unprotected; the panic function only records that this rule was broken.
void InstallLuaPanicHook(lua_State* L);
