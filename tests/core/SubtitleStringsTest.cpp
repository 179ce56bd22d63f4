// Numbered subtitle blocks whose text is "@id" show the core's string of
// that id, as a line of its own.
#include "tests/core/CoreFixture.h"

#include "sound/SubtitleDisplay.h"
#include "tests/support/StringTableWriter.h"

#include <string>

TEST_F(CoreTest, ASubtitleOfAtAndAnIdShowsThatStringOfTheTable)
{
    CStringTableWriter strings;
    strings.Add(1313, "Disc %d");
    strings.Add(1042, "The hall remembers");
    const std::vector<uint8_t> table = strings.Build();
    WriteData("Txt/demo.bin", std::string(table.begin(), table.end()));
    // The core has to be created before the blocks are parsed, since Parse puts its strings into
    // the entries.
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters())) << Log();

    // Four cases: a known id, an unknown id, an id followed by words, and an "@" that is not at
    // the start.
    const std::string text = "1\r\n00:00:01,000 --> 00:00:02,500\r\n@1042\r\n\r\n"
                             "2\r\n00:00:03,000 --> 00:00:04,000\r\n@77\r\n\r\n"
                             "3\r\n00:00:05,000 --> 00:00:06,000\r\n@1042 and more\r\n\r\n"
                             "4\r\n00:00:07,000 --> 00:00:08,000\r\nPlain @1042\r\n";
    CSubtitleDisplay subtitles;
    subtitles.SetTimeBase(60.0f);
    subtitles.Parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    const auto& entries = subtitles.GetEntries();
    ASSERT_EQ(entries.size(), 4u);
    // A string from the table gets a line end of its own, while the plain text of the fourth block
    // is kept without one.
    EXPECT_EQ(entries[0].text, "The hall remembers\r\n");
    // Times are in seconds, so 00:00:02,500 becomes 2.5.
    EXPECT_FLOAT_EQ(entries[0].start, 1.0f);
    EXPECT_FLOAT_EQ(entries[0].end, 2.5f);
    EXPECT_EQ(entries[1].text, "\r\n") << "an id the table has not shows an empty line";
    EXPECT_EQ(entries[2].text, "The hall remembers\r\n") << "the id is the number after '@'";
    EXPECT_EQ(entries[3].text, "Plain @1042") << "only a text that starts with '@'";
}
