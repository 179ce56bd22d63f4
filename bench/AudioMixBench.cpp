/*
 * Measures how much faster than real time the software mixer runs with 64 voices playing. The
 * voices are created, placed and started before the timed loop, which then only advances the null
 * device's clock. They loop, so each round mixes the full set.
 */
#include <benchmark/benchmark.h>

#include "platform/DirectSound3DBuffer.h"
#include "platform/DirectSoundBuffer.h"
#include "tests/support/NullAudio.h"

using namespace Platform;

namespace {

// 64 looping voices from 11025 to 44100 Hz, every other one placed in 3D,
// mixed into 10 s of 22050 Hz stereo on the null device.
void BM_Mix64VoicesTenSeconds(benchmark::State& state)
{
    TestSupport::CNullAudio audio(false);
    std::vector<CDirectSoundBuffer*> voices;
    for (int i = 0; i < 64; ++i) {
        // Integer steps from 11025 for voice 0 to 44100 for voice 63; voice 32 gets 11025 + 16800
        // = 27825.
        const uint32_t rate = 11025 + uint32_t(i) * (44100 - 11025) / 63;
        const bool spatial = i % 2 == 1;
        // DirectSound places only mono buffers in 3D; the others are stereo and use pan instead.
        const uint16_t channels = spatial ? 1 : 2;
        CDirectSoundBuffer* voice = audio.CreateBuffer(TestSupport::ToneBytes(220 + i * 10, rate, channels, rate, 3000),
                                                       rate, 16, channels,
                                                       DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY |
                                                           (spatial ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN));
        if (spatial) {
            CDirectSound3DBuffer* buffer3D = nullptr;
            voice->Query3DBuffer(&buffer3D);
            buffer3D->SetPosition(float(i % 7) - 3.0f, 0.0f, float(i % 5) + 0.5f, DS3D_IMMEDIATE);
            buffer3D->Release();
        } else {
            // Pan runs from -4000 to 4000, in hundredths of a decibel.
            voice->SetPan((i % 9 - 4) * 1000);
        }
        voice->SetVolume(-(i % 10) * 100);
        voice->Play(0, 0, DSBPLAY_LOOPING);
        voices.push_back(voice);
    }
    for (auto _ : state)
        audio.Clock().Advance(10000);
    // Ten seconds of sound per round over elapsed time: a value of 1 is real time.
    state.counters["x_realtime"] = benchmark::Counter(10.0 * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    for (CDirectSoundBuffer* voice : voices)
        voice->Release();
}
BENCHMARK(BM_Mix64VoicesTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
