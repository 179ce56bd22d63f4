#include <benchmark/benchmark.h>

#include "sound/SoundManagerEx.h"
#include "tests/support/SoundFrontEnd.h"

namespace {

// One frame of a busy sound manager: 200 named sounds, 50 of them playing, 20
// of those under a fade that never ends. Goal: well under 1 % of a 60 Hz frame.
void BM_SoundManagerUpdateOf200Sounds(benchmark::State& state)
{
    std::vector<std::string> files;
    for (int i = 0; i < 200; ++i)
        files.push_back("wav\\S" + std::to_string(i) + ".wav");
    TestSupport::CSoundFrontEnd world(files, 1000);
    CSoundManagerEx& sounds = world.Sounds();
    for (int i = 0; i < 200; ++i)
        sounds.CreateSound("s" + std::to_string(i), files[size_t(i)], int32_t(SoundCategory::Sfx), false, true);
    for (int i = 0; i < 50; ++i)
        sounds.PlaySound("s" + std::to_string(i * 4), -1, false);
    for (int i = 0; i < 20; ++i)
        sounds.FadeInSound("s" + std::to_string(i * 4), 1000, 60, 60, -1);
    int32_t clock = 0;
    for (auto _ : state) {
        clock += 16;
        sounds.Update(clock);
    }
    state.counters["playing"] = 50;
}
BENCHMARK(BM_SoundManagerUpdateOf200Sounds)->Unit(benchmark::kMicrosecond);

}  // namespace
