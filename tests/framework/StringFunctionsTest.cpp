/*
 * Checks the helpers that split and join paths, cut text into tokens and change letter case. Both
 * kinds of slash count as separators, and the results keep the slashes as they were written.
 * Tokenize returns a token together with the position to continue from, so a caller can feed that
 * position back in until it becomes -1.
 */
#include "framework/Path.h"
#include "framework/StringFunctions.h"

#include <gtest/gtest.h>

TEST(Path, TakesPathsApart)
{
    struct Case { const char* path; const char* fileName; const char* directory; const char* extension; const char* noExtension; };
    // The directory keeps its closing slash, so directory plus file name gives the path again.
    // Only a dot after the last slash starts an extension: dir.v2\file has none. Of several dots
    // the last one counts, and a final dot is removed although the extension is empty.
    const Case kCases[] = {
        {"Scp\\Global.scp", "Global.scp", "Scp\\", "scp", "Scp\\Global"},
        {"a/b\\c.txt", "c.txt", "a/b\\", "txt", "a/b\\c"},
        {"a\\b/c", "c", "a\\b/", "", "a\\b/c"},
        {"folder.d/", "", "folder.d/", "", "folder.d/"},
        {"name", "name", "", "", "name"},
        {"x.tar.gz", "x.tar.gz", "", "gz", "x.tar"},
        {"dir.v2\\file", "file", "dir.v2\\", "", "dir.v2\\file"},
        {"file.", "file.", "", "", "file"},
        {"", "", "", "", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CPath::FileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(CPath::Directory(c.path), c.directory) << c.path;
        EXPECT_EQ(CPath::Extension(c.path), c.extension) << c.path;
        EXPECT_EQ(CPath::RemoveExtension(c.path), c.noExtension) << c.path;
    }
}

TEST(Path, JoinAddsASlashOnlyWhenNeeded)
{
    EXPECT_EQ(CPath::Join("", "a"), "a");
    EXPECT_EQ(CPath::Join("d", "a"), "d/a");
    EXPECT_EQ(CPath::Join("d/", "a"), "d/a");
    EXPECT_EQ(CPath::Join("d\\", "a"), "d\\a");
}

TEST(StringFunctions, Tokenize)
{
    struct Case { const char* text; int start; const char* token; int next; };
    // A start that is negative, at the end or beyond it gives an empty token and -1, so no start
    // reads outside the text. A leading delimiter also gives an empty token, but with a next
    // position of 1, so callers must test the position and not the token to know when to stop.
    const Case kCases[] = {
        {"a,b;c", 0, "a", 2},
        {"a,b;c", 2, "b", 4},
        {"a,b;c", 4, "c", -1},
        {"abc,", 0, "abc", -1},   // the only delimiter is the last character
        {",x", 0, "", 1},
        {"abc", -1, "", -1},
        {"abc", 3, "", -1},
        {"abc", 9, "", -1},
    };
    for (const Case& c : kCases) {
        const auto [token, next] = Tokenize(c.text, ",;", c.start);
        EXPECT_EQ(token, c.token) << c.text << " @" << c.start;
        EXPECT_EQ(next, c.next) << c.text << " @" << c.start;
    }
}

TEST(StringFunctions, Case)
{
    EXPECT_EQ(ToUpper("Scp\\global.Scp"), "SCP\\GLOBAL.SCP");
    EXPECT_EQ(ToLower("ABC-1"), "abc-1");
    // The Make functions change the string in place, while ToUpper and ToLower return the result.
    std::string text = "MiXed";
    MakeUpper(text);
    EXPECT_EQ(text, "MIXED");
    MakeLower(text);
    EXPECT_EQ(text, "mixed");
}
