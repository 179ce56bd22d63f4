#include "platform/CodePage.h"

#include "tests/support/CodePageScope.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CodePage, StepsOverWholeDoubleByteCharacters)
{
    CodePageScope scope(932);
    // a, two-byte character whose trail byte could also lead, two-byte, b
    const char text[] = "a\x82\x81\x82\xa0" "b";
    const char* p = text;
    const int expected[] = {1, 3, 5, 6, 6};
    for (const int at : expected) {
        p = Platform::CharNext(p);
        EXPECT_EQ(p - text, at);
    }
    const int back[] = {5, 3, 1, 0, 0};
    p = text + 6;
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

TEST(CodePage, LeadByteBeforeTerminatorIsOneCharacter)
{
    CodePageScope scope(936);
    const char text[] = "\x81";
    EXPECT_EQ(Platform::CharNext(text) - text, 1);
    EXPECT_EQ(Platform::CharNext(text + 1) - text, 1);
}

}  // namespace
