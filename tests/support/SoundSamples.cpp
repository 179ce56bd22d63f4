/*
 * Generates predictable test sounds, converts them to and from PCM or ADPCM bytes, and measures
 * how far a decoded sound is from its source. Samples are 16-bit with the channels interleaved,
 * frame by frame. The generators take no outside state, so the same arguments give the same
 * samples.
 */
#include "tests/support/SoundSamples.h"

#include "sound/Adpcm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::vector<int16_t> MakeTone(uint32_t frames, uint16_t channels, uint32_t rate, double hz, int16_t amplitude)
{
    std::vector<int16_t> samples(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c) {
            // Channels after the first sound at one and a half times the pitch, 660 Hz beside 440,
            // so swapped or merged channels can be told apart.
            const double f = hz * (c == 0 ? 1.0 : 1.5);
            samples[size_t(i) * channels + c] = int16_t(std::lround(amplitude * std::sin(2 * kPi * f * i / rate)));
        }
    return samples;
}

std::vector<int16_t> MakeSquare(uint32_t frames, uint16_t channels, uint32_t rate, double hz, int16_t amplitude)
{
    std::vector<int16_t> samples(size_t(frames) * channels);
    const double period = rate / hz;
    for (uint32_t i = 0; i < frames; ++i) {
        // The period need not be a whole number of frames. At 22050 Hz and 441 Hz it is 50, so
        // frames 0 to 24 are high and 25 to 49 low.
        const bool high = std::fmod(i, period) < period / 2;
        for (uint16_t c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] = high ? amplitude : int16_t(-amplitude);
    }
    return samples;
}

std::vector<int16_t> MakeNoise(uint32_t frames, uint16_t channels, uint32_t seed, int16_t amplitude)
{
    std::vector<int16_t> samples(size_t(frames) * channels);
    uint32_t x = seed;
    for (int16_t& s : samples) {
        // The unsigned product wraps by design, and the seed fixes the whole run. Seed 0 first
        // gives x = 2531011, whose upper bits are 38, so r is -16346; amplitude 1000 scales that
        // to -997.
        x = x * 214013u + 2531011u;
        const int32_t r = int32_t((x >> 16) & 0x7FFF) - 16384;
        s = int16_t(r * amplitude / 16384);
    }
    return samples;
}

std::vector<uint8_t> PcmBytes(std::span<const int16_t> samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Low byte first whatever the host's order: -2 becomes FE FF.
        bytes[2 * i] = uint8_t(uint16_t(samples[i]));
        bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return bytes;
}

std::vector<int16_t> PcmSamples(std::span<const uint8_t> bytes)
{
    // An odd last byte is dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return samples;
}

std::vector<uint8_t> EncodeApc(std::span<const int16_t> samples, uint32_t rate, bool stereo)
{
    Adpcm_Init(kAdpcmVersion);
    const std::vector<uint8_t> pcm = PcmBytes(samples);
    uint32_t size = 0;
    // The encoded size is asked for first so the buffer can be made to fit; a failure in either
    // step answers an empty vector.
    if (Adpcm_GetAdpcmSize(uint32_t(pcm.size()), &size, stereo) != kAdpcmOk)
        return {};
    std::vector<uint8_t> apc(size);
    if (Adpcm_Encode(pcm.data(), uint32_t(pcm.size()), apc.data(), size, rate, stereo) != kAdpcmOk)
        return {};
    return apc;
}

int32_t MaxDifference(std::span<const int16_t> a, std::span<const int16_t> b)
{
    if (a.size() != b.size())
        return 65535;
    int32_t worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int32_t(a[i]) - int32_t(b[i])));
    return worst;
}

double SignalToNoise(std::span<const int16_t> original, std::span<const int16_t> decoded)
{
    // A length mismatch ranks below any threshold a test may set.
    if (original.size() != decoded.size())
        return -std::numeric_limits<double>::infinity();
    double signal = 0, noise = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        signal += double(original[i]) * original[i];
        const double d = double(original[i]) - decoded[i];
        noise += d * d;
    }
    // An exact match would divide by zero, so it is answered as infinitely good; two empty inputs
    // end here too.
    if (noise == 0)
        return std::numeric_limits<double>::infinity();
    // Both sums are energies, hence the factor 10: noise at a hundredth of the signal gives 20 dB.
    return 10 * std::log10(signal / noise);
}
