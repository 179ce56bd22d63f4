// Threads of the audio stand-in; these also run under ThreadSanitizer.
#include "platform/DirectSound.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/DirectSoundDevice.h"
#include "platform/Event.h"
#include "platform/MultimediaTimer.h"
#include "platform/Semaphore.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Platform;

namespace {

// State shared by a test and its timer callback, which gets it as the user value. ticks counts
// callbacks entered and finished those that ran to their end, so the two differ while one is in
// flight. It must outlive the timer.
struct SlowTick {
    CEvent started{true, false};
    std::atomic<int> finished{0};
    std::atomic<int> ticks{0};
    std::atomic<bool> killInside{false};
    // Starts at a value other than TIMERR_NOERROR, so the check fails if the callback never stores
    // an answer.
    std::atomic<uint32_t> killAnswer{99};
};

void SlowCallback(uint32_t id, uintptr_t user)
{
    auto* tick = reinterpret_cast<SlowTick*>(user);
    ++tick->ticks;
    if (tick->killInside.load()) {
        // Stored before started is set, so the test finds the answer once its wait ends.
        tick->killAnswer = TimeKillEvent(id);  // returns at once
        tick->started.Set();
        return;
    }
    tick->started.Set();
    // Holds the callback open well past the test's wake-up, so that the kill arrives during the
    // tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ++tick->finished;
}

}  // namespace

TEST(AudioThreading, TimerKillFromAnotherThreadWaitsForTheTickInFlight)
{
    // Repeated because the outcome depends on how the threads interleave.
    for (int round = 0; round < 5; ++round) {
        SlowTick tick;
        const uint32_t id = TimeSetEvent(2, 0, &SlowCallback, reinterpret_cast<uintptr_t>(&tick), TIME_PERIODIC);
        ASSERT_TRUE(tick.started.Wait(5000));
        EXPECT_EQ(TimeKillEvent(id), TIMERR_NOERROR);
        // Had the kill returned during the first tick, ticks would be 1 and finished still 0.
        const int finished = tick.finished.load();
        EXPECT_EQ(finished, tick.ticks.load());  // no callback still running
        // Five periods of 2 ms, time enough for a timer still running to tick again.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(tick.ticks.load(), finished);  // and none after
    }
}

TEST(AudioThreading, TimerKilledInsideItsOwnCallbackReturnsAtOnce)
{
    SlowTick tick;
    // Set before the timer starts, because the first tick already reads it.
    tick.killInside = true;
    const uint32_t id = TimeSetEvent(2, 0, &SlowCallback, reinterpret_cast<uintptr_t>(&tick), TIME_PERIODIC);
    ASSERT_TRUE(tick.started.Wait(5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(tick.killAnswer.load(), TIMERR_NOERROR);
    EXPECT_EQ(tick.ticks.load(), 1);
    // The callback has already removed the timer, so its id is refused.
    EXPECT_EQ(TimeKillEvent(id), TIMERR_NOCANDO);
}

TEST(AudioThreading, EventsAndSemaphoresHandOverBetweenThreads)
{
    // Starts empty and holds at most four, so the worker has to wait for the first release.
    CSemaphore slots(0, 4);
    CEvent done(false, false);
    std::atomic<int> taken{0};
    CThread worker;
    ASSERT_TRUE(worker.Start([&] {
        for (int i = 0; i < 8; ++i) {
            slots.Wait(kInfinite);
            ++taken;
        }
        done.Set();
        return 7u;
    }));
    // Eight releases pass through four places: when the worker falls behind, Release fails and is
    // tried again after yielding.
    for (int i = 0; i < 8; ++i)
        while (!slots.Release())
            std::this_thread::yield();
    EXPECT_TRUE(done.Wait(5000));
    EXPECT_TRUE(worker.Join(5000));
    EXPECT_EQ(worker.GetExitCode(), 7u);
    EXPECT_EQ(taken.load(), 8);
}

TEST(AudioThreading, NullDeviceOnTheRealClockPlaysWhileAnotherThreadWritesAhead)
{
    CDirectSoundDevice* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(&kNullAudioDevice, &device, nullptr), DS_OK);
    device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2;
    // At 88200 bytes a second this is 100 ms of sound, so the looping position wraps ten times a
    // second.
    desc.dwBufferBytes = 8820;
    desc.lpwfxFormat = &format;
    CDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            uint32_t play = 0, write = 0;
            buffer->GetCurrentPosition(&play, &write);
            void *part1 = nullptr, *part2 = nullptr;
            uint32_t bytes1 = 0, bytes2 = 0;
            if (buffer->Lock(write, 400, &part1, &bytes1, &part2, &bytes2, 0) == DS_OK) {
                std::fill_n(static_cast<uint8_t*>(part1), bytes1, uint8_t(1));
                // The second part is used only when the locked range wraps: 400 bytes from 8600
                // split into 220 at the end and 180 at the start.
                if (part2)
                    std::fill_n(static_cast<uint8_t*>(part2), bytes2, uint8_t(1));
                buffer->Unlock(part1, bytes1, part2, bytes2);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    uint32_t first = 0, later = 0;
    buffer->GetCurrentPosition(&first, nullptr);
    // Polling up to a deadline lets the test end as soon as the position moves, yet tolerates a
    // slow machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        buffer->GetCurrentPosition(&later, nullptr);
    } while (later == first && std::chrono::steady_clock::now() < deadline);
    stop = true;
    // The writer uses the buffer through a captured reference, so it must end before the buffer is
    // released.
    writer.join();
    EXPECT_NE(first, later);
    buffer->Release();
    device->Release();
}
