#include "script/Lua40Library.h"

#include "framework/Log.h"
#include "platform/PathResolver.h"
#include "platform/Random.h"
#include "script/LuaErrorHook.h"

namespace {

// The library of the scripts' dialect, written over Lua 5.1's libraries. It
// keeps its own references, so a script may reuse any global name.
const char kLibrarySource[] = R"LUA(
local helpers = ...
local G = _G
local string, math, table, io, os, debug = string, math, table, io, os, debug
local type, next, select, unpack, tostring, tonumber, error = type, next, select, unpack, tostring, tonumber, error
local rawget, rawset, setmetatable, xpcall, getfenv, setfenv = rawget, rawset, setmetatable, xpcall, getfenv, setfenv
local floor, strfind, collect = math.floor, string.find, collectgarbage

-- Files named by scripts are data names: they are found under the data
-- folder and can never leave it.
do
  local rawopen, rawremove, rawrename, rawlines = io.open, os.remove, os.rename, io.lines
  local rawinput, rawoutput = io.input, io.output
  local function place(name)
    local path = helpers.resolve(name)
    if not path then return nil, tostring(name) .. ": outside the data folder" end
    return path
  end
  local function byname(f)
    return function(name, ...)
      if type(name) ~= "string" then return f(name, ...) end
      local path, message = place(name)
      if not path then return nil, message end
      return f(path, ...)
    end
  end
  io.open, io.lines, io.input, io.output = byname(rawopen), byname(rawlines), byname(rawinput), byname(rawoutput)
  os.remove = byname(rawremove)
  function os.rename(from, to)
    local a, message = place(from)
    if not a then return nil, message end
    local b, message2 = place(to)
    if not b then return nil, message2 end
    return rawrename(a, b)
  end
  G.loadfile = nil
end

-- Error handlers: the default _ERRORMESSAGE writes the message and the stack
-- through _ALERT.
function _ALERT(message) io.stderr:write(message) end
function _ERRORMESSAGE(message)
  local alert = rawget(G, "_ALERT")
  if type(alert) == "function" then
    alert(debug.traceback("error: " .. message, 2) .. "\n")
  end
end

-- Tables with a size field n.
local function checktable(t, name)
  if type(t) ~= "table" then error("bad argument #1 to `" .. name .. "' (table expected)", 3) end
end
local function getn(t)
  checktable(t, "getn")
  local n = rawget(t, "n")
  if type(n) == "number" then return floor(n) end
  local max = 0
  for k in next, t do
    if type(k) == "number" and k > max then max = k end
  end
  return floor(max)
end
G.getn = getn
function tinsert(t, ...)
  checktable(t, "tinsert")
  local argc = select("#", ...)
  local n = getn(t)
  local pos, value
  if argc <= 1 then
    pos, value = n + 1, ...
  else
    pos, value = tonumber((...)), select(argc, ...)
  end
  rawset(t, "n", n + 1)
  while n >= pos do
    rawset(t, n + 1, rawget(t, n))
    n = n - 1
  end
  rawset(t, pos, value)
end
function tremove(t, pos)
  checktable(t, "tremove")
  local n = getn(t)
  pos = pos or n
  if n <= 0 then return end
  local value = rawget(t, pos)
  while pos < n do
    rawset(t, pos, rawget(t, pos + 1))
    pos = pos + 1
  end
  rawset(t, "n", n - 1)
  rawset(t, n, nil)
  return value
end
function foreach(t, f)
  for k, v in next, t do
    local r = f(k, v)
    if r ~= nil then return r end
  end
end
function foreachi(t, f)
  for i = 1, getn(t) do
    local r = f(i, rawget(t, i))
    if r ~= nil then return r end
  end
end
function sort(t, comp)
  local n = getn(t)
  local items = {}
  for i = 1, n do items[i] = rawget(t, i) end
  table.sort(items, comp)
  for i = 1, n do rawset(t, i, items[i]) end
end

-- Calls.
local function pack(...) return {n = select("#", ...), ...} end
function call(f, args, mode, ...)
  mode = mode or ""
  local n = getn(args)
  local results
  if strfind(mode, "x", 1, 1) then
    local handler = rawget(G, "_ERRORMESSAGE")
    if select("#", ...) > 0 then handler = ... end
    results = pack(xpcall(function() return f(unpack(args, 1, n)) end, function(message)
      helpers.logerror(message)
      if type(handler) == "function" then handler(message) end
      return message
    end))
    if not results[1] then return nil end
    results = pack(unpack(results, 2, results.n))
  else
    results = pack(f(unpack(args, 1, n)))
  end
  if strfind(mode, "p", 1, 1) then return results end
  return unpack(results, 1, results.n)
end
dofile = helpers.dofile
dostring = helpers.dostring
function getglobal(name) return G[name] end
function setglobal(name, value) G[name] = value end
function globals(t)
  local old = getfenv(0)
  if t then setfenv(0, t) end
  return old
end
function collectgarbage() collect("collect") end

-- Tags and tag methods, kept as metatables.
local basicTag = {userdata = 0, ["nil"] = 1, number = 2, string = 3, table = 4, ["function"] = 5, boolean = 2, thread = 0}
local tagOf = setmetatable({}, {__mode = "k"})
local tags = {}
for t = 0, 5 do tags[t] = {methods = {}, mt = {}} end
local lastTag = 5
function tag(v)
  if v == nil or v == false then return 1 end
  return tagOf[v] or basicTag[type(v)]
end
function newtag()
  lastTag = lastTag + 1
  tags[lastTag] = {methods = {}, mt = {}}
  return lastTag
end
function settag(o, t)
  if type(o) ~= "table" then error("bad argument #1 to `settag' (table expected)", 2) end
  if not tags[t] or t <= 5 then error("bad argument #2 to `settag' (invalid tag)", 2) end
  setmetatable(o, tags[t].mt)
  tagOf[o] = t
  return o
end
local binary = {add = "__add", sub = "__sub", mul = "__mul", div = "__div", pow = "__pow", unm = "__unm", concat = "__concat"}
local function rebuild(t)
  local m, mt = tags[t].methods, tags[t].mt
  local get = m.gettable or m.index
  mt.__index = get and function(o, k) return get(o, k) end
  mt.__newindex = m.settable and function(o, k, v) m.settable(o, k, v) end
  for event, field in next, binary do
    local f = m[event]
    mt[field] = f and function(a, b) return f(a, b, event) end
  end
  mt.__lt = m.lt and function(a, b) return m.lt(a, b, "lt") ~= nil end
  mt.__call = m["function"] and function(o, ...) return m["function"](o, ...) end
  mt.__gc = m.gc and function(o) m.gc(o) end
  if t == 1 then
    local getg, setg = m.getglobal, m.setglobal
    setmetatable(G, (getg or setg) and {
      __index = getg and function(_, name) return getg(name, nil) end,
      __newindex = setg and function(_, name, v) setg(name, nil, v) end,
    } or nil)
  end
end
function settagmethod(t, event, f)
  if not tags[t] then error("bad argument #1 to `settagmethod' (invalid tag)", 2) end
  local old = tags[t].methods[event]
  tags[t].methods[event] = f
  rebuild(t)
  return old
end
function gettagmethod(t, event) return tags[t] and tags[t].methods[event] end
function copytagmethods(to, from)
  if not tags[to] or not tags[from] then error("bad argument to `copytagmethods' (invalid tag)", 2) end
  for event, f in next, tags[from].methods do tags[to].methods[event] = f end
  rebuild(to)
  return to
end

-- Strings.
strlen, strsub, strlower, strupper = string.len, string.sub, string.lower, string.upper
strchar, strrep, strbyte, format = string.char, string.rep, string.byte, string.format
G.strfind, G.gsub = string.find, string.gsub

-- Mathematics; angles are in degrees.
local rad, deg = math.rad, math.deg
function sin(x) return math.sin(rad(x)) end
function cos(x) return math.cos(rad(x)) end
function tan(x) return math.tan(rad(x)) end
function asin(x) return deg(math.asin(x)) end
function acos(x) return deg(math.acos(x)) end
function atan(x) return deg(math.atan(x)) end
function atan2(y, x) return deg(math.atan2(y, x)) end
G.abs, G.ceil, G.floor, G.mod, G.sqrt = math.abs, math.ceil, math.floor, math.fmod, math.sqrt
frexp, ldexp, min, max = math.frexp, math.ldexp, math.min, math.max
log, log10, exp = math.log, math.log10, math.exp
G.deg, G.rad = deg, rad
random, randomseed = helpers.random, helpers.randomseed
PI = math.pi

-- Input and output through the current files _INPUT and _OUTPUT.
_STDIN, _STDOUT, _STDERR = io.stdin, io.stdout, io.stderr
_INPUT, _OUTPUT = _STDIN, _STDOUT
local function isfile(h) return io.type(h) == "file" end
local function redirect(field, standard, name, mode)
  if name == nil then
    local current = rawget(G, field)
    if isfile(current) and current ~= standard then current:close() end
    G[field] = standard
    return 1
  end
  local h, message = io.open(name, mode)
  if not h then return nil, message end
  G[field] = h
  return h
end
function readfrom(name) return redirect("_INPUT", _STDIN, name, "r") end
function writeto(name) return redirect("_OUTPUT", _STDOUT, name, "w") end
function appendto(name) return redirect("_OUTPUT", _STDOUT, name, "a") end
function openfile(name, mode) return io.open(name, mode) end
function closefile(h) return h:close() and 1 end
function flush(h) return (h or rawget(G, "_OUTPUT")):flush() and 1 end
function seek(h, whence, offset) return h:seek(whence, offset) end
function write(...)
  local h = rawget(G, "_OUTPUT")
  local first = 1
  if isfile((...)) then h, first = ..., 2 end
  for i = first, select("#", ...) do h:write((select(i, ...))) end
  return 1
end
function read(...)
  local h = rawget(G, "_INPUT")
  local first = 1
  if isfile((...)) then h, first = ..., 2 end
  if select("#", ...) < first then return h:read("*l") end
  local formats = {select(first, ...)}
  for i = 1, getn(formats) do
    if formats[i] == "*w" then formats[i] = "*l" end
  end
  return h:read(unpack(formats))
end
remove, rename, tmpname, getenv = os.remove, os.rename, os.tmpname, os.getenv
date, clock, exit, setlocale = os.date, os.clock, os.exit, os.setlocale
function execute() error("execute is not available to scripts", 2) end

-- Debugging.
getinfo, getlocal, setlocal = debug.getinfo, debug.getlocal, debug.setlocal
local callHook, lineHook
local function sethooks()
  local mask = (callHook and "cr" or "") .. (lineHook and "l" or "")
  if mask == "" then debug.sethook() return end
  debug.sethook(function(event, line)
    if event == "line" then
      if lineHook then lineHook(line) end
    elseif callHook then
      callHook(event == "call" and "call" or "return")
    end
  end, mask)
end
function setcallhook(f) local old = callHook; callHook = f; sethooks(); return old end
function setlinehook(f) local old = lineHook; lineHook = f; sethooks(); return old end
)LUA";

int PassResults(lua_State* L, int status, int oldTop)
{
    static const char* const kStatusNames[] = {"ok",           "run-time error", "file error",
                                               "syntax error", "memory error",   "error in error handling"};
    if (status == kLuaOk) {
        const int count = lua_gettop(L) - oldTop;
        if (count > 0)
            return count;
        lua_pushlightuserdata(L, nullptr);  // one value that is not nil says "no error"
        return 1;
    }
    lua_settop(L, oldTop);
    lua_pushnil(L);
    lua_pushstring(L, kStatusNames[status]);
    return 2;
}

int DoFile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const auto* reader = static_cast<const ScriptFileReader*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int top = lua_gettop(L);
    int status = kLuaErrFile;
    {
        std::string contents;
        const std::string chunkName = std::string("@") + name;
        if (reader && *reader && (*reader)(name, contents))
            status = LuaDoBuffer(L, contents, chunkName.c_str(), LUA_MULTRET);
    }
    return PassResults(L, status, top);
}

int DoString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    const int top = lua_gettop(L);
    return PassResults(L, LuaDoBuffer(L, std::string_view(text, size), chunkName, LUA_MULTRET), top);
}

int LogError(lua_State* L)
{
    if (lua_isstring(L, 1)) {
        LogMessage("\n/** LUA ERROR\n");
        LogMessage("%s", lua_tostring(L, 1));
    }
    return 0;
}

// The dialect's random: the draw scaled into [0, 1) with the run-time range.
int Random(lua_State* L)
{
    const double r = static_cast<double>(Platform::Random() % Platform::kRandomMax) / Platform::kRandomMax;
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, r);
        return 1;
    case 1: {
        const int upper = luaL_checkint(L, 1);
        luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
        lua_pushnumber(L, static_cast<int>(r * upper) + 1);
        return 1;
    }
    case 2: {
        const int lower = luaL_checkint(L, 1);
        const int upper = luaL_checkint(L, 2);
        luaL_argcheck(L, lower <= upper, 2, "interval is empty");
        lua_pushnumber(L, static_cast<int>(r * (upper - lower + 1)) + lower);
        return 1;
    }
    default:
        return luaL_error(L, "wrong number of arguments in `random'");
    }
}

int RandomSeed(lua_State* L)
{
    Platform::SeedRandom(static_cast<uint32_t>(luaL_checkint(L, 1)));
    return 0;
}

// The host path of a script's file name under the data folder, or nil.
int ResolveName(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const auto path = Platform::ResolvePath(lua_tostring(L, lua_upvalueindex(1)), name);
    if (path)
        lua_pushstring(L, path->c_str());
    else
        lua_pushnil(L);
    return 1;
}

struct LibrarySetup {
    const ScriptFileReader* reader;
    const std::string* fileRoot;
};

int OpenAll(lua_State* L)
{
    const auto* setup = static_cast<const LibrarySetup*>(lua_touserdata(L, 1));
    void* reader = const_cast<ScriptFileReader*>(setup->reader);
    const std::string fileRoot = *setup->fileRoot;
    const luaL_Reg libraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_OSLIBNAME, luaopen_os},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    // No shell commands from data: the libraries' ways to start a process go.
    lua_getglobal(L, LUA_OSLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "execute");
    lua_getglobal(L, LUA_IOLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
    lua_settop(L, 0);

    if (luaL_loadbuffer(L, kLibrarySource, sizeof(kLibrarySource) - 1, "=lua40") != 0)
        return lua_error(L);
    lua_newtable(L);
    lua_pushlightuserdata(L, reader);
    lua_pushcclosure(L, DoFile, 1);
    lua_setfield(L, -2, "dofile");
    lua_pushstring(L, fileRoot.c_str());
    lua_pushcclosure(L, ResolveName, 1);
    lua_setfield(L, -2, "resolve");
    const luaL_Reg helpers[] = {
        {"dostring", DoString}, {"logerror", LogError}, {"random", Random}, {"randomseed", RandomSeed}};
    for (const luaL_Reg& helper : helpers) {
        lua_pushcfunction(L, helper.func);
        lua_setfield(L, -2, helper.name);
    }
    lua_call(L, 1, 0);
    return 0;
}

}  // namespace

bool OpenLua40Library(lua_State* L, const ScriptFileReader* reader, const std::string& fileRoot)
{
    LibrarySetup setup{reader, &fileRoot};
    const int status = lua_cpcall(L, OpenAll, &setup);
    if (status == 0)
        return true;
    ReportLuaError(L, lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
}

void NormalizeLuaBoolean(lua_State* L)
{
    if (!lua_isboolean(L, -1))
        return;
    const bool value = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (value)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
}
