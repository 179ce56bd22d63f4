#pragma once
// The mixer lines the engine saves and restores: the wave-out line is the
// master gain of every audio device here (the system's own mixer is never
// touched); the CD and line-in lines only keep their values.
#include <cstdint>

namespace Platform {

constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;

// Volume control values 0..65535. False for an unknown line.
bool GetMixerLineVolume(uint32_t componentType, uint32_t& value);
bool SetMixerLineVolume(uint32_t componentType, uint32_t value);

// The wave-out line as a linear gain, 0..1.
float GetWaveOutMasterGain();

}  // namespace Platform
