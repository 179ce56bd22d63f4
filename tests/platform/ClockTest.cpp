/*
 * Checks the clock functions against a time source set by the test, and the real counter without
 * one. FakeTime installs its source on construction and removes it on destruction, so it must live
 * as long as the test reads its time.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

struct FakeTime {
    uint64_t nanoseconds = 0;
    // The source captures this, so it must be removed before the object goes, which the destructor
    // does.
    FakeTime() { Platform::SetTimeSource([this] { return nanoseconds; }); }
    ~FakeTime() { Platform::SetTimeSource({}); }
};

}  // namespace

TEST(Clock, CounterAndTimerReadTheInstalledSource)
{
    FakeTime time;
    time.nanoseconds = 2'500'000'000;
    uint64_t frequency = 0;
    ASSERT_TRUE(Platform::QueryPerformanceFrequency(frequency));
    EXPECT_EQ(Platform::QueryPerformanceCounter(), 2'500'000'000u);
    EXPECT_EQ(Platform::TimeGetTime(), 2500u);
    Platform::Sleep(10'000);  // returns at once under a test clock
}

// The timer is 32 bits wide: 10 ms before the wrap it reads 0xFFFFFFF6, and 15 ms after it 15.
// Unsigned subtraction still gives 10 + 15 = 25.
TEST(Clock, MillisecondTimerWrapsAndElapsedSurvivesIt)
{
    FakeTime time;
    const uint64_t wrap = uint64_t(1) << 32;  // milliseconds
    time.nanoseconds = (wrap - 10) * 1'000'000;
    const uint32_t before = Platform::TimeGetTime();
    EXPECT_EQ(before, 0xFFFFFFF6u);
    time.nanoseconds = (wrap + 15) * 1'000'000;
    const uint32_t after = Platform::TimeGetTime();
    EXPECT_EQ(after, 15u);
    EXPECT_EQ(Platform::MillisecondsBetween(before, after), 25u);
}

TEST(Clock, RealCounterIsMonotonic)
{
    const uint64_t a = Platform::QueryPerformanceCounter();
    const uint64_t b = Platform::QueryPerformanceCounter();
    // Two quick readings may be equal, so only a step back fails.
    EXPECT_LE(a, b);
}
