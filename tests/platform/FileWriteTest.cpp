/*
 * Checks that a rename refuses a name already taken and leaves both files as they were.
 */
#include "platform/FileWrite.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(FileWriteTest, ARenameNeverReplacesAnExistingName)
{
    CTemporaryFolder folder;
    const std::string from = folder.Write("a.cfg", "new");
    const std::string taken = folder.Write("a.cfg.bak", "old");
    EXPECT_FALSE(Platform::RenameFileNoReplace(from, taken));
    EXPECT_EQ(folder.Read("a.cfg.bak"), "old");
    EXPECT_EQ(folder.Read("a.cfg"), "new");

    // The refused rename kept the source, so it can move to a free name now; a further attempt
    // must fail because the source is gone.
    const std::string free = folder.File("b.cfg");
    EXPECT_TRUE(Platform::RenameFileNoReplace(from, free));
    EXPECT_EQ(folder.Read("b.cfg"), "new");
    EXPECT_FALSE(Platform::FileExists(from));
    EXPECT_FALSE(Platform::RenameFileNoReplace(from, folder.File("c.cfg"))) << "nothing to rename";
}

}  // namespace
