/*
 * Checks how names written the Windows way are turned into real paths below a root folder. Each
 * test creates files in a temporary folder, resolves names that differ in case, separators or
 * dots, and compares the result with the spelling on disk. Names that would leave the root must
 * yield no value, which differs from the empty name: that one resolves to the root itself.
 */
#include "platform/PathResolver.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

using Platform::ResolvePath;

TEST(PathResolver, MapsWindowsNamesUnderTheRoot)
{
    CTemporaryFolder folder;
    folder.Write("Scp/Global.scp", "");
    folder.Write("Datas/Level1/Decor.LVL", "");
    const std::string root = folder.Path().string();
    struct Case { const char* name; const char* expected; };  // nullptr: refused
    // Dots are resolved within the name: one that steps out and back in stays valid, while one
    // that climbs above the root at its end is refused.
    const Case kCases[] = {
        {"Scp\\Global.scp", "/Scp/Global.scp"},
        {"SCP\\GLOBAL.SCP", "/Scp/Global.scp"},
        {"scp/global.scp", "/Scp/Global.scp"},
        {"datas\\LEVEL1\\decor.lvl", "/Datas/Level1/Decor.LVL"},
        {"Datas\\.\\Level1\\..\\Level1\\decor.lvl", "/Datas/Level1/Decor.LVL"},
        {"scp\\\\global.scp", "/Scp/Global.scp"},
        {"Scp\\New.sav", "/Scp/New.sav"},          // missing last component kept as given
        {"NEWDIR\\x\\y.txt", "/NEWDIR/x/y.txt"},   // below a missing folder nothing is looked up
        {"", ""},
        {"..", nullptr},
        {"..\\outside.txt", nullptr},
        {"Scp\\..\\..\\outside.txt", nullptr},
        {"C:\\Windows\\win.ini", nullptr},
        {"c:relative", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
    };
    for (const Case& c : kCases) {
        const auto resolved = ResolvePath(root, c.name);
        if (!c.expected) {
            EXPECT_FALSE(resolved) << c.name << " -> " << resolved.value_or("");
            // A refused name has no value to compare, so the row ends here.
            continue;
        }
        ASSERT_TRUE(resolved) << c.name;
        EXPECT_EQ(*resolved, root + c.expected) << c.name;
    }
}

TEST(PathResolver, AcceptsAnAbsoluteNameOnlyUnderTheRoot)
{
    CTemporaryFolder folder;
    folder.Write("Scp/Global.scp", "");
    const std::string root = folder.Path().string();
    EXPECT_EQ(ResolvePath(root, root + "/scp/GLOBAL.scp").value_or(""), root + "/Scp/Global.scp");
    EXPECT_FALSE(ResolvePath(root, root + "x/Scp/Global.scp"));  // a sibling sharing the root's prefix
    EXPECT_FALSE(ResolvePath(root, root + "/../x"));
}

TEST(PathResolver, SeesFilesCreatedAfterAFolderWasListed)
{
    CTemporaryFolder folder;
    folder.Write("Txt/a.bin", "");
    const std::string root = folder.Path().string();
    EXPECT_EQ(ResolvePath(root, "TXT\\A.BIN").value_or(""), root + "/Txt/a.bin");
    // Nothing matches yet, so the last component keeps the caller's capitals.
    EXPECT_EQ(ResolvePath(root, "TXT\\B.BIN").value_or(""), root + "/Txt/B.BIN");
    folder.Write("Txt/b.bin", "");
    // The same name must now take the spelling on disk, so an earlier listing of the folder can't
    // be relied on.
    EXPECT_EQ(ResolvePath(root, "TXT\\B.BIN").value_or(""), root + "/Txt/b.bin");
    // Replacing the file with one differing only in case leaves the number of entries unchanged,
    // so a count alone wouldn't reveal it.
    std::filesystem::remove(folder.File("Txt/a.bin"));
    folder.Write("Txt/A.bin", "");
    EXPECT_EQ(ResolvePath(root, "txt\\a.BIN").value_or(""), root + "/Txt/A.bin");
}
