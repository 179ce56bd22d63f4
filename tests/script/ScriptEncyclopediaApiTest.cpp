// The encyclopedia's script functions that need no database: the page's
// levels and the interface's answers, the string table, and what every
// function answers when the core has no database, no print manager or when
// the script manager has no core at all.
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"

#include <gtest/gtest.h>

namespace {

// Pairs a script expression with the text its result must read as. RunCases and Run put "r = " in
// front of the call, so a call here must be an expression and not a statement.
struct Case {
    const char* call;
    const char* answer;
};

class ScriptEncyclopediaApiTest : public ::testing::Test {
protected:
    // Id 7 has a text and id 8 is present but empty, so the tests can set an empty entry beside a
    // missing one such as 99. The manager holds a pointer to m_core, which is declared before
    // m_fixture and therefore outlives it on teardown.
    void SetUp() override
    {
        m_core.strings = {{7, "Robin"}, {8, ""}};
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
    }
    // Clearing r first matters when the call raises an error: the assignment then never happens,
    // and without the reset the preceding result would be read as this call's answer.
    std::string Run(const std::string& call)
    {
        m_fixture.Eval("r = nil");
        return m_fixture.Eval("r = " + call);
    }
    void RunCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(c.call), c.answer) << c.call;
    }

    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
};

}  // namespace

TEST_F(ScriptEncyclopediaApiTest, ShowBaseDocNamesItsLevelsExactly)
{
    const struct {
        const char* level;
        const char* answer;
        const char* asked;  // null: the interface is not asked
    } kCases[] = {
        {"'INDEX'", "0", "ShowBaseDoc 0 12"},
        {"'CHAPTER'", "0", "ShowBaseDoc 1 12"},
        {"'SUBCHAPTER'", "0", "ShowBaseDoc 2 12"},
        {"'CARD'", "0", "ShowBaseDoc 3 12"},
        {"'card'", "-1", nullptr},
        {"''", "-1", nullptr},
        {"'CARDS'", "-1", nullptr},
        {"'INDEX '", "-1", nullptr},
        {"nil", "-1", nullptr},
    };
    for (const auto& c : kCases) {
        // The fake core keeps adding to its call list, so it is emptied for each case. Otherwise
        // the one-entry comparison would fail from the second level on, and the refused levels
        // would never see an empty list.
        m_core.calls.clear();
        EXPECT_EQ(Run(std::string("ShowBaseDoc(") + c.level + ", 12)"), c.answer) << c.level;
        if (c.asked)
            EXPECT_EQ(m_core.calls, std::vector<std::string>{c.asked}) << c.level;
        else
            EXPECT_TRUE(m_core.calls.empty()) << c.level;
    }
}

TEST_F(ScriptEncyclopediaApiTest, ThePageAnswersFailWithoutAnInterfaceOrWhenItRefuses)
{
    // The first round has no interface at all, the second has one that refuses. A script gets the
    // same -1 for both and can't tell them apart.
    for (const bool hasInterface : {false, true}) {
        m_core.interface = hasInterface;
        m_core.baseDocAnswer = false;
        EXPECT_EQ(Run("ShowBaseDoc('CARD', 1)"), "-1") << hasInterface;
        EXPECT_EQ(Run("CloseBaseDoc()"), "-1") << hasInterface;
    }
    // The interface is still present from the second round, so the changed answer alone turns -1
    // into 0.
    m_core.baseDocAnswer = true;
    EXPECT_EQ(Run("CloseBaseDoc()"), "0");
}

TEST_F(ScriptEncyclopediaApiTest, GetStringGivesTheTextOrEmpty)
{
    // An id with a fraction is cut down to its whole part, so 7.9 finds entry 7 and not 8.
    RunCases({{"GetString(7)", "Robin"}, {"GetString(7.9)", "Robin"}, {"GetString(0)", ""}, {"GetString(99)", ""},
              {"GetString(8)", ""}});
    EXPECT_EQ(m_fixture.Eval("r = type(GetString(99))"), "string");
}

TEST_F(ScriptEncyclopediaApiTest, WithoutADatabaseOrPrintManagerEveryCallFails)
{
    // The card iterators return their failure as an unsigned 32-bit number, so -1 reaches the
    // script as 4294967295 (2^32 - 1), and a script comparing with -1 would miss it. The two
    // Destroy calls answer 0 even when there is nothing to destroy.
    RunCases({
        {"CreateDatabase('Scp\\\\Base.scp')", "-1"},
        {"DestroyDatabase()", "0"},
        {"AddChapter(1, 2)", "-1"},
        {"AddSubChapter(1, 2, 3)", "-1"},
        {"AddCard(1, 2, 3, 4, 5, 'a.jpg', 6, 7)", "-1"},
        {"SetCard(3)", "-1"},
        {"GetNextCard()", "4294967295"},
        {"GetPrevCard()", "4294967295"},
        {"SetCurChapter(0)", "-1"},
        {"SetCurSubChapter(1, 2)", "-1"},
        {"GetCard(3)", "-1"},
        {"CreatePrintManager()", "-1"},
        {"DestroyPrintManager()", "0"},
        {"CreatePrinter()", "-1"},
        {"PrintCard(3, 2)", "-1"},
        {"GetQuality()", "-1"},
    });
}

TEST_F(ScriptEncyclopediaApiTest, WithoutACoreEveryCallFails)
{
    // The core is taken away after Create, so the functions are still registered and must cope
    // with its absence themselves. GetString(7) turns empty although m_core still holds "Robin".
    m_fixture.Manager().SetCore(nullptr);
    RunCases({{"ShowBaseDoc('INDEX', 0)", "-1"}, {"CloseBaseDoc()", "-1"}, {"GetString(7)", ""},
              {"GetNextCard()", "4294967295"}, {"SetCurChapter(0)", "-1"}, {"GetGreyscale()", "-1"}});
}

TEST_F(ScriptEncyclopediaApiTest, PlainFunctionsLeaveWithTheScriptManager)
{
    // Seeing the functions present first gives the later "nil" its meaning: a misspelt name would
    // read "nil" from the start.
    for (const char* name : {"SetCurChapter", "SetCurSubChapter", "GetCard"})
        EXPECT_EQ(m_fixture.Eval(std::string("r = type(") + name + ")"), "function") << name;
    lua_State* L = m_fixture.Lua();
    // The comma operator runs the close call and then yields 0, the number of results a Lua C
    // function reports. Having no captures, the lambda converts to a plain function pointer, and
    // lua_cpcall runs it protected, so a Lua error comes back as a non-zero code.
    const lua_CFunction close = [](lua_State* state) { return CloseEncyclopediaFunctions(state), 0; };
    ASSERT_EQ(lua_cpcall(L, close, nullptr), 0);
    for (const char* name : {"SetCurChapter", "SetCurSubChapter", "GetCard"})
        EXPECT_EQ(m_fixture.Eval(std::string("r = type(") + name + ")"), "nil") << name;
}

TEST_F(ScriptEncyclopediaApiTest, BoundFunctionsCheckTheirArguments)
{
    // Here the answer is text to be found in the log, not the value of r. An argument of the wrong
    // type and a missing one are reported differently: 'table' against 'no value'.
    const Case kCases[] = {
        {"AddCard(1, 2, 3, 4, 5, {}, 6, 7)",
         "error in function 'AddCard'.\n     argument #6 is 'table'; 'string' expected.\n"},
        {"PrintCard(1)", "error in function 'PrintCard'.\n     argument #2 is 'no value'; 'number' expected.\n"},
    };
    for (const Case& c : kCases) {
        m_fixture.ClearLog();
        EXPECT_EQ(Run(c.call), "nil") << c.call;
        EXPECT_NE(m_fixture.Log().find(c.answer), std::string::npos) << c.call << "\n" << m_fixture.Log();
    }
}
