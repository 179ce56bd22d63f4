/*
 * Gives scripts two value types whose floats sit inside the Lua userdata block, next to a flag
 * that marks deletion. Registration builds a global table of members for each class and hooks the
 * type's metatable, so reading a key on an object tries the fields first and then that table.
 * Bindings reach the objects through the push and conversion functions near the end, which treat a
 * deleted object as null. RegisterScriptClasses has to run before a value is pushed, since pushing
 * looks the metatable up by name.
 */
#include "script/ScriptClasses.h"

#include "script/ScriptObjects.h"
#include "script/ScriptTypes.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// What a class value holds: the object itself, and whether the script
// deleted it.
template <class T>
struct ClassObject {
    T object;
    // Set by delete; the memory itself stays with Lua's collector.
    bool deleted;
};

template <class T>
bool IsClassValue(lua_State* L, int index)
{
    return ScriptBinding::MatchesUserType(L, index, ScriptTypeName<T>::kName, ScriptTypeName<T>::kConstName);
}

template <class T>
ClassObject<T>* ToBlock(lua_State* L, int index)
{
    return IsClassValue<T>(L, index) ? static_cast<ClassObject<T>*>(lua_touserdata(L, index)) : nullptr;
}

template <class T>
T* ToObject(lua_State* L, int index)
{
    ClassObject<T>* block = ToBlock<T>(L, index);
    return block && !block->deleted ? &block->object : nullptr;
}

template <class T>
void PushObject(lua_State* L, const T& value)
{
    auto* block = static_cast<ClassObject<T>*>(lua_newuserdata(L, sizeof(ClassObject<T>)));
    *block = {value, false};
    luaL_getmetatable(L, ScriptTypeName<T>::kName);
    lua_setmetatable(L, -2);
}

// The fields of a class, as offsets into its floats.
int FieldIndex(const char* key, int fieldCount)
{
    // The order must match the floats in memory. With a count of 3, "w" gives -1; with 4 it gives
    // 3.
    static const char* const kFields[] = {"x", "y", "z", "w"};
    for (int i = 0; key && i < fieldCount; ++i)
        if (std::strcmp(key, kFields[i]) == 0)
            return i;
    return -1;
}

// Holds for types made of floats alone, at most four, the length of the name list.
template <class T>
constexpr int kFieldCount = sizeof(T) / sizeof(float);

template <class T>
float* Fields(T* object)
{
    return reinterpret_cast<float*>(&object->value);
}

// value.field, or a member of the class table (upvalue 1).
template <class T>
int Index(lua_State* L)
{
    // Checking the type first keeps lua_tostring from turning a number key into a string in place,
    // which would change the key looked up below.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    const int field = FieldIndex(key, kFieldCount<T>);
    // Self is not checked here, so v:delete() on a deleted object still finds the member, and
    // Delete raises the error.
    if (field < 0) {
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(1));
        return 1;
    }
    T* object = ToObject<T>(L, 1);
    if (!object)
        return luaL_error(L, "invalid 'self' in accessing variable '%s'", key);
    lua_pushnumber(L, Fields(object)[field]);
    return 1;
}

template <class T>
int NewIndex(lua_State* L)
{
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    const int field = FieldIndex(key, kFieldCount<T>);
    T* object = ToObject<T>(L, 1);
    // Only fields can be assigned: a member name such as delete raises this error even on a live
    // object.
    if (field < 0 || !object)
        return luaL_error(L, "invalid 'self' in accessing variable '%s'", key ? key : "?");
    // Numeric strings pass, so v.x = "2.5" stores 2.5.
    if (!lua_isnumber(L, 3)) {
        lua_pushfstring(L, "invalid type in variable assignment.\n     value is '%s'; 'number' expected.\n",
                        ScriptBinding::GivenTypeName(L, 3));
        return lua_error(L);
    }
    Fields(object)[field] = static_cast<float>(lua_tonumber(L, 3));
    return 0;
}

// Members are called on the class (Vector3D:new()) or on an object (v:delete()).
template <lua_CFunction F>
int Member(lua_State* L)
{
    // Vector3D:new(1, 2, 3) arrives as four arguments; dropping the table leaves the three that
    // the binding counts.
    if (lua_istable(L, 1))
        lua_remove(L, 1);
    // A plain C++ call stays in the same closure, so F still finds the name and the earlier form
    // in its upvalues.
    return F(L);
}

template <class T>
int Delete(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count > 1)
        return ScriptBinding::ArgumentError(L, 2, "no value");
    // Nil passes this type check but has no block, so it raises the invalid self error below.
    if (count == 0 || !(lua_isnil(L, 1) || IsClassValue<T>(L, 1)))
        return ScriptBinding::ArgumentError(L, 1, ScriptTypeName<T>::kName);
    ClassObject<T>* block = ToBlock<T>(L, 1);
    if (!block || block->deleted)
        return luaL_error(L, "invalid 'self' in function '%s'", lua_tostring(L, lua_upvalueindex(1)));
    block->deleted = true;
    return 0;
}

Vector3D NewVector() { return {}; }
Vector3D NewVectorFrom(C3DVector* value) { return {value ? *value : C3DVector{}}; }
Vector3D NewVectorXYZ(float x, float y, float z) { return {C3DVector{x, y, z}}; }
Quaternion3D NewQuaternion() { return {}; }
Quaternion3D NewQuaternionFrom(CQuaternion* value) { return {value ? *value : CQuaternion{}}; }

// A nil or deleted operand gives a default C3DVector rather than an error.
Vector3D Add(Vector3D* a, Vector3D* b)
{
    return {a && b ? a->value + b->value : C3DVector{}};
}

Vector3D Subtract(Vector3D* a, Vector3D* b)
{
    return {a && b ? a->value - b->value : C3DVector{}};
}

// Enters name = binding into the table at the top, chaining forms of one name.
void SetMember(lua_State* L, std::set<std::string>& done, const char* name, lua_CFunction binding)
{
    lua_pushstring(L, name);
    int upvalues = 1;
    if (!done.insert(name).second) {
        lua_getfield(L, -2, name);
        upvalues = 2;
    }
    lua_pushcclosure(L, binding, upvalues);
    lua_setfield(L, -2, name);
}

struct MemberEntry {
    const char* name;
    lua_CFunction binding;
};

template <class T>
void RegisterClass(lua_State* L, std::initializer_list<MemberEntry> members, bool arithmetic)
{
    RegisterScriptObjectType(L, ScriptTypeName<T>::kName);
    lua_newtable(L);
    std::set<std::string> done;
    for (const MemberEntry& member : members)
        SetMember(L, done, member.name, member.binding);
    luaL_getmetatable(L, ScriptTypeName<T>::kName);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, Index<T>, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, NewIndex<T>);
    lua_setfield(L, -2, "__newindex");
    if (arithmetic) {
        // Lua looks for __add and __sub in the metatable, not in the class table, so the members
        // are copied across; they must be set by this point.
        lua_getfield(L, -2, "operator_add");
        lua_setfield(L, -2, "__add");
        lua_getfield(L, -2, "operator_sub");
        lua_setfield(L, -2, "__sub");
    }
    lua_pop(L, 1);
    lua_setglobal(L, ScriptTypeName<T>::kName);
}

}  // namespace

void PushScriptClassObject(lua_State* L, const Vector3D& value) { PushObject(L, value); }
void PushScriptClassObject(lua_State* L, const Quaternion3D& value) { PushObject(L, value); }
Vector3D* ToVector3D(lua_State* L, int index) { return ToObject<Vector3D>(L, index); }
Quaternion3D* ToQuaternion3D(lua_State* L, int index) { return ToObject<Quaternion3D>(L, index); }

void RegisterScriptClasses(lua_State* L)
{
    // Forms are tried from the last: new(1, 2, 3) matches NewVectorXYZ at once, while new() fails
    // there and in NewVectorFrom before NewVector takes it.
    RegisterClass<Vector3D>(L,
                            {
                                {"new", Member<Bind<&NewVector>>},
                                {"new", Member<Bind<&NewVectorFrom>>},
                                {"new", Member<Bind<&NewVectorXYZ>>},
                                {"delete", Member<Delete<Vector3D>>},
                                {"tolua_raw_delete", Member<Delete<Vector3D>>},
                                {"operator_add", Bind<&Add>},
                                {"operator_sub", Bind<&Subtract>},
                            },
                            true);
    RegisterClass<Quaternion3D>(L,
                                {
                                    {"new", Member<Bind<&NewQuaternion>>},
                                    {"new", Member<Bind<&NewQuaternionFrom>>},
                                    {"delete", Member<Delete<Quaternion3D>>},
                                    {"tolua_raw_delete", Member<Delete<Quaternion3D>>},
                                },
                                false);
}

// Objects that scripts still hold keep their fields and members, because the metatable stays and
// Index holds the class table as an upvalue.
void CloseScriptClasses(lua_State* L)
{
    for (const char* name : {ScriptTypeName<Vector3D>::kName, ScriptTypeName<Quaternion3D>::kName}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}
