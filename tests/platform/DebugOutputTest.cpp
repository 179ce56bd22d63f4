/*
 * Checks that debug output stays off for a null, empty or "0" setting and goes on for other text.
 */
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

TEST(DebugOutput, OnlyAValueOtherThanZeroTurnsItOn)
{
    const struct {
        const char* value;
        bool on;
    } kCases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : kCases)
        EXPECT_EQ(Platform::DebugOutputRequested(c.value), c.on) << (c.value ? c.value : "(unset)");
}
