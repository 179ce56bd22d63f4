/*
 * Measures what streaming costs and how punctual its timer is. The first benchmark plays eight
 * synthetic streams through a virtual minute, then runs eight looping buffers with idle timers
 * over the same minute, and sets the difference in CPU time against the time the readers spent
 * making samples. The second runs a 5 ms timer on the real clock and takes the 99th percentile of
 * its lateness. Results go out as counters, and since each iteration overwrites them, they
 * describe the last one.
 */
#include <benchmark/benchmark.h>

#include "platform/Clock.h"
#include "platform/MultimediaTimer.h"
#include "sound/SoundManager.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread: everything of a virtual-clock run happens on
// it, and other work on a shared machine does not count.
std::chrono::nanoseconds ThreadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::nanoseconds(int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

// A reader that makes its PCM as it reads (a decoder's work), counting its own time.
struct CSynthReader {
    uint32_t dataBytes = 0;
    uint32_t position = 0;
    double phase = 0;
    std::chrono::nanoseconds busy{};

    static int32_t Open(const char*, uint32_t* bytes, uint32_t* rate, uint32_t* bits, uint32_t* channels, void* user)
    {
        // The user pointer is the reader passed to OpenStream2D, which is how these static
        // callbacks reach their own state.
        auto* self = static_cast<CSynthReader*>(user);
        // Only the position is rewound; phase and busy carry on, so the time of all reads adds up.
        self->position = 0;
        *bytes = self->dataBytes;
        *rate = 22050;
        *bits = 16;
        *channels = 2;
        return 1;
    }
    static int32_t Read(void* target, uint32_t bytes, void* user)
    {
        auto* self = static_cast<CSynthReader*>(user);
        const auto start = ThreadTime();
        auto* samples = static_cast<int16_t*>(target);
        // Four bytes make one frame: the same 16-bit value for left and right. The request is
        // filled without regard to dataBytes, so keeping to the length is up to the caller.
        for (uint32_t i = 0; i < bytes / 4; ++i) {
            const auto value = int16_t(3000.0 * std::sin(self->phase));
            self->phase += 0.05;
            samples[i * 2] = value;
            samples[i * 2 + 1] = value;
        }
        self->position += bytes;
        self->busy += ThreadTime() - start;
        return 1;
    }
    static int32_t Seek(int32_t offset, int32_t mode, void* user)
    {
        auto* self = static_cast<CSynthReader*>(user);
        // Mode 1 sets an absolute position. Other modes change nothing, so the call only reports
        // where the reader stands.
        if (mode == 1)
            self->position = uint32_t(offset);
        return int32_t(self->position);
    }
    static int32_t Close(void*) { return 1; }
};

// Eight streams of 60 s played on the virtual clock, against the same eight
// buffers looping without refills: the difference is the time in polls and
// refills, set against the readers' own time. Also the longest poll.
void BM_EightStreamsForAVirtualMinute(benchmark::State& state)
{
    double pollRatio = 0, longestPollUs = 0;
    for (auto _ : state) {
        std::chrono::nanoseconds streaming{}, looping{}, reading{};
        {
            // The inner scope destroys the whole library before the looping run sets up its own
            // audio and clock.
            TestSupport::CSoundLibraryFixture library(0x4000C1, false);
            // Created at full size, because each stream keeps working with the address of its
            // reader and a growing vector would move them.
            std::vector<CSynthReader> readers(8);
            std::vector<SoundHandle*> handles;
            for (CSynthReader& reader : readers) {
                // 22050 frames of 4 bytes are 88200 bytes a second, so each stream is 5,292,000
                // bytes long and lasts the whole advance.
                reader.dataBytes = 60 * 88200;
                SoundHandle* handle = nullptr;
                library.Manager().OpenStream2D("stream", 0, &handle, &CSynthReader::Open, &CSynthReader::Read,
                                               &CSynthReader::Seek, &CSynthReader::Close, &reader);
                handles.push_back(handle);
            }
            const auto start = ThreadTime();
            library.Clock().Advance(60000);
            streaming = ThreadTime() - start;
            for (CSynthReader& reader : readers)
                reading += reader.busy;
            // Must be read while the library exists, as it is gone at the end of this scope.
            longestPollUs = double(library.Manager().GetLongestPollNanoseconds()) / 1000.0;
            // Released by hand while the readers are still alive: as later locals, they are
            // destroyed before the library.
            for (SoundHandle* handle : handles)
                library.Manager().ReleaseSound(handle);
        }
        {
            TestSupport::CNullAudio audio(false);
            std::vector<Platform::CDirectSoundBuffer*> buffers;
            for (int i = 0; i < 8; ++i) {
                // 88320 bytes are just over one second of sound, so each buffer loops about sixty
                // times in the virtual minute.
                buffers.push_back(audio.CreateBuffer(std::vector<uint8_t>(88320, 1), 22050, 16, 2,
                                                     Platform::DSBCAPS_CTRLVOLUME | Platform::DSBCAPS_CTRLPAN));
                buffers.back()->Play(0, 0, Platform::DSBPLAY_LOOPING);
            }
            std::vector<uint32_t> timers;  // the same tick cadence, doing nothing
            // Each timer is due 60000 / 5 = 12,000 times, so the subtraction also removes the
            // plain cost of ticking.
            for (int i = 0; i < 8; ++i)
                timers.push_back(Platform::TimeSetEvent(5, 0, [](uint32_t, uintptr_t) {}, 0, Platform::TIME_PERIODIC));
            const auto start = ThreadTime();
            audio.Clock().Advance(60000);
            looping = ThreadTime() - start;
            for (uint32_t timer : timers)
                Platform::TimeKillEvent(timer);
            for (Platform::CDirectSoundBuffer* buffer : buffers)
                buffer->Release();
        }
        // Reads made during the advance are part of the streaming time as well. With 30 ms
        // streaming, 10 ms looping and 16 ms in the readers, the ratio is 20 / 16 = 1.25.
        const double overhead = std::chrono::duration<double>(streaming - looping).count();
        pollRatio = overhead / std::chrono::duration<double>(reading).count();
    }
    state.counters["polls_and_refills_per_reader_time"] = pollRatio;
    state.counters["longest_poll_us"] = longestPollUs;
}
BENCHMARK(BM_EightStreamsForAVirtualMinute)->Unit(benchmark::kMillisecond)->Iterations(2);

// The 5 ms notification period on the real clock: how late the ticks come.
struct LatenessLog {
    Clock::time_point start;
    std::vector<double> latenessMs;
};

// The number of entries doubles as the tick counter, so every tick up to the limit has to add one,
// even when it is on time.
void RecordLateness(uint32_t, uintptr_t user)
{
    auto* log = reinterpret_cast<LatenessLog*>(user);
    const double since = std::chrono::duration<double, std::milli>(Clock::now() - log->start).count();
    // Due times count from the start, not from the previous tick, so drift shows up. The third
    // tick is due at 15 ms; arriving at 16.2 ms it is 1.2 ms late.
    const double due = 5.0 * double(log->latenessMs.size() + 1);
    // Stopping at the reserved capacity means the callback never reallocates the vector; further
    // ticks are ignored.
    if (log->latenessMs.size() < log->latenessMs.capacity())
        log->latenessMs.push_back(std::max(0.0, since - due));
}

void BM_FiveMillisecondPeriodLateness(benchmark::State& state)
{
    double p99 = 0;
    for (auto _ : state) {
        LatenessLog log;
        log.latenessMs.reserve(200);
        log.start = Clock::now();
        const uint32_t id = Platform::TimeSetEvent(5, 0, &RecordLateness, reinterpret_cast<uintptr_t>(&log),
                                                   Platform::TIME_PERIODIC);
        // 200 ticks are due within 1000 ms; the other 50 ms leave room for late ones.
        std::this_thread::sleep_for(std::chrono::milliseconds(1050));
        // The timer is stopped before the log is copied and goes out of scope, since the callback
        // writes through its address.
        Platform::TimeKillEvent(id);
        std::vector<double> sorted = log.latenessMs;
        std::sort(sorted.begin(), sorted.end());
        // With 200 entries the index is 198, the second largest value. No ticks at all give 0.
        p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    state.counters["p99_lateness_ms"] = p99;
}
BENCHMARK(BM_FiveMillisecondPeriodLateness)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
