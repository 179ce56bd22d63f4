// The sound library's timer and notification threads; these also run under
// ThreadSanitizer.
#include "platform/DirectSound.h"
#include "platform/Thread.h"
#include "sound/SoundManager.h"
#include "tests/support/MemorySoundReader.h"
#include "tests/support/NullAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using TestSupport::CMemorySoundReader;

namespace {

constexpr uint32_t kStoredSegments = 0x20;

// A manager on the null device and the real clock, with short stream segments
// so refills come every few milliseconds.
struct RealTimeLibrary {
    CSoundManager manager;

    // Opens the null device by matching its description. If no device matches, the manager stays
    // closed, which is why each test first asserts IsOpened.
    explicit RealTimeLibrary(uint32_t flags)
    {
        manager.Initialize(CSoundManager::kVersion, 0);
        for (int32_t i = 0; i < manager.GetDeviceCount(); ++i)
            if (manager.GetDevice(i)->description == Platform::kNullAudioDeviceDescription)
                manager.Open(nullptr, manager.GetDevice(i), flags);
        // One segment of 512 bytes is 256 samples, about 11.6 ms at 22050 Hz.
        manager.SetStreamSegments(8, 512);  // 4096 bytes: 93 ms of 16-bit mono
    }

    // The handle stays null unless OpenStream2D sets it, so callers check it before use. The
    // reader goes along as the callbacks' user pointer and has to outlive the stream.
    SoundHandle* Open(CMemorySoundReader& reader, uint32_t flags)
    {
        SoundHandle* handle = nullptr;
        manager.OpenStream2D("stream", flags | kStoredSegments, &handle, &CMemorySoundReader::Open,
                             &CMemorySoundReader::Read, &CMemorySoundReader::Seek, &CMemorySoundReader::Close, &reader);
        return handle;
    }
};

}  // namespace

TEST(SoundThreading, ReleaseSoundRacingTimerTicks)
{
    RealTimeLibrary library(0x4000C1);
    ASSERT_TRUE(library.manager.IsOpened());
    for (int round = 0; round < 20; ++round) {
        // One second of sound, far longer than the wait below, so the stream is still playing when
        // it is released.
        CMemorySoundReader reader(TestSupport::ConstantBytes(1, 22050, 300), 22050, 16, 1);
        SoundHandle* handle = library.Open(reader, round % 2);  // every other one loops
        ASSERT_NE(handle, nullptr) << library.manager.GetLastErrorString();
        // Waits of 0 to 6 ms let the release fall at different points between refills.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
        EXPECT_EQ(library.manager.ReleaseSound(handle), 1);
        EXPECT_FALSE(reader.IsOpen());
        // The count is taken after ReleaseSound has returned, so any later change would come from
        // a tick still using the stream.
        const int32_t reads = reader.reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(reader.reads, reads);  // no tick reads for a released stream
    }
    EXPECT_EQ(library.manager.GetBufferBytes(), 0);
}

TEST(SoundThreading, StreamInThreadModeEndsItsThread)
{
    RealTimeLibrary library(0x1);  // a notification thread per stream
    ASSERT_TRUE(library.manager.IsOpened());
    CMemorySoundReader reader(TestSupport::ConstantBytes(1, 5120, 300), 22050, 16, 1);  // 2.5 buffers
    SoundHandle* handle = library.Open(reader, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->instance->thread, nullptr);
    // One deadline serves both waits below. The 5120 samples last about 232 ms, so ten seconds are
    // reached only if something hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (library.manager.IsSoundPlaying(handle) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(library.manager.IsSoundPlaying(handle), 0);
    // The sound may stop a little before its thread does, hence a second wait. The thread is
    // looked at through the handle, so this must come before ReleaseSound.
    while (handle->instance->thread->IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(handle->instance->thread->IsRunning());
    EXPECT_EQ(library.manager.ReleaseSound(handle), 1);
    EXPECT_FALSE(reader.IsOpen());
}

// Each sound lasts 20 ms and a round only 5 ms, so several plays of both overlap while the timer
// thread is at work.
TEST(SoundThreading, TimerPlayOnceAlongsideMainThreadPlays)
{
    RealTimeLibrary library(0x4000C2);
    CMemorySoundReader once(TestSupport::ConstantBytes(1, 441, 300), 22050, 16, 1);
    CMemorySoundReader other(TestSupport::ConstantBytes(1, 441, 300), 22050, 16, 1);
    SoundWave wave;
    ASSERT_EQ(library.manager.LoadSound("other", &wave, &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                        &CMemorySoundReader::Close, &other, 0),
              1);
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(library.manager.PlaySoundOnce("once", &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                                &CMemorySoundReader::Close, &once),
                  1);
        library.manager.PlaySound2D(&wave, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Longer than the last 20 ms sound, so every play has ended before the notifications are
    // updated and the remaining buffer bytes are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    library.manager.UpdateNotifications();
    library.manager.FreeWave(&wave);
    EXPECT_EQ(library.manager.GetBufferBytes(), 0);
}
