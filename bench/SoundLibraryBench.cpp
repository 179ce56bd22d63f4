#include <benchmark/benchmark.h>

#include "platform/DirectSoundBuffer.h"
#include "sound/SoundManager.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"

using namespace Platform;

namespace {

// An indexed play of a short sound that finds its idle instance again, then
// its stop by index, which makes it idle for the next round.
void BM_IndexedPlayReusingAnIdleInstance(benchmark::State& state)
{
    TestSupport::CSoundLibraryFixture library(0x4000C1, false);
    CSoundManager& manager = library.Manager();
    TestSupport::CMemorySoundReader reader(TestSupport::ConstantBytes(2, 2205, 100), 22050, 16, 2);
    SoundWave wave;
    library.Load(wave, reader);
    int32_t index = -1;
    for (auto _ : state) {
        manager.PlaySoundIndexed(&wave, 0, &index);
        manager.StopByIndex(index);
    }
    manager.FreeWave(&wave);
}
BENCHMARK(BM_IndexedPlayReusingAnIdleInstance);

// The yardstick: play and stop of a bare buffer of the stand-in.
void BM_PlayOnABareBuffer(benchmark::State& state)
{
    TestSupport::CNullAudio audio(false);
    CDirectSoundBuffer* buffer = audio.CreateBuffer(TestSupport::ConstantBytes(2, 2205, 100), 22050, 16, 2,
                                                    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY);
    for (auto _ : state) {
        buffer->Play(0, 0, 0);
        buffer->Stop();
    }
    buffer->Release();
}
BENCHMARK(BM_PlayOnABareBuffer);

}  // namespace
