/*
 * Checks how the text behind a script command word is turned into numbers, colours and settings,
 * with tables of input and expected result. The cases dwell on short, overlong and malformed text,
 * for which the parsers fall back to fixed values instead of failing.
 */
#include "game/WordArguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WordArguments, FilterColoursPackEachFieldOrTheirLimit)
{
    struct Case {
        const char* text;
        uint32_t colour;
    };
    // The fields pack as A, R, G, B from the top byte down. A value outside 0 to 255 becomes 255
    // on either side, so R=300 and G=-1 both give FF and the first row packs to 80 FF FF 0A.
    const Case kCases[] = {
        {"R=300 G=-1 B=10 A=128", 0x80FFFF0Au},
        {"R=1 G=2 B=3 A=4", 0x04010203u},
        {"R=1 G=2", 0x00010200u},            // missing fields stay 0
        {"R=1 X=2 B=3 A=4", 0x00010000u},    // a mismatch ends the reading
        {"", 0x00000000u},
        {"R=99999999999 G=0 B=0 A=255", 0xFFFF0000u},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(WordArguments::FilterColour(c.text), c.colour) << c.text;
    // Three plain numbers are red, green and blue with alpha fixed at FF; -5 becomes FF as above.
    EXPECT_EQ(WordArguments::TextColour("255 128 -5"), 0xFFFF80FFu);
}

TEST(WordArguments, MissingQuestionNumbersAreNone)
{
    using Numbers = std::array<int32_t, 4>;
    EXPECT_EQ(WordArguments::MsgBoxNumbers("12 -1 -1 40"), (Numbers{12, -1, -1, 40}));
    EXPECT_EQ(WordArguments::MsgBoxNumbers("185 186"), (Numbers{185, 186, -1, -1}));
    // Reading stops at the first word that is no number, so the 5 behind it is not picked up.
    EXPECT_EQ(WordArguments::MsgBoxNumbers("x 5"), (Numbers{-1, -1, -1, -1}));
}

TEST(WordArguments, ComicsFrameTextKinds)
{
    struct Case {
        const char* text;
        int32_t frame, id, kind;
    };
    // The words off, dial, sub and text give 0, 1, 2 and 3. Matching is case sensitive, and an
    // unknown or missing word counts as sub, so TEXT gives 2.
    const Case kCases[] = {
        {"3 120 sub", 3, 120, 2}, {"1 7 off", 1, 7, 0}, {"2 8 dial", 2, 8, 1}, {"4 9 text", 4, 9, 3},
        {"5 10 TEXT", 5, 10, 2},  {"6 11", 6, 11, 2},   {"", 0, 0, 2},
    };
    for (const Case& c : kCases) {
        const WordArguments::FrameText text = WordArguments::ComicsFrameText(c.text);
        EXPECT_EQ(text.frame, c.frame) << c.text;
        EXPECT_EQ(text.id, c.id) << c.text;
        EXPECT_EQ(text.kind, c.kind) << c.text;
    }
}

// A value is a whole word, however long; no blank means no setting.
TEST(WordArguments, ProfileSettingsSplitAtTheFirstBlank)
{
    // A thousand characters would show up a value cut to some fixed buffer size.
    const std::string longValue(1000, 'v');
    struct Case {
        std::string text;
        bool made;
        std::string key, value;
    };
    const Case kCases[] = {
        {"nWarpSpeed 4", true, "nWarpSpeed", "4"},
        {"bSubtitle 0 and more", true, "bSubtitle", "0"},
        {"key  spaced", true, "key", "spaced"},
        {"name " + longValue, true, "name", longValue},
        {"nothing", false, "", ""},
        {"key ", false, "", ""},
        {" value", false, "", ""},
    };
    for (const Case& c : kCases) {
        const auto setting = WordArguments::ProfileSetting(c.text);
        ASSERT_EQ(setting.has_value(), c.made) << c.text;
        if (setting) {
            EXPECT_EQ(setting->key, c.key);
            EXPECT_EQ(setting->value, c.value);
        }
    }
    // Leading blanks are skipped here, whereas ProfileSetting takes one as an empty key and gives
    // nothing.
    EXPECT_EQ(WordArguments::FirstWord("  Spr\\Comics.spr rest"), "Spr\\Comics.spr");
}

}  // namespace
