/*
 * Checks the script manager through the whole life of a script: loading, initialising, notifying,
 * destroying and releasing the Lua state. Most tests load a small source with Load, call an entry
 * point with the id it gave, and read back the globals the Lua functions set. The source must
 * define a table named after its file in upper case, or the load fails. Refusals are checked by
 * the answer together with the logged text, so the log is often cleared first. Later tests replace
 * the ScriptHost to watch queued actions or to read scripts from disk.
 */
#include "files/FileManager.h"
#include "script/LuaErrorHook.h"
#include "script/Script.h"
#include "script/ScriptObjects.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

class ScriptManagerTest : public ::testing::Test {
protected:
    // Opens a Lua state without a root script. Tests that need one call Create again with a path.
    void SetUp() override { ASSERT_TRUE(m_fixture.Manager().Create(nullptr)); }

    // Loads a script under a fresh id; answers the id or -1.
    int32_t Load(const std::string& name, const std::string& source)
    {
        // The file has to be added before CreateScript reads it. The id is used up even when the
        // creation fails, and -1 then stands for the failure.
        m_fixture.AddFile(name, source);
        const int32_t id = CScriptManager::NewScriptId();
        return m_fixture.Manager().CreateScript(nullptr, id, name.c_str()) ? id : -1;
    }

    CScriptFixture m_fixture;
};

}  // namespace

TEST_F(ScriptManagerTest, IdsFollowOneAnotherAndAreNeverReused)
{
    const int32_t first = CScriptManager::NewScriptId();
    EXPECT_GE(first, 0);
    const int32_t id = Load("Scp\\A.scp", "A = {}");
    // Load takes exactly one id, so it gets first + 1. Destroying that script doesn't give the id
    // back, and the next one is id + 1. Only differences are compared, because the counter doesn't
    // belong to one manager.
    EXPECT_EQ(id, first + 1);
    EXPECT_TRUE(m_fixture.Manager().DestroyScript(id));
    EXPECT_EQ(CScriptManager::NewScriptId(), id + 1);
}

TEST_F(ScriptManagerTest, TableNameComesFromTheFileName)
{
    // The folder is dropped first, then the last four characters as the extension, whether or not
    // they hold a dot. ABCD therefore loses everything and gives an empty name, while AB and ABC
    // are too short to lose any.
    const std::pair<const char*, const char*> kCases[] = {
        {"SCP\\INTERFACE.SCP", "INTERFACE"}, {"SCP\\MENU\\PAGE1.SCP", "PAGE1"}, {"ABC", "ABC"},
        {"X\\ABCD", ""},                     {"X\\AB", "AB"},                   {"GLOBAL.LUA", "GLOBAL"},
    };
    for (const auto& [path, table] : kCases)
        EXPECT_EQ(CScript::TableNameOf(path), table) << path;
}

TEST_F(ScriptManagerTest, ScriptIsReadUpperCasedAndDefinesItsTable)
{
    const int32_t id = Load("Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() started = 1 end");
    ASSERT_NE(id, -1);
    // The path was given in mixed case and is kept in upper case. The table name comes from it,
    // which is why the source has to write INTERFACE in capitals.
    EXPECT_EQ(m_fixture.Manager().FindScript(id)->GetSourcePath(), "SCP\\INTERFACE.SCP");
    EXPECT_TRUE(m_fixture.Manager().InitializeScript(id));
    EXPECT_EQ(m_fixture.Global("started"), "1");
}

TEST_F(ScriptManagerTest, CreateScriptRefusals)
{
    const int32_t id = Load("Scp\\One.scp", "ONE = {}");
    ASSERT_NE(id, -1);
    struct Case {
        int32_t id;
        const char* file;
        const char* log;
    };
    // One case for each refusal: an id already in use, no file name and a file that can't be read.
    // The last message shows the path as it was passed, not in upper case.
    const Case kCases[] = {
        {id, "Scp\\One.scp", "Handle de script déja utilisé !"},
        {CScriptManager::NewScriptId(), nullptr, "Argument invalide !"},
        {CScriptManager::NewScriptId(), "Scp\\Missing.scp", "Erreur de chargement du script 'Scp\\Missing.scp' !"},
    };
    for (const Case& c : kCases) {
        m_fixture.ClearLog();
        EXPECT_FALSE(m_fixture.Manager().CreateScript(nullptr, c.id, c.file));
        EXPECT_NE(m_fixture.Log().find(c.log), std::string::npos) << c.log;
    }
    // The refused second creation must leave the script that already owns the id in place.
    EXPECT_NE(m_fixture.Manager().FindScript(id), nullptr);
}

TEST_F(ScriptManagerTest, ScriptWithoutItsTableIsNotCreated)
{
    // The source is valid Lua and runs, but it never defines NOTABLE, and that alone makes the
    // creation fail.
    EXPECT_EQ(Load("Scp\\NoTable.scp", "x = 1"), -1);
    EXPECT_NE(m_fixture.Log().find("Erreur ( CScript \\ Create ) : L'execution du script SCP\\NOTABLE.SCP"),
              std::string::npos);
    // The shared Lua state must still work after the failed script.
    EXPECT_EQ(m_fixture.Eval("r = 2"), "2");
}

TEST_F(ScriptManagerTest, SyntaxErrorFailsTheScript)
{
    EXPECT_EQ(Load("Scp\\Bad.scp", "BAD = {\n"), -1);
    EXPECT_NE(m_fixture.Log().find("/** LUA ERROR"), std::string::npos);
}

TEST_F(ScriptManagerTest, NoStateMeansNoScript)
{
    // Closes the Lua state. The file asked for next doesn't exist either, but the message expected
    // is the one about the state.
    m_fixture.Manager().Release();
    EXPECT_FALSE(m_fixture.Manager().CreateScript(nullptr, CScriptManager::NewScriptId(), "Scp\\A.scp"));
    EXPECT_NE(m_fixture.Log().find("Erreur objet LUA non ouvert !"), std::string::npos);
}

// The answer of each entry point for each kind of Lua answer.
TEST_F(ScriptManagerTest, AnswerMatrixOfTheEntryPoints)
{
    struct Case {
        const char* body;  // the function's definition, or a non-function value
        bool zone;
        bool action;
        bool update;
    };
    // An answer that is neither a number nor true falls back on a default: false for the zone and
    // the update, true for the action. So 1 == 2 gives false, true, false, and an action is
    // refused by a function only when it returns 0. The string '2' counts as a number. With a
    // value that is no function, the three answers turn round to true, false, true.
    const Case kCases[] = {
        {"function(...) end", false, true, false},
        {"function(...) return nil end", false, true, false},
        {"function(...) return 0 end", false, false, false},
        {"function(...) return 2 end", true, true, true},
        {"function(...) return '2' end", true, true, true},
        {"function(...) return 'text' end", false, true, false},
        {"function(...) return 1 == 1 end", true, true, true},
        {"function(...) return 1 == 2 end", false, true, false},
        {"function(...) undefinedfunction() end", false, true, false},
        {"5", true, false, true},  // not a function: nothing is called
    };
    for (const Case& c : kCases) {
        const std::string body = c.body;
        // The same file is written again with each body and loaded under a new id, so the table M
        // is replaced on every pass.
        const int32_t id = Load("Scp\\M.scp", "M = {ZoneClicNotify = " + body + ", ActionNotify = " + body +
                                                  ", Update = " + body + "}");
        ASSERT_NE(id, -1) << c.body;
        CScriptManager& manager = m_fixture.Manager();
        EXPECT_EQ(manager.ZoneClicNotifyScript(id, "zone", true, true), c.zone) << c.body;
        EXPECT_EQ(manager.ActionNotifyScript(id, "item", "Clic", 0, 0), c.action) << c.body;
        EXPECT_EQ(manager.ScriptUpdate(id, 16), c.update) << c.body;
        manager.DestroyScript(id);
    }
}

TEST_F(ScriptManagerTest, AbsentEntryPoints)
{
    const int32_t id = Load("Scp\\Empty.scp", "EMPTY = {}");
    CScriptManager& manager = m_fixture.Manager();
    // A missing entry point answers true for all three, whereas one that returns nothing gave
    // false for the zone and the update in the matrix above.
    EXPECT_TRUE(manager.ZoneClicNotifyScript(id, "zone", true, true));
    EXPECT_TRUE(manager.ActionNotifyScript(id, "item", "Clic", 0, 0));
    EXPECT_TRUE(manager.ScriptUpdate(id, 16));
    // A notification function added after loading is never called.
    m_fixture.Eval("function EMPTY.ZoneClicNotify() return 0 end");
    EXPECT_TRUE(manager.ZoneClicNotifyScript(id, "zone", true, true));
}

TEST_F(ScriptManagerTest, ArgumentsReachTheScript)
{
    // Each function joins its arguments into the global got, so one string shows both their order
    // and their form. Lua can't join booleans, so the flags have to arrive as the numbers 1 and 0.
    const int32_t id = Load("Scp\\Args.scp",
                            "ARGS = {}\n"
                            "function ARGS.ZoneClicNotify(z, o, c) got = z .. o .. c return 1 end\n"
                            "function ARGS.SoundNotify(s, l, e, k) got = s .. l .. e .. k end\n"
                            "function ARGS.SpriteAnimNotify(i, a, x, y, z) got = i .. a .. x .. y .. z end\n"
                            "function ARGS.SpriteNotify(i, o, c) got = i .. o .. c end\n"
                            "function ARGS.ActionNotify(n, a, v, w) got = n .. a .. type(v) .. w end\n"
                            "function ARGS.WidgetNotify(w, e, i, v) got = w .. e .. '[' .. i .. ']' .. v end\n"
                            "function ARGS.Update(ms) got = ms return 1 end\n");
    CScriptManager& manager = m_fixture.Manager();
    // Quotes and a backslash must arrive unchanged. They would break a call that was put together
    // as Lua source text.
    manager.ZoneClicNotifyScript(id, "door \"a\\b\"", true, false);
    EXPECT_EQ(m_fixture.Global("got"), "door \"a\\b\"10");
    manager.SoundNotifyScript(id, "snd", false, true, 3);
    EXPECT_EQ(m_fixture.Global("got"), "snd013");
    manager.SpriteAnimNotifyScript(id, "spw", "walk", false, true, false);
    EXPECT_EQ(m_fixture.Global("got"), "spwwalk010");
    manager.SpriteNotifyScript(id, "spw", false, false);
    EXPECT_EQ(m_fixture.Global("got"), "spw00");
    // The third argument reaches Lua as userdata even for 0, so the script can only report its
    // type. The fourth arrives unsigned: -1 becomes 4294967295, which is 2 to the power 32 minus
    // 1.
    manager.ActionNotifyScript(id, "dummy", "SetCursor", 0, -1);
    EXPECT_EQ(m_fixture.Global("got"), "dummySetCursoruserdata4294967295");
    // A null item name reaches the script as an empty string, not as nil, which the script could
    // not join.
    manager.WidgetNotifyScript(id, "btn", "Enter", nullptr, "0");
    EXPECT_EQ(m_fixture.Global("got"), "btnEnter[]0");
    manager.ScriptUpdate(id, 40);
    EXPECT_EQ(m_fixture.Global("got"), "40");
}

TEST_F(ScriptManagerTest, WidgetNotifyThatIsNotAFunctionIsLogged)
{
    // The table is valid, so the load succeeds, and the wrong type only shows when the
    // notification is sent.
    const int32_t id = Load("Scp\\W.scp", "W = {WidgetNotify = 3}");
    m_fixture.Manager().WidgetNotifyScript(id, "btn", "Clic", "item", "1");
    EXPECT_NE(m_fixture.Log().find("Erreur dans CScript::WidgetNotify() : script W, fonction introuvable !"),
              std::string::npos);
}

TEST_F(ScriptManagerTest, RuntimeErrorInANotificationIsLoggedAndAnswersFalse)
{
    // The error comes before the return, so the 1 is never answered and the result is false.
    const int32_t id = Load("Scp\\E.scp", "E = {}\nfunction E.ZoneClicNotify() undefinedfunction() return 1 end");
    // A global _ERRORMESSAGE defined by a script also receives the error text, besides the log.
    m_fixture.Eval("function _ERRORMESSAGE(m) seen = m end");
    m_fixture.ClearLog();
    EXPECT_FALSE(m_fixture.Manager().ZoneClicNotifyScript(id, "zone", true, true));
    const std::string log = m_fixture.Log();
    // The log was cleared just before, so position 0 means that the error block is the first thing
    // written.
    EXPECT_EQ(log.find("\n/** LUA ERROR\n"), 0u) << log;
    EXPECT_NE(log.find("undefinedfunction"), std::string::npos);
    EXPECT_NE(m_fixture.Global("seen").find("undefinedfunction"), std::string::npos);
}

TEST_F(ScriptManagerTest, ReplacedTableIsCaughtAndTheStateGoesOn)
{
    const int32_t id = Load("Scp\\T.scp", "T = {ZoneClicNotify = function() return 0 end}");
    m_fixture.Eval("T = 5");
    m_fixture.ClearLog();
    // The function loaded with the script returns 0 and would give false. The answer true shows
    // that the replaced table stopped the call before it got there.
    EXPECT_TRUE(m_fixture.Manager().ZoneClicNotifyScript(id, "zone", true, true));
    const std::string log = m_fixture.Log();
    EXPECT_NE(log.find("/** LUA ERROR"), std::string::npos);
    EXPECT_NE(log.find("Erreur dans CScript::ZoneClicNotify() : l'exécution d'une fonction du script T a rencontré "
                       "une erreur !"),
              std::string::npos);
    // The failed call must leave nothing on the Lua stack, or each further error would make it
    // grow.
    EXPECT_EQ(lua_gettop(m_fixture.Lua()), 0);
    EXPECT_EQ(m_fixture.Eval("r = 3"), "3");
}

TEST_F(ScriptManagerTest, UnknownIdsAreLoggedByEachDispatcher)
{
    CScriptManager& manager = m_fixture.Manager();
    // 1073741824, far beyond any id the counter reaches in these tests.
    const int32_t unknown = 1 << 30;
    // Wrapping the calls in functions without a result lets dispatchers with different return
    // types share one table.
    const std::pair<std::function<void()>, const char*> kCases[] = {
        {[&] { manager.ScriptUpdate(unknown, 0); }, "( CScriptManager \\ ScriptUpdate ) : Script introuvable !"},
        {[&] { manager.ZoneClicNotifyScript(unknown, "z", 1, 1); }, "ZoneClicNotifyScript ) : Script introuvable !"},
        {[&] { manager.SoundNotifyScript(unknown, "s", 0, 0, 0); }, "SoundNotifyScript ) : Script introuvable !"},
        {[&] { manager.SpriteAnimNotifyScript(unknown, "s", "a", 0, 0, 0); }, "SpriteAnimNotifyScript ) : Script"},
        {[&] { manager.SpriteNotifyScript(unknown, "s", 0, 0); }, "SpriteNotifyScript ) : Script introuvable !"},
        {[&] { manager.ActionNotifyScript(unknown, "n", "a", 0, 0); }, "ActionNotifyScript ) : Script introuvable !"},
        {[&] { manager.WidgetNotifyScript(unknown, "w", "e", nullptr, "0"); }, "WidgetNotifyScript ) : Script"},
        {[&] { manager.InitializeScript(unknown); }, "( CScriptManager \\ InitializeScript ) : Script introuvable !"},
        {[&] { manager.UnInitializeScript(unknown); }, "UnInitializeScript ) : Script introuvable !"},
        {[&] { manager.NotifyScript(unknown, "F", ""); }, "( CScriptManager \\ Notify ) : Script introuvable !"},
        {[&] { manager.DestroyScript(unknown); }, "( CScriptManager \\ DestroyScript ) : Script introuvable !"},
    };
    for (const auto& [call, text] : kCases) {
        // Without this, a line left by an earlier dispatcher could satisfy the check for a later
        // one.
        m_fixture.ClearLog();
        call();
        EXPECT_NE(m_fixture.Log().find(text), std::string::npos) << text;
    }
}

TEST_F(ScriptManagerTest, NotifyScriptFallsBackOnTheDefaultFunction)
{
    const int32_t id = Load("Scp\\Hero.scp", "HERO = {}\nfunction HERO.PostUpdate(n) return 0 end");
    m_fixture.Eval("function DefaultTriggerNotify(a, b, c) got = a .. b .. c return 1 end\n"
                   "function UpdateAutomaton(a, b, n) got = a .. b .. n return 2 end");
    CScriptManager& manager = m_fixture.Manager();
    // Both answers are false for different reasons: PostUpdate exists and returns 0, while HERO
    // has no TriggerNotify. The global default is then called separately through Notify.
    EXPECT_FALSE(manager.NotifyScript(id, "PostUpdate", "s", "hero"));
    EXPECT_FALSE(manager.NotifyScript(id, "TriggerNotify", "sss", "hero", "Enter", "trig"));
    EXPECT_TRUE(manager.Notify("DefaultTriggerNotify", "sss", "hero", "Enter", "trig"));
    EXPECT_EQ(m_fixture.Global("got"), "heroEntertrig");
    // The format has one letter for each argument that follows, s for a string and i for an
    // integer, so "ssi" needs two strings and a number.
    EXPECT_TRUE(manager.Notify("UpdateAutomaton", "ssi", "a", "b", 7));
    EXPECT_EQ(m_fixture.Global("got"), "ab7");
    EXPECT_FALSE(manager.Notify("NoSuchFunction", ""));
}

TEST_F(ScriptManagerTest, InitializeSetsThisWhichOutlivesNothing)
{
    const int32_t id = Load("Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end");
    ASSERT_TRUE(m_fixture.Manager().InitializeScript(id));
    CScript* script = m_fixture.Manager().FindScript(id);
    // The list of accepted type names ends with a null pointer.
    const char* const kTypes[] = {"CScript", nullptr};
    lua_State* L = m_fixture.Lua();
    lua_getglobal(L, "INTERFACE");
    lua_getfield(L, -1, "this");
    EXPECT_EQ(ToScriptObject(L, -1, kTypes), script);
    // The table and its this value stay on the Lua stack across the destruction, so the same Lua
    // value is read before and after. It must then give null instead of the address of a deleted
    // script.
    m_fixture.Manager().DestroyScript(id);
    EXPECT_EQ(ToScriptObject(L, -1, kTypes), nullptr);
    lua_settop(L, 0);
}

TEST_F(ScriptManagerTest, InitializeWithoutTheFunctionFails)
{
    const int32_t id = Load("Scp\\NoInit.scp", "NOINIT = {}");
    // Loading succeeds without Initialize, but calling it is an error. This differs from a missing
    // notification function, which answers true.
    EXPECT_FALSE(m_fixture.Manager().InitializeScript(id));
    EXPECT_NE(m_fixture.Log().find("/** LUA ERROR"), std::string::npos);
}

TEST_F(ScriptManagerTest, ActionQueueIsDeliveredOnceAfterTheCore)
{
    std::vector<std::string> seen;
    ScriptHost host = m_fixture.Manager().GetHost();
    // This first host function is replaced before the flush, so none of its "core" lines may turn
    // up in seen.
    host.actionNotify = [&](int32_t id, const char* name, const char* action, int32_t, int32_t) {
        seen.push_back("core " + std::to_string(id) + " " + name + " " + action);
    };
    m_fixture.Manager().SetHost(host);
    const int32_t id = Load("Scp\\Q.scp", "Q = {}\nfunction Q.ActionNotify(n, a) seen = (seen or '') .. n .. a .. ';' end");
    CScriptManager& manager = m_fixture.Manager();
    // The id -1 belongs to no script, so this action reaches the host function only and is missing
    // from the Lua side's list.
    manager.PostActionNotify(-1, "Keyboard", "Esc", 0, 0);
    manager.PostActionNotify(id, "item", "Clic", 0, 0);
    // Installed after both actions were posted: delivery uses the host function in place at the
    // flush, not the one at the time of posting. It also posts a new action during delivery, which
    // has to go out in the same flush. Only Clic triggers it, so the queue runs empty.
    host.actionNotify = [&](int32_t scriptId, const char* name, const char* action, int32_t, int32_t) {
        seen.push_back(std::string(name) + " " + action);
        if (std::string(action) == "Clic")
            manager.PostActionNotify(scriptId, "video", "End", 0, 0);
    };
    manager.SetHost(host);
    EXPECT_TRUE(seen.empty());
    manager.FlushActionNotifies();
    EXPECT_EQ(seen, (std::vector<std::string>{"Keyboard Esc", "item Clic", "video End"}));
    EXPECT_EQ(m_fixture.Global("seen"), "itemClic;videoEnd;");
    seen.clear();
    // A second flush finds nothing, because delivered actions have left the queue.
    manager.FlushActionNotifies();
    EXPECT_TRUE(seen.empty());
}

TEST_F(ScriptManagerTest, ReleaseDropsTheQueue)
{
    int delivered = 0;
    ScriptHost host = m_fixture.Manager().GetHost();
    host.actionNotify = [&](int32_t, const char*, const char*, int32_t, int32_t) { ++delivered; };
    m_fixture.Manager().SetHost(host);
    m_fixture.Manager().PostActionNotify(-1, "a", "b", 0, 0);
    // Drops the waiting action along with the Lua state, and flushing afterwards must still be
    // possible.
    m_fixture.Manager().Release();
    m_fixture.Manager().FlushActionNotifies();
    EXPECT_EQ(delivered, 0);
}

TEST_F(ScriptManagerTest, RootScriptMissingFailsWithoutALineOfOurs)
{
    m_fixture.ClearLog();
    // A missing root script only answers false, without a line from the manager. Once the file
    // exists but has a syntax error, the manager does add its own line.
    EXPECT_FALSE(m_fixture.Manager().Create("Scp\\Global.scp"));
    EXPECT_EQ(m_fixture.Log().find("CScriptManager"), std::string::npos);
    m_fixture.AddFile("Scp\\Global.scp", "x = = 1");
    EXPECT_FALSE(m_fixture.Manager().Create("Scp\\Global.scp"));
    EXPECT_NE(m_fixture.Log().find("Scp\\Global.scp\nErreur ( CScriptManager \\ Create ) : Création de table de "
                                   "script impossible !"),
              std::string::npos);
}

TEST_F(ScriptManagerTest, ReInitRunsTheWholeRootScriptAgain)
{
    // The count shows how often the script ran and that globals survive ReInit: it is 1 after
    // Create and 2 after ReInit. The last line sets last again after it was cleared, so the run
    // reached the end.
    m_fixture.AddFile("Scp\\Global.scp", "count = (count or 0) + 1\nlast = 'done'");
    ASSERT_TRUE(m_fixture.Manager().Create("Scp\\Global.scp"));
    m_fixture.Eval("last = nil");
    EXPECT_TRUE(m_fixture.Manager().ReInit());
    EXPECT_EQ(m_fixture.Global("count"), "2");
    EXPECT_EQ(m_fixture.Global("last"), "done");
}

TEST_F(ScriptManagerTest, DeveloperModeReadsUnderTheDataRootInAnyCase)
{
    CTemporaryFolder root;
    // The folders and the file differ in case from the path asked for below, and the script has to
    // be found all the same.
    root.Write("cmn/Cmn/scp/GLOBAL.scp", "fromdisk = 1\n");
    ScriptHost host;
    host.developerMode = true;
    host.dataRoot = root.Path().string() + "/";
    m_fixture.Manager().SetHost(host);
    ASSERT_TRUE(m_fixture.Manager().Create("Scp\\Global.scp"));
    EXPECT_EQ(m_fixture.Global("fromdisk"), "1");
    // The path is built from the names as given, with backslashes and without the case found on
    // disk.
    EXPECT_EQ(m_fixture.Manager().DeveloperPath("Scp\\Global.scp"), host.dataRoot + "CMN\\CMN\\Scp\\Global.scp");
    // A path that climbs out of the data root creates no script.
    EXPECT_FALSE(m_fixture.Manager().CreateScript(nullptr, CScriptManager::NewScriptId(), "..\\..\\etc\\passwd"));
}

TEST_F(ScriptManagerTest, ScriptsAndTheirDofileReadThroughTheFileManager)
{
    CTemporaryFolder root;
    // The backslash passes through two languages: four here are two in the Lua source and one in
    // the path that dofile receives.
    root.Write("Scp/Global.scp", "dofile('Scp\\\\Tools.scp')\n");
    root.Write("Scp/Tools.scp", "tools = 1\n");
    CFileManager files;
    files.SetRootPath(root.Path().string().c_str());
    files.SetDeveloperMode(true);
    ScriptHost host;
    // From here on, both the root script and the files it runs with dofile are read through this
    // file manager.
    host.readDataFile = CScriptManager::FileManagerReader(files);
    m_fixture.Manager().SetHost(host);
    ASSERT_TRUE(m_fixture.Manager().Create("Scp\\Global.scp"));
    EXPECT_EQ(m_fixture.Global("tools"), "1");
    // A missing file makes dofile answer nil.
    EXPECT_EQ(m_fixture.Eval("r = dofile('Scp\\\\Missing.scp')"), "nil");
}

TEST_F(ScriptManagerTest, GlobalArrayFunctionsGetTheStream)
{
    // Only the address of this variable is handed on. Lua sees it as userdata, so any object can
    // stand for the stream.
    int stream = 0;
    CScriptManager& manager = m_fixture.Manager();
    // False, because the Lua state has no function of that name yet.
    EXPECT_FALSE(manager.SaveGlobalArray(&stream, "Inventory"));
    m_fixture.Eval("function SaveGlobalArray(s, n) got = type(s) .. n end\nfunction LoadGlobalArray(s) error('bad') end");
    EXPECT_TRUE(manager.SaveGlobalArray(&stream, "Inventory"));
    EXPECT_EQ(m_fixture.Global("got"), "userdataInventory");
    // The Lua function raises an error and the answer is still true, so true doesn't mean that the
    // array was loaded.
    EXPECT_TRUE(manager.LoadGlobalArray(&stream));
}
