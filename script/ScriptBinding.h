#pragma once
// Bindings of the script API, generated from the signatures of the engine's
// implementations: each binding checks the Lua arguments, converts them, calls
// the implementation once and pushes its result.
//
//   argument type       accepts                                         given as
//   int32_t             a number, or a string that reads as one          truncated toward zero
//   float, double       the same                                         the number (float: narrowed)
//   const char*         a string, a number, or nil                       the text (16 digits), null for nil
//   void*               any userdata, or nil                             its pointer, null for nil
//   bool                a number, a boolean, or nil                      false for nil, false and 0
//   T* (a user type)    a live value of T or "const T", or nil           the object, null for nil or a gone object
//
//   result              pushed as
//   void                nothing
//   numbers             a number
//   bool                1 or nil
//   const char*         a string, nil for null
//   std::string         a string
//   std::optional<...>  the value, or nil
//   T* (a user type)    a value of T, nil for null
//
// Every argument is required and none may follow. A failing check raises
//   "error in function 'Name'.\n     argument #i is 'given'; 'expected' expected.\n"
// unless the name has an earlier form: the call then passes, whole, to the form
// registered before it.
#include "framework/FloatToInt.h"
#include "script/Lua40Library.h"
#include "script/ScriptObjects.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <string>
#include <utility>

// The user-type name of an engine class; one specialisation per user type.
template <class T>
struct ScriptTypeName;

namespace ScriptBinding {

// The name of what a Lua value is, as the binding error gives it.
inline const char* GivenTypeName(lua_State* L, int index)
{
    if (index > lua_gettop(L))
        return "no value";
    const char* userType = ScriptObjectType(L, index);
    return userType ? userType : lua_typename(L, lua_type(L, index));
}

// A value of the user type name or its const form.
inline bool MatchesUserType(lua_State* L, int index, const char* name, const char* constName)
{
    const char* type = ScriptObjectType(L, index);
    return type && (std::string_view(type) == name || std::string_view(type) == constName);
}

// A later form of an overloaded name hands the call to the earlier form;
// the first form raises the error.
inline int ArgumentError(lua_State* L, int index, const char* expected)
{
    if (lua_isfunction(L, lua_upvalueindex(2))) {
        const int count = lua_gettop(L);
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_insert(L, 1);
        lua_call(L, count, LUA_MULTRET);
        return lua_gettop(L);
    }
    lua_pushfstring(L, "error in function '%s'.\n     argument #%d is '%s'; '%s' expected.\n",
                    lua_tostring(L, lua_upvalueindex(1)), index, GivenTypeName(L, index), expected);
    return lua_error(L);
}

template <class T>
struct Arg;

template <>
struct Arg<int32_t> {
    static const char* Expected() { return "number"; }
    static bool Check(lua_State* L, int i) { return lua_isnumber(L, i) != 0; }
    static int32_t Get(lua_State* L, int i) { return FloatToInt<int32_t>(lua_tonumber(L, i)); }
};

template <>
struct Arg<float> {
    static const char* Expected() { return "number"; }
    static bool Check(lua_State* L, int i) { return lua_isnumber(L, i) != 0; }
    static float Get(lua_State* L, int i) { return static_cast<float>(lua_tonumber(L, i)); }
};

template <>
struct Arg<double> {
    static const char* Expected() { return "number"; }
    static bool Check(lua_State* L, int i) { return lua_isnumber(L, i) != 0; }
    static double Get(lua_State* L, int i) { return lua_tonumber(L, i); }
};

template <>
struct Arg<const char*> {
    static const char* Expected() { return "string"; }
    static bool Check(lua_State* L, int i) { return lua_isstring(L, i) || lua_isnil(L, i); }
    static const char* Get(lua_State* L, int i) { return lua_isnil(L, i) ? nullptr : LuaToText(L, i); }
};

template <>
struct Arg<bool> {
    static const char* Expected() { return "boolean"; }
    static bool Check(lua_State* L, int i) { return lua_isnumber(L, i) || lua_isboolean(L, i) || lua_isnil(L, i); }
    static bool Get(lua_State* L, int i)
    {
        if (lua_isboolean(L, i))
            return lua_toboolean(L, i) != 0;
        return !lua_isnil(L, i) && lua_tonumber(L, i) != 0.0;
    }
};

template <>
struct Arg<void*> {
    static const char* Expected() { return "userdata"; }
    static bool Check(lua_State* L, int i) { return lua_isuserdata(L, i) || lua_isnil(L, i); }
    static void* Get(lua_State* L, int i) { return lua_touserdata(L, i); }
};

template <class T>
struct Arg<T*> {
    static const char* Expected() { return ScriptTypeName<T>::kName; }
    static bool Check(lua_State* L, int i)
    {
        return lua_isnil(L, i) || MatchesUserType(L, i, ScriptTypeName<T>::kName, ScriptTypeName<T>::kConstName);
    }
    static T* Get(lua_State* L, int i)
    {
        const char* const names[] = {ScriptTypeName<T>::kName, ScriptTypeName<T>::kConstName, nullptr};
        return static_cast<T*>(ToScriptObject(L, i, names));
    }
};

inline int Push(lua_State* L, bool value)
{
    if (value)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}
inline int Push(lua_State* L, int32_t value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, uint32_t value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, float value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, double value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, const char* value)
{
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
    return 1;
}
inline int Push(lua_State* L, const std::string& value) { return lua_pushlstring(L, value.data(), value.size()), 1; }
template <class T>
int Push(lua_State* L, const std::optional<T>& value)
{
    if (!value) {
        lua_pushnil(L);
        return 1;
    }
    return Push(L, *value);
}
template <class T>
int Push(lua_State* L, T* object)
{
    PushScriptObject(L, object, ScriptTypeName<T>::kName);
    return 1;
}

// Results go through this, so other headers can add result types.
template <class R>
struct Result {
    static int Push(lua_State* L, const R& value) { return ScriptBinding::Push(L, value); }
};

template <class F>
struct Binder;

template <class R, class... Args>
struct Binder<R (*)(Args...)> {
    static constexpr int kCount = static_cast<int>(sizeof...(Args));

    // 0 when every argument passes, else the position of the first failure.
    template <size_t... I>
    static int FirstBadArgument(lua_State* L, std::index_sequence<I...>)
    {
        const int top = lua_gettop(L);
        int bad = 0;
        ((bad == 0 && !(static_cast<int>(I) < top && Arg<Args>::Check(L, static_cast<int>(I) + 1))
              ? bad = static_cast<int>(I) + 1
              : 0),
         ...);
        if (bad == 0 && top > kCount)
            bad = kCount + 1;
        return bad;
    }

    template <R (*Fn)(Args...), size_t... I>
    static int Invoke(lua_State* L, std::index_sequence<I...>)
    {
        bool failed = false;
        int pushed = 0;
        try {
            if constexpr (std::is_void_v<R>) {
                Fn(Arg<Args>::Get(L, static_cast<int>(I) + 1)...);
            } else {
                const R result = Fn(Arg<Args>::Get(L, static_cast<int>(I) + 1)...);
                pushed = Result<R>::Push(L, result);
            }
        } catch (const std::exception&) {
            failed = true;
        }
        // Raised only here, once every C++ object of the call is gone.
        if (failed)
            return luaL_error(L, "error in function '%s'.", lua_tostring(L, lua_upvalueindex(1)));
        return pushed;
    }

    template <R (*Fn)(Args...)>
    static int Call(lua_State* L)
    {
        const auto indexes = std::index_sequence_for<Args...>{};
        if (const int bad = FirstBadArgument(L, indexes)) {
            const char* const expected[] = {Arg<Args>::Expected()..., "no value"};
            return ArgumentError(L, bad, expected[bad - 1]);
        }
        return Invoke<Fn>(L, indexes);
    }
};

}  // namespace ScriptBinding

// The binding of an implementation: Bind<&CScriptFunction::Log>.
template <auto Fn>
int Bind(lua_State* L)
{
    return ScriptBinding::Binder<decltype(Fn)>::template Call<Fn>(L);
}
