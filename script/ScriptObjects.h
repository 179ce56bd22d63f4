#pragma once
#include <lua5.1/lua.hpp>

// Engine objects handed to scripts (a script's "this", items, menus, pages).
// A script may keep such a value longer than the object lives; it then reads
// as absent (null), never as a dangling pointer. Each object that can reach a
// script says so once it is gone, with ForgetScriptObject.
//
// The same object gives the same Lua value while it lives, so scripts can
// compare values with ==.

// Enters a user type into the state (done once per type, in the API's order).
void RegisterScriptObjectType(lua_State* L, const char* typeName);

// Pushes the object as a value of the user type typeName (nil for null).
void PushScriptObject(lua_State* L, void* object, const char* typeName);

// The object behind the value at index when it is a live value of one of the
// user types typeNames (a null-terminated list); null for anything else.
void* ToScriptObject(lua_State* L, int index, const char* const* typeNames);

// The user-type name of the value at index, or null when it is none.
const char* ScriptObjectType(lua_State* L, int index);

// Values already handed out for the object now read as absent.
void ForgetScriptObject(void* object);
