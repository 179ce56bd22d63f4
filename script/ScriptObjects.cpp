#include "script/ScriptObjects.h"

#include <cstdint>
#include <unordered_map>

namespace {

// What a script's value holds: the object and the serial it had when pushed.
// An object forgotten and another created at the same address get different
// serials, so an old value never reaches the new object.
struct ObjectRef {
    void* object;
    uint64_t serial;
};

std::unordered_map<void*, uint64_t>& LiveObjects()
{
    static std::unordered_map<void*, uint64_t> live;
    return live;
}

uint64_t SerialOf(void* object)
{
    static uint64_t nextSerial = 1;
    const auto [it, inserted] = LiveObjects().try_emplace(object, nextSerial);
    if (inserted)
        ++nextSerial;
    return it->second;
}

// The metatable of a user type, made on first use; it carries the type's name
// and a weak cache object -> value, so one object keeps one value.
void PushTypeMetatable(lua_State* L, const char* typeName)
{
    if (!luaL_newmetatable(L, typeName))
        return;
    lua_pushstring(L, typeName);
    lua_setfield(L, -2, "__name");
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "__cache");
}

}  // namespace

void RegisterScriptObjectType(lua_State* L, const char* typeName)
{
    PushTypeMetatable(L, typeName);
    lua_pop(L, 1);
}

void PushScriptObject(lua_State* L, void* object, const char* typeName)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const uint64_t serial = SerialOf(object);
    PushTypeMetatable(L, typeName);
    lua_getfield(L, -1, "__cache");
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (const auto* ref = static_cast<const ObjectRef*>(lua_touserdata(L, -1)); ref && ref->serial == serial) {
        lua_replace(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    auto* ref = static_cast<ObjectRef*>(lua_newuserdata(L, sizeof(ObjectRef)));
    *ref = {object, serial};
    lua_pushvalue(L, -3);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

void* ToScriptObject(lua_State* L, int index, const char* const* typeNames)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    bool typeMatches = false;
    for (const char* const* name = typeNames; *name && !typeMatches; ++name) {
        luaL_getmetatable(L, *name);
        typeMatches = lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (!typeMatches)
        return nullptr;
    const auto* ref = static_cast<const ObjectRef*>(lua_touserdata(L, index));
    const auto it = LiveObjects().find(ref->object);
    return it != LiveObjects().end() && it->second == ref->serial ? ref->object : nullptr;
}

const char* ScriptObjectType(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    lua_getfield(L, -1, "__name");
    const char* name = lua_tostring(L, -1);  // the metatable in the registry keeps the string alive
    lua_pop(L, 2);
    return name;
}

void ForgetScriptObject(void* object) { LiveObjects().erase(object); }
