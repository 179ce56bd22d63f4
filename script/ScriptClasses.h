#pragma once
// The two value classes of the script API. Scripts make them with new, read
// and assign their fields, add and subtract vectors, and free them with
// delete; values that script functions return belong to Lua's collector.
// Each object lives inside its Lua value, so a deleted object reads as absent
// and nothing is ever freed twice.
#include "framework/3DVector.h"
#include "framework/Quaternion.h"
#include "script/ScriptBinding.h"

#include <lua5.1/lua.hpp>

struct Vector3D {
    C3DVector value;
};

struct Quaternion3D {
    CQuaternion value;
};

template <>
struct ScriptTypeName<Vector3D> {
    static constexpr const char* kName = "Vector3D";
    static constexpr const char* kConstName = "const Vector3D";
};

template <>
struct ScriptTypeName<Quaternion3D> {
    static constexpr const char* kName = "Quaternion3D";
    static constexpr const char* kConstName = "const Quaternion3D";
};

// Pushes a new object of the class holding the value.
void PushScriptClassObject(lua_State* L, const Vector3D& value);
void PushScriptClassObject(lua_State* L, const Quaternion3D& value);

// The live object of the class at index (its const form accepted); null for
// nil, a deleted object or anything else.
Vector3D* ToVector3D(lua_State* L, int index);
Quaternion3D* ToQuaternion3D(lua_State* L, int index);

// Registers the class tables Vector3D and Quaternion3D and their members;
// raises a Lua error when out of memory (call it protected).
void RegisterScriptClasses(lua_State* L);
// Sets the two class tables to nil.
void CloseScriptClasses(lua_State* L);

namespace ScriptBinding {

template <>
struct Arg<Vector3D*> {
    static const char* Expected() { return "Vector3D"; }
    static bool Check(lua_State* L, int i)
    {
        return lua_isnil(L, i) || MatchesUserType(L, i, "Vector3D", "const Vector3D");
    }
    static Vector3D* Get(lua_State* L, int i) { return ToVector3D(L, i); }
};

template <>
struct Arg<Quaternion3D*> {
    static const char* Expected() { return "Quaternion3D"; }
    static bool Check(lua_State* L, int i)
    {
        return lua_isnil(L, i) || MatchesUserType(L, i, "Quaternion3D", "const Quaternion3D");
    }
    static Quaternion3D* Get(lua_State* L, int i) { return ToQuaternion3D(L, i); }
};

template <>
struct Result<Vector3D> {
    static int Push(lua_State* L, const Vector3D& value) { return PushScriptClassObject(L, value), 1; }
};

template <>
struct Result<Quaternion3D> {
    static int Push(lua_State* L, const Quaternion3D& value) { return PushScriptClassObject(L, value), 1; }
};

}  // namespace ScriptBinding
