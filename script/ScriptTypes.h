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

// Entered before any function, in this order.
inline constexpr const char* kScriptUserTypes[] = {"CScript",  "CPage", "CItem",   "C3DVector",
                                                   "Quaternion3D", "CMenu", "Vector3D", "CQuaternion"};
