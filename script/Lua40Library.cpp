/*
 * Gives a Lua 5.1 state the global functions of the older dialect, written mainly as an embedded
 * Lua chunk, with C++ functions where the chunk needs the host. OpenLua40Library runs OpenAll in
 * protected mode; OpenAll opens the 5.1 libraries, fills a table of helpers and passes it to the
 * chunk. The chunk must run last, because it keeps local references to the 5.1 functions and then
 * clears their global names. A script's dofile and dostring come back through DoFile and DoString,
 * and PassResults shapes their answer. LuaToText and NormalizeLuaBoolean give C++ callers the
 * chunk's view of numbers and truth values.
 */
#include "script/Lua40Library.h"

#include "framework/Log.h"
#include "platform/PathResolver.h"
#include "platform/Random.h"
#include "script/LuaErrorHook.h"

#include <cstdio>

namespace {

// The library of the scripts' dialect, written over Lua 5.1's libraries. It
// keeps its own references, so a script may reuse any global name.
const char kLibrarySource[] = R"LUA(
local helpers = ...
local G = _G
local string, math, table, io, os, debug = string, math, table, io, os, debug
local type, select, unpack, tonumber = type, select, unpack, tonumber
local rawerror, rawtostring, rawnext, rawget51, rawset51 = error, tostring, next, rawget, rawset
local setmetatable, xpcall, getfenv, setfenv = setmetatable, xpcall, getfenv, setfenv
local floor, strfind, sformat, collect = math.floor, string.find, string.format, collectgarbage
local dgetinfo = debug.getinfo

-- Numbers become text with 16 significant digits.
local function num2str(n) return sformat("%.16g", n) end
local function text(v)
  if type(v) == "number" then return num2str(v) end
  return v
end
-- The library's functions that a script calls never end in a call of a Lua
-- function: each shows as one frame, as in the dialect.
function tostring(v)
  if type(v) == "number" then return (num2str(v)) end
  return rawtostring(v)
end
local tostring = tostring

-- error takes its message as given, without a position.
function error(message) rawerror(message, 0) end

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

-- Tags. A table whose tag has a "gettable" or "settable" method keeps its
-- fields in a shadow table, so that every read and every assignment reaches
-- the methods; a global whose value's tag has a "getglobal" or "setglobal"
-- method is kept in the shadow of the globals for the same reason. The raw
-- functions reach the fields where they are kept.
local basicTag = {userdata = 0, ["nil"] = 1, number = 2, string = 3, table = 4, ["function"] = 5, boolean = 2, thread = 0}
local tagOf = setmetatable({}, {__mode = "k"})
local tags = {}
local shadowOf = setmetatable({}, {__mode = "k"})
local globalShadow = {}
local internal = setmetatable({}, {__mode = "k"})  -- the library's own wrappers, never shown on the stack
-- Names the translated scripts use that a script never sees among the globals.
local hiddenGlobals = {__ret = helpers.ret}
internal[helpers.ret] = true
local function tag(v)
  if v == nil or v == false then return 1 end
  return tagOf[v] or basicTag[type(v)]
end
G.tag = tag
local function store(t) return shadowOf[t] or t end
local function rawget(t, k)
  if t == G then
    local v = rawget51(G, k)
    if v == nil then return globalShadow[k] end
    return v
  end
  return rawget51(store(t), k)
end
-- The scripts' next stays 5.1's own until a field or a global is first kept
-- in a shadow.
local shadowsUsed = false
local next
local function useShadows()
  if shadowsUsed then return end
  shadowsUsed = true
  if rawget51(G, "next") == rawnext then rawset51(G, "next", next) end
end
local function globalHooked(t)
  local m = t ~= 1 and tags[t] and tags[t].methods
  return m and (m.getglobal or m.setglobal) and true
end
local function placeGlobal(name, v)
  if v ~= nil and globalHooked(tag(v)) then
    useShadows()
    rawset51(G, name, nil)
    globalShadow[name] = v
  else
    globalShadow[name] = nil
    rawset51(G, name, v)
  end
end
local function rawset(t, k, v)
  if t == G then placeGlobal(k, v) return t end
  return rawset51(store(t), k, v)
end
local function nextGlobal(k)
  if k == nil or globalShadow[k] == nil then
    local nk, nv = rawnext(G, k)
    if nk ~= nil then return nk, nv end
    return rawnext(globalShadow)
  end
  return rawnext(globalShadow, k)
end
function next(t, k)
  if t == G then return nextGlobal(k) end
  return rawnext(store(t), k)
end
G.rawget, G.rawset, G.next = rawget, rawset, rawnext

-- Tables with a size field n.
local function checktable(t, name)
  if type(t) ~= "table" then rawerror("bad argument #1 to `" .. name .. "' (table expected)", 3) end
end
local function getn(t)
  checktable(t, "getn")
  local n = rawget(t, "n")
  if type(n) == "number" then return floor(n) end
  local max = 0
  for k in rawnext, store(t) do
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
local function handlerFor(handler)
  local f = function(message)
    helpers.logerror(message)
    if type(handler) == "function" then handler(message) end
    return message
  end
  internal[f] = true
  return f
end
function call(f, args, mode, ...)
  mode = mode or ""
  local n = getn(args)
  args = store(args)
  local results
  if strfind(mode, "x", 1, 1) then
    local handler = rawget(G, "_ERRORMESSAGE")
    if select("#", ...) > 0 then handler = ... end
    local run = function() return f(unpack(args, 1, n)) end
    internal[run] = true
    results = pack(xpcall(run, handlerFor(handler)))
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

-- Tag methods, kept as metatables.
local lastTag = 5
local events = {"gettable", "settable", "index", "getglobal", "setglobal", "add", "sub", "mul", "div", "pow",
                "unm", "lt", "concat", "gc", "function"}
local eventIndex = {}
for i = 1, 15 do eventIndex[events[i]] = i end
local typeNames = {[0] = "userdata", "nil", "number", "string", "table", "function"}
local validEvents = {
  [0] = {1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1},
  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
  {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
  {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
  {0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1},
  {1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},
}
local function wrapper(f) internal[f] = true return f end
local function shadow(o)
  if shadowOf[o] then return end
  useShadows()
  local s = {}
  for k, v in rawnext, o do s[k] = v end
  for k in rawnext, s do rawset51(o, k, nil) end
  shadowOf[o] = s
end
local function keepsShadow(t)
  local m = tags[t].methods
  return t > 5 and (m.gettable or m.settable) and true
end
local function newTagEntry(t)
  local entry = {methods = {}, mt = {}}
  local m = entry.methods
  entry.mt.__index = wrapper(function(o, k)
    if m.gettable then return m.gettable(o, k) end
    local s = shadowOf[o]
    local v = s and rawget51(s, k)
    if v == nil and m.index then return m.index(o, k) end
    return v
  end)
  entry.mt.__newindex = wrapper(function(o, k, v)
    if m.settable then return m.settable(o, k, v) end
    rawset51(store(o), k, v)
  end)
  return entry
end
-- Globals holding a value of tag t move to the globals' shadow once t has a
-- method for globals.
local function rehomeGlobals(match)
  local moved = {}
  for name, v in rawnext, G do
    if match(v) then moved[name] = v end
  end
  for name, v in rawnext, moved do placeGlobal(name, v) end
end
function newtag()
  lastTag = lastTag + 1
  tags[lastTag] = newTagEntry(lastTag)
  return lastTag
end
function settag(o, t)
  if type(o) ~= "table" then rawerror("bad argument #1 to `settag' (table expected)", 2) end
  if not tags[t] or t <= 5 then rawerror("bad argument #2 to `settag' (invalid tag)", 2) end
  setmetatable(o, tags[t].mt)
  tagOf[o] = t
  if keepsShadow(t) then shadow(o) end
  if globalHooked(t) then rehomeGlobals(function(v) return v == o end) end
  return o
end
local binary = {add = "__add", sub = "__sub", mul = "__mul", div = "__div", pow = "__pow", unm = "__unm", concat = "__concat"}
local function rebuild(t)
  local m, mt = tags[t].methods, tags[t].mt
  for event, field in rawnext, binary do
    local f = m[event]
    mt[field] = f and wrapper(function(a, b) return f(a, b, event) end)
  end
  mt.__lt = m.lt and wrapper(function(a, b) return m.lt(a, b, "lt") ~= nil end)
  mt.__call = m["function"] and wrapper(function(o, ...) return m["function"](o, ...) end)
  mt.__gc = m.gc and wrapper(function(o) m.gc(o) end)
  if keepsShadow(t) then
    for o, ot in rawnext, tagOf do
      if ot == t then shadow(o) end
    end
  end
  if globalHooked(t) then rehomeGlobals(function(v) return tag(v) == t end) end
end
function settagmethod(t, event, f)
  if not tags[t] then rawerror("bad argument #1 to `settagmethod' (invalid tag)", 2) end
  local e = eventIndex[event]
  if not e then rawerror("`" .. tostring(event) .. "' is not a valid event name", 2) end
  if t <= 5 and validEvents[t][e] == 0 then
    rawerror("cannot change tag method `" .. event .. "' for type `" .. typeNames[t] .. "'" ..
             (t == 4 and " with default tag" or ""), 2)
  end
  local old = tags[t].methods[event]
  tags[t].methods[event] = f
  rebuild(t)
  return old
end
function gettagmethod(t, event) return tags[t] and tags[t].methods[event] end
function copytagmethods(to, from)
  if not tags[to] or not tags[from] then rawerror("bad argument to `copytagmethods' (invalid tag)", 2) end
  for event, f in rawnext, tags[from].methods do
    if to > 5 or validEvents[to][eventIndex[event]] == 1 then tags[to].methods[event] = f end
  end
  rebuild(to)
  return to
end
for t = 0, 5 do tags[t] = newTagEntry(t) end
-- The globals: a name absent from the table is read and assigned through the
-- tag methods of its value's tag, nil's for an undefined name.
setmetatable(G, {
  __index = wrapper(function(_, name)
    local v = globalShadow[name]
    if v == nil then
      v = hiddenGlobals[name]
      if v ~= nil then return v end
    end
    local get = tags[tag(v)].methods.getglobal
    if get then return get(name, v) end
    return v
  end),
  __newindex = wrapper(function(_, name, new)
    local old = globalShadow[name]
    local set = tags[tag(old)].methods.setglobal
    if set then set(name, old, new) return end
    placeGlobal(name, new)
  end),
})

-- Strings, numbers given as text with 16 digits.
local slen, ssub, slower, supper, srep, sbyte, sgsub = string.len, string.sub, string.lower, string.upper,
  string.rep, string.byte, string.gsub
function strlen(s) return slen(text(s)) end
function strsub(s, i, j) return ssub(text(s), i, j) end
function strlower(s) return slower(text(s)) end
function strupper(s) return supper(text(s)) end
function strrep(s, n) return srep(text(s), n) end
function strbyte(s, i) return sbyte(text(s), i) end
G.strfind = function(s, pattern, init, plain) return strfind(text(s), text(pattern), init, plain) end
strchar = string.char
-- A replacement function's answer that is neither a string nor a number
-- deletes the match.
function gsub(s, pattern, repl, n)
  if type(repl) == "function" then
    local f = repl
    repl = wrapper(function(...)
      local r = f(...)
      local t = type(r)
      if t == "number" then return num2str(r) end
      if t == "string" then return r end
      return ""
    end)
  end
  return sgsub(text(s), text(pattern), text(repl), n)
end
function format(spec, ...)
  local args = pack(...)
  local i = 0
  for flag in string.gmatch(spec, "%%[-+ #0]*%d*%.?%d*(.)") do
    if flag ~= "%" then
      i = i + 1
      if flag == "s" or flag == "q" then args[i] = text(args[i]) end
    end
  end
  return sformat(spec, unpack(args, 1, args.n))
end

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
function readfrom(name)
  local h, message = redirect("_INPUT", _STDIN, name, "r")
  return h, message
end
function writeto(name)
  local h, message = redirect("_OUTPUT", _STDOUT, name, "w")
  return h, message
end
function appendto(name)
  local h, message = redirect("_OUTPUT", _STDOUT, name, "a")
  return h, message
end
function openfile(name, mode)
  local h, message = io.open(name, mode)
  return h, message
end
function closefile(h) return h:close() and 1 end
function flush(h) return (h or rawget(G, "_OUTPUT")):flush() and 1 end
function seek(h, whence, offset) return h:seek(whence, offset) end
function write(...)
  local h = rawget(G, "_OUTPUT")
  local first = 1
  if isfile((...)) then h, first = ..., 2 end
  for i = first, select("#", ...) do
    local v = select(i, ...)
    local t = type(v)
    if t ~= "string" and t ~= "number" then
      rawerror("bad argument #" .. i .. " to `write' (string expected, got " .. t .. ")", 0)
    end
    h:write(text(v))
  end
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
function execute() rawerror("execute is not available to scripts", 2) end

-- Debugging. A script sees the stack as its dialect showed it: its own
-- functions, and each library function it called as one C function; the
-- library's inner frames stay out of sight.
local layerSource = "=lua40"
local function isScript(info)
  return info.what ~= "C" and info.what ~= "tail" and info.source ~= layerSource
end
-- A translated function with upvalues is made by a constructor whose
-- parameters are named __up_*: the older dialect had no such call.
local function isMaker(level)
  local name = debug.getlocal(level + 1, 1)
  return name ~= nil and ssub(name, 1, 5) == "__up_"
end
-- Whether the frame at level (seen from the caller of shownAt) appears: a
-- script's own function, or a library function called by a script or by a
-- library function that appears.
local function shownAt(level)
  level = level + 1
  local info = dgetinfo(level, "Sf")
  if not info or info.what == "tail" or internal[info.func] then return false end
  if isScript(info) then return not isMaker(level) end
  local caller = dgetinfo(level + 1, "Sf")
  if not caller or internal[caller.func] or caller.what == "tail" then return false end
  if dgetinfo(level, "n").name == "(for generator)" then return false end
  if isScript(caller) then return true end
  return caller.what == "C" and shownAt(level + 1)
end
local dispatch
-- The level (seen from the caller of visibleLevel) of the n-th shown frame
-- counted from level first, its caller's information, and whether a hook runs
-- for it (it is being called or returning).
local function visibleLevel(n, first)
  local level = first + 1
  local info = dgetinfo(level, "f")
  local hooked = false
  while info do
    if shownAt(level) then
      n = n - 1
      if n == 0 then return level - 1, dgetinfo(level + 1, "S"), hooked end
    end
    hooked = info.func == dispatch
    level = level + 1
    info = dgetinfo(level, "f")
  end
end
local function chunkid(source)
  local first = ssub(source, 1, 1)
  if first == "=" then return ssub(source, 2, 60) end
  if first == "@" then
    local name = ssub(source, 2)
    if slen(name) > 47 then return "file `..." .. ssub(name, -47) .. "'" end
    return "file `" .. name .. "'"
  end
  local len = (strfind(source, "\n", 1, 1) or slen(source) + 1) - 1
  if len > 43 then len = 43 end
  if len < slen(source) then return "string \"" .. ssub(source, 1, len) .. "...\"" end
  return "string \"" .. source .. "\""
end
local function findName(f)
  for name, v in next, G do
    if v == f and type(name) == "string" then return name, "global" end
  end
  for t = 0, lastTag do
    for event, m in rawnext, tags[t].methods do
      if m == f then return event, "tag-method" end
    end
  end
  return nil, ""
end
local namewhats = {global = "global", ["local"] = "local", method = "field", field = "field"}
-- The dialect's information on a frame: info is 5.1's, caller its caller's.
local function describe(info, caller, what, hooked)
  local r = {}
  local script = isScript(info)
  if strfind(what, "S", 1, 1) then
    if script then
      r.source, r.linedefined, r.what = info.source, info.linedefined, info.what
    else
      r.source, r.linedefined, r.what = "=C", -1, "C"
    end
    r.short_src = chunkid(r.source)
  end
  if strfind(what, "l", 1, 1) then r.currentline = (script and not hooked) and info.currentline or -1 end
  if strfind(what, "u", 1, 1) then r.nups = info.nups end
  if strfind(what, "f", 1, 1) then r.func = info.func end
  if strfind(what, "n", 1, 1) then
    if caller and isScript(caller) and namewhats[info.namewhat] then
      r.name, r.namewhat = info.name, namewhats[info.namewhat]
    else
      r.name, r.namewhat = findName(info.func)
    end
  end
  return r
end
function getinfo(target, what)
  what = what or "flnSu"
  local r
  if type(target) == "function" then
    r = describe(dgetinfo(target, "Sfu"), nil, what)
  elseif target == 0 then
    r = describe(dgetinfo(1, "Slnfu"), nil, what)
  else
    local level, callerInfo, hooked = visibleLevel(target, 2)
    if not level then return nil end
    r = describe(dgetinfo(level, "Slnfu"), callerInfo, what, hooked)
  end
  return r
end
function getlocal(target, n)
  local level = visibleLevel(target, 2)
  if not level then rawerror("bad argument #1 to `getlocal' (level out of range)", 2) end
  return debug.getlocal(level, n)
end
function setlocal(target, n, value)
  local level = visibleLevel(target, 2)
  if not level then rawerror("bad argument #1 to `setlocal' (level out of range)", 2) end
  return debug.setlocal(level, n, value)
end

-- Error handlers: the default _ERRORMESSAGE writes the message and the stack
-- through _ALERT.
function _ALERT(message) io.stderr:write(message) end
local function frameLine(n, info, caller, hooked)
  local d = describe(info, caller, "Sln", hooked)
  local line = sformat("%4d:  ", n)
  if d.namewhat == "global" or d.namewhat == "local" then
    line = line .. "function `" .. d.name .. "'"
  elseif d.namewhat == "field" then
    line = line .. "method `" .. d.name .. "'"
  elseif d.namewhat == "tag-method" then
    line = line .. "`" .. d.name .. "' tag method"
  elseif d.what == "main" then
    line = line .. "main of " .. d.short_src
  elseif d.what == "C" then
    line = line .. d.short_src
  else
    line = line .. "function <" .. d.linedefined .. ":" .. d.short_src .. ">"
  end
  if d.currentline > 0 then line = line .. " at line " .. d.currentline end
  if d.namewhat ~= "" then line = line .. " [" .. d.short_src .. "]" end
  return line .. "\n"
end
-- Every shown frame from level first (seen from the caller of shownFrames):
-- their levels, their callers' information, whether a hook runs for them, and
-- their count; one walk over the stack.
local function shownFrames(first)
  local levels, callers, hooks, count = {}, {}, {}, 0
  local level = first + 1
  local info = dgetinfo(level, "f")
  local hooked = false
  while info do
    if shownAt(level) then
      count = count + 1
      levels[count], callers[count], hooks[count] = level - 1, dgetinfo(level + 1, "S"), hooked
    end
    hooked = info.func == dispatch
    level = level + 1
    info = dgetinfo(level, "f")
  end
  return levels, callers, hooks, count
end
-- The first 11 frames, then "..." and the last 10 when there are more than 22.
local function traceback(message, first)
  local lines = {"error: " .. text(message) .. "\n"}
  local levels, callers, hooks, count = shownFrames(first + 1)
  if count > 0 then lines[2] = "stack traceback:\n" end
  local n = 1
  while n <= count do
    if n == 12 and count >= n + 11 then
      lines[getn(lines) + 1] = "       ...\n"
      n = count - 9
    end
    lines[getn(lines) + 1] = frameLine(n, dgetinfo(levels[n], "Slnfu"), callers[n], hooks[n])
    n = n + 1
  end
  return table.concat(lines)
end
function _ERRORMESSAGE(message)
  local alert = rawget(G, "_ALERT")
  if type(alert) ~= "function" then return end
  -- The stack starts below the handler that called this one, if any.
  local caller = dgetinfo(2, "Sf")
  alert(traceback(message, (caller and not isScript(caller)) and 3 or 2))
end

-- Hooks see the calls and lines of the scripts. As in the dialect, a call
-- reports its return and its lines only if the hook was set when it began.
local callHook, lineHook
local called, lined, depth = {}, {}, 0
function dispatch(event, line)
  if event == "line" then
    if lineHook and depth > 0 and lined[depth] and isScript(dgetinfo(2, "S")) and not isMaker(2) then
      lineHook(line)
    end
    return
  end
  if event == "call" then
    depth = depth + 1
    local see = callHook ~= nil and shownAt(2)
    called[depth], lined[depth] = see, lineHook ~= nil
    if see then callHook("call") end
    return
  end
  if depth == 0 then return end
  local see = called[depth]
  called[depth], lined[depth], depth = nil, nil, depth - 1
  if see and callHook and event == "return" then callHook("return") end
end
internal[dispatch] = true
local function sethooks()
  if not callHook and not lineHook then
    debug.sethook()
    called, lined, depth = {}, {}, 0
    return
  end
  debug.sethook(dispatch, lineHook and "crl" or "cr")
end
function setcallhook(f) local old = callHook; callHook = f; sethooks(); return old end
function setlinehook(f) local old = lineHook; lineHook = f; sethooks(); return old end

-- What the dialect did not have stays out of the scripts' sight.
for _, name in rawnext, {"_G", "string", "table", "io", "os", "math", "debug", "coroutine", "package", "pairs",
                         "ipairs", "unpack", "select", "pcall", "xpcall", "setmetatable", "getmetatable",
                         "rawequal", "setfenv", "getfenv", "load", "loadstring", "loadfile", "module",
                         "require", "newproxy"} do
  rawset51(G, name, nil)
end
_VERSION = "Lua 4.0"
)LUA";

// The shared ending of DoFile and DoString: it leaves the script's results on the stack and
// returns their count, which the caller must return to Lua unchanged. oldTop is the stack height
// before the chunk ran. A failed run gives nil and a status name. A chunk that itself returns nil
// also gives nil, but without the second value, so a script that needs to tell the two apart must
// look at that one.
int PassResults(lua_State* L, int status, int oldTop)
{
    // Indexed directly by the status code, so the order must follow the numbering of the status
    // constants, and a status outside 0 to 5 must not reach this function.
    static const char* const kStatusNames[] = {"ok",           "run-time error", "file error",
                                               "syntax error", "memory error",   "error in error handling"};
    if (status == kLuaOk) {
        // Only values above oldTop are results. With one argument on the stack, oldTop is 1; a
        // chunk that returns three values raises the top to 4, and the count is 3.
        const int count = lua_gettop(L) - oldTop;
        // Lua takes the topmost values as the results of a C function, so the chunk's values need
        // no copying and the arguments below them are dropped. A chunk such as "x = 1" returns
        // nothing and falls through to the placeholder.
        if (count > 0)
            return count;
        lua_pushlightuserdata(L, nullptr);  // one value that is not nil says "no error"
        return 1;
    }
    // Whatever the failed run left above the arguments is removed first, so that nil and the
    // status name are the two topmost values.
    lua_settop(L, oldTop);
    lua_pushnil(L);
    lua_pushstring(L, kStatusNames[status]);
    return 2;
}

// The script's dofile. The file is read by the host's ScriptFileReader, held as a light userdata
// in upvalue 1, and run as a chunk. The name goes to the reader as the script gave it: the resolve
// helper, which the io and os functions use, plays no part here.
int DoFile(lua_State* L)
{
    // Raises a Lua error when the argument is missing or is neither a string nor a number. It
    // comes before any C++ object with a destructor exists, since a Lua error can leave the
    // function by a long jump. The pointer stays valid because the argument keeps its stack slot
    // for the whole call.
    const char* name = luaL_checkstring(L, 1);
    // The upvalue holds only the address given to OpenLua40Library, so the reader object has to
    // live as long as scripts can call dofile.
    const auto* reader = static_cast<const ScriptFileReader*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Taken after the arguments are in place and before anything runs, so PassResults doesn't
    // count the arguments as results, however many the script passed.
    const int top = lua_gettop(L);
    // The answer unless a chunk really runs: it stands when there is no reader, when the reader is
    // empty and when the reader returns false. The script then gets nil and a status name, not a
    // raised error.
    int status = kLuaErrFile;
    {
        // The inner scope destroys both strings before PassResults is called. PassResults pushes
        // onto the Lua stack and can raise an out-of-memory error, which could skip the
        // destructors of strings still alive.
        std::string contents;
        // The "@" marks the source as a file name. The library's chunkid relies on it:
        // "@ai/patrol.lua" is shown in a stack traceback as "file `ai/patrol.lua'", and a name
        // longer than 47 characters keeps only its last 47.
        const std::string chunkName = std::string("@") + name;
        // The tests run from left to right: the pointer is checked before it is followed, and the
        // reader before it is called. LUA_MULTRET keeps all the chunk's results, which PassResults
        // then counts.
        if (reader && *reader && (*reader)(name, contents))
            status = LuaDoBuffer(L, contents, chunkName.c_str(), LUA_MULTRET);
    }
    // The height returns to top on failure, while on success the results stay above it.
    return PassResults(L, status, top);
}

// The script's dostring: runs its first argument as a chunk, with an optional second argument as
// the chunk's name. It shares LuaDoBuffer and PassResults with DoFile, so both report success and
// failure to the script in the same way.
int DoString(lua_State* L)
{
    size_t size = 0;
    // The length is taken along with the text, so a chunk that holds zero bytes reaches
    // LuaDoBuffer whole instead of ending at the first of them.
    const char* text = luaL_checklstring(L, 1, &size);
    // Without a second argument, or with nil, the text names itself. As it then usually begins
    // with neither "=" nor "@", chunkid quotes its first line: "x = 1" is shown as string "x = 1",
    // and a first line over 43 characters is cut there and followed by dots.
    const char* chunkName = luaL_optstring(L, 2, text);
    // Either one or two arguments may lie below this mark, so the height is read here instead of
    // being assumed.
    const int top = lua_gettop(L);
    return PassResults(L, LuaDoBuffer(L, std::string_view(text, size), chunkName, LUA_MULTRET), top);
}

// Hands back every value it was given: a returned call keeps its caller's frame.
int ReturnAll(lua_State* L) { return lua_gettop(L); }

// Writes an error message to the log. The handler that the library's call builds for its "x" mode
// runs this first and the script's own handler second, so the message is logged even if that
// handler fails or none is set.
int LogError(lua_State* L)
{
    // True for numbers as well as strings, since Lua converts numbers to text. An error value of
    // another type, such as a table, is not logged at all.
    if (lua_isstring(L, 1)) {
        LogMessage("\n/** LUA ERROR\n");
        // The message is passed as an argument and not as the format, so a percent sign in a
        // script's error text is written as it stands.
        LogMessage("%s", lua_tostring(L, 1));
    }
    // Returns no value: the calling handler keeps the message itself and passes it on to xpcall.
    return 0;
}

// The dialect's random: the draw scaled into [0, 1) with the run-time range.
int Random(lua_State* L)
{
    // The remainder is at most kRandomMax - 1, so the quotient stays below 1. The ranges below
    // depend on this: a value of exactly 1 would give upper + 1.
    const double r = static_cast<double>(Platform::Random() % Platform::kRandomMax) / Platform::kRandomMax;
    // The number of arguments selects the form, and an explicit nil counts as one. random(nil)
    // therefore takes the one-argument branch and raises an error instead of acting like random().
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, r);
        return 1;
    case 1: {
        const int upper = luaL_checkint(L, 1);
        // A bound of zero or less leaves no integer to choose, so it raises an error that names
        // the first argument.
        luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
        // Gives an integer from 1 to upper, both included. With upper 6, a draw of 0.5 gives 3 + 1
        // = 4, and a draw just under 1 gives 5 + 1 = 6.
        lua_pushnumber(L, static_cast<int>(r * upper) + 1);
        return 1;
    }
    case 2: {
        const int lower = luaL_checkint(L, 1);
        const int upper = luaL_checkint(L, 2);
        // Equal bounds are allowed and always give that one number; only a reversed pair is an
        // error.
        luaL_argcheck(L, lower <= upper, 2, "interval is empty");
        // The scaled draw is cut to an integer before lower is added. For -2 to 2 and a draw of
        // 0.1, 0.5 becomes 0 and the result is -2. Adding first would give -1.5, which the cast
        // rounds towards zero to -1, so the lowest number would come up too rarely.
        lua_pushnumber(L, static_cast<int>(r * (upper - lower + 1)) + lower);
        return 1;
    }
    default:
        // Reached with three or more arguments. luaL_error does not return; the return statement
        // only satisfies the function's result type.
        return luaL_error(L, "wrong number of arguments in `random'");
    }
}

// The script's randomseed. The seed goes to the platform's generator, the one Random draws from,
// and not into the Lua state.
int RandomSeed(lua_State* L)
{
    // A negative seed wraps modulo 2^32, so -1 seeds with 4294967295. A missing or non-numeric
    // argument raises a Lua error before the generator is touched.
    Platform::SeedRandom(static_cast<uint32_t>(luaL_checkint(L, 1)));
    return 0;
}

// The host path of a script's file name under the data folder, or nil.
int ResolveName(lua_State* L)
{
    // The io wrappers send only strings here, but the library's os.rename passes on whatever the
    // script gave it, so this check is what rejects a table or nil there.
    const char* name = luaL_checkstring(L, 1);
    // The data folder is upvalue 1, a Lua string owned by the closure, so it lasts as long as the
    // function does.
    const auto path = Platform::ResolvePath(lua_tostring(L, lua_upvalueindex(1)), name);
    // An empty result becomes nil. The library's place function turns that into nil and a message
    // ending in "outside the data folder", and the file operation itself is then not tried.
    if (path)
        lua_pushstring(L, path->c_str());
    else
        lua_pushnil(L);
    return 1;
}

// Carries OpenAll's inputs through lua_cpcall, which passes a single pointer. It lives on
// OpenLua40Library's stack, so nothing may keep its address once that call has ended.
struct LibrarySetup {
    // May be null, in which case dofile answers with a file error. This address, unlike the
    // structure around it, stays in use after setup.
    const ScriptFileReader* reader;
    // Needed only during setup: the text is copied into a Lua string for the resolve helper.
    const std::string* fileRoot;
};

// Does the whole setup inside lua_cpcall, so a failure in any step can be raised as a Lua error
// and reaches OpenLua40Library as a status. Its one argument is the LibrarySetup pointer as a
// light userdata.
int OpenAll(lua_State* L)
{
    const auto* setup = static_cast<const LibrarySetup*>(lua_touserdata(L, 1));
    // lua_pushlightuserdata takes a plain void pointer, so const is dropped here. DoFile casts it
    // back to const before use, which keeps the reader unmodified.
    void* reader = const_cast<ScriptFileReader*>(setup->reader);
    const std::string fileRoot = *setup->fileRoot;
    // The loop visits exactly these entries, so there is no closing null entry as luaL_register
    // would need; adding one would make the loop call a null function. The package library is not
    // among them.
    const luaL_Reg libraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_OSLIBNAME, luaopen_os},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    // Each opener is called through Lua, with its library name as the argument, and not directly
    // from C++. The io library's opener replaces its function environment, and that needs a
    // running Lua function of its own.
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    // No shell commands from data: the libraries' ways to start a process go.
    lua_getglobal(L, LUA_OSLIBNAME);
    // Assigning nil removes the field from the library table itself, so every reference to that
    // table sees the change. That includes the local os which the chunk keeps after the global
    // name is gone.
    lua_pushnil(L);
    lua_setfield(L, -2, "execute");
    lua_getglobal(L, LUA_IOLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
    // Drops the setup argument and the two library tables. The chunk and its helper table are then
    // the only values on the stack.
    lua_settop(L, 0);

    // The size leaves out the literal's closing zero byte, which is no part of the source. The
    // chunk name must stay equal to layerSource in the Lua text: isScript compares against it to
    // tell library frames from script frames, so a different name would show the library's inner
    // functions in stack tracebacks.
    if (luaL_loadbuffer(L, kLibrarySource, sizeof(kLibrarySource) - 1, "=lua40") != 0)
        return lua_error(L);
    // The chunk receives this table as its only argument and looks the functions up by field name,
    // so a name changed here must change there too. A missing "ret" stops the setup at once,
    // because the chunk uses it as a table key; a missing "resolve" shows only when a script first
    // names a file.
    lua_newtable(L);
    // DoFile and ResolveName need data from the host, so they are made as closures with one
    // upvalue each. This keeps the data out of the globals, where a script could replace it.
    lua_pushlightuserdata(L, reader);
    lua_pushcclosure(L, DoFile, 1);
    lua_setfield(L, -2, "dofile");
    // Lua makes its own copy of the text, so the caller's string may change or disappear after
    // setup.
    lua_pushstring(L, fileRoot.c_str());
    lua_pushcclosure(L, ResolveName, 1);
    lua_setfield(L, -2, "resolve");
    // These five need no data of their own and are pushed as plain C functions. "ret" is not made
    // a visible global: the chunk hands it out only when the name __ret is looked up and no global
    // has it.
    const luaL_Reg helpers[] = {
        {"dostring", DoString}, {"logerror", LogError}, {"random", Random}, {"randomseed", RandomSeed}, {"ret", ReturnAll}};
    for (const luaL_Reg& helper : helpers) {
        lua_pushcfunction(L, helper.func);
        // The function is on top and the table just below it, hence -2. lua_setfield pops the
        // function, so the table is on top again for the next round.
        lua_setfield(L, -2, helper.name);
    }
    // At this point the stack holds the chunk and, above it, the helper table, which is what a
    // call with one argument needs. An error inside the chunk passes through here to lua_cpcall.
    lua_call(L, 1, 0);
    return 0;
}

}  // namespace

// Installs the dialect in L and returns whether that worked. The reader must outlive the use of L,
// while fileRoot is needed only during this call. After false, L may be half prepared, for Lua
// does not undo the globals set before the error, so scripts should not be run in it.
bool OpenLua40Library(lua_State* L, const ScriptFileReader* reader, const std::string& fileRoot)
{
    LibrarySetup setup{reader, &fileRoot};
    // Lua errors need a protected call around them; without one they would reach the panic
    // function and end the program. lua_cpcall also discards any results, so success leaves the
    // stack as it was.
    const int status = lua_cpcall(L, OpenAll, &setup);
    if (status == 0)
        return true;
    // The message is read before the pop, because the text belongs to the Lua string in that stack
    // slot and may be collected once it is gone.
    ReportLuaError(L, lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
}

// Gives the text of a stack value as the library's text function would: numbers with 16
// significant digits, where Lua 5.1's own conversion uses 14. One third becomes
// 0.3333333333333333. A number's slot holds a string afterwards, so this must not be used on the
// key during a lua_next traversal. The pointer lasts only while the value stays in the state.
const char* LuaToText(lua_State* L, int index)
{
    // The actual type is tested, not lua_isnumber, which also accepts text that looks like a
    // number. The string "010" is thus returned unchanged. Values that are neither strings nor
    // numbers, nil included, give a null pointer.
    if (lua_type(L, index) != LUA_TNUMBER)
        return lua_tostring(L, index);
    // A relative index would point at another slot once the text is pushed, so it is made absolute
    // first. With four values on the stack, -2 becomes 4 - 2 + 1 = 3; after the push, -2 would
    // mean slot 4. Indices at or below LUA_REGISTRYINDEX are pseudo-indices that don't depend on
    // the height, and they stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    // The longest result has a sign, 16 digits, a point and a five-character exponent such as
    // e-308: 23 characters and the closing zero.
    char text[32];
    std::snprintf(text, sizeof text, "%.16g", lua_tonumber(L, index));
    lua_pushstring(L, text);
    // Moves the new string into the number's place and pops it, so the stack height is the same as
    // before the call.
    lua_replace(L, index);
    // Read from the Lua string, not from the local buffer, which ends with this function.
    return lua_tostring(L, index);
}

// Replaces a boolean on top of the stack with the dialect's truth values: true becomes the number
// 1 and false becomes nil. This agrees with the library's tag function, which treats false like
// nil and gives true the tag of a number. The stack height does not change.
void NormalizeLuaBoolean(lua_State* L)
{
    // Values of other types stay untouched, so a caller may apply this to whatever it has on top
    // without testing the type first.
    if (!lua_isboolean(L, -1))
        return;
    // The value is read before the pop that removes it; afterwards -1 would mean the slot below.
    const bool value = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (value)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
}
