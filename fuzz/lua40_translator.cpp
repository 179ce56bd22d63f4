// Any text through the script translator: no crash, and a text that parses
// the same way in both dialects still parses after translation.
#include "script/LuaTranslator.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Parses(lua_State* L, std::string_view text)
{
    const bool ok = luaL_loadbuffer(L, text.data(), text.size(), "=fuzz") == 0;
    lua_settop(L, 0);
    return ok;
}

// Forms whose meaning differs between the dialects; a text without them is
// read alike by both.
bool UsesChangedForms(std::string_view text)
{
    for (std::string_view form : {"%", "--[", "true", "false", "\x1b", "#"})
        if (text.find(form) != std::string_view::npos)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua_State* L = luaL_newstate();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string translated = TranslateLua40(input);
    if (!UsesChangedForms(input) && Parses(L, input) && !Parses(L, translated))
        std::abort();
    return 0;
}
