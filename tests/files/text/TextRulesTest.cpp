/*
 * Tests where each set of line-breaking rules splits a paragraph that is too long for its line.
 * FindBreak gets the start of the paragraph and the overflow position; it returns the start of the
 * break and sets the number of separator bytes to drop there. A table drives all five rule sets,
 * with Make building the rules and CodePageOf naming the code page in which the bytes are read. A
 * last test changes the font's separator.
 */
#include "files/text/TextEastAsianRules.h"
#include "files/text/TextFont.h"
#include "files/text/TextWesternRules.h"
#include "platform/CodePage.h"

#include "tests/support/CodePageScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Make and CodePageOf both treat a value they do not list as Western, so a new rule set needs a
// case in each.
enum class Rules { Western, Japanese, Korean, SimplifiedChinese, TraditionalChinese };

struct Case {
    Rules rules;
    const char* paragraph;
    // A byte offset. In "hello world" 9 means that the 'r' at 8 no longer fits; with three
    // two-byte characters 6 means that the third, at 4, does not.
    int overflow;  // the character after the first one that does not fit
    // A byte offset as well; 0, the start of the paragraph, means that no break was found.
    int expectBreak;
    int expectSkip;
    const char* what;
};

// In "aa bb !" the space at 5 is passed over because the mark would start a line, so the break is
// at 2. A hanging mark puts the break behind itself (6 of 6 bytes). A mark that cannot hang takes
// its neighbour along: "ab)" breaks at 1. An opening bracket may not end a line, so the break
// comes before it.
const Case kCases[] = {
    {Rules::Western, "hello world", 9, 5, 1, "breaks after the first word"},
    {Rules::Western, "ab  cd", 5, 2, 2, "skips the whole run of spaces"},
    {Rules::Western, "ab cd", 3, 2, 1, "overflowing at the space"},
    {Rules::Western, "ab\tcd", 5, 2, 1, "breaks at a tab"},
    {Rules::Western, "aa bb !", 7, 2, 1, "a mark stays with its word"},
    {Rules::Western, "aa bb :", 7, 2, 1, "colon stays with its word"},
    {Rules::Western, "bb !", 4, 0, 0, "a mark with no earlier space has no break"},
    {Rules::Western, "abcdef", 4, 0, 0, "no separator, no break"},
    {Rules::Western, "a", 0, 0, 0, "nothing overflows"},
    // Shift-JIS: a = 82A0, i = 82A2, full stop 8142, opening bracket 8175, small a 8340.
    {Rules::Japanese, "\x82\xa0\x82\xa2\x81\x42", 6, 6, 0, "the full stop hangs"},
    {Rules::Japanese, "\x82\xa0\x81\x75\x82\xa2", 6, 2, 0, "an opening bracket moves down"},
    {Rules::Japanese, "\x82\xa0\x82\xa2\x83\x40", 6, 2, 0, "small kana takes the character before"},
    {Rules::Japanese, "ab,", 3, 3, 0, "an ASCII comma hangs"},
    {Rules::Japanese, "\x82\xa0\x82\xa2\x82\xa0", 6, 4, 0, "any two characters may break"},
    {Rules::Korean, "ab,", 3, 1, 0, "nothing hangs in Korean"},
    {Rules::Korean, "ab)", 3, 1, 0, "a closing parenthesis takes the character before"},
    {Rules::Korean, "))))", 3, 0, 0, "closing marks only: no break"},
    {Rules::SimplifiedChinese, "ab\xa1\xa3", 4, 1, 0, "a wide full stop does not hang: it takes the character before"},
    {Rules::SimplifiedChinese, "ab.", 3, 3, 0, "an ASCII full stop hangs"},
    {Rules::TraditionalChinese, "ab\xa1\x5d" "c", 5, 2, 0, "an opening parenthesis moves down"},
};

int CodePageOf(Rules rules)
{
    switch (rules) {
    case Rules::Japanese: return 932;
    case Rules::Korean: return 949;
    case Rules::SimplifiedChinese: return 936;
    case Rules::TraditionalChinese: return 950;
    default: return 1252;
    }
}

std::unique_ptr<CTextRules> Make(Rules rules, const CTextFont& font)
{
    switch (rules) {
    case Rules::Japanese: return std::make_unique<CTextJapaneseRules>(font);
    case Rules::Korean: return std::make_unique<CTextKoreanRules>(font);
    case Rules::SimplifiedChinese: return std::make_unique<CTextSimplifiedChineseRules>(font);
    case Rules::TraditionalChinese: return std::make_unique<CTextTraditionalChineseRules>(font);
    default: return std::make_unique<CTextWesternRules>(font);
    }
}

TEST(TextRules, FindBreak)
{
    // No font is selected, so the Western cases break at the separator that a new CTextFont starts
    // with.
    CTextFont font;
    for (const Case& c : kCases) {
        CodePageScope scope(CodePageOf(c.rules));
        const std::string paragraph = c.paragraph;
        // Starts at -1, so an expected 0 proves that FindBreak wrote the value.
        int skip = -1;
        // The rules object is gone after this statement. The result points into paragraph, so it
        // can still be used.
        const char* at = Make(c.rules, font)->FindBreak(paragraph.c_str(), paragraph.c_str() + c.overflow, skip);
        EXPECT_EQ(at - paragraph.c_str(), c.expectBreak) << c.what;
        EXPECT_EQ(skip, c.expectSkip) << c.what;
    }
}

// The '_' at 2 is chosen although the space at 5 lies closer to the overflow: with another
// separator set, a space no longer breaks the line.
TEST(TextRules, WesternBreaksAtTheFontsBreakCharacter)
{
    CTextFont font;
    font.separator = '_';
    const std::string paragraph = "ab_cd ef";
    int skip = 0;
    const char* at = CTextWesternRules(font).FindBreak(paragraph.c_str(), paragraph.c_str() + 8, skip);
    EXPECT_EQ(at - paragraph.c_str(), 2);
    EXPECT_EQ(skip, 1);
}

}  // namespace
