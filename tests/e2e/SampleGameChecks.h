#pragma once
// What the end-to-end tests check on the running sample game.
#include "game/AdventureCore.h"
#include "sample/SampleBuilder.h"
#include "script/ScriptManager.h"
#include "tests/support/SampleGame.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {

inline std::string Global(CAdventureCore& core, const char* name)
{
    lua_State* L = core.GetScriptManager().GetLuaState();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "";
    lua_pop(L, 1);
    return value;
}

inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Whether the picture's centre shows the place.
inline bool CentreShowsPlace(const CSampleGame& game, int place)
{
    return ShowsShadeNearCentre(game, kSamplePlaces[place].colour);
}

inline bool IsCurrent(CAdventureCore& core, int place)
{
    // Asking for names with no current level is an error the engine logs.
    if (!core.GetCurLevel())
        return false;
    const char* decor = core.GetCurDecorName();
    const char* scene = core.GetCurSceneName();
    return decor && scene && std::string(decor) == kSamplePlaces[place].decor &&
           std::string(scene) == kSamplePlaces[place].scene;
}

}  // namespace e2e
