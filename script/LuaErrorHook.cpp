/*
 * Puts a protected call around script chunks and around the engine's own stack work. LuaDoString
 * goes through LuaDoBuffer, which translates and loads the text and runs it with LuaCallProtected.
 * Errors of the run reach ReportLuaError through MessageHandler, load errors directly.
 * LuaEngineWork uses lua_cpcall instead and throws only after Lua has returned.
 */
#include "script/LuaErrorHook.h"

#include "framework/Log.h"
#include "script/Lua40Library.h"
#include "script/LuaTranslator.h"

namespace {

const char kUnrecoverable[] = "\nthrow ( LUA \\ luaD_breakrun \\ ldo ) : Unable to recover !";

// Calls _ERRORMESSAGE(message) when it is a function. Raw access: a trap set
// on the globals must not fire from inside the error path.
void CallErrorMessage(lua_State* L, const char* message)
{
    lua_pushliteral(L, "_ERRORMESSAGE");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, message);
    // An error inside the script's handler is dropped, not reported, so the handler cannot set
    // itself off again.
    if (lua_pcall(L, 1, 0, 0) != 0)
        lua_pop(L, 1);
}

// Called by lua_pcall at the point of the error; what it returns becomes the message left for the
// caller.
int MessageHandler(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        ReportLuaError(L, LuaToText(L, 1));
    lua_settop(L, 1);
    return 1;
}

// Lets lua_cpcall guard the pushes as well, which can themselves raise a memory error.
int CallErrorMessageProtected(lua_State* L)
{
    CallErrorMessage(L, static_cast<const char*>(lua_touserdata(L, 1)));
    return 0;
}

// Lua 5.1 ends the process once this returns, so the log is all that remains.
int Panic(lua_State* L)
{
    LogMessage("\n/** LUA ERROR\n");
    LogMessage("%s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "unprotected error in the Lua state");
    return 0;
}

}  // namespace

int ToScriptStatus(int luaStatus)
{
    switch (luaStatus) {
    case 0: return kLuaOk;
    case LUA_ERRRUN: return kLuaErrRun;
    case LUA_ERRSYNTAX: return kLuaErrSyntax;
    case LUA_ERRMEM: return kLuaErrMem;
    case LUA_ERRERR: return kLuaErrErr;
    default: return kLuaErrFile;  // LUA_ERRFILE, and anything unknown is never success
    }
}

void ReportLuaError(lua_State* L, const char* message)
{
    if (!message)
        return;
    LogMessage("\n/** LUA ERROR\n");
    LogMessage("%s", message);
    CallErrorMessage(L, message);
}

int LuaCallProtected(lua_State* L, int nargs, int nresults)
{
    // The function's own index: with top 5 and two arguments it is 3. The handler is inserted
    // there, moving the function to 4, and its removal brings the results down to 3.
    const int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, MessageHandler);
    lua_insert(L, base);
    const int status = lua_pcall(L, nargs, nresults, base);
    lua_remove(L, base);
    return ToScriptStatus(status);
}

int LuaDoBuffer(lua_State* L, std::string_view chunk, const char* chunkName, int nresults)
{
    if (IsPrecompiledLuaChunk(chunk)) {
        LogMessage("Erreur ( LUA \\ dobuffer ) : Les scripts precompiles ne sont pas supportes (%s) !",
                   chunkName ? chunkName : "?");
        return kLuaErrSyntax;
    }
    const std::string source = TranslateLua40(chunk);
    const int status = luaL_loadbuffer(L, source.data(), source.size(), chunkName ? chunkName : "?");
    if (status != 0) {
        // Running the script's handler needs memory, so a memory error is only returned.
        if (status != LUA_ERRMEM)
            ReportLuaError(L, lua_tostring(L, -1));
        return ToScriptStatus(status);
    }
    return LuaCallProtected(L, 0, nresults);
}

int LuaDoString(lua_State* L, const char* text)
{
    if (!text)
        return kLuaErrRun;
    // The text is its own chunk name, so messages quote it.
    return LuaDoBuffer(L, text, text);
}

void LuaEngineWork(lua_State* L, lua_CFunction work, void* context)
{
    const int status = lua_cpcall(L, work, context);
    if (status == 0)
        return;
    if (status != LUA_ERRMEM)
        ReportLuaError(L, lua_tostring(L, -1));
    lua_pop(L, 1);
    if (lua_cpcall(L, CallErrorMessageProtected, const_cast<char*>(kUnrecoverable)) != 0)
        lua_pop(L, 1);
    // Skips the leading newline.
    throw CLuaException(kUnrecoverable + 1);
}

void InstallLuaPanicHook(lua_State* L) { lua_atpanic(L, Panic); }
