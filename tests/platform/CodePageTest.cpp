/*
 * Checks stepping through text and converting characters under different Windows code pages. The
 * stepping tests set the current page through a CodePageScope, since CharNext and CharPrev take no
 * page, while the conversions are given theirs as an argument.
 */
#include "platform/CodePage.h"

#include "tests/support/CodePageScope.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The literal is split before b because a hex escape would otherwise take that letter as another
// digit.
TEST(CodePage, StepsOverWholeDoubleByteCharacters)
{
    CodePageScope scope(932);
    // a, two-byte character whose trail byte could also lead, two-byte, b
    const char text[] = "a\x82\x81\x82\xa0" "b";
    const char* p = text;
    // The repeated 6 is the terminator, which a step must not pass; going back, the start of the
    // text holds in the same way.
    const int expected[] = {1, 3, 5, 6, 6};
    for (const int at : expected) {
        p = Platform::CharNext(p);
        EXPECT_EQ(p - text, at);
    }
    const int back[] = {5, 3, 1, 0, 0};
    p = text + 6;
    // From 3 the step must reach 1, not 2: the byte at 2 is 0x81, which could lead a character but
    // is a trail byte here.
    for (const int at : back) {
        p = Platform::CharPrev(text, p);
        EXPECT_EQ(p - text, at);
    }
}

TEST(CodePage, SingleBytePagesHaveNoLeadBytes)
{
    CodePageScope scope(1252);
    const char text[] = "\x82\xa0";
    EXPECT_EQ(Platform::CharNext(text) - text, 1);
    EXPECT_EQ(Platform::CharPrev(text, text + 2) - text, 1);
}

// A lead byte with no trail byte must not carry the step over the terminator and out of the
// string.
TEST(CodePage, LeadByteBeforeTerminatorIsOneCharacter)
{
    CodePageScope scope(936);
    const char text[] = "\x81";
    EXPECT_EQ(Platform::CharNext(text) - text, 1);
    EXPECT_EQ(Platform::CharNext(text + 1) - text, 1);
}

}  // namespace

namespace {

TEST(CodePage, ConvertsCodesToUnicode)
{
    struct Case {
        int codePage;
        unsigned code;
        char32_t expect;
    };
    // Two-byte codes hold the lead byte in the high half. The same 0xB0A1 gives different
    // characters under 936 and 949. The rows expecting 0 have a high byte that cannot lead, a
    // missing trail byte, or a code beyond 16 bits.
    const Case cases[] = {
        {1252, 'A', U'A'},        {1252, 0x80, U'\u20AC'},  {1252, 0xE9, U'\u00E9'}, {1250, 0x8A, U'\u0160'},
        {1251, 0xC0, U'\u0410'},  {1253, 0xC1, U'\u0391'},  {932, 0x82A0, U'\u3042'}, {932, 0xB1, U'\uFF71'},
        {932, 0x8142, U'\u3002'}, {936, 0xB0A1, U'\u554A'}, {949, 0xB0A1, U'\uAC00'}, {950, 0xA440, U'\u4E00'},
        {932, 0x2041, 0},         {932, 0x8100, 0},         {1252, 0x10000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::ToUnicode(c.codePage, c.code), c.expect) << c.codePage << " " << std::hex << c.code;
}

}  // namespace

// Typed text arrives in the code page of the game's language.
TEST(CodePageTest, TypedCharactersTakeTheCodeOfTheLanguagesPage)
{
    struct Case {
        int codePage;
        const char* utf8;
        unsigned code;
    };
    const Case cases[] = {
        {1252, "a", 'a'},         {1252, "\xC3\xA9", 0xE9},      {1252, "\xE2\x82\xAC", 0x80},
        {1250, "\xC5\x82", 0xB3}, {1250, "\xC3\xA9", 0xE9},      {1251, "\xD0\x96", 0xC6},
        {1251, "\xC3\xA9", 0},    {1252, "\xD0\x96", 0},         {932, "\xE3\x81\x82", 0x82A0},
        {1252, "", 0},            {1252, "\xC3\xA9z", 0xE9},
    };
    // A character the page lacks gives 0: U+00E9 is 0xE9 in 1250 but absent from 1251. Only the
    // first character of a longer text counts.
    for (const Case& c : cases)
        EXPECT_EQ(Platform::FromUtf8Character(c.codePage, c.utf8), c.code) << c.codePage << " " << c.utf8;
}
