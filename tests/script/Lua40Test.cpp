/*
 * Runs short scripts in the Lua 4.0 dialect and compares what they leave in the global r, as text,
 * with a written answer. Two fixtures do this: one goes through the script manager, so status
 * codes and the error log can be checked too, and the other opens the dialect's library on a bare
 * lua_State. Both take tables of source and answer pairs, and run each pair on a new state so that
 * globals, tags and hooks cannot pass from one to the next. A mismatch is usually printed with its
 * translated source, because the text the core runs is the output of TranslateLua40.
 */
#include "platform/Random.h"
#include "script/Lua40Library.h"
#include "script/LuaErrorHook.h"
#include "script/LuaTranslator.h"
#include "tests/support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// Gives a test a script manager with a state already created. Tests reach it through Eval, which
// runs text and answers the global r, or through ExecuteString when the status code matters.
class Lua40 : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs against a
    // manager without a state.
    void SetUp() override { ASSERT_TRUE(m_fixture.Manager().Create(nullptr)); }
    CScriptFixture m_fixture;
};

// One script and its answer. Both pointers refer to string literals, so a table of these owns
// nothing and lives as long as the program.
struct Snippet {
    // Complete chunk text. Its newlines count, since some rows report line numbers back in their
    // answer.
    const char* source;
    const char* expected;  // value of the global r as text
};

const Snippet kSnippets[] = {
    // Upvalues keep the value the variable had when the function was made.
    {"local x = 1\nlocal f = function() return %x end\nx = 2\nr = f()", "1"},
    {"local t = 5\nfunction g() return %t * 2 end\nr = g()", "10"},
    {"obj = {z = 1}\nlocal k = 3\nfunction obj:m(a) return %k + a + self.z end\nr = obj:m(2)", "6"},
    {"obj = {}\nlocal k = 3\nfunction obj:m() return %k end\nr = obj:m()", "3"},
    {"y = 7\nfunction h() local f = function() return %y end\ny = 8\nreturn f() end\nr = h()", "7"},
    {"local a, b = 2, 3\nlocal f = function(c) return %a * %b + c + %a end\nr = f(1)", "9"},
    {"local a = 1\nfunction outer()\n local b = 2\n local inner = function() return %b + 1 end\n"
     " return inner() + %a\nend\nr = outer()",
     "4"},
    {"t = {}\nfor i = 1, 3 do t[i] = function() return %i end end\nr = t[1]() .. t[3]()", "13"},
    {"local k = 'v'\nlocal t = {get = function() return %k end}\nr = t.get()", "v"},
    {"y = 5\nr = %y", "5"},
    {"r = format('%d%%', 5)", "5%"},
    // Two-name for walks a table.
    {"local t = {a = 1, b = 2}\nr = 0\nfor k, v in t do r = r + v end", "3"},
    {"r = 0\nfor i = 1, 3 do r = r + i end", "6"},
    {"r = 'for k, v in t do'", "for k, v in t do"},
    // "and" and "or" share one precedence and read left to right.
    {"r = 1 or nil and nil", "nil"},
    {"a, b, c, d, e = nil, 1, nil, 1, nil\nr = a or b and c or d and e", "nil"},
    {"r = not nil or nil and nil", "nil"},
    {"r = nil and 1 or 2", "2"},
    {"r = (1 or nil) and 2 or 3", "2"},
    {"function f(x) return x end\nr = f(1 or nil and nil)", "nil"},
    {"x = 1\nif x == 1 or nil and nil then r = 'y' else r = 'n' end", "n"},
    {"t = {a = 1 or nil and nil}\nr = t.a", "nil"},
    {"r = 'a or b and c'", "a or b and c"},
    // A constructor keeps one value of every call, the last one too; arguments keep all.
    {"function f() return 1, 2 end\nr = getn({f()}) .. getn({f(), f()}) .. getn({f(),}) .. getn({x = 1; f()})", "1211"},
    {"function f() return 1, 2 end\nfunction g(...) return arg.n end\nr = g(f())", "2"},
    {"function f() return 'x', 'y' end\nr = getn({f 'a'}) .. getn({f {}})", "11"},
    // A returned call hands back every value and keeps its caller on the stack.
    {"function f() return 1, 2 end\nfunction g() return f() end\nlocal a, b = g()\nr = b", "2"},
    {"function f(n) if n == 0 then return 'done' end return f(n - 1) end\nr = f(150)", "done"},
    {"function f() return 1 end\nfunction g() return f() + 1 end\nr = g()", "2"},
    {"t = {}\nfunction t:m(x) return x end\nfunction g() return t:m 'a' end\nr = g()", "a"},
    // Long strings nest and keep a line break after their opening brackets.
    {"r = [[a[[b]]c]]", "a[[b]]c"},
    {"r = strlen([[\nx]])", "2"},
    {"r = [[a\"b\\c\nd]]", "a\"b\\c\nd"},
    {"r = strlen([[a\r\nb]])", "4"},
    // getn, tinsert and tremove keep the field n.
    {"t = {1, 2, 3; n = 5}\nr = getn(t)", "5"},
    {"r = getn({1, 2, nil, 4})", "4"},
    {"t = {}\ntinsert(t, 'a')\ntinsert(t, 'b')\ntinsert(t, 1, 'c')\nr = t.n .. t[1] .. t[2] .. t[3]", "3cab"},
    {"t = {1, 2, 3}\nlocal v = tremove(t, 1)\nr = v .. t.n .. t[1] .. t[2] .. type(t[3])", "1223nil"},
    {"t = {n = 0}\nr = tremove(t)", "nil"},
    {"t = {3, 1, 2}\nsort(t)\nr = t[1] .. t[2] .. t[3]", "123"},
    {"r = foreachi({5, 6}, function(i, v) if v == 6 then return i end end)", "2"},
    // Trigonometry in degrees.
    {"r = sin(90)", "1"},
    {"r = floor(atan2(1, 1) + 0.5)", "45"},
    {"r = floor(acos(0) + 0.5)", "90"},
    {"r = floor(cos(180) + 0.5)", "-1"},
    {"r = mod(7, 3)", "1"},
    {"r = PI > 3.14 and PI < 3.15", "true"},
    // "--[[" only comments its own line.
    {"--[[ a comment\nr = 5 -- ]]", "5"},
    {"--[==[ a comment\nr = 6", "6"},
    // true and false are plain names.
    {"r = true", "nil"},
    {"true = 4\nr = true", "4"},
    {"t = {true = 2}\nr = t.true", "2"},
    {"r = false", "nil"},
    // String library names.
    {"r = strupper(strsub('hello', 2, 3))", "EL"},
    {"r = strlen('abc') .. strrep('x', 2) .. strchar(65) .. strbyte('A')", "3xxA65"},
    {"r = gsub('aaa', 'a', 'b')", "bbb"},
    // A replacement function's answer that is not a string or a number deletes the match.
    {"r = gsub('abc', 'b', function(x) return nil end)", "ac"},
    {"r = gsub('abc', 'b', function(x) return {} end)", "ac"},
    {"r = gsub('abc', 'b', function(x) return 1/3 end)", "a0.3333333333333333c"},
    {"r = gsub('abc', '(b)', function(x) return x .. x end)", "abbc"},
    {"r = strfind('hello', 'll')", "3"},
    // call, dostring, globals.
    {"function add(a, b) return a + b end\nr = call(add, {2, 3})", "5"},
    {"r = call(function() error('x') end, {}, 'x', nil)", "nil"},
    {"r = call(function(...) return arg.n end, {1, 2, 3})", "3"},
    {"r = dostring('return 4')", "4"},
    {"r = dostring('x = = 1')", "nil"},
    {"setglobal('q', 9)\nr = getglobal('q')", "9"},
    // Numbers become text with 16 significant digits.
    {"r = format('%5.1f|%s|%d|%q', 1/3, 1/3, 3, 1/3)", "  0.3|0.3333333333333333|3|\"0.3333333333333333\""},
    {"r = format('%%s %s', 2/3)", "%s 0.6666666666666666"},
    {"r = strlen(1/3) .. strsub(1/3, 1, 4) .. strrep(0.1, 2)", "180.330.10.1"},
    {"r = gsub(1/3, '3', 'x')", "0.xxxxxxxxxxxxxxxx"},
    {"r = 1/3 .. ''", "0.33333333333333"},  // the core's own conversion keeps 14 digits
    // Tag methods.
    {"local t = newtag()\nlocal o = settag({}, t)\nsettagmethod(t, 'index', function(o, k) return k .. '!' end)\n"
     "r = o.foo",
     "foo!"},
    {"local t = newtag()\nsettagmethod(t, 'add', function(a, b) return 40 + b end)\nr = settag({}, t) + 2", "42"},
    {"local t = newtag()\nr = tag(settag({}, t)) == t and tag(1) == tag(2) and tag(nil) ~= tag({})", "true"},
    {"settagmethod(tag(nil), 'getglobal', function(name) return name .. '?' end)\nr = undefinedthing",
     "undefinedthing?"},
    // "settable" and "gettable" run on every assignment and every read, not only for new keys.
    {"T = newtag() n = 0\nsettagmethod(T, 'settable', function(t, k, v) n = n + 1 rawset(t, k, v) end)\n"
     "o = settag({}, T) o.a = 1 o.a = 2 o.b = 3\nr = n .. o.a .. o.b",
     "323"},
    {"T = newtag() o = settag({x = 1}, T)\nsettagmethod(T, 'settable', function(t, k, v) rawset(t, k, v * 10) end)\n"
     "o.x = 2 r = o.x",
     "20"},
    {"T = newtag() o = settag({x = 1}, T)\nsettagmethod(T, 'gettable', function(t, k) return rawget(t, k) .. '!' end)\n"
     "r = o.x",
     "1!"},
    {"T = newtag() settagmethod(T, 'gettable', function(t, k) return k end)\no = settag({}, T) o.y = 5\n"
     "r = o.y .. rawget(o, 'y')",
     "y5"},
    {"T = newtag() settagmethod(T, 'settable', function(t, k, v) rawset(t, k, v) end)\n"
     "o = settag({}, T) o[1] = 'a' o[2] = 'b' o.c = 'c'\ns = ''\nfor k, v in o do s = s .. v end\n"
     "r = getn(o) .. o[1] .. strlen(s) .. call(function(a, b) return a .. b end, o)",
     "2a3ab"},
    {"T = newtag() settagmethod(T, 'settable', function(t, k, v) rawset(t, k, v) end)\n"
     "settagmethod(T, 'index', function(t, k) return 'i' end)\no = settag({}, T) o.a = 1\nr = o.a .. o.b",
     "1i"},
    // "getglobal" and "setglobal" run for globals whose value has the tag.
    {"T = newtag() log = ''\n"
     "settagmethod(T, 'getglobal', function(n, v) log = log .. 'g' .. n return v.value end)\n"
     "settagmethod(T, 'setglobal', function(n, old, new) log = log .. 's' .. n old.value = new end)\n"
     "x = settag({value = 1}, T) y = x x = 5\nr = log .. x .. tag(y)",
     "gxsx52"},
    {"T = newtag() settagmethod(T, 'getglobal', function(n, v) return 'got' end)\na = settag({}, T)\n"
     "r = a .. getglobal('a') .. type(rawget(globals(), 'a'))",
     "gotgottable"},
    {"T = newtag() o = settag({}, T) b = o\nsettagmethod(T, 'getglobal', function(n, v) return n end)\nr = b", "b"},
    {"settagmethod(tag(nil), 'setglobal', function(n, old, new) rawset(globals(), n, new * 2) end)\nz = 4\nr = z",
     "16"},
    {"T = newtag() settagmethod(T, 'getglobal', function(n, v) return 1 end)\ng = settag({}, T) c = 0\n"
     "for k, v in globals() do if k == 'g' then c = c + 1 end end\nr = c",
     "1"},
    // Events a basic tag cannot have are refused.
    {"r = call(settagmethod, {tag({}), 'gettable', print}, 'x', nil)", "nil"},
    {"r = call(settagmethod, {tag(1), 'getglobal', print}, 'x', nil)", "nil"},
    {"r = call(settagmethod, {newtag(), 'nothing', print}, 'x', nil)", "nil"},
    // Only the dialect's globals are seen.
    {"r = _VERSION", "Lua 4.0"},
    {"r = type(pairs) .. type(string) .. type(setmetatable) .. type(unpack)", "nilnilnilnil"},
    // error takes its message as given.
    {"function _ERRORMESSAGE(m) r = m end\nerror('plain')", "plain"},
    // No shell commands.
    {"r = call(execute, {'true'}, 'x', nil)", "nil"},
    {"r = type(os) .. type(io) .. type(pcall) .. type(_G)", "nilnilnilnil"},
};

}  // namespace

// Goes through the table with EXPECT for the answers, so one wrong row does not hide the results
// of the rows after it.
TEST_F(Lua40, SnippetsGiveTheirOldValues)
{
    // The order of the rows does not matter, because none of them relies on a global or a tag
    // method left by an earlier one.
    for (const Snippet& s : kSnippets) {
        // Several rows change tag methods of basic types, such as 'getglobal' for nil, which would
        // alter how later rows read undefined names. Creating the state again drops them. A
        // failure here ends the test, as no later row could run properly.
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        // The answer is compared as text, so a nil value appears as "nil" and a true comparison as
        // "true". The translation is added to the message because a wrong rewrite is seen there
        // sooner than in the source.
        EXPECT_EQ(m_fixture.Eval(s.source), s.expected) << s.source << "\n--- translated:\n" << TranslateLua40(s.source);
    }
}

// Errors, hooks and getinfo report lines of the translated text. If a rewrite added or dropped a
// line break, those numbers would no longer point into the script as written.
TEST_F(Lua40, TranslationKeepsLineNumbers)
{
    // Holds one case of each rewrite that could disturb the lines: an upvalue, a two-name for over
    // a table, a "--[[" that comments just its own line, and true used as a name. The text has
    // eight line breaks.
    const std::string source = "local a = 1\nfunction f()\n return %a\nend\nfor k, v in t do\nend\n--[[ x\ny = true\n";
    const std::string translated = TranslateLua40(source);
    // Compares the number of breaks, not their places. An unclosed "--[[" taken as a long comment
    // would be a likely way to lose the last ones.
    EXPECT_EQ(std::count(translated.begin(), translated.end(), '\n'), std::count(source.begin(), source.end(), '\n'));
}

// Checks that script and engine draw from the same sequence, and pins the formula that turns a
// draw into a range. The expected values are computed from the engine's draw, so no generator
// output is written down here.
TEST_F(Lua40, RandomUsesTheEngineGenerator)
{
    // The engine's seed and the script's randomseed(1) must start the same sequence, so each
    // script below seeds again before its single draw.
    Platform::SeedRandom(1);
    // This has to be the first draw after seeding, because each script also uses its first draw.
    const int first = Platform::Random();
    // The script gets a fraction of 32767. Multiplying back and adding 0.5 before floor recovers
    // the integer even when the division was not exact.
    EXPECT_EQ(m_fixture.Eval("randomseed(1)\nr = floor(random() * 32767 + 0.5)"), std::to_string(first));
    // Integer division scales the draw to the range and 1 moves it to the lower bound. A draw of
    // 16383 gives 1638300 / 32767 = 49, so the script would see 50.
    EXPECT_EQ(m_fixture.Eval("randomseed(1)\nr = random(100)"), std::to_string(first * 100 / 32767 + 1));
    // From 10 to 20 there are 11 values, hence the factor 11. A draw of 16383 gives 180213 / 32767
    // = 5, and 5 + 10 = 15.
    EXPECT_EQ(m_fixture.Eval("randomseed(1)\nr = random(10, 20)"), std::to_string(first * 11 / 32767 + 10));
}

// A runtime error has to reach three places: the status returned to the caller, the log, and the
// script's own _ERRORMESSAGE.
TEST_F(Lua40, ErrorIsLoggedAfterItsHeaderAndHandedToErrorMessage)
{
    // The handler must exist before the failing chunk runs. It stores the message in a global,
    // which stays readable after that chunk has ended.
    m_fixture.Eval("function _ERRORMESSAGE(m) seen = m end");
    EXPECT_EQ(m_fixture.Manager().ExecuteString("undefinedfunction()"), kLuaErrRun);
    const std::string log = m_fixture.Log();
    // The leading line break is part of the search, so the header has to begin a line of its own
    // and not follow other text.
    EXPECT_NE(log.find("\n/** LUA ERROR\n"), std::string::npos) << log;
    EXPECT_NE(log.find("attempt to call global 'undefinedfunction'"), std::string::npos) << log;
    // Only the name is looked for, which leaves the handler's message free to carry position text
    // around it.
    EXPECT_NE(m_fixture.Global("seen").find("undefinedfunction"), std::string::npos);
}

// A message used as a printf format would have its %s and %d replaced by arguments that were never
// passed. Finding the text unchanged shows that it was written as data.
TEST_F(Lua40, PercentInAnErrorReachesTheLogLiterally)
{
    m_fixture.Manager().ExecuteString("error('100%s done %d')");
    EXPECT_NE(m_fixture.Log().find("100%s done %d"), std::string::npos);
}

// A chunk that does not compile has its own status, different from one that fails while running,
// and must not be logged twice on its way out.
TEST_F(Lua40, SyntaxErrorGivesItsStatusAndOneLogEntry)
{
    EXPECT_EQ(m_fixture.Manager().ExecuteString("x = = 1"), kLuaErrSyntax);
    const std::string log = m_fixture.Log();
    // The first and the last occurrence are the same when there is one header, but also when there
    // is none, as both searches then give npos. The next check rules that second case out.
    EXPECT_EQ(log.find("/** LUA ERROR"), log.rfind("/** LUA ERROR"));
    EXPECT_NE(log.find("/** LUA ERROR"), std::string::npos);
}

// The escape byte followed by "Lua" is the signature of a binary chunk, which the loader of plain
// Lua 5.1 would accept. Here it must end as a syntax error with its own log message.
TEST_F(Lua40, PrecompiledChunkIsRefused)
{
    EXPECT_EQ(m_fixture.Manager().ExecuteString("\x1bLua@\x01\x04"), kLuaErrSyntax);
    EXPECT_NE(m_fixture.Log().find("precompiles ne sont pas supportes"), std::string::npos);
}

// Scripts see the dialect's numbers, so each status of the Lua 5.1 core has to be converted before
// it is handed on.
TEST_F(Lua40, StatusesMapToTheScriptsDialect)
{
    // LUA_YIELD has no counterpart of its own in this table and is expected to give the same value
    // as LUA_ERRFILE.
    const std::pair<int, int> kCases[] = {{0, kLuaOk},           {LUA_ERRRUN, kLuaErrRun}, {LUA_ERRSYNTAX, kLuaErrSyntax},
                                          {LUA_ERRMEM, kLuaErrMem}, {LUA_ERRERR, kLuaErrErr}, {LUA_ERRFILE, kLuaErrFile},
                                          {LUA_YIELD, kLuaErrFile}};
    // The core's status is printed on failure, since two cases share an expected value and that
    // value alone would not tell them apart.
    for (const auto& [lua51, expected] : kCases)
        EXPECT_EQ(ToScriptStatus(lua51), expected) << lua51;
}

// An error must unwind completely: the same state is used again without another Create, and simple
// arithmetic has to give its normal result.
TEST_F(Lua40, StateStaysUsableAfterAnError)
{
    m_fixture.Manager().ExecuteString("error('first')");
    EXPECT_EQ(m_fixture.Eval("r = 1 + 1"), "2");
}

namespace {

// The library alone on a state, each chunk named "snippet": what a script
// sees of the dialect's own functions, checked against the dialect's answers.
class Lua40Library : public ::testing::Test {
protected:
    // Also called by hand between snippets, so it must build everything a script needs and rely on
    // nothing from an earlier state.
    void SetUp() override
    {
        L = luaL_newstate();
        // The library receives the address of m_reader, not a copy made here. That lets a test
        // assign another reader after this call and have dofile use it.
        ASSERT_TRUE(OpenLua40Library(L, &m_reader, "/nonexistent/"));
    }
    // Runs before the members are destroyed, so m_reader still exists while the state closes.
    void TearDown() override { lua_close(L); }

    // Runs text and answers tostring(r).
    std::string Run(const std::string& text)
    {
        // The result is not looked at. A chunk that fails leaves r as it was or as its _ALERT set
        // it, which is what the traceback rows depend on. The name has no "@" or "=", so Lua shows
        // it as string "snippet".
        LuaDoBuffer(L, text, "snippet", 0);
        // Conversion goes through the script's tostring instead of the core's, because the
        // dialect's version keeps 16 digits and the core's keeps 14.
        lua_getglobal(L, "tostring");
        lua_getglobal(L, "r");
        lua_call(L, 1, 1);
        // The text is copied before the pop, since Lua may free a string once it has left the
        // stack. "?" marks a tostring that returned neither text nor a number.
        const std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return value;
    }

    // By default no file can be read. A test that needs one assigns its own function.
    ScriptFileReader m_reader = [](const std::string&, std::string&) { return false; };
    lua_State* L = nullptr;
};

const Snippet kLibrarySnippets[] = {
    {"r = tostring(1/3)", "0.3333333333333333"},
    {"r = tostring(2^53) .. ' ' .. tostring(0.1) .. ' ' .. tostring(-0.5) .. ' ' .. tostring(100)",
     "9007199254740992 0.1 -0.5 100"},
    {"r = _VERSION", "Lua 4.0"},
    {"r = ''\nfor k, v in globals() do if type(v) == 'table' then r = r .. k end end", ""},
    // A call hook sees the script's calls and the library functions it calls, each as one C function.
    {"r = ''\n"
     "function hook(e) local t = getinfo(2, 'Sn') r = r .. e .. ' ' .. (t.name or '?') .. ' ' .. t.what .. '|' end\n"
     "function f(x) return strlen(x) end\n"
     "setcallhook(hook)\n"
     "f('ab')\n"
     "sort({3, 1, 2}, function(a, b) return a < b end)\n"
     "setcallhook()",
     "call f Lua|call strlen C|return strlen C|return f Lua|call sort C|call ? Lua|return ? Lua|call ? Lua|"
     "return ? Lua|return sort C|call setcallhook C|"},
    {"r = ''\n"
     "function hook(e) local t = getinfo(2, 'Sn') r = r .. e .. ' ' .. (t.name or '?') .. ' ' .. t.what .. '|' end\n"
     "function g(t) local s = 0 for k, v in t do s = s + v end return s end\n"
     "local up = 2\n"
     "function h() return %up end\n"
     "setcallhook(hook)\n"
     "g({1, 2}) h() tostring(1)\n"
     "setcallhook()",
     "call g Lua|return g Lua|call h Lua|return h Lua|call tostring C|return tostring C|call setcallhook C|"},
    // A hook set last sees nothing of the calls that were running.
    {"r = 'x'\nsetcallhook(function(e) r = r .. e end)", "x"},
    // A line hook sees the lines of the functions called after it was set.
    {"r = ''\nfunction f(a)\n  local b = a\n  return b\nend\n"
     "setlinehook(function(l) r = r .. l .. ',' end)\nf(1)\nf(2)\nsetlinehook()",
     "3,4,3,4,"},
    // Stack levels count the script's frames, not the library's.
    {"r = ''\n"
     "settagmethod(tag(nil), 'setglobal', function(n, old, new) local t = getinfo(2, 'Sl') "
     "r = r .. n .. ':' .. t.currentline .. t.what .. ';' rawset(globals(), n, new) end)\n"
     "a = 1\nb = 2",
     "a:3main;b:4main;"},
    {"local t = getinfo(1)\n"
     "r = t.what .. t.short_src .. t.currentline .. t.source .. type(t.func) .. t.nups .. getinfo(print).what .. "
     "getinfo(print).short_src .. getinfo(print).linedefined",
     "mainstring \"snippet\"1snippetfunction0CC-1"},
    // The default error handler writes the dialect's stack traceback.
    {"function _ALERT(m) r = m end\n"
     "settagmethod(tag(nil), 'getglobal', function(name) error('undefined `' .. name .. \"'\") end)\n"
     "a = b",
     "error: undefined `b'\nstack traceback:\n   1:  function `error' [C]\n"
     "   2:  `getglobal' tag method at line 2 [string \"snippet\"]\n   3:  main of string \"snippet\" at line 3\n"},
    {"function _ALERT(m) r = m end\nfunction f(t) return t.x .. t.y end\ncall(f, {{}})",
     "stack traceback:\n   1:  function `f' at line 2 [string \"snippet\"]\n   2:  function `call' [C]\n"
     "   3:  main of string \"snippet\" at line 3\n"},
};

}  // namespace

TEST_F(Lua40Library, SnippetsGiveTheDialectsAnswers)
{
    for (const Snippet& s : kLibrarySnippets) {
        // Closes the state and opens another for each row, so a hook or an _ALERT set by one row
        // is gone. The calls stay paired: the framework's own TearDown closes the last state.
        TearDown();
        SetUp();
        const std::string value = Run(s.source);
        // A row that starts this way is compared by its end alone, because the core's error
        // message comes before the traceback. The other rows must match in full.
        if (std::string_view(s.expected).starts_with("stack traceback:"))
            EXPECT_TRUE(value.ends_with(s.expected)) << s.source << "\n--- got:\n" << value;
        else
            EXPECT_EQ(value, s.expected) << s.source << "\n--- translated:\n" << TranslateLua40(s.source);
    }
}

// A chunk read from a file is named after it, "@" and its name, as the old
// dialect named a file it ran: a trap on globals reports the file and line
// of each assignment.
TEST_F(Lua40Library, AFileChunkIsNamedAfterItsFile)
{
    // Assigned after SetUp, which works because the library holds the address of this member. The
    // function fills contents and answers true, or answers false for a name it does not know.
    m_reader = [](const std::string& name, std::string& contents) {
        if (name != "trace.lua")
            return false;
        contents = "local log = function(name, new)\n"
                   "  local t = getinfo(3, 'Sl')\n"
                   "  rawset(globals(), 'r', (rawget(globals(), 'r') or '') .. t.source .. ':' .. t.currentline .. ' ' "
                   ".. name .. '=' .. new .. ';')\n"
                   "end\n"
                   "settagmethod(tag(nil), 'setglobal', function(name, old, new) %log(name, new) rawset(globals(), "
                   "name, new) end)\n"
                   "a = 1\n"
                   "b = 2\n";
        return true;
    };
    // The old dialect's answer.
    EXPECT_EQ(Run("dofile('trace.lua')"), "@trace.lua:6 a=1;@trace.lua:7 b=2;");
}

// A deep stack shows its first eleven and its last ten frames.
TEST_F(Lua40Library, LongTracebackKeepsBothEnds)
{
    // f(30) down to f(0) makes 31 frames. With error above and the main chunk below there are 33:
    // error is 1, f is 2 to 32 and main is 33.
    std::string expected = "error: deep\nstack traceback:\n   1:  function `error' [C]\n";
    // Builds the line of one f frame, with the number right-aligned in four columns. The result is
    // 49 characters, which fits the buffer with its terminator.
    const auto frame = [](int n) {
        char line[64];
        std::snprintf(line, sizeof line, "%4d:  function `f' at line 2 [string \"snippet\"]\n", n);
        return std::string(line);
    };
    // Together with error as frame 1, these ten make the first eleven.
    for (int n = 2; n <= 11; ++n)
        expected += frame(n);
    // Stands for frames 12 to 23, twelve in all, which are left out without a count.
    expected += "       ...\n";
    // Nine frames of f and the main chunk make the last ten. The numbers continue from the real
    // depth, not from the lines printed.
    for (int n = 24; n <= 32; ++n)
        expected += frame(n);
    expected += "  33:  main of string \"snippet\" at line 3\n";
    EXPECT_EQ(Run("function _ALERT(m) r = m end\nfunction f(n) if n == 0 then error('deep') end f(n - 1) end\nf(30)"),
              expected);
}
