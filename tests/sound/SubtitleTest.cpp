/*
 * Parses subtitle text from memory and checks the entries it yields: CSubtitleDisplay reads
 * numbered blocks with a time line, CSubtitle reads single lines with times in braces. Parsed sets
 * the time base and then parses, for either class. GetText is tested with a run of times, since
 * the display keeps a position that moves on between calls and its answer depends on the calls
 * before.
 */
#include "sound/Subtitle.h"
#include "sound/SubtitleDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename Format>
Format Parsed(const std::string& text, float base = 60.0f)
{
    Format subtitles;
    // Must come before Parse, which uses the base to turn clock times into numbers.
    subtitles.SetTimeBase(base);
    subtitles.Parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return subtitles;
}

const char kTwoBlocks[] =
    "1\r\n00:00:05,500 --> 00:00:07,000\r\nHello\r\nWorld\r\n\r\n"
    "2\r\n00:01:02,250 --> 01:00:00,000\r\nBye\r\n";

}  // namespace

TEST(SubtitleTest, BlocksGiveTimesInTheBaseAndTextLinesJoinedByCrLf)
{
    const CSubtitleDisplay subtitles = Parsed<CSubtitleDisplay>(kTwoBlocks);
    const auto& entries = subtitles.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FLOAT_EQ(entries[0].start, 5.5f);
    EXPECT_FLOAT_EQ(entries[0].end, 7.0f);
    EXPECT_EQ(entries[0].text, "Hello\r\nWorld");
    // Minutes count one base and hours the base squared: 1 * 60 + 2.25 = 62.25, and one hour is 60
    // * 60 = 3600. With base 100 the same start becomes 100 + 2.25 = 102.25.
    EXPECT_FLOAT_EQ(entries[1].start, 62.25f);
    EXPECT_FLOAT_EQ(entries[1].end, 3600.0f);
    EXPECT_EQ(entries[1].text, "Bye");
    // The default base 100 does not give seconds.
    const CSubtitleDisplay hundred = Parsed<CSubtitleDisplay>(kTwoBlocks, 100.0f);
    EXPECT_FLOAT_EQ(hundred.GetEntries()[1].start, 102.25f);
}

TEST(SubtitleTest, LineFeedsAloneReadLikeCarriageReturnLineFeeds)
{
    std::string lf = kTwoBlocks;
    for (size_t at; (at = lf.find('\r')) != std::string::npos;)
        lf.erase(at, 1);
    // The entries are copied because the parsed object is a temporary that dies at the end of the
    // statement; a reference would dangle.
    const auto a = Parsed<CSubtitleDisplay>(kTwoBlocks).GetEntries();
    const auto b = Parsed<CSubtitleDisplay>(lf).GetEntries();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start, b[i].start);
        EXPECT_EQ(a[i].end, b[i].end);
        // The text still has CR LF between its lines although the input has no CR, so the parser
        // writes the break itself.
        EXPECT_EQ(a[i].text, b[i].text);
    }
}

TEST(SubtitleTest, BoundsAreExclusiveAndEntriesArePassedForwardOnly)
{
    CSubtitleDisplay subtitles = Parsed<CSubtitleDisplay>(kTwoBlocks);
    struct Step {
        float t;
        const char* text;
    };
    // The order matters: each step starts from the position the one before left, and the two calls
    // at 62.5 differ for that reason.
    const Step steps[] = {
        {1.0f, ""},                // before the first entry
        {5.5f, ""},                // its start is outside
        {6.0f, "Hello\r\nWorld"},  // inside
        {7.0f, ""},                // its end is outside, and nothing moves on yet
        {62.5f, ""},               // past the end: moves on, answers nothing this time
        {62.5f, "Bye"},            // the next entry from the next call on
        {6.0f, ""},                // never backwards
    };
    for (const Step& step : steps)
        EXPECT_EQ(subtitles.GetText(step.t), step.text) << step.t;
    // Goes back to the first entry, so the time refused in the last step is answered again.
    subtitles.Rewind();
    EXPECT_EQ(subtitles.GetText(6.0f), "Hello\r\nWorld");
}

TEST(SubtitleTest, EmptyAndMalformedFiles)
{
    EXPECT_TRUE(Parsed<CSubtitleDisplay>("").GetEntries().empty());
    EXPECT_TRUE(Parsed<CSubtitle>("").GetEntries().empty());
    // A time line that does not read stops the file after that entry.
    const auto broken = Parsed<CSubtitleDisplay>("1\r\nxx:00 --> 00\r\nLost\r\n\r\n" + std::string(kTwoBlocks));
    // The entry with the unreadable time is still counted; the two good blocks behind it are not
    // reached.
    EXPECT_EQ(broken.GetEntries().size(), 1u);
    // A truncated block keeps what it read.
    const auto cut = Parsed<CSubtitleDisplay>("1\r\n00:00:01,000 --> 00:00:02,000\r\nOnly");
    ASSERT_EQ(cut.GetEntries().size(), 1u);
    EXPECT_EQ(cut.GetEntries()[0].text, "Only");
}

TEST(SubtitleTest, TheLineFormatTakesTimesAsTheyAreAndBarsAsLineBreaks)
{
    // Parsed passes a base of 60 here too, but 12.5 stays 12.5. The first line ends in CR LF and
    // the second in LF alone, and neither ending stays in the text.
    const CSubtitle subtitles = Parsed<CSubtitle>("{12.5}{15}Hello|world\r\n{16}{18}Again\n");
    const auto& entries = subtitles.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FLOAT_EQ(entries[0].start, 12.5f);
    EXPECT_FLOAT_EQ(entries[0].end, 15.0f);
    // A bar becomes a lone LF, unlike the CR LF that CSubtitleDisplay puts between lines.
    EXPECT_EQ(entries[0].text, "Hello\nworld");
    EXPECT_EQ(entries[1].text, "Again");
}
