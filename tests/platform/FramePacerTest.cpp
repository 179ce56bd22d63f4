#include "platform/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Platform::FramePacer;
using namespace std::chrono_literals;

// Feeds frames spaced by gap; the waits asked for, in order.
std::vector<FramePacer::Clock::duration> Feed(FramePacer& pacer, FramePacer::Clock::time_point& now,
                                             FramePacer::Clock::duration gap, int frames)
{
    std::vector<FramePacer::Clock::duration> waits;
    for (int i = 0; i < frames; ++i) {
        now += gap;
        const auto wait = pacer.AfterSwap(now);
        waits.push_back(wait);
        now += wait;
    }
    return waits;
}

TEST(FramePacer, SwapsThatWaitForTheDisplayAreNeverHeld)
{
    FramePacer pacer(60);
    FramePacer::Clock::time_point now;
    for (const auto wait : Feed(pacer, now, pacer.Period(), 200))
        EXPECT_EQ(wait, FramePacer::Clock::duration::zero());
    EXPECT_FALSE(pacer.IsPacing());
}

TEST(FramePacer, SwapsThatDoNotWaitAreHeldToTheRefreshRate)
{
    FramePacer pacer(0);
    EXPECT_NEAR(std::chrono::duration<double>(pacer.Period()).count(), 1.0 / 60, 1e-6);
    FramePacer::Clock::time_point now;
    Feed(pacer, now, 1ms, 40);
    ASSERT_TRUE(pacer.IsPacing());
    // A frame of 1 ms waits out the rest of its refresh period.
    const auto start = now;
    const auto waits = Feed(pacer, now, 1ms, 60);
    for (size_t i = 1; i < waits.size(); ++i)
        EXPECT_EQ(waits[i], pacer.Period() - 1ms) << i;
    EXPECT_NEAR(std::chrono::duration<double>(now - start).count(), 1.0, 0.02);
    // A slow frame is not made up by hurrying the next ones.
    EXPECT_EQ(Feed(pacer, now, 50ms, 1)[0], FramePacer::Clock::duration::zero());
    EXPECT_EQ(Feed(pacer, now, 1ms, 1)[0], pacer.Period() - 1ms);
}

TEST(FramePacer, ASwapThatCannotWaitIsPacedFromTheStart)
{
    FramePacer pacer(50);
    pacer.SetSwapCannotWait();
    FramePacer::Clock::time_point now;
    const auto waits = Feed(pacer, now, 2ms, 3);
    EXPECT_EQ(waits[1], 18ms);
    EXPECT_EQ(waits[2], 18ms);
}

}  // namespace
