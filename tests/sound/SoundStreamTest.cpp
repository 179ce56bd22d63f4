/*
 * Exercises the sound library's streams, position notifications and one-shot playback with a
 * reader that serves PCM from memory. A test opens a sound, lets Run advance playback by some
 * milliseconds, and then checks the mixed samples Run returned, the library's own bookkeeping, or
 * both. The PCM is a frame counter, so a gap, a repeat or a stale segment shows up as a wrong
 * sample. Event callbacks report through one file-wide counter, which a test resets before it
 * opens a stream with events.
 */
#include "sound/SoundManager.h"

#include "platform/DirectSoundBuffer.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"

#include <gtest/gtest.h>

using namespace Platform;
using TestSupport::CMemorySoundReader;
using TestSupport::CSoundLibraryFixture;

namespace {

// A second at 22050 Hz, 16 bits, stereo is 88200 bytes. A 32nd of that is 2756.25, and the next
// multiple of the 4-byte frame is 2760. The 32 segments together therefore last slightly more than
// a second, 1001 ms.
constexpr uint32_t kSegment = 2760;
constexpr uint32_t kBuffer = 32 * kSegment;  // 88320 bytes at 22050 Hz, 16 bits, stereo

// 16-bit stereo PCM whose every frame is different: a counter in the left
// channel, its negative in the right.
std::vector<uint8_t> CountingBytes(uint32_t bytes)
{
    std::vector<uint8_t> pcm(bytes);
    // The bound i + 3 < bytes writes whole frames and leaves a shorter tail as zeros instead of
    // running past the end of the vector.
    for (uint32_t i = 0; i + 3 < bytes; i += 4) {
        // The counter runs from 1 to 30000, so no sample is 0 and silence can't be mistaken for
        // data. It repeats after 30000 frames, while a buffer holds 22080, so replaying the
        // previous lap would not match the expected values either.
        const auto value = int16_t((i / 4) % 30000 + 1);
        const auto negative = int16_t(-value);
        pcm[i] = uint8_t(uint16_t(value) & 0xFF);
        pcm[i + 1] = uint8_t(uint16_t(value) >> 8);
        pcm[i + 2] = uint8_t(uint16_t(negative) & 0xFF);
        pcm[i + 3] = uint8_t(uint16_t(negative) >> 8);
    }
    return pcm;
}

// Returns null when the open fails. The reader goes in as the user pointer, which the loop
// callback gets back. Tests release the handle themselves before they end, because the reader is
// declared after the library and is therefore destroyed first.
SoundHandle* Open(CSoundLibraryFixture& library, CMemorySoundReader& reader, uint32_t flags,
                  const CSoundManager::StreamEvents* events = nullptr)
{
    SoundHandle* handle = nullptr;
    library.Manager().OpenStream2DEx(events, "stream", flags, &handle, &CMemorySoundReader::Open,
                                     &CMemorySoundReader::Read, &CMemorySoundReader::Seek, &CMemorySoundReader::Close,
                                     &reader);
    return handle;
}

// The mixed samples from the first frame that is not silent.
std::vector<int16_t> FromFirstSound(const std::vector<int16_t>& mixed)
{
    size_t first = 0;
    // When every sample is silent this stops at mixed.size(), and the result is empty.
    while (first < mixed.size() && mixed[first] == 0)
        ++first;
    // Samples alternate left and right, so an odd index is rounded down to its frame's left
    // sample. Otherwise a comparison with interleaved data would be one channel off.
    first -= first % 2;
    return std::vector<int16_t>(mixed.begin() + std::ptrdiff_t(first), mixed.end());
}

struct EventCounts {
    int ends = 0, loops = 0, segments = 0;
    // -1 can't be a real reader position, so it shows that no loop event has come.
    int64_t loopReaderPosition = -1;
};
// The callbacks are lambdas without captures, so they can reach the counts only through an object
// of static storage. A test that reads them must assign a fresh EventCounts before opening its
// stream.
EventCounts g_events;

// The order of the entries matters: end of the stream, loop, then segment.
const CSoundManager::StreamEvents kCountingEvents = {
    [](CSoundManager*, SoundHandle*, void*) { ++g_events.ends; },
    [](CSoundManager*, SoundHandle*, void* user) {
        ++g_events.loops;
        // Taken while the callback runs, which lets a test see where the reader stood when the
        // stream reached the end of its data.
        g_events.loopReaderPosition = static_cast<CMemorySoundReader*>(user)->position;
    },
    [](CSoundManager*, SoundHandle*, void*) { ++g_events.segments; },
};

}  // namespace

TEST(SoundStream, SegmentLayoutOfASecondAtCdQuarterRate)
{
    CSoundLibraryFixture library;
    CMemorySoundReader reader(CountingBytes(3 * kBuffer), 22050, 16, 2);
    SoundHandle* handle = Open(library, reader, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->segmentBytes, kSegment);
    EXPECT_EQ(handle->segmentCount, 32u);
    EXPECT_EQ(handle->bufferTime, 1001u);
    EXPECT_EQ(handle->dataStart, CMemorySoundReader::kHeaderBytes);
    // Three buffers of data make three passes over the buffer.
    EXPECT_EQ(handle->passesLeft, 3);
    // A streamed handle has an instance and no wave. Short data gives the reverse, as the next
    // test shows.
    EXPECT_NE(handle->instance, nullptr);
    EXPECT_EQ(handle->wave, nullptr);
    uint32_t read = 0;
    EXPECT_EQ(library.Manager().GetSoundReadPosition(handle, &read), 1);
    // Opening has already filled the whole buffer, so one buffer's worth counts as read before any
    // time has passed.
    EXPECT_EQ(read, kBuffer);
    EXPECT_EQ(library.Manager().ReleaseSound(handle), 1);
    EXPECT_FALSE(reader.IsOpen());
}

TEST(SoundStream, DataShorterThanTheBufferPlaysAsAWaveHeldByTheHandle)
{
    CSoundLibraryFixture library;
    // One frame short of a full buffer, the longest frame-aligned data that still takes the wave
    // path.
    CMemorySoundReader reader(CountingBytes(kBuffer - 4), 22050, 16, 2);
    SoundHandle* handle = Open(library, reader, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->instance, nullptr);
    ASSERT_NE(handle->wave, nullptr);
    EXPECT_EQ(handle->wave->size, SoundTag::kWave);
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 1);
    // 88316 bytes last 1001 ms, so 1100 ms runs past the end.
    library.Run(1100);
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 0);
    EXPECT_EQ(library.Manager().ReleaseSound(handle), 1);
    EXPECT_FALSE(reader.IsOpen());
}

TEST(SoundStream, StreamedDataComesOutGaplessAndByteExactThenStopsWithASilentTail)
{
    CSoundLibraryFixture library;  // timer-driven, as the engine opens it
    // 220800 bytes are 80 segments, so the end falls halfway through the third lap and what
    // follows it in the buffer must be silence.
    const std::vector<uint8_t> pcm = CountingBytes(kBuffer * 5 / 2);  // 2.5 buffers: E inside a lap
    CMemorySoundReader reader(pcm, 22050, 16, 2);
    g_events = EventCounts();
    SoundHandle* handle = Open(library, reader, 0, &kCountingEvents);
    ASSERT_NE(handle, nullptr);
    const std::vector<int16_t> expected = TestSupport::Samples16(pcm);
    std::vector<int16_t> mixed;
    uint32_t elapsed = 0;
    // The limit of 6000 ms keeps a stream that fails to stop from hanging the test.
    while (library.Manager().IsSoundPlaying(handle) && elapsed < 6000) {
        // Steps of 5 ms are well below the 31 ms a segment lasts, so the stop time can be measured
        // closely.
        const std::vector<int16_t> part = library.Run(5);
        mixed.insert(mixed.end(), part.begin(), part.end());
        elapsed += 5;
    }
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 0);
    // 55200 frames at 22050 Hz give 2503 ms, so the stop has to be seen between 2503 and 2513 ms.
    const uint32_t dataMs = uint32_t(pcm.size() / 4 * 1000 / 22050);
    EXPECT_GE(elapsed, dataMs);
    EXPECT_LE(elapsed, dataMs + 10);  // within one poll of the data's end
    std::vector<int16_t> played = FromFirstSound(mixed);
    // This has to be an ASSERT: std::equal below reads expected.size() samples from played without
    // checking its length.
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + std::ptrdiff_t(expected.size()), played.end(),
                            [](int16_t s) { return s == 0; }));
    EXPECT_EQ(g_events.ends, 1);
    // The data spans 80 segments, so more than 60 events leaves room for those a poll may merge or
    // that fall near the ends.
    EXPECT_GT(g_events.segments, 60);
    EXPECT_EQ(library.Manager().ReleaseSound(handle), 1);
}

TEST(SoundStream, ExactMultipleOfTheBufferEndsAfterItsLaps)
{
    CSoundLibraryFixture library;
    CMemorySoundReader reader(CountingBytes(2 * kBuffer), 22050, 16, 2);
    SoundHandle* handle = Open(library, reader, 0);
    ASSERT_NE(handle, nullptr);
    // The end's place in the buffer is the data size modulo the buffer size: 176640 % 88320 = 0.
    // It therefore comes before every segment entry, and it is passed at the start of each lap, so
    // the stream must not stop the first time round.
    EXPECT_EQ(handle->instance->notifications.front().position, 0);  // the end entry sorts first
    // 1990 ms is shortly before the end at 2003 ms, and the 30 ms that follow cross it.
    library.Run(1990);
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 1);
    library.Run(30);  // two laps: 2003 ms
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 0);
    library.Manager().ReleaseSound(handle);
}

TEST(SoundStream, LoopingStreamSeeksToTheDataStartAndFillsTheRestOfTheSegment)
{
    CSoundLibraryFixture library;
    // 133480 bytes end 1000 bytes into a segment (48 * 2760 = 132480). The refill that reaches the
    // end must take the remaining 1760 bytes from the start of the data.
    const std::vector<uint8_t> pcm = CountingBytes(kBuffer + kBuffer / 2 + 1000);
    CMemorySoundReader reader(pcm, 22050, 16, 2);
    g_events = EventCounts();
    // Flag 0x1 makes the stream loop, so the end of the data raises the loop event instead of the
    // end event.
    SoundHandle* handle = Open(library, reader, 0x1, &kCountingEvents);
    ASSERT_NE(handle, nullptr);
    std::vector<int16_t> mixed;
    for (int i = 0; i < 700; ++i) {  // 3.5 s: past two wraps of the data
        const std::vector<int16_t> part = library.Run(5);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 1);
    EXPECT_GE(g_events.loops, 2);
    // The reader still stands at the end of the data, header included, when the loop event
    // arrives. The event therefore comes before the seek back to the data's start.
    EXPECT_EQ(g_events.loopReaderPosition, CMemorySoundReader::kHeaderBytes + int64_t(pcm.size()));
    EXPECT_EQ(g_events.ends, 0);
    const std::vector<int16_t> data = TestSupport::Samples16(pcm);
    const std::vector<int16_t> played = FromFirstSound(mixed);
    // Two full passes are compared, and the modulo carries the expectation across the seam. ASSERT
    // stops at the first wrong sample instead of reporting every one after it.
    for (size_t i = 0; i < played.size() && i < data.size() * 2; ++i)
        ASSERT_EQ(played[i], data[i % data.size()]) << i;
    library.Manager().ReleaseSound(handle);
}

TEST(SoundStream, FailedRefillWritesSilenceAndSignalsTheStop)
{
    CSoundLibraryFixture library;
    CMemorySoundReader reader(CountingBytes(4 * kBuffer), 22050, 16, 2);
    SoundHandle* handle = Open(library, reader, 0);
    ASSERT_NE(handle, nullptr);
    reader.failReadAfter = reader.reads;  // every refill fails from now on
    std::vector<int16_t> mixed;
    // 1500 ms goes well past the first lap of 1001 ms, into segments whose refill failed.
    for (int i = 0; i < 300; ++i) {
        const std::vector<int16_t> part = library.Run(5);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    // The first buffer plays once; the refilled segments are silent, not the old sound again.
    const size_t lap = kBuffer / 2;  // samples in one buffer
    // Measured from the first audible sample, index lap is exactly where the second pass over the
    // buffer begins.
    const std::vector<int16_t> played = FromFirstSound(mixed);
    ASSERT_GT(played.size(), lap + 1000);
    EXPECT_TRUE(std::all_of(played.begin() + std::ptrdiff_t(lap), played.begin() + std::ptrdiff_t(lap + 1000),
                            [](int16_t s) { return s == 0; }));
    // The end of the lap saw the stop: the notifications went and the buffer stopped.
    EXPECT_FALSE(handle->instance->notificationsActive);
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 0);
    library.Manager().ReleaseSound(handle);
}

TEST(SoundStream, StallLongerThanTheBufferMovesTheCursorToTheSegmentEnd)
{
    CSoundLibraryFixture library(0x400041);  // no timer: the caller polls
    CSoundManager& manager = library.Manager();
    // The end lies 5000 bytes into the buffer, between the segment ends near 2760 and 5520. Entry
    // 0 is thus the end of segment 0, and entry 1 is the end of the data.
    CMemorySoundReader reader(CountingBytes(4 * kBuffer + 5000), 22050, 16, 2);  // end entry after segment 0
    SoundHandle* handle = Open(library, reader, 0);
    ASSERT_NE(handle, nullptr);
    manager.UpdateNotifications();  // the first call only starts the clock
    // A stall longer than the 1001 ms buffer makes the cursor lap the notifications, so its
    // position no longer tells which segments were played.
    library.Run(1500);              // the main thread stalls for more than a buffer
    manager.UpdateNotifications();
    uint32_t cursor = 0;
    manager.GetInstancePosition(handle->instance, &cursor);
    // 2759 / 4 * 4 = 2756, the last whole frame of segment 0.
    EXPECT_EQ(cursor, (kSegment - 1) / 4 * 4);  // P, aligned down to the block
    // One entry was handled and the walk goes on from the next, so the stall doesn't skip the
    // segments that still need a refill.
    EXPECT_EQ(handle->instance->nextNotification, 1);
    manager.ReleaseSound(handle);
}

TEST(SoundStream, FiftyPercentEntryOnATenThousandByteWaveFiresAt4996)
{
    CSoundLibraryFixture library(0x400042);
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader(CountingBytes(10000), 22050, 16, 2);
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    SoundInstance* instance = manager.GetInstanceForWave(&wave, SoundMode::k2D | 0x8);
    ASSERT_NE(instance, nullptr);
    // The callback has no captures, so its result goes to a static. A static is initialised only
    // once per process, hence the separate assignment for repeated runs.
    static int32_t s_value = -1;
    s_value = -1;
    SoundNotification entry;
    entry.flags = 0x1;
    entry.position = 50;
    entry.callback = [](CSoundManager*, SoundInstance*, int32_t value) { s_value = value; };
    ASSERT_EQ(manager.SetNotifications(instance, 1, &entry), 1);
    // Half of 10000 is 5000, yet the stored position is 4996, one 4-byte frame earlier. The
    // percentage itself moves to value, which is what the callback receives.
    EXPECT_EQ(instance->notifications[0].position, 4996);
    EXPECT_EQ(instance->notifications[0].value, 50);
    manager.StartInstance(instance, 0, 0);
    manager.UpdateNotifications();
    // 50 ms are 1102.5 frames. The half frame is dropped, so the cursor is at 1102 * 4 = 4408,
    // before 4996. The next 10 ms add 220 frames, or 880 bytes, and cross it.
    library.Run(50);  // cursor 4408
    manager.UpdateNotifications();
    EXPECT_EQ(s_value, -1);
    library.Run(10);  // cursor 5288
    manager.UpdateNotifications();
    EXPECT_EQ(s_value, 50);
    SoundInstance bare;
    bare.manager = &manager;
    EXPECT_EQ(manager.SetNotifications(&bare, 1, &entry), 0);  // a percentage needs a wave
    EXPECT_EQ(manager.GetLastError(), SoundError::kPercentNotification);
    // The wave is a local declared after the library and is destroyed before it, so the library
    // has to let go of it here.
    manager.FreeWave(&wave);
}

TEST(SoundStream, PlaySoundOnceFreesItsWaveAfterTheEnd)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    // 4000 bytes are 1000 frames, about 45 ms, so the 100 ms run is sure to pass the end.
    CMemorySoundReader reader(CountingBytes(4000), 22050, 16, 2);
    ASSERT_EQ(manager.PlaySoundOnce("once", &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                    &CMemorySoundReader::Close, &reader),
              1);
    EXPECT_EQ(manager.GetBufferBytes(), 4000);
    library.Run(100);
    manager.UpdateNotifications();  // the caller's next call frees what has ended
    EXPECT_EQ(manager.GetBufferBytes(), 0);
    EXPECT_EQ(manager.GetInstance(0), nullptr);
}

TEST(SoundStream, OpenFailuresFreeEverything)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader(CountingBytes(3 * kBuffer), 22050, 16, 2);
    // Makes the very first read fail.
    reader.failReadAfter = 0;
    // A non-null start value proves that a failed open writes null to the handle rather than
    // leaving it alone.
    SoundHandle* handle = reinterpret_cast<SoundHandle*>(1);
    EXPECT_EQ(manager.OpenStream2D("stream", 0, &handle, &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                   &CMemorySoundReader::Seek, &CMemorySoundReader::Close, &reader),
              0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kReadFile);
    EXPECT_EQ(handle, nullptr);
    // A failed open must also close the reader it opened and give back its buffer memory, since
    // the caller gets no handle to release.
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(manager.GetBufferBytes(), 0);
    CMemorySoundReader silent(CountingBytes(3 * kBuffer), 0, 16, 2);  // rate 0 must not divide
    EXPECT_EQ(manager.OpenStream2D("stream", 0, &handle, &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                   &CMemorySoundReader::Seek, &CMemorySoundReader::Close, &silent),
              0);
    // A rate of 0 is reported as a failure of the reader's open, not of a read, and the reader is
    // closed again here too.
    EXPECT_EQ(manager.GetLastError(), SoundError::kReaderOpen);
    EXPECT_FALSE(silent.IsOpen());
    EXPECT_EQ(manager.OpenStream2D(nullptr, 0, &handle, &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                   &CMemorySoundReader::Seek, &CMemorySoundReader::Close, &silent),
              0);
    EXPECT_EQ(manager.GetLastErrorDetail(), 1);
}
