/*
 * Checks the process helpers against the real file system, environment and exit path. A folder
 * that exists is used as given; a missing one is replaced by a folder made under XDG_DATA_HOME.
 */
#include "platform/Process.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Process, ExecutablePathNamesThisProgram)
{
    EXPECT_EQ(std::filesystem::path(Platform::ExecutablePath()).filename(), "test_platform");
}

TEST(Process, WritablePathFallsBackToTheUserDataFolder)
{
    CTemporaryFolder folder;
    EXPECT_EQ(Platform::WritablePath(folder.Path().string(), "report.log"), folder.File("report.log"));

    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv; previous still tells an unset
    // variable from an empty one.
    const std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
    EXPECT_EQ(Platform::WritablePath(folder.File("missing/folder"), "report.log"), folder.File("data/ondrel/report.log"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("data/ondrel")));
    if (previous)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(ProcessDeathTest, ExitProcessRunsExitHandlersAndUsesTheCode)
{
    // The block runs in a child process, so the test run outlives the exit.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("handler ran", stderr); });
            Platform::ExitProcess(7);
        },
        ::testing::ExitedWithCode(7), "handler ran");
}
