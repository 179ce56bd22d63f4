#include <benchmark/benchmark.h>

#include "platform/Clock.h"
#include "platform/DirectSound.h"
#include "platform/Event.h"
#include "sound/HnmPlayer.h"
#include "sound/SoundManager.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/SoundSamples.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kFrames = 75;  // 3 s at 25 frames a second
constexpr uint32_t kSamplesPerFrame = 882;                   // 22050 Hz

std::vector<uint8_t> MakeMovie()
{
    CXvidWriter encoder(kWidth, kHeight, 4);
    CHnmWriter writer(kWidth, kHeight, 8);
    writer.SetSound(1);
    const auto samples = MakeTone(kSamplesPerFrame * (kFrames + 32), 1, 22050, 440, 8000);
    const auto sound = SplitApcForMovie(samples, 22050, false, kSamplesPerFrame, kFrames);
    for (int32_t f = 0; f < kFrames; ++f) {
        std::vector<CHnmWriter::Chunk> record = {{"XV", 0, encoder.Encode(MakeMoviePicture(kWidth, kHeight, f * 4), f % 25 == 0)}};
        if (!sound[size_t(f)].empty())
            record.push_back({"BB", 0, sound[size_t(f)]});
        writer.AddRecord(record);
    }
    return writer.Build();
}

// The engine's way of playing a movie, on the real clock: the sound library's
// stream on the null device decodes each frame; the main thread waits on the
// frame event. Counters: the 99th percentile of the time from a frame's
// signal to the waiting thread's wake, and the longest hold of the library's
// buffer-list lock (a decode runs inside it), against a quarter of a segment
// (10 ms at 25 frames a second).
void BM_HnmFrameWakeOnTheRealClock(benchmark::State& state)
{
    const std::vector<uint8_t> movie = MakeMovie();
    double p99 = 0, longestHoldMs = 0;
    for (auto _ : state) {
        CSoundManager library;
        library.Initialize(CSoundManager::kVersion, 0);
        for (int32_t i = 0; i < library.GetDeviceCount(); ++i)
            if (library.GetDevice(i)->description == Platform::kNullAudioDeviceDescription)
                library.Open(nullptr, library.GetDevice(i), 0x4000C1);
        CHnmPlayer player;
        player.Init(CHnmPlayer::kVersion, 0, &library);
        player.SetSource(kHnmSourceMemory);
        Platform::CEvent* event = player.CreateFrameEvent();
        player.Open(movie.data(), kHnmOutput32, movie.size());
        std::vector<uint8_t> output(size_t(kWidth) * kHeight * 4);
        player.Start(output.data(), kHnmStartMemory, nullptr, 16, output.size());
        std::vector<double> wakes;
        while (player.IsPlaying()) {
            if (!event->Wait(200))
                continue;
            const uint64_t woke = Platform::QueryPerformanceCounter();
            wakes.push_back(double(woke - std::min(woke, player.GetLastFrameTime())) / 1e6);
        }
        longestHoldMs = double(library.GetLongestPollNanoseconds()) / 1e6;
        player.Stop();
        std::sort(wakes.begin(), wakes.end());
        p99 = wakes.empty() ? 0 : wakes[std::min(wakes.size() - 1, wakes.size() * 99 / 100)];
    }
    state.counters["p99_wake_ms"] = p99;
    state.counters["longest_lock_hold_ms"] = longestHoldMs;
}
BENCHMARK(BM_HnmFrameWakeOnTheRealClock)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
