#include <benchmark/benchmark.h>

#include "sound/Sound.h"
#include "tests/support/SoundSamples.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kSeconds = 30;

// 30 s of 16-bit mono speech-like sound: half a second of voice, then a
// pause of a quarter or of a tenth of a second, over and over.
const std::vector<uint8_t>& VoiceBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<int16_t> samples = MakeNoise(kRate * kSeconds, 1, 7, 9000);
        for (uint32_t start = 0; start < samples.size(); start += kRate * 3 / 4) {
            const uint32_t pause = (start / (kRate * 3 / 4)) % 2 ? kRate / 4 : kRate / 10;
            for (uint32_t i = start + kRate / 2; i < start + kRate / 2 + pause && i < samples.size(); ++i)
                samples[i] = int16_t(samples[i] / 20);
        }
        return PcmBytes(samples);
    }();
    return bytes;
}

void FillWave(SoundWave& wave, const std::vector<uint8_t>& pcm)
{
    wave.size = SoundTag::kWave;
    wave.data = pcm;
    wave.data.resize(pcm.size() + 16);
    wave.format.nChannels = 1;
    wave.format.wBitsPerSample = 16;
    wave.format.nSamplesPerSec = kRate;
    wave.desc.dwBufferBytes = uint32_t(pcm.size());
}

// The whole analysis of one voice line (items are sample frames).
void BM_VoiceAnalysis30sMono16(benchmark::State& state)
{
    CSound sound;
    FillWave(sound.GetWave(), VoiceBytes());
    for (auto _ : state) {
        sound.AnalyseVoice();
        benchmark::DoNotOptimize(sound.GetVoiceSegments().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRate) * kSeconds);
    state.counters["segments"] = double(sound.GetVoiceSegments().size());
    sound.GetWave() = SoundWave();
}
BENCHMARK(BM_VoiceAnalysis30sMono16)->Unit(benchmark::kMillisecond);

// The floor to compare with: one pass that only sums the same samples.
void BM_VoiceSumOnly30sMono16(benchmark::State& state)
{
    const std::vector<uint8_t>& pcm = VoiceBytes();
    for (auto _ : state) {
        int64_t sum = 0;
        for (size_t i = 0; i + 1 < pcm.size(); i += 2)
            sum += int16_t(uint16_t(pcm[i] | (pcm[i + 1] << 8)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRate) * kSeconds);
}
BENCHMARK(BM_VoiceSumOnly30sMono16)->Unit(benchmark::kMillisecond);

}  // namespace
