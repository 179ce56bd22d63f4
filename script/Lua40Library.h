#pragma once
#include <lua5.1/lua.hpp>

#include <functional>
#include <string>

// Reads a script by its data name ("Scp\Tools.scp") for the scripts' own
// dofile; false when it cannot be read.
using ScriptFileReader = std::function<bool(const std::string& name, std::string& contents)>;

// Opens Lua's libraries and gives the scripts the library of their dialect:
// the global names (strlen, getn, tinsert, sin in degrees, readfrom, call,
// dostring, tag methods ...) with their old meaning, random and randomseed on
// the engine's one generator, and the default _ERRORMESSAGE and _ALERT.
// Nothing lets a script run a shell command, and the files scripts open,
// remove or rename are found under fileRoot and never outside it. reader
// must outlive the state. Answers false (with the error logged) if the
// library could not be set up.
bool OpenLua40Library(lua_State* L, const ScriptFileReader* reader, const std::string& fileRoot);

// The value at index as text, a number written with 16 significant digits as
// the dialect writes it; the value on the stack becomes that text, as with
// lua_tostring. Null when the value is neither a string nor a number.
const char* LuaToText(lua_State* L, int index);

// Turns a script's answer into the dialect's values: true becomes 1 and false
// nil, at the top of the stack.
void NormalizeLuaBoolean(lua_State* L);
