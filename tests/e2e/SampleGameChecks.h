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

// Whether the picture's centre shows the place: one of the shades its
// faces are painted in.
inline bool CentreShowsPlace(const CSampleGame& game, int place)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    if (picture.empty())
        return false;
    // Just above and left of the centre: the pointer's arrow hangs down and
    // right from its tip there.
    const uint32_t centre = picture[size_t(height / 2 - 16) * width + width / 2 - 16];
    const uint32_t colour = kSamplePlaces[place].colour;
    for (int percent : {60, 80, 90, 100, 110, 120}) {
        uint32_t shade = 0;
        for (int shift : {0, 8, 16})
            shade |= std::min<uint32_t>(255, ((colour >> shift) & 0xFF) * uint32_t(percent) / 100) << shift;
        if (NearColour(centre, shade))
            return true;
    }
    return false;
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
