// The pace of a device without sound hardware on real time: it renders what
// the clock says has passed, but never more than a short window of it.
#include "platform/AudioPacer.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint64_t kWindowFrames = uint64_t(kRate) * Platform::CAudioPacer::kCatchUpWindowMs / 1000;
constexpr uint64_t kHours = 3ull * 3600 * 1'000'000'000;

// The performance counter as the test sets it.
struct SetClock {
    std::atomic<uint64_t> now{5'000'000'000};
    SetClock()
    {
        Platform::SetTimeSource([this] { return now.load(); });
    }
    ~SetClock() { Platform::SetTimeSource({}); }
};

// Waits (real time, bounded) until frames moves past from.
bool MovesPast(const std::atomic<uint64_t>& frames, uint64_t from)
{
    for (int i = 0; i < 5000 && frames.load() <= from; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return frames.load() > from;
}

}  // namespace

// A machine resumed after hours asleep, or a test clock set near 2^32 ms: the
// pacer renders one window, not hours of sound, and its owner can go at once.
TEST(AudioPacerTest, AClockJumpOfHoursRendersAtMostTheWindowAndNothingWaitsForIt)
{
    SetClock clock;
    std::atomic<uint64_t> frames{0};
    auto pacer = std::make_unique<Platform::CAudioPacer>(kRate, [&](uint32_t n) { frames += n; });
    ASSERT_FALSE(pacer->IsVirtual());

    clock.now += 1'000'000;  // 1 ms: 22 frames, all rendered
    ASSERT_TRUE(MovesPast(frames, 0));
    EXPECT_EQ(frames.load(), 22u);

    clock.now += kHours;
    ASSERT_TRUE(MovesPast(frames, 22));
    EXPECT_EQ(frames.load(), 22 + kWindowFrames);

    // Another jump, and the device goes at once: at most one more window.
    const uint64_t before = frames.load();
    clock.now += kHours;
    pacer.reset();
    EXPECT_LE(frames.load() - before, kWindowFrames);
}

// Missed time within the window is all rendered: the sound keeps its pace.
TEST(AudioPacerTest, MissedTimeWithinTheWindowIsRenderedWhole)
{
    SetClock clock;
    std::atomic<uint64_t> frames{0};
    Platform::CAudioPacer pacer(kRate, [&](uint32_t n) { frames += n; });
    clock.now += uint64_t(Platform::CAudioPacer::kCatchUpWindowMs) * 1'000'000;
    ASSERT_TRUE(MovesPast(frames, 0));
    EXPECT_EQ(frames.load(), kWindowFrames);
}

// A clock set back by an hour plays no sound for that step, and the device
// goes on from the new reading instead of waiting an hour.
TEST(AudioPacerTest, AClockSetBackCountsAsNoTimeAndTheDeviceGoesOn)
{
    SetClock clock;
    clock.now += 3'600'000'000'000;
    std::atomic<uint64_t> frames{0};
    Platform::CAudioPacer pacer(kRate, [&](uint32_t n) { frames += n; });
    clock.now -= 3'600'000'000'000;
    // Time goes on from the earlier reading, a millisecond at a time.
    for (int i = 0; i < 5000 && frames.load() == 0; ++i) {
        clock.now += 1'000'000;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(frames.load(), 0u);
}
