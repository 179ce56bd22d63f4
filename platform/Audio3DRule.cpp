/*
 * Converts percentages to hundredths of a decibel and back to gains, and derives volume and pan
 * from a source's position. The functions keep no state. The 3D rule returns percentages, which
 * the converters can then turn into millibels.
 */
#include "platform/Audio3DRule.h"

#include <cmath>

namespace Platform {

int32_t AmplitudePercentToMillibels(int32_t volume)
{
    if (volume <= 0)
        return -10000;
    if (volume >= 100)
        return 0;
    // 50 gives -2000 x log10(2), cut to -602.
    return int32_t(-2000.0 * std::log10(100.0 / double(volume)));
}

int32_t PanPercentToMillibels(int32_t pan)
{
    if (pan == 0)
        return 0;
    if (pan >= 100)
        return 10000;
    if (pan <= -100)
        return -10000;
    // The far side is attenuated: pan 50 leaves it 50 percent, giving 602.
    if (pan > 0)
        return int32_t(2000.0 * std::log10(100.0 / double(100 - pan)));
    return -int32_t(2000.0 * std::log10(100.0 / double(100 + pan)));
}

float MillibelsToGain(int32_t millibels)
{
    if (millibels <= -10000)
        return 0.0f;
    if (millibels >= 0)
        return 1.0f;
    return float(std::pow(10.0, double(millibels) / 2000.0));
}

CVolumePan Compute3DVolumePan(const C3DSourceRule& rule)
{
    const float dx = rule.source.x - rule.listener.x;
    const float dy = rule.source.y - rule.listener.y;
    const float dz = rule.source.z - rule.listener.z;
    float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Avoids dividing by zero when source and listener coincide.
    if (dist == 0.0f)
        dist = 4.9999999e-05f;

    float fx = rule.front.x;
    const float fz = rule.front.z;
    // A front without horizontal part still needs a nonzero length to divide by.
    if (fx == 0.0f && fz == 0.0f)
        fx = 1.0f;
    const float length = std::sqrt(fx * fx + fz * fz);
    CVolumePan result;
    // With front (0, 0, 1), a source straight along +x gives 100.
    result.pan = 100.0f * (fz * dx - fx * dz) / (length * dist);

    // Points from source to listener, so a positive product with the front means behind.
    const float ux = -dx / dist, uz = -dz / dist;
    const bool behind = (rule.front.x * ux + rule.front.z * uz) / length > 0.0f;

    // With minimum 1 and distance 4, rolloff 1 gives 25 and rolloff 2 gives 100 / 7.
    if (dist < rule.minDistance)
        result.volume = 100.0f;
    else if (dist < rule.maxDistance)
        result.volume = rule.rolloff == 1.0f
                            ? 100.0f * rule.minDistance / dist
                            : 100.0f * rule.minDistance / (rule.minDistance + rule.rolloff * (dist - rule.minDistance));
    else if (rule.maxDistance == 0.0f || rule.muteAtMax)
        result.volume = 0.0f;
    else
        result.volume = rule.rolloff == 1.0f ? 100.0f * rule.minDistance / rule.maxDistance
                                             : 100.0f * rule.minDistance /
                                                   (rule.minDistance + rule.rolloff * (rule.maxDistance - rule.minDistance));
    if (behind)
        result.volume *= 0.95f;
    return result;
}

}  // namespace Platform
