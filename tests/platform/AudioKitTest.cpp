/*
 * Tests the platform layer's events, semaphores, timers, sound capture and wave output against a
 * virtual clock. Time moves only when a test calls Advance, which runs the callbacks that fall due
 * before it returns, so exact tick counts and byte positions can be checked without real waiting.
 * The callbacks write into log structs whose addresses are passed as the user value, so a log has
 * to outlive its timer or output device.
 */
#include "platform/Clock.h"
#include "platform/DirectSound.h"
#include "platform/DirectSoundCapture.h"
#include "platform/DirectSoundCaptureBuffer.h"
#include "platform/Event.h"
#include "platform/MultimediaTimer.h"
#include "platform/Semaphore.h"
#include "platform/VirtualClock.h"
#include "platform/WaveOut.h"
#include "tests/support/NullAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Platform;

namespace {

// A timer whose id equals killInside is stopped from within its own callback. Ids are never 0 for
// a timer that was made, so the default stops none.
struct TickLog {
    std::vector<std::pair<uint32_t, uint32_t>> ticks;  // (timer, time in ms)
    uint32_t killInside = 0;
};

void RecordTick(uint32_t id, uintptr_t user)
{
    auto* log = reinterpret_cast<TickLog*>(user);
    log->ticks.emplace_back(id, TimeGetTime());
    if (log->killInside == id)
        TimeKillEvent(id);
}

}  // namespace

TEST(AudioKit, ZeroTimeoutWaitConsumesAnAutoResetSignalButNotAManualOne)
{
    // The first argument selects manual reset and the second the starting state. A successful wait
    // uses up an automatic event's signal, while a manual one stays set until Reset.
    CEvent automatic(false, true);
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    CEvent manual(true, false);
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
}

TEST(AudioKit, SemaphoreCountsUpToItsMaximum)
{
    // The count starts at 1 with a maximum of 2. The first release makes it 2, the second would
    // make 3 and is refused, and two waits bring it down to 0.
    CSemaphore semaphore(1, 2);
    int32_t previous = -1;
    EXPECT_TRUE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(semaphore.Release(1));  // past the maximum: nothing changes
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_FALSE(semaphore.Wait(0));
}

TEST(AudioKit, VirtualSecondRunsTwoHundredTicksOfFiveMilliseconds)
{
    // The clock comes before the timer, so that the start time and the ticks are both measured in
    // virtual time.
    CVirtualClock clock;
    TickLog log;
    const uint32_t id = TimeSetEvent(5, 0, &RecordTick, reinterpret_cast<uintptr_t>(&log), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    const uint32_t start = TimeGetTime();
    clock.Advance(1000);
    ASSERT_EQ(log.ticks.size(), 200u);
    for (size_t i = 0; i < log.ticks.size(); ++i)
        ASSERT_EQ(log.ticks[i].second - start, 5 * (i + 1)) << i;  // each tick sees its own time
    EXPECT_EQ(TimeKillEvent(id), TIMERR_NOERROR);
    // The id is no longer valid after the first kill, so a second one reports an error and does no
    // harm.
    EXPECT_EQ(TimeKillEvent(id), TIMERR_NOCANDO);
    clock.Advance(100);
    EXPECT_EQ(log.ticks.size(), 200u);
}

TEST(AudioKit, TicksOfSeveralTimersRunInOrderOfTheirTimes)
{
    CVirtualClock clock;
    TickLog log;
    const uint32_t fast = TimeSetEvent(3, 0, &RecordTick, reinterpret_cast<uintptr_t>(&log), TIME_PERIODIC);
    const uint32_t once = TimeSetEvent(5, 0, &RecordTick, reinterpret_cast<uintptr_t>(&log), TIME_ONESHOT);
    const uint32_t start = TimeGetTime();
    // The fast timer is due at 3, 6 and 9, and next at 12, which is past the end. The one-shot at
    // 5 must fall between its ticks, so the clock has to step from one due time to the next and
    // not run each timer in turn.
    clock.Advance(10);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {fast, start + 3}, {once, start + 5}, {fast, start + 6}, {fast, start + 9}};
    EXPECT_EQ(log.ticks, expected);
    EXPECT_EQ(TimeKillEvent(once), TIMERR_NOCANDO);  // a one-shot timer is gone once it ran
    TimeKillEvent(fast);
}

TEST(AudioKit, TimerKilledInsideItsOwnCallbackTicksNoMore)
{
    CVirtualClock clock;
    TickLog log;
    const uint32_t id = TimeSetEvent(5, 0, &RecordTick, reinterpret_cast<uintptr_t>(&log), TIME_PERIODIC);
    // No tick can come before Advance, so there is time to store the id after the timer was made.
    // Left alone, the timer would tick ten times in 50 ms.
    log.killInside = id;
    clock.Advance(50);
    EXPECT_EQ(log.ticks.size(), 1u);
}

// An object of static lifetime made before the timers were first used (the
// game's sound manager) kills its timer when the program ends.
TEST(AudioKitDeathTest, AStaticObjectMadeBeforeTheFirstTimerKillsItsTimerAtExit)
{
    // This style starts the test program anew for the child, so no timer was used there before
    // Owner is built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static objects are destroyed in reverse order of construction. Owner is built before the
    // first timer call, so its destructor runs after that of any static the timers create on first
    // use, and TimeKillEvent must still work then.
    struct Owner {
        uint32_t id = 0;
        ~Owner() { TimeKillEvent(id); }
    };
    EXPECT_EXIT(
        {
            static Owner owner;
            owner.id = TimeSetEvent(10'000, 0, &RecordTick, 0, TIME_ONESHOT);
            std::exit(owner.id != 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(AudioKit, CaptureRecordsTheInjectedSamplesThenSilence)
{
    CVirtualClock clock;
    // Injected samples are global, so leftovers from another test are dropped first.
    ClearCaptureSamples();
    const std::vector<uint8_t> injected = TestSupport::ToneBytes(1000, 11025, 1, 100, 5000);
    InjectCaptureSamples(injected.data(), injected.size());
    CDirectSoundCapture* capture = nullptr;
    ASSERT_EQ(DirectSoundCaptureCreate(&kNullAudioDevice, &capture, nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    DSCBUFFERDESC desc;
    desc.dwBufferBytes = 1000;
    desc.lpwfxFormat = &format;
    CDirectSoundCaptureBuffer* buffer = nullptr;
    ASSERT_EQ(capture->CreateCaptureBuffer(&desc, &buffer, nullptr), DS_OK);
    ASSERT_EQ(buffer->Start(DSCBSTART_LOOPING), DS_OK);
    // 11025 frames a second for 40 ms make 441 frames of 2 bytes. That is below the buffer's 1000
    // bytes, so the recording has not wrapped and one locked part covers it all.
    clock.Advance(40);  // 441 frames: 882 bytes
    uint32_t captured = 0, read = 0;
    buffer->GetCurrentPosition(&captured, &read);
    EXPECT_EQ(captured, 882u);
    void* part = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 882, &part, &bytes, nullptr, nullptr, 0), DS_OK);
    const auto* data = static_cast<const uint8_t*>(part);
    EXPECT_TRUE(std::equal(injected.begin(), injected.end(), data));
    // Once the injected samples run out, the capture goes on and writes zeros up to the current
    // position.
    EXPECT_TRUE(std::all_of(data + injected.size(), data + 882, [](uint8_t b) { return b == 0; }));
    buffer->Unlock(part, bytes, nullptr, 0);
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSCBSTATUS_CAPTURING | DSCBSTATUS_LOOPING);
    buffer->Stop();
    buffer->Release();
    capture->Release();
}

namespace {

struct BlockLog {
    std::vector<uintptr_t> done;
};

// The instance value carries the log and param1 the finished header. Messages other than WOM_DONE,
// such as those for opening and closing, are ignored.
void RecordBlock(CWaveOut*, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t)
{
    if (message == WOM_DONE)
        reinterpret_cast<BlockLog*>(instance)->done.push_back(reinterpret_cast<WAVEHDR*>(param1)->dwUser);
}

// A block queue on the null device with count blocks of 20 ms of a constant
// sound queued, block i + 1 carrying user word i + 1.
struct QueuedBlocks {
    // The device holds the address of this log and of the headers, so the object must stay where
    // it was built. Closing the device is left to each test.
    BlockLog log;
    CWaveOut* out = nullptr;
    std::vector<uint8_t> pcm;
    // There is room for three blocks, so count must not exceed 3.
    WAVEHDR headers[3];

    explicit QueuedBlocks(int count) : pcm(TestSupport::ConstantBytes(2, uint32_t(count) * 441, 100))
    {
        // A frame is two 16-bit channels, 4 bytes, so 22050 frames make 88200 bytes a second and
        // 441 frames last 20 ms.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
        EXPECT_EQ(waveOutOpen(&out, kNullWaveOutDevice, &format, &RecordBlock, reinterpret_cast<uintptr_t>(&log),
                              CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        for (int i = 0; i < count; ++i) {
            headers[i].lpData = reinterpret_cast<char*>(pcm.data() + i * 441 * 4);
            headers[i].dwBufferLength = 441 * 4;
            headers[i].dwUser = uintptr_t(i + 1);
            // A header must be prepared before it is queued; the first write is refused and queues
            // nothing.
            EXPECT_EQ(waveOutWrite(out, &headers[i], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
            EXPECT_EQ(waveOutPrepareHeader(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            EXPECT_EQ(waveOutWrite(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
    }
};

}  // namespace

TEST(AudioKit, BlockQueueCallsBackInOrderAndNotWhilePaused)
{
    CVirtualClock clock;
    QueuedBlocks queue(3);
    const BlockLog& log = queue.log;
    // After 25 ms block 1 has ended at 20 and block 2 is 5 ms in, which is why its header cannot
    // be unprepared yet.
    clock.Advance(25);
    EXPECT_EQ(log.done, (std::vector<uintptr_t>{1}));
    EXPECT_TRUE(queue.headers[0].dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(queue.out, &queue.headers[1], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    waveOutPause(queue.out);
    clock.Advance(100);
    EXPECT_EQ(log.done.size(), 1u);
    waveOutRestart(queue.out);
    // Had time counted during the pause, blocks 2 and 3 would be done already. They still need 15
    // and 20 ms, which fits into these 40.
    clock.Advance(40);
    EXPECT_EQ(log.done, (std::vector<uintptr_t>{1, 2, 3}));
    EXPECT_EQ(waveOutClose(queue.out), MMSYSERR_NOERROR);
}

TEST(AudioKit, BlockQueueResetReturnsEveryBlockAndRateAndVolumeApply)
{
    CVirtualClock clock;
    QueuedBlocks queue(2);
    const BlockLog& log = queue.log;
    // The rate is a 16.16 fixed-point number, so 0x20000 is 2.0. A block of 20 ms then takes 10,
    // and the first is done after 11.
    EXPECT_EQ(waveOutSetPlaybackRate(queue.out, 0x20000), MMSYSERR_NOERROR);  // twice as fast
    EXPECT_EQ(waveOutSetVolume(queue.out, 0x8000FFFF), MMSYSERR_NOERROR);
    clock.Advance(11);
    EXPECT_EQ(log.done, (std::vector<uintptr_t>{1}));
    uint32_t played = 0;
    waveOutGetPositionBytes(queue.out, &played);
    EXPECT_GE(played, 441u * 4);
    // Block 2 is still queued, so closing is refused. Reset hands it back through the same
    // WOM_DONE callback, and only then can the device be closed.
    EXPECT_EQ(waveOutClose(queue.out), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutReset(queue.out), MMSYSERR_NOERROR);
    EXPECT_EQ(log.done, (std::vector<uintptr_t>{1, 2}));
    EXPECT_EQ(waveOutClose(queue.out), MMSYSERR_NOERROR);
}
