/*
 * Writes small install lists to a temporary folder, has a CFileManager read them, and compares the
 * resulting index with the expected entries. A file statement adds to the index, and one without
 * numbers takes those of the statement before it, so the order of lines matters. The manager takes
 * a list only while its index is empty, which is why the table tests build a new folder and
 * manager for each case. The last test calls the add methods directly, without a list.
 */
#include "files/FileManager.h"
#include "files/InstallList.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// The entry wanted for one name once the list is read. The discs are compared in order, so {1, 2}
// is not {2, 1}; with no discs wanted, inBigFile is not compared.
struct Expect {
    const char* name;
    std::vector<uint8_t> discs;  // empty: not in the index
    uint8_t inBigFile;
};

struct Case {
    const char* what;
    const char* list;
    // What ReadListFile must return. The files are checked even when it is false, since lines
    // before the failing one stay in the index.
    bool ok;
    std::vector<Expect> files;
};

TEST(InstallList, StatementsFillTheIndex)
{
    // In the inheritance row "a" takes 1,1 from the archive statement, "b" gives 0,0, and "c" then
    // takes 0,0 from "b". An unmatched line ends the reading without failing it: the well-formed
    // "b" after the misplaced blank is absent, yet the result is true. A repeated name keeps its
    // first archive flag, so "A" with 255,1 leaves 0. A name first added with 254 gets flag 1
    // although its line says 0.
    const Case cases[] = {
        {"empty list", "", true, {}},
        {"only a name: hard disk, loose", "AddFile(\"Scp\\A.scp\")\n", true, {{"SCP\\A.SCP", {255}, 0}}},
        {"numbers inherited from the archive statement",
         "AddBigFile(\"cmn_cmn.bf\",1,1)\nAddFile(\"a\")\nAddFile(\"b\",0,0)\nAddFile(\"c\")\n",
         true,
         {{"a", {1}, 1}, {"b", {0}, 0}, {"c", {0}, 0}}},
        {"blanks before numbers", "AddFile(\"a\", 2,  1)\n", true, {{"a", {2}, 1}}},
        {"a blank elsewhere does not match", "AddFile( \"a\",2,1)\nAddFile(\"b\",2,1)\n", true, {{"a", {}, 0}, {"b", {}, 0}}},
        {"CR LF lines", "AddFile(\"a\",1,0)\r\nAddFile(\"b\",2,1)\r\n", true, {{"a", {1}, 0}, {"b", {2}, 1}}},
        {"the last line needs its line end", "AddFile(\"a\",1,0)\nAddFile(\"b\",1,0)", true, {{"a", {1}, 0}, {"b", {}, 0}}},
        {"disc 3 fails the list", "AddBigFile(\"x.bf\",3,0)\nAddFile(\"a\",1,0)\n", false, {{"a", {}, 0}}},
        {"an archive statement after the files ends the list",
         "AddFile(\"a\",255,0)\nAddBigFile(\"x.bf\",0,0)\nAddFile(\"b\",255,0)\n",
         true,
         {{"a", {255}, 0}, {"b", {}, 0}}},
        {"255 replaces the discs", "AddFile(\"a\",1,0)\nAddFile(\"A\",255,1)\n", true, {{"a", {255}, 0}}},
        {"discs add up", "AddFile(\"a\",1,0)\nAddFile(\"a\",2,0)\n", true, {{"a", {1, 2}, 0}}},
        {"the patch is kept over 255", "AddFile(\"a\",254,0)\nAddFile(\"a\",255,0)\nAddFile(\"a\",1,0)\n", true,
         {{"a", {254, 1}, 1}}},
        {"254 replaces all", "AddFile(\"a\",0,0)\nAddFile(\"a\",2,0)\nAddFile(\"a\",254,0)\n", true, {{"a", {254}, 0}}},
        {"an unknown disc byte fails the list", "AddFile(\"a\",1,0)\nAddFile(\"b\",7,0)\n", false, {{"a", {1}, 0}}},
        {"version then files", "SetGameVersion(1.2.3)\nAddFile(\"a\",0,1)\n", true, {{"a", {0}, 1}}},
    };
    for (const Case& c : cases) {
        CTemporaryFolder root;
        root.Write("CMN/CMN/INS/Install.ins", c.list);
        CFileManager files;
        files.SetRootPath(root.Path().c_str());
        EXPECT_EQ(files.ReadListFile("INS\\Install.ins"), c.ok) << c.what;
        for (const Expect& e : c.files) {
            const std::optional<CFileEntry> entry = files.FindEntry(e.name);
            EXPECT_EQ(entry.has_value(), !e.discs.empty()) << c.what << ": " << e.name;
            // Leaves before the optional is dereferenced; a wrongly absent entry has already been
            // reported by the line above.
            if (!entry || e.discs.empty())
                continue;
            EXPECT_EQ(entry->discs, e.discs) << c.what << ": " << e.name;
            EXPECT_EQ(entry->inBigFile, e.inBigFile) << c.what << ": " << e.name;
        }
    }
}

TEST(InstallList, VersionLineIsReadFirst)
{
    struct VersionCase {
        const char* list;
        std::optional<std::array<int, 3>> version;
    };
    // Numbers left out become 0, so "4" reads as 4.0.0. A version statement after a file statement
    // is not taken.
    const VersionCase cases[] = {
        {"SetGameVersion(1.2.3)\n", std::array<int, 3>{1, 2, 3}},
        {"SetGameVersion(4)\n", std::array<int, 3>{4, 0, 0}},
        {"SetGameVersion(5.6.7)", std::array<int, 3>{5, 6, 7}},  // counts without a line end
        {"SetGameVersion()\n", std::nullopt},
        {"AddFile(\"a\")\nSetGameVersion(1.2.3)\n", std::nullopt},
    };
    for (const VersionCase& c : cases) {
        CTemporaryFolder root;
        root.Write("CMN/CMN/INS/Install.ins", c.list);
        CFileManager files;
        files.SetRootPath(root.Path().c_str());
        // The read succeeds in every row, so a list without a usable version is still a valid
        // list.
        EXPECT_TRUE(files.ReadListFile("INS\\Install.ins")) << c.list;
        EXPECT_EQ(files.GetListVersion(), c.version) << c.list;
    }
}

TEST(InstallList, FoundInTheLanguageAndQualityFoldersAndReadOnce)
{
    // Both folders hold the list under different file names, so the entry found tells which was
    // read. The spelling differs in case from the name requested, which must not matter.
    CTemporaryFolder root;
    root.Write("loc/uk/low/ins/install.INS", "AddFile(\"uk\",255,0)\n");
    root.Write("CMN/CMN/INS/Install.ins", "AddFile(\"common\",255,0)\n");
    CFileManager files;
    files.SetRootPath(root.Path().c_str());
    // Language and quality choose the folder searched first, so they are set before the read.
    files.SetLanguage(1);
    files.SetQuality(1);
    EXPECT_TRUE(files.ReadListFile("INS\\Install.ins"));
    EXPECT_TRUE(files.FindEntry("uk"));
    EXPECT_FALSE(files.FindEntry("common"));
    EXPECT_FALSE(files.ReadListFile("INS\\Install.ins"));  // the index is filled already
    EXPECT_FALSE(files.ReadListFile(nullptr));

    // A second manager is needed: the first has a filled index and would refuse any list, whatever
    // its name.
    CFileManager missing;
    missing.SetRootPath(root.Path().c_str());
    EXPECT_FALSE(missing.ReadListFile("INS\\Other.ins"));
    // In developer mode a missing list counts as success. The failed read before it left the index
    // empty, so the same manager can try again.
    missing.SetDeveloperMode(true);
    EXPECT_TRUE(missing.ReadListFile("INS\\Other.ins"));
}

TEST(InstallList, AddCallsRefuseWhatTheListCannotHold)
{
    CFileManager files;
    EXPECT_FALSE(files.AddBigFile(nullptr, 0, 0));
    EXPECT_FALSE(files.AddBigFile("x.bf", 3, 0));
    EXPECT_FALSE(files.AddBigFile("x.bf", -1, 0));
    EXPECT_TRUE(files.AddBigFile("x.bf", 2, 1));
    EXPECT_FALSE(files.AddFile(nullptr, 0, 0));
    EXPECT_FALSE(files.AddFile("a", 3, 0));
    EXPECT_FALSE(files.AddFile("a", 253, 0));
    EXPECT_TRUE(files.AddFile("a", 254, 0));
    // The lookup ignores case, and the flag is 1 although AddFile was given 0.
    EXPECT_EQ(files.FindEntry("A")->inBigFile, 1);
}

}  // namespace
