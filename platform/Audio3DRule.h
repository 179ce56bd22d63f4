#pragma once
// The unit rules shared by the mixer's 3D voices and the sound library's
// software 3D: linear percentages to millibels, millibels to gains, and the
// volume and pan of a source around a listener.
#include <cstdint>

#include "platform/DirectSoundTypes.h"

namespace Platform {

// 0..100 (linear amplitude percent): 0 gives -10000, 100 gives 0, otherwise
// trunc(-2000 x log10(100 / v)). Values outside 0..100 are clamped.
int32_t AmplitudePercentToMillibels(int32_t volume);
// -100..100: symmetric, +-100 gives +-10000. Values outside are clamped.
int32_t PanPercentToMillibels(int32_t pan);
// Millibels to a linear gain; -10000 and below is silence.
float MillibelsToGain(int32_t millibels);

struct CVolumePan {
    float volume = 100;  // 0..100
    float pan = 0;       // -100..100
};

struct C3DSourceRule {
    D3DVECTOR source;
    D3DVECTOR listener;
    D3DVECTOR front{0, 0, 1};
    float minDistance = 1;
    float maxDistance = 1e9f;
    float rolloff = 1;        // 1: volume = 100 x min / distance
    bool muteAtMax = false;   // silent beyond the maximum distance
};

// Volume from the distance (100 inside the minimum, 100 x min / dist up to the
// maximum, the maximum's value beyond it, 0 for a maximum of 0 or when muted),
// times 0.95 behind the listener; pan from the horizontal angle.
CVolumePan Compute3DVolumePan(const C3DSourceRule& rule);

}  // namespace Platform
