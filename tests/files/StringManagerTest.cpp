/*
 * Builds string tables in memory with CStringTableWriter, loads them into a CStringManager and
 * checks lookups by id. Damaged tables are made by changing a count or length, by cutting a built
 * table, or by writing the header bytes out by hand. The last test loads a table from disk through
 * a CFileManager instead.
 */
#include "files/FileManager.h"
#include "files/StringManager.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// Every byte of the literal, NULs included, but not its terminating NUL.
template <size_t N>
std::vector<uint8_t> Bytes(const char (&s)[N])
{
    // Built from a range because the tables contain NULs, where a C string would end.
    // "STRv02.00.00\0\0" has N = 15 and gives 14 bytes: the 12 of the magic and two more.
    return {s, s + N - 1};
}

TEST(StringManager, StringsAreStoredInIdOrderWhateverTheRecordOrder)
{
    CStringTableWriter w;
    w.Add(7, "seven", "v7.wav");
    w.Add(3, "three");
    // The explicit length 9 covers "five", the NUL and "tail"; without it the string would end at
    // the NUL and the case would test nothing.
    w.Add(5, std::string("five\0tail", 9), "v5.wav");
    CStringManager strings;
    ASSERT_TRUE(strings.Load(w.Build()));
    EXPECT_EQ(strings.GetString(3), "three");
    EXPECT_EQ(strings.GetString(5), "five");  // up to the first NUL
    EXPECT_EQ(strings.GetString(7), "seven");
    std::string text, voice = "kept";
    EXPECT_TRUE(strings.GetStrings(7, text, voice));
    EXPECT_EQ(voice, "v7.wav");
    // The voice still holds "v7.wav" here, so this shows that a record without a voice clears the
    // caller's string.
    EXPECT_TRUE(strings.GetStrings(3, text, voice));
    EXPECT_EQ(voice, "");
    EXPECT_FALSE(strings.GetStrings(4, text, voice));
    EXPECT_EQ(strings.GetString(4), "");
}

TEST(StringManager, IdZeroIsAlwaysEmptyAndTheLastDuplicateWins)
{
    CStringTableWriter w;
    w.Add(0, "zero");
    w.Add(9, "first");
    w.Add(9, "second");
    CStringManager strings;
    ASSERT_TRUE(strings.Load(w.Build()));
    EXPECT_EQ(strings.GetString(0), "");
    EXPECT_EQ(strings.GetString(9), "second");
    // Three records were added, but the count is 2.
    EXPECT_EQ(strings.GetCount(), 2u);
}

TEST(StringManager, DamagedTablesAreRefusedOrLoadWhatTheyHold)
{
    CStringTableWriter good;
    good.Add(1, "one");
    good.Add(2, "two");
    std::vector<uint8_t> truncated = good.Build();
    // The cut falls in the text of id 2, which must then read as empty and not as "tw", while id 1
    // stays readable.
    truncated.resize(truncated.size() - 2);  // "tw" lost its end

    CStringTableWriter hugeCount;
    hugeCount.Add(1, "one");
    hugeCount.SetCount(0xFFFFFFFF);
    CStringTableWriter longText;
    longText.Add(1, "one");
    // The text has 3 bytes, so a length of 70000 reaches far past the end of the table.
    longText.SetTextLength(1, 70000);
    CStringTableWriter empty;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
        const char* one;
        const char* two;
    };
    // The header is 12 bytes of magic, 4 unused and 4 of count. Once the magic is whole, a table
    // that ends anywhere before the end of the count loads as empty; the bytes 2, 0, 0 are not
    // taken as a count of 2.
    const Case cases[] = {
        {"empty table", empty.Build(), true, "", ""},
        {"partial magic", Bytes("STRv0"), false, "", ""},
        {"wrong magic", Bytes("STRv02.00.01\0\0\0\0\0\0\0\0"), false, "", ""},
        {"magic only", Bytes("STRv02.00.00"), true, "", ""},
        {"cut inside the unused value", Bytes("STRv02.00.00\0\0"), true, "", ""},
        {"no count", Bytes("STRv02.00.00\0\0\0\0"), true, "", ""},
        {"cut inside the count", Bytes("STRv02.00.00\0\0\0\0\2\0\0"), true, "", ""},
        {"huge count", hugeCount.Build(), false, "", ""},
        {"oversized length", longText.Build(), false, "", ""},
        {"truncated strings", truncated, true, "one", ""},
    };
    for (const Case& c : cases) {
        CStringManager strings;
        EXPECT_EQ(strings.Load(c.bytes), c.loads) << c.what;
        EXPECT_EQ(strings.GetString(1), c.one) << c.what;
        EXPECT_EQ(strings.GetString(2), c.two) << c.what;
        // Picks the rows that load without any strings; the truncated table is left out because id
        // 1 survives in it.
        if (c.loads && *c.one == 0)
            EXPECT_EQ(strings.GetCount(), 0u) << c.what;
    }
}

TEST(StringManager, LoadsThroughTheFileManager)
{
    CTemporaryFolder root;
    CStringTableWriter w;
    w.Add(12, "douze");
    const std::vector<uint8_t> bytes = w.Build();
    root.Write("CMN/CMN/Txt/demo.bin", std::string(bytes.begin(), bytes.end()));
    CFileManager files;
    files.SetRootPath(root.Path().c_str());
    // No install list is read here, so the manager works with an empty index.
    files.SetDeveloperMode(true);
    CStringManager strings;
    EXPECT_FALSE(strings.Load(files, ""));
    EXPECT_FALSE(strings.Load(files, "Txt\\missing.bin"));
    // Case and separator differ from the file on disk. The two refused loads before this must not
    // stop the same object from loading.
    ASSERT_TRUE(strings.Load(files, "txt\\DEMO.bin"));
    EXPECT_EQ(strings.GetString(12), "douze");
}

}  // namespace
