/*
 * Calls a script function by global name, or by a field of a global table, and reports how its
 * answer reads. CallLuaFunction packs everything into a CallContext, which CallWork receives
 * through LuaEngineWork and fills with the answer.
 */
#include "script/LuaFunctionCall.h"

#include "script/Lua40Library.h"
#include "script/LuaErrorHook.h"

namespace {

struct CallContext {
    const char* global;
    const char* field;
    std::span<const LuaArgument> arguments;
    int results;
    LuaAnswer answer;
};

void PushArgument(lua_State* L, const LuaArgument& argument)
{
    switch (argument.kind) {
    case LuaArgument::Kind::Number: lua_pushnumber(L, argument.number); break;
    case LuaArgument::Kind::String: lua_pushstring(L, argument.text); break;
    case LuaArgument::Kind::Pointer: lua_pushlightuserdata(L, argument.pointer); break;
    }
}

// Runs in a protected frame: a failing lookup unwinds to LuaEngineWork.
int CallWork(lua_State* L)
{
    auto* context = static_cast<CallContext*>(lua_touserdata(L, 1));
    // The context's pointer is already held, so its stack slot can go.
    lua_settop(L, 0);
    lua_getfield(L, LUA_GLOBALSINDEX, context->global);
    if (context->field)
        lua_getfield(L, -1, context->field);
    // A missing function is no error: the answer goes back without called being set.
    if (!lua_isfunction(L, -1))
        return 0;
    for (const LuaArgument& argument : context->arguments)
        PushArgument(L, argument);
    LuaAnswer& answer = context->answer;
    answer.called = true;
    answer.status = LuaCallProtected(L, static_cast<int>(context->arguments.size()), context->results);
    if (answer.status != kLuaOk || context->results == 0)
        return 0;
    // Must come before the tests: true then reads as the number 1 and false as nil.
    NormalizeLuaBoolean(L);
    answer.isNil = lua_isnil(L, -1);
    // The string "12" counts here and gives number 12, but isNumberValue stays false.
    answer.isNumber = lua_isnumber(L, -1) != 0;
    answer.isNumberValue = lua_type(L, -1) == LUA_TNUMBER;
    answer.number = lua_tonumber(L, -1);
    return 0;
}

}  // namespace

LuaAnswer CallLuaFunction(lua_State* L, const char* global, const char* field,
                          std::span<const LuaArgument> arguments, int results)
{
    CallContext context{global, field, arguments, results, {}};
    LuaEngineWork(L, CallWork, &context);
    return context.answer;
}
