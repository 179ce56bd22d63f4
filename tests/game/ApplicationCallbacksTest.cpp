/*
 * Checks that binding fills the game's three application callbacks, and what reaches standard
 * error when a callback or the start-up fails. The binding is checked in the test process. The
 * reports go through EXPECT_EXIT, which runs each block in a child process and matches its exit
 * code and standard error, so the log and core state set there does not reach other tests.
 */
#include "framework/Application.h"
#include "core/Core.h"
#include "framework/Log.h"
#include "game/ApplicationCallbacks.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

TEST(ApplicationCallbacks, BindFillsTheThreeSlots)
{
    // Emptying the slots first keeps a binding made earlier from satisfying the checks.
    SetInitializeCallback({});
    SetTerminateCallback({});
    SetExceptionCallback({});
    Ondrel::BindApplicationCallbacks();
    EXPECT_TRUE(GetInitializeCallback());
    EXPECT_TRUE(GetTerminateCallback());
    EXPECT_TRUE(GetExceptionCallback());
}

TEST(ApplicationCallbacksDeathTest, ExceptionTextReachesTheLog)
{
    EXPECT_EXIT(
        {
            setenv("ONDREL_DEBUG_OUTPUT", "1", 1);
            SetLoggingEnabled(true);
            CreateLog(nullptr, false, true);
            Ondrel::OnException(std::runtime_error("Direct X (x) : y, Clear\n"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Direct X \\(x\\) : y, Clear\n$");
}

TEST(StartupFailureDeathTest, ThePlayerIsToldWhyOnStandardErrorAndTheExitCodeSaysFailure)
{
    // The pattern is anchored at both ends, so the second cause may neither replace the first nor
    // add a line. The literal 1 also pins kStartupFailureExitCode.
    EXPECT_EXIT(
        {
            CCore::GetInstance()->NoteStartupFailure("the data folder does not exist: /nowhere");
            CCore::GetInstance()->NoteStartupFailure("a later cause");
            Ondrel::ReportStartupFailure();
            std::exit(Ondrel::kStartupFailureExitCode);
        },
        ::testing::ExitedWithCode(1), "^The game could not start: the data folder does not exist: /nowhere\n$");
}

TEST(StartupFailureDeathTest, WithNoCauseTheLineNamesTheLogThatSaysWhere)
{
    CTemporaryFolder folder;
    // The path is made in the parent because the expected pattern needs it too.
    const std::string log = folder.File("report.log");
    EXPECT_EXIT(
        {
            SetLoggingEnabled(true);
            CreateLog(log.c_str(), true, false);
            Ondrel::ReportStartupFailure();
            std::exit(Ondrel::kStartupFailureExitCode);
        },
        ::testing::ExitedWithCode(1), "^The game could not start: start-up failed; the log " + log + " says where\n$");
}

TEST(StartupFailureDeathTest, AnEscapedExceptionIsTheCauseWhenTheCoreNotedNone)
{
    // Nothing is noted in the core here, so the argument becomes the cause.
    EXPECT_EXIT(
        {
            Ondrel::ReportStartupFailure("Direct X (D3DERR_NOTAVAILABLE) : Not available, Reset");
            std::exit(Ondrel::kStartupFailureExitCode);
        },
        ::testing::ExitedWithCode(1), "^The game could not start: Direct X \\(D3DERR_NOTAVAILABLE\\) : Not available, Reset\n$");
}
