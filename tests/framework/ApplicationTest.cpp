/*
 * Checks how a command line is split into arguments and in which order the application's callbacks
 * run. ApplicationMain ends the process, so those tests run it in a child through EXPECT_EXIT and
 * read the child's stderr as a trace. Callbacks and arguments are process-wide state, but what a
 * child sets does not reach the parent, which is why the accessor tests can still expect no
 * arguments.
 */
#include "framework/Application.h"
#include "framework/Exception.h"
#include "framework/TaskList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

using Args = std::vector<std::string>;

}  // namespace

TEST(SplitCommandLine, Table)
{
    struct Case { const char* line; Args expected; };
    // A quote groups only where an argument starts, and its closing quote ends that argument, so
    // "ab"cd gives two. Inside a bare word quotes are just dropped: x"y z" splits at the space
    // into xy and z. Backslashes are ordinary characters.
    const Case kCases[] = {
        {"", {}},
        {" \t  \t", {}},
        {"game.exe", {"game.exe"}},
        {"  a\tb   c \t ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"a\tb\"", {"a\tb"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"unclosed arg", {"unclosed arg"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"x\"y z\"", {"xy", "z"}},
        {"a\"\"b", {"ab"}},
        {"\"C:\\Program Files\\game.exe\" -w", {"C:\\Program Files\\game.exe", "-w"}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << "[" << c.line << "]";
}

TEST(SplitCommandLine, KeepsAtMost256Arguments)
{
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += std::to_string(i) + " ";
    // Of the numbers 0 to 299 the first 256 are kept, so the last is 255; the surplus is dropped
    // without an error.
    const Args arguments = SplitCommandLine(line);
    ASSERT_EQ(arguments.size(), kMaxArguments);
    EXPECT_EQ(arguments.back(), "255");
}

namespace {

// EXPECT_EXIT matches its pattern against stderr, so the trace has to go there and be out before
// the process exits.
void Print(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// Binds the callbacks that print what runs, then enters the framework main.
[[noreturn]] void RunApplication(std::function<void()> initialize, bool withExceptionCallback = true)
{
    SetInitializeCallback([initialize](CApplication&) {
        Print("init;");
        initialize();
    });
    SetTerminateCallback([](CApplication&) { Print("terminate;"); });
    if (withExceptionCallback)
        SetExceptionCallback([](const std::exception& e) { Print("exception:"); Print(e.what()); });
    char program[] = "game";
    char* arguments[] = {program, nullptr};
    // Has to end the process itself, as returning from a [[noreturn]] function is undefined.
    CApplication().ApplicationMain(1, arguments);
}

}  // namespace

TEST(ApplicationMainDeathTest, NormalEndRunsLoopThenTerminateAndExitsZero)
{
    EXPECT_EXIT(RunApplication([] {
                    // Static, because the loop steps the task after this callback has returned.
                    // Stopping it in its first step lets the loop end.
                    static CTask task;
                    task.SetStepCallback([](CTask& t) { Print("step;"); t.Stop(); });
                    task.Start();
                }),
                ::testing::ExitedWithCode(0), "^init;step;terminate;$");
}

TEST(ApplicationMainDeathTest, EscapingExceptionGoesToTheExceptionCallbackOnly)
{
    // The pattern is anchored at both ends, so a "terminate;" in the trace would fail the test.
    EXPECT_EXIT(RunApplication([] { throw Ondrel::CException("broken"); }),
                ::testing::ExitedWithCode(0), "^init;exception:broken$");
}

TEST(ApplicationMainDeathTest, EscapingExceptionWithoutCallbackStillExitsZero)
{
    EXPECT_EXIT(RunApplication([] { throw std::runtime_error("x"); }, false),
                ::testing::ExitedWithCode(0), "^init;$");
}

TEST(ApplicationMainDeathTest, TerminateApplicationRunsTerminateAndUsesItsCode)
{
    EXPECT_EXIT(RunApplication([] { CApplication().TerminateApplication(3); }),
                ::testing::ExitedWithCode(3), "^init;terminate;$");
}

TEST(ApplicationMainDeathTest, ArgumentsAreKeptForTheAccessors)
{
    EXPECT_EXIT(RunApplication([] {
                    Print(std::to_string(GetArgumentCount()).c_str());
                    Print(GetArgument(0).c_str());
                    Print(std::to_string(FindArgument("game")).c_str());
                    Print(std::to_string(FindArgument("GAME")).c_str());
                    // Indices out of range, 1 and -1, give empty strings, hence the bare brackets
                    // in the pattern. The -1 before them is the failed search for "GAME": the
                    // search is case-sensitive.
                    Print(("[" + GetArgument(1) + GetArgument(-1) + "];").c_str());
                }),
                ::testing::ExitedWithCode(0), "^init;1game0-1\\[\\];terminate;$");
}

TEST(ApplicationAccessors, BeforeApplicationMainThereAreNoArguments)
{
    EXPECT_EQ(GetArgumentCount(), 0);
    EXPECT_EQ(FindArgument("x"), -1);
    EXPECT_EQ(GetArgument(0), "");
    EXPECT_EQ(GetEnvironmentString("ONDREL_SURELY_UNSET_VARIABLE"), "");
}

TEST(ApplicationCallbacks, SettingAnEmptyCallbackClearsTheSlot)
{
    SetTerminateCallback([](CApplication&) {});
    EXPECT_TRUE(GetTerminateCallback());
    // Also leaves the slot empty for whatever test runs next in this process.
    SetTerminateCallback({});
    EXPECT_FALSE(GetTerminateCallback());
}
