/*
 * Checks that the seed alone decides the sequence: seed 1 gives five fixed values, and seeding
 * again replays a hundred draws, which must lie between 0 and kRandomMax.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

TEST(Random, SeedOneGivesTheRunTimeSequence)
{
    Platform::SeedRandom(1);
    for (int expected : {41, 18467, 6334, 26500, 19169})
        EXPECT_EQ(Platform::Random(), expected);
}

TEST(Random, ReseedingReplaysAndStaysInRange)
{
    Platform::SeedRandom(12345);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(Platform::Random());
    Platform::SeedRandom(12345);
    for (int value : first) {
        EXPECT_EQ(Platform::Random(), value);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, Platform::kRandomMax);
    }
}
