/*
 * Exercises reading and writing of ini files through real files in a temporary folder. Reading is
 * checked against a table of lookups on one file, and writing by comparing the whole file text
 * afterwards, so that comments, blank lines, line endings and untouched keys count too.
 */
#include "platform/Profile.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

using Platform::GetProfileString;
using Platform::WriteProfileString;

TEST(Profile, ReadsWithWindowsRules)
{
    CTemporaryFolder folder;
    const std::string ini = folder.Write("config.ini",
        "top=outside\r\n"
        "[OPTION]\r\n"
        "LOG=1\r\n"
        "  Spaced Key  =  spaced value  \r\n"
        "; comment=no\r\n"
        "Quoted=\"a b\"\r\n"
        "Half=\"a b\r\n"
        "Equals=a=b\r\n"
        "Empty=\r\n"
        "Twice=first\r\n"
        "Twice=second\r\n"
        "[install]\r\n"
        "PATH=C:\\Game\r\n"
        "[Option]\r\n"
        "Later=hidden\r\n");
    // One lookup in the file above: section and key as the caller spells them, the default, and
    // the text that must come back.
    struct Case { const char* section; const char* key; const char* defaultValue; const char* expected; };
    // Names match in any case. A pair of quotes is stripped but a lone one stays, so Half keeps
    // its opening quote. An empty value beats the default, and a default loses its trailing blanks
    // as a value does.
    const Case kCases[] = {
        {"OPTION", "LOG", "", "1"},
        {"option", "log", "", "1"},
        {"OPTION", "spaced key", "", "spaced value"},
        {"OPTION", "; comment", "d", "d"},
        {"OPTION", "Quoted", "", "a b"},
        {"OPTION", "Half", "", "\"a b"},
        {"OPTION", "Equals", "", "a=b"},
        {"OPTION", "Empty", "d", ""},
        {"OPTION", "Twice", "", "first"},
        {"OPTION", "Missing", "fallback  ", "fallback"},
        {"INSTALL", "path", "", "C:\\Game"},
        {"OPTION", "Later", "none", "none"},   // only the first section of a name counts
        {"NOSECTION", "LOG", "x", "x"},
        {"OPTION", "top", "x", "x"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(GetProfileString(c.section, c.key, c.defaultValue, ini), c.expected)
            << c.section << "/" << c.key;
}

TEST(Profile, MissingFileGivesDefaultAndLongValuesAreCut)
{
    CTemporaryFolder folder;
    EXPECT_EQ(GetProfileString("A", "B", "dflt", folder.File("none.ini")), "dflt");
    const std::string ini = folder.Write("long.ini", "[A]\nB=" + std::string(400, 'x') + "\n");
    // 400 characters come back as 259: a long value is cut, not refused.
    EXPECT_EQ(GetProfileString("A", "B", "", ini), std::string(259, 'x'));
}

TEST(Profile, WritesReplaceInPlaceAndAppendNewKeysAndSections)
{
    CTemporaryFolder folder;
    const std::string ini = folder.Write("config.ini",
        "; settings\n[OPTION]\nLOG=0\nbFullScreen=1\n\n[INSTALL]\nPATH=.\n");
    EXPECT_TRUE(WriteProfileString("option", "log", "1", ini));
    EXPECT_TRUE(WriteProfileString("OPTION", "New", "v", ini));
    EXPECT_TRUE(WriteProfileString("Extra", "K", "w", ini));
    // LOG keeps the file's spelling though the caller wrote log. New goes after the last key,
    // before the blank line that closes the section, and a new section is set off by a blank line.
    EXPECT_EQ(folder.Read("config.ini"),
              "; settings\n[OPTION]\nLOG=1\nbFullScreen=1\nNew=v\n\n[INSTALL]\nPATH=.\n\n[Extra]\nK=w\n");
    EXPECT_EQ(GetProfileString("EXTRA", "k", "", ini), "w");
}

TEST(Profile, WriteKeepsCrLfAndCreatesAMissingFile)
{
    CTemporaryFolder folder;
    const std::string crlf = folder.Write("a.ini", "[S]\r\nA=1\r\n");
    EXPECT_TRUE(WriteProfileString("S", "B", "2", crlf));
    // The added line takes the CR LF of the file; a file made from nothing gets plain LF.
    EXPECT_EQ(folder.Read("a.ini"), "[S]\r\nA=1\r\nB=2\r\n");

    EXPECT_TRUE(WriteProfileString("S", "K", "v", folder.File("new.ini")));
    EXPECT_EQ(folder.Read("new.ini"), "[S]\nK=v\n");
}

TEST(Profile, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    CTemporaryFolder folder;
    EXPECT_FALSE(WriteProfileString("S", "K", "v", folder.File("no/such/folder/a.ini")));
    const std::string ini = folder.Write("a.ini", "[S]\nK=old\n");
    std::filesystem::create_directory(folder.File("blocked.ini"));  // a folder cannot be replaced by a file
    EXPECT_FALSE(WriteProfileString("S", "K", "new", folder.File("blocked.ini")));
    EXPECT_EQ(folder.Read("a.ini"), "[S]\nK=old\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    // The two entries are a.ini and the folder blocked.ini; a temporary left by the failed write
    // would make three.
    EXPECT_EQ(files, 2u);
}
