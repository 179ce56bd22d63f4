/*
 * Selects fixed-width fonts into a recording fake device and checks what CTextFont makes of them:
 * which line-breaking rules and which drawing strategy it picks, and what that strategy then
 * computes. Control runs from Select, which reads the font's character set and metrics, to
 * Strategy(), whose ComputeAdvances, Measure and Draw take the device and a byte string. The
 * expected pixel values follow from glyphs that are 10 pixels wide for one byte and 20 for a pair
 * unless a test sets other widths. Select must come before any use of the strategy, and the tests
 * for two-byte text hold a matching code page while they run.
 */
#include "files/text/TextAbcStrategy.h"
#include "files/text/TextEastAsianRules.h"
#include "files/text/TextExtentStrategy.h"
#include "files/text/TextFont.h"
#include "files/text/TextManager.h"
#include "files/text/TextPlacementStrategy.h"
#include "files/text/TextWesternRules.h"
#include "platform/CodePage.h"
#include "tests/support/FixedWidthTextDevice.h"

#include "tests/support/CodePageScope.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

// One bit for each of the three predicates checked in the loop. A row with kNone demands that all
// three return false, so a character set that wrongly gains a flag fails too.
enum Flags { kNone = 0, kDoubleByte = 1, kRightToLeft = 2, kThai = 4 };

TEST(TextFont, CharacterSetChoosesRulesStrategyAndFlags)
{
    struct Case {
        uint8_t charSet;
        // 0 leaves the choice to charSet. The other values in the table win over it in both
        // directions: ANSI with 2 gets Japanese rules, while Shift-JIS with 1 falls back to
        // Western ones.
        int32_t scriptOverride;
        // References, because std::type_info cannot be copied. The objects that typeid yields live
        // until the program ends, so the table may refer to them.
        const std::type_info& rules;
        const std::type_info& strategy;
        int flags;
    };
    // Rules and strategy vary separately: Hebrew and Arabic share the Western rules but differ in
    // strategy. Johab and the unlisted value 99 end up with the same choice as ANSI.
    const Case cases[] = {
        {Platform::SHIFTJIS_CHARSET, 0, typeid(CTextJapaneseRules), typeid(CTextAbcStrategy), kDoubleByte},
        {Platform::GB2312_CHARSET, 0, typeid(CTextSimplifiedChineseRules), typeid(CTextPlacementStrategy), kDoubleByte},
        {Platform::CHINESEBIG5_CHARSET, 0, typeid(CTextTraditionalChineseRules), typeid(CTextExtentStrategy), kDoubleByte},
        {Platform::HANGUL_CHARSET, 0, typeid(CTextKoreanRules), typeid(CTextPlacementStrategy), kDoubleByte},
        {Platform::HEBREW_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kRightToLeft},
        {Platform::ARABIC_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextPlacementStrategy), kRightToLeft},
        {Platform::THAI_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextPlacementStrategy), kThai},
        {Platform::ANSI_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
        {Platform::RUSSIAN_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
        {Platform::EASTEUROPE_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
        {Platform::GREEK_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
        {Platform::JOHAB_CHARSET, 0, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
        {99, 0, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
        {Platform::ANSI_CHARSET, 2, typeid(CTextJapaneseRules), typeid(CTextAbcStrategy), kDoubleByte},
        {Platform::ANSI_CHARSET, 4, typeid(CTextTraditionalChineseRules), typeid(CTextPlacementStrategy), kDoubleByte},
        {Platform::ANSI_CHARSET, 5, typeid(CTextKoreanRules), typeid(CTextPlacementStrategy), kDoubleByte},
        {Platform::ANSI_CHARSET, 8, typeid(CTextWesternRules), typeid(CTextPlacementStrategy), kThai},
        {Platform::SHIFTJIS_CHARSET, 1, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
        {Platform::SHIFTJIS_CHARSET, 9, typeid(CTextWesternRules), typeid(CTextAbcStrategy), kNone},
    };
    // The manager is a temporary that is gone after this statement, so only state kept outside the
    // object can reach the loop below.
    CTextManager().Initialize(25803);
    for (const Case& c : cases) {
        // Device, font and CTextFont are new for each row. Select keeps its strategy when the same
        // font comes again, so a shared object could carry one row's choice into the next.
        CFixedWidthTextDevice dc;
        CFixedWidthFont gdiFont;
        gdiFont.charSet = c.charSet;
        CTextFont font;
        font.scriptOverride = c.scriptOverride;
        font.Select(dc, &gdiFont);
        const std::string what = "charset " + std::to_string(c.charSet) + " override " + std::to_string(c.scriptOverride);
        // Dereferencing makes typeid report the dynamic type. The comparison is exact, so a class
        // derived from the expected one would fail.
        EXPECT_EQ(typeid(*font.Rules()), c.rules) << what;
        EXPECT_EQ(typeid(*font.Strategy()), c.strategy) << what;
        EXPECT_EQ(font.IsDoubleByte(), (c.flags & kDoubleByte) != 0) << what;
        EXPECT_EQ(font.IsRightToLeft(), (c.flags & kRightToLeft) != 0) << what;
        EXPECT_EQ(font.IsThai(), (c.flags & kThai) != 0) << what;
        // Only the ABC strategy has this table, so rows with another strategy skip the check.
        // One-byte sets need 256 entries, two-byte sets one for each 16-bit code, hence 65536.
        if (auto* abc = dynamic_cast<CTextAbcStrategy*>(font.Strategy())) {
            EXPECT_EQ(abc->TableSize(), (c.flags & kDoubleByte) ? 65536u : 256u) << what;
        }
    }
}

// Select returns the font that was selected before: null at first, then &first on the repeated
// call. The repeat must leave the strategy object and the metrics as they are.
TEST(TextFont, SelectingTheSameFontAgainKeepsItsStrategy)
{
    CFixedWidthTextDevice dc;
    CFixedWidthFont first;
    CFixedWidthFont second;
    first.height = 14;
    first.averageWidth = 7;
    CTextFont font;
    EXPECT_EQ(font.Select(dc, &first), nullptr);
    const CTextStrategy* strategy = font.Strategy();
    // Building the strategy costs one width query. If the counter stands still over the second
    // Select, the widths were not read again.
    const int reads = dc.widthQueries;
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(font.Select(dc, &first), &first);
    EXPECT_EQ(font.Strategy(), strategy);
    EXPECT_EQ(dc.widthQueries, reads);
    EXPECT_EQ(font.LineHeight(), 14);
    EXPECT_EQ(font.AverageCharWidth(), 7);
    // A different font does force a rebuild: one more query, and the line height goes from 14 to
    // the second font's 10.
    font.Select(dc, &second);
    EXPECT_EQ(dc.widthQueries, reads + 1);
    EXPECT_EQ(font.LineHeight(), 10);
    EXPECT_EQ(dc.GetCurrentFont(), &second);
}

// The font's break character replaces the space as the place where justification puts its pixels.
// Of the 4 extra pixels in "a_b c" all go to '_' (10 + 4 = 14), and the real space stays at 10.
TEST(TextFont, TheFontsBreakCharacterBecomesTheSeparator)
{
    CFixedWidthTextDevice dc;
    CFixedWidthFont gdiFont;
    gdiFont.breakChar = '_';
    CTextFont font;
    font.Select(dc, &gdiFont);
    EXPECT_EQ(font.separator, '_');
    std::vector<int> advances;
    font.Strategy()->ComputeAdvances(dc, "a_b c", 5, 4, false, advances);
    EXPECT_EQ(advances, (std::vector<int>{10, 14, 10, 10, 10}));
}

TEST(TextFont, JustificationSharesRoundTheShareToSinglePrecision)
{
    struct Case {
        const char* text;
        int extra;
        std::vector<int> expectSpaces;
    };
    const Case cases[] = {
        {"a b c d e", 10, {12, 13, 12, 13}},
        {"a b c d", 10, {13, 13, 13}},
        {"a b", 0, {10}},
        {"a b c", -3, {9, 8}},
    };
    CFixedWidthTextDevice dc;
    CFixedWidthFont gdiFont;
    CTextFont font;
    font.Select(dc, &gdiFont);
    for (const Case& c : cases) {
        const std::string text = c.text;
        std::vector<int> advances;
        font.Strategy()->ComputeAdvances(dc, text.c_str(), static_cast<int>(text.size()), c.extra, false, advances);
        std::vector<int> spaces;
        // Picks out the advances of the spaces alone. Each still includes the space's own 10
        // pixels, so 12 means a share of 2.
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == ' ')
                spaces.push_back(advances[i]);
        EXPECT_EQ(spaces, c.expectSpaces) << c.text << " + " << c.extra;
    }
}

// A line loses a positive A at its left end and gets a negative C back at its right end.
// Right-to-left text swaps the ends: the first character in memory is then treated as the right
// one.
TEST(TextFont, AbcWidthsTrimTheOverhangsAtTheEnds)
{
    struct Case {
        const char* text;
        bool rightToLeft;
        int expectWidth;
    };
    // "a" has A = 2, B = 8, C = -3: advance 7; "b" has A = 0, B = 10, C = 0.
    const Case cases[] = {
        {"a", false, 8},    // loses A at the start and gets C back at the end
        {"ab", false, 15},  // 7 - 2 + 10
        {"ba", false, 20},  // 10 + 7 + 3
        {"ab", true, 20},   // first gets C back, last has no positive A
        {"ba", true, 15},   // last loses A
    };
    CFixedWidthTextDevice dc;
    CFixedWidthFont gdiFont;
    gdiFont.widths['a'] = {2, 8, -3};
    CTextFont font;
    font.Select(dc, &gdiFont);
    for (const Case& c : cases) {
        std::vector<int> advances;
        // The length is 1 when the second byte is the terminator and 2 otherwise, which covers
        // both text sizes in the table.
        font.Strategy()->ComputeAdvances(dc, c.text, 2 - (c.text[1] == 0), 0, c.rightToLeft, advances);
        int width = 0;
        for (const int advance : advances)
            width += advance;
        EXPECT_EQ(width, c.expectWidth) << c.text << (c.rightToLeft ? " right to left" : "");
    }
}

// The output has one entry for each byte, not for each character. A lead byte gets 0 and its trail
// byte the full width, so the entries still add up to the width of the line.
TEST(TextFont, DoubleByteAdvancesSitAtTheTrailByte)
{
    CodePageScope scope(932);
    CFixedWidthTextDevice dc;
    CFixedWidthFont gdiFont;
    gdiFont.charSet = Platform::SHIFTJIS_CHARSET;
    gdiFont.widths[0x82A0] = {0, 18, 0};
    CTextFont font;
    font.Select(dc, &gdiFont);
    // The literal is split because a hex escape takes in all hex digits that follow, and 'a' is
    // one.
    const std::string text = "\x82\xa0" "a\x82\xa2";
    std::vector<int> advances;
    font.Strategy()->ComputeAdvances(dc, text.c_str(), 5, 0, false, advances);
    EXPECT_EQ(advances, (std::vector<int>{0, 18, 10, 0, 20}));
    int width = 0;
    int height = 0;
    // The last two arguments are a byte offset and a number of characters. From byte 2, two
    // characters are 'a' (10) and the pair 82A2 (20), so the width is 30.
    ASSERT_EQ(font.Strategy()->Measure(dc, text.c_str(), 5, width, height, 0, 2, 2), 1);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 10);
    // A marker value: measuring zero characters reports success but leaves width as the caller set
    // it.
    width = -1;
    ASSERT_EQ(font.Strategy()->Measure(dc, text.c_str(), 5, width, height, 0, 0, 0), 1);
    EXPECT_EQ(width, -1);
}

// This strategy asks the device for whole extents. 'd' advances 10 - 4 = 6, so "ab cd" is 46
// pixels wide, or 50 once the overhang of its last character is given back.
TEST(TextFont, ExtentStrategyMeasuresPartsAndSharesTheExtra)
{
    CodePageScope scope(950);
    CFixedWidthTextDevice dc;
    CFixedWidthFont gdiFont;
    gdiFont.charSet = Platform::CHINESEBIG5_CHARSET;
    gdiFont.widths['d'] = {0, 10, -4};
    CTextFont font;
    font.Select(dc, &gdiFont);
    const std::string text = "ab cd";
    struct Case {
        int firstByte;
        // Counted in characters from firstByte; -1 means up to the end of the text.
        int count;
        int extra;
        int expectWidth;
    };
    const Case cases[] = {
        {0, -1, 0, 50},  // the whole text gets the last character's overhang back: 46 + 4
        {0, 2, 0, 20},
        {2, 2, 7, 27},   // the one separator takes the whole extra
        {3, 1, 7, 10},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        font.Strategy()->Measure(dc, text.c_str(), 5, width, height, c.extra, c.firstByte, c.count);
        EXPECT_EQ(width, c.expectWidth) << c.firstByte << "+" << c.count;
        EXPECT_EQ(height, 10);
    }
    // The device spreads the extra itself: it is told 6 pixels over one break and gets no dx
    // array.
    font.Strategy()->Draw(dc, text.c_str(), 5, {3, 4}, false, 6);
    ASSERT_EQ(dc.draws.size(), 1u);
    EXPECT_EQ(dc.draws[0].justifyExtra, 6);
    EXPECT_EQ(dc.draws[0].justifyBreaks, 1);
    EXPECT_TRUE(dc.draws[0].dx.empty());
    // A plain extent after drawing must be 46 again. Were the justification still set in the
    // device, the one space would make it 52.
    Platform::SIZE after;
    dc.GetTextExtentPoint32(text.c_str(), 5, after);
    EXPECT_EQ(after.cx, 46) << "justification is switched off after drawing";
}

// Both bytes of B0A1 lead to the same glyph, whose 20 pixels may count only once: 10 + 20 + 10 +
// 10 plus 4 extra is 54. Adding it for each byte would give 74.
TEST(TextFont, PlacementStrategyCountsASharedGlyphOnce)
{
    CodePageScope scope(936);
    CFixedWidthTextDevice dc;
    CFixedWidthFont gdiFont;
    gdiFont.charSet = Platform::GB2312_CHARSET;
    CTextFont font;
    font.Select(dc, &gdiFont);
    const std::string text = "a\xb0\xa1 b";
    int width = 0;
    int height = 0;
    font.Strategy()->Measure(dc, text.c_str(), 5, width, height, 4, 0, -1);
    EXPECT_EQ(width, 54);
    font.Strategy()->Measure(dc, text.c_str(), 5, width, height, 0, 1, 1);
    EXPECT_EQ(width, 20);
    font.Strategy()->Draw(dc, text.c_str(), 5, {0, 0}, false, 0);
    ASSERT_EQ(dc.draws.size(), 1u);
    // The text goes out as glyph indices, four for five bytes. On this fake device an index equals
    // the character code.
    EXPECT_EQ(dc.draws[0].options, Platform::ETO_GLYPH_INDEX);
    EXPECT_EQ(dc.draws[0].glyphs, (std::vector<uint16_t>{'a', 0xB0A1, ' ', 'b'}));
}

}  // namespace
