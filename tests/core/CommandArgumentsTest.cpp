/*
 * Reads a word and then two numbers from command texts, each call going on where the last one
 * stopped.
 */
#include "core/CommandArguments.h"

#include <gtest/gtest.h>

namespace {

// Reads "word number number" as the dialogue commands do.
struct Case {
    const char* text;
    std::string word;
    int32_t first;
    int32_t second;
};

// After a malformed field the rest reads as 0: "12abc" gives 12, then 0 instead of 5. Numbers too
// large for 32 bits stop at the nearest limit.
const Case kCases[] = {
    {"Bob 300 -5", "Bob", 300, -5},
    {"  Bob\t 12  +7 ", "Bob", 12, 7},
    {"Bob", "Bob", 0, 0},
    {"", "", 0, 0},
    {"Bob x 5", "Bob", 0, 0},
    {"Bob 12abc 5", "Bob", 12, 0},
    {"Bob 99999999999 -99999999999", "Bob", 2147483647, -2147483647 - 1},
    {"Bob - 5", "Bob", 0, 0},
};

TEST(CommandArgumentsTest, MissingOrMalformedFieldsReadAsZeroFromThereOn)
{
    for (const Case& c : kCases) {
        CCommandArguments in(c.text);
        EXPECT_EQ(in.Word(), c.word) << c.text;
        EXPECT_EQ(in.Number(), c.first) << c.text;
        EXPECT_EQ(in.Number(), c.second) << c.text;
    }
}

TEST(CommandArgumentsTest, NullTextAndWholeText)
{
    CCommandArguments none(nullptr);
    EXPECT_EQ(none.Word(), "");
    EXPECT_FALSE(none.Ok());
    CCommandArguments path("Scp\\My Dial.scp");
    EXPECT_EQ(path.Word(), "Scp\\My");
    // Whole still returns the full text after Word has taken its first part.
    EXPECT_EQ(path.Whole(), "Scp\\My Dial.scp");
}

} // namespace
