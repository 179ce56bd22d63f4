#pragma once
#include <lua5.1/lua.hpp>

#include <initializer_list>
#include <string>

// The globals r1 .. r6 that a chunk set, the nil ones left out, joined by
// "|": what a call that answers several results gave, in order.
inline std::string ScriptResults(lua_State* L)
{
    std::string answer;
    for (const char* name : {"r1", "r2", "r3", "r4", "r5", "r6"}) {
        lua_getglobal(L, name);
        if (!lua_isnil(L, -1))
            answer += (answer.empty() ? "" : "|") + std::string(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    return answer;
}

// A global's value as text; "" for nil.
inline std::string ScriptGlobal(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "";
    lua_pop(L, 1);
    return value;
}

// Sets r1 .. r6 to nil before a chunk.
inline const char kClearScriptResults[] = "r1, r2, r3, r4, r5, r6 = nil";
