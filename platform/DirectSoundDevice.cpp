/*
 * Hands out sound buffers that share one output, after checking each description, and keeps the
 * device-wide settings. SetCooperativeLevel has to come first: the level starts at 0, and
 * CreateSoundBuffer refuses to work until it is set. The speaker configuration is only stored and
 * returned; nothing here passes it to the output.
 */
#include "platform/DirectSoundDevice.h"

#include "platform/DirectSoundBuffer.h"
#include "platform/PcmRing.h"

#include <new>

namespace Platform {
CDirectSoundDevice::CDirectSoundDevice(std::shared_ptr<CAudioOutput> output) : m_output(std::move(output)) {}


HRESULT CDirectSoundDevice::Compact()
{
    // Moves nothing; it only tells whether the level is high enough. The comparison relies on the
    // levels being ordered by rank.
    return m_cooperativeLevel >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED;
}

HRESULT CDirectSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, CDirectSoundBuffer** buffer, void* outer)
{
    if (!desc || !buffer || outer || desc->dwSize != 36)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (m_cooperativeLevel == 0)
        return DSERR_PRIOLEVELNEEDED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // A primary buffer is requested without a size or format, so a description that gives
        // either is refused.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
            return DSERR_INVALIDPARAM;
    } else {
        if (!IsPlayablePcm(desc->lpwfxFormat) || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign)
            return DSERR_INVALIDPARAM;
        // Either placement may be asked for, or neither, but not both at once.
        if ((desc->dwFlags & DSBCAPS_LOCHARDWARE) && (desc->dwFlags & DSBCAPS_LOCSOFTWARE))
            return DSERR_INVALIDPARAM;
    }
    *buffer = new (std::nothrow) CDirectSoundBuffer(m_output, *desc);
    return *buffer ? DS_OK : DSERR_OUTOFMEMORY;
}

HRESULT CDirectSoundDevice::DuplicateSoundBuffer(CDirectSoundBuffer* original, CDirectSoundBuffer** duplicate)
{
    if (!original || !duplicate)
        return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    DSBCAPS caps;
    if (Failed(original->GetCaps(&caps)) || (caps.dwFlags & DSBCAPS_PRIMARYBUFFER))
        return DSERR_INVALIDCALL;
    // Held while the copy is made, so that mixing can't move the original's cursor or change its
    // state halfway through.
    std::lock_guard<CRecursiveLock> guard(m_output->Lock());
    *duplicate = new (std::nothrow) CDirectSoundBuffer(m_output, *original);
    return *duplicate ? DS_OK : DSERR_OUTOFMEMORY;
}

HRESULT CDirectSoundDevice::GetCaps(DSCAPS* caps)
{
    if (!caps || caps->dwSize != 96)
        return DSERR_INVALIDPARAM;
    *caps = DSCAPS{};
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                    DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
}

HRESULT CDirectSoundDevice::GetSpeakerConfig(uint32_t* config)
{
    if (!config)
        return DSERR_INVALIDPARAM;
    *config = m_speakerConfig;
    return DS_OK;
}

HRESULT CDirectSoundDevice::Initialize(const GUID*)
{
    return DSERR_ALREADYINITIALIZED;
}

HRESULT CDirectSoundDevice::SetCooperativeLevel(void*, uint32_t level)
{
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    // Replaces the former level, whether higher or lower; a refused value leaves it as it was.
    m_cooperativeLevel = level;
    return DS_OK;
}

HRESULT CDirectSoundDevice::SetSpeakerConfig(uint32_t config)
{
    m_speakerConfig = config;
    return DS_OK;
}

}  // namespace Platform
