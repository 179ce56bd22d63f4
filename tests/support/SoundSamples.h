#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Generated sounds for tests, benchmarks and the sample data: interleaved
// 16-bit samples, frames x channels of them.

// A sine of hz at amplitude; the right channel, if any, a fifth above.
std::vector<int16_t> MakeTone(uint32_t frames, uint16_t channels, uint32_t rate, double hz, int16_t amplitude);
// A square wave of hz between +amplitude and -amplitude on every channel.
std::vector<int16_t> MakeSquare(uint32_t frames, uint16_t channels, uint32_t rate, double hz, int16_t amplitude);
// Deterministic noise, as from a fixed seed.
std::vector<int16_t> MakeNoise(uint32_t frames, uint16_t channels, uint32_t seed, int16_t amplitude);

std::vector<uint8_t> PcmBytes(std::span<const int16_t> samples);
std::vector<int16_t> PcmSamples(std::span<const uint8_t> bytes);

// An APC file of the samples by the codec's encoder (initialising the codec).
std::vector<uint8_t> EncodeApc(std::span<const int16_t> samples, uint32_t rate, bool stereo);

// The largest difference between two runs of samples; the length difference
// counts as a full-scale difference.
int32_t MaxDifference(std::span<const int16_t> a, std::span<const int16_t> b);
// Signal-to-noise ratio in decibels of decoded against original.
double SignalToNoise(std::span<const int16_t> original, std::span<const int16_t> decoded);
