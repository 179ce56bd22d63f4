#pragma once
// The user types of the script API, in the order they are entered.
#include "framework/3DVector.h"
#include "framework/Quaternion.h"
#include "script/ScriptBinding.h"

class CScript;
class CPage;
class CItem;
class CMenu;

template <>
struct ScriptTypeName<CScript> {
    static constexpr const char* kName = "CScript";
    static constexpr const char* kConstName = "const CScript";
};
template <>
struct ScriptTypeName<CPage> {
    static constexpr const char* kName = "CPage";
    static constexpr const char* kConstName = "const CPage";
};
template <>
struct ScriptTypeName<CItem> {
    static constexpr const char* kName = "CItem";
    static constexpr const char* kConstName = "const CItem";
};
template <>
struct ScriptTypeName<C3DVector> {
    static constexpr const char* kName = "C3DVector";
    static constexpr const char* kConstName = "const C3DVector";
};
template <>
struct ScriptTypeName<CQuaternion> {
    static constexpr const char* kName = "CQuaternion";
    static constexpr const char* kConstName = "const CQuaternion";
};
template <>
struct ScriptTypeName<CMenu> {
    static constexpr const char* kName = "CMenu";
    static constexpr const char* kConstName = "const CMenu";
};

// A menu argument that takes any userdata: a live menu value gives the
// menu; nil, a value of another type or a gone menu give none.
struct AnyMenu {
    CMenu* menu = nullptr;
};

namespace ScriptBinding {

template <>
struct Arg<AnyMenu> {
    static const char* Expected() { return "userdata"; }
    static bool Check(lua_State* L, int i) { return lua_isuserdata(L, i) || lua_isnil(L, i); }
    static AnyMenu Get(lua_State* L, int i)
    {
        const char* const names[] = {ScriptTypeName<CMenu>::kName, ScriptTypeName<CMenu>::kConstName, nullptr};
        return {static_cast<CMenu*>(ToScriptObject(L, i, names))};
    }
};

}  // namespace ScriptBinding

// Entered before any function, in this order.
inline constexpr const char* kScriptUserTypes[] = {"CScript",  "CPage", "CItem",   "C3DVector",
                                                   "Quaternion3D", "CMenu", "Vector3D", "CQuaternion"};
