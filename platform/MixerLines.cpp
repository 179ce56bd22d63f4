/*
 * Keeps three volume values in memory as atomics, so threads can read and set them without a lock.
 * Line maps a component type to its value for both the getter and the setter.
 */
#include "platform/MixerLines.h"

#include <atomic>

namespace Platform {
namespace {

std::atomic<uint32_t> g_waveOut{65535};
std::atomic<uint32_t> g_compactDisc{65535};
std::atomic<uint32_t> g_line{65535};

// Null for an unknown type, which the callers turn into false.
std::atomic<uint32_t>* Line(uint32_t componentType)
{
    switch (componentType) {
    case MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT: return &g_waveOut;
    case MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC: return &g_compactDisc;
    case MIXERLINE_COMPONENTTYPE_SRC_LINE: return &g_line;
    default: return nullptr;
    }
}

}  // namespace

bool GetMixerLineVolume(uint32_t componentType, uint32_t& value)
{
    std::atomic<uint32_t>* line = Line(componentType);
    if (!line)
        return false;
    value = line->load();
    return true;
}

bool SetMixerLineVolume(uint32_t componentType, uint32_t value)
{
    std::atomic<uint32_t>* line = Line(componentType);
    if (!line)
        return false;
    *line = value > 65535 ? 65535 : value;
    return true;
}

float GetWaveOutMasterGain()
{
    // Full scale 65535 gives 1.0, 32768 about 0.5.
    return float(g_waveOut.load()) / 65535.0f;
}

}  // namespace Platform
