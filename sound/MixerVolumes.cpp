/*
 * Carries the wave-out, CD and line volumes over the program's run: they are read into static
 * fields when a global object is constructed and written back when it is destroyed. Each public
 * accessor picks a mixer component and leaves the conversion between fraction and integer to
 * SetLine or GetLine.
 */
#include "sound/MixerVolumes.h"

#include "platform/MixerLines.h"

using namespace Platform;

namespace {

bool SetLine(uint32_t componentType, float volume)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(volume >= 0.0f && volume <= 1.0f))
        return false;
    // For 0.5, c is 127 and the value written is 0x7F7F; GetLine takes the high byte, 127, and
    // gives about 0.498.
    const auto c = uint32_t(volume * 255.0f);
    return SetMixerLineVolume(componentType, c | c << 8);
}

bool GetLine(uint32_t componentType, float& volume)
{
    uint32_t value = 0;
    if (!GetMixerLineVolume(componentType, value))
        return false;
    volume = float(value >> 8) / 255.0f;
    return true;
}

// Saves at the program's start and restores once at its exit.
struct CExitRestore {
    CExitRestore() { CMixerVolumes::Save(); }
    ~CExitRestore() { CMixerVolumes::RestoreAtExit(); }
} g_exitRestore;

}  // namespace

bool CMixerVolumes::Save() { return GetWaveVolume(s_wave) && GetCDVolume(s_cd) && GetLineVolume(s_line); }

bool CMixerVolumes::Restore() { return SetWaveVolume(s_wave) && SetCDVolume(s_cd) && SetLineVolume(s_line); }

void CMixerVolumes::RestoreAtExit()
{
    if (s_restoredAtExit)
        return;
    // Set before the restore, so a failed one is not tried again.
    s_restoredAtExit = true;
    Restore();
}

bool CMixerVolumes::SetWaveVolume(float volume) { return SetLine(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, volume); }
bool CMixerVolumes::SetCDVolume(float volume) { return SetLine(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, volume); }
bool CMixerVolumes::SetLineVolume(float volume) { return SetLine(MIXERLINE_COMPONENTTYPE_SRC_LINE, volume); }
bool CMixerVolumes::GetWaveVolume(float& volume) { return GetLine(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, volume); }
bool CMixerVolumes::GetCDVolume(float& volume) { return GetLine(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, volume); }
bool CMixerVolumes::GetLineVolume(float& volume) { return GetLine(MIXERLINE_COMPONENTTYPE_SRC_LINE, volume); }
