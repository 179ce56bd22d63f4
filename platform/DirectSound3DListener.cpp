/*
 * Reads and changes the listener that all 3D buffers of an output are heard by. The settings live
 * in the CAudioOutput, reached through the primary buffer, and Get and Set run each caller's
 * lambda on them under the output's lock. Deferred changes gather in a second record until
 * CommitDeferredSettings passes the commit to the output.
 */
#include "platform/DirectSound3DListener.h"

#include "platform/DirectSoundBuffer.h"

#include <mutex>

namespace Platform {

// Counted on the primary buffer, of which this object is a member: releasing the listener gives
// back the reference QueryListener took.
uint32_t CDirectSound3DListener::AddRef() { return m_primary->AddRef(); }
uint32_t CDirectSound3DListener::Release() { return m_primary->Release(); }

template <typename Read>
HRESULT CDirectSound3DListener::Get(Read read)
{
    // The same lock guards the buffers' 3D settings, so a multi-field read such as the orientation
    // comes from one moment.
    std::lock_guard<CRecursiveLock> guard(m_primary->Output().Lock());
    return read(m_primary->Output().Listener()) ? DS_OK : DSERR_INVALIDPARAM;
}

template <typename Change>
HRESULT CDirectSound3DListener::Set(uint32_t apply, Change change)
{
    // Checked before locking; a value that is neither flag changes nothing.
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    CAudioOutput& output = m_primary->Output();
    std::lock_guard<CRecursiveLock> guard(output.Lock());
    if (apply == DS3D_IMMEDIATE)
        return change(output.Listener()) ? DS_OK : DSERR_INVALIDPARAM;
    // Without pending changes the deferred record may be stale, so it is refreshed from the live
    // one. With some pending it is kept: a deferred position and a later deferred rolloff factor
    // both survive to the commit.
    if (!output.ListenerDeferred())
        output.DeferredListener() = output.Listener();
    DS3DLISTENER pending = output.DeferredListener();
    if (!change(pending))
        return DSERR_INVALIDPARAM;
    // Reached only with an accepted value, so a refused call leaves the pending record and its
    // flag as they were.
    output.DeferredListener() = pending;
    output.ListenerDeferred() = true;
    return DS_OK;
}

HRESULT CDirectSound3DListener::CommitDeferredSettings()
{
    m_primary->Output().CommitDeferred();
    // The answer is the same when nothing was deferred.
    return DS_OK;
}

HRESULT CDirectSound3DListener::GetAllParameters(DS3DLISTENER* params)
{
    // The caller announces its record's size in dwSize; anything but 64 is refused before a byte
    // is written.
    return Get([&](const DS3DLISTENER& l) { return params && params->dwSize == 64 && (*params = l, true); });
}
HRESULT CDirectSound3DListener::GetDistanceFactor(float* factor)
{
    return Get([&](const DS3DLISTENER& l) { return factor && (*factor = l.flDistanceFactor, true); });
}
HRESULT CDirectSound3DListener::GetDopplerFactor(float* factor)
{
    return Get([&](const DS3DLISTENER& l) { return factor && (*factor = l.flDopplerFactor, true); });
}
HRESULT CDirectSound3DListener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top)
{
    // Unlike the cone angles of a buffer, both vectors must be asked for together.
    return Get([&](const DS3DLISTENER& l) { return front && top && (*front = l.vOrientFront, *top = l.vOrientTop, true); });
}
HRESULT CDirectSound3DListener::GetPosition(D3DVECTOR* position)
{
    return Get([&](const DS3DLISTENER& l) { return position && (*position = l.vPosition, true); });
}
HRESULT CDirectSound3DListener::GetRolloffFactor(float* factor)
{
    return Get([&](const DS3DLISTENER& l) { return factor && (*factor = l.flRolloffFactor, true); });
}
HRESULT CDirectSound3DListener::GetVelocity(D3DVECTOR* velocity)
{
    return Get([&](const DS3DLISTENER& l) { return velocity && (*velocity = l.vVelocity, true); });
}

namespace {

// Both ends are allowed: with a maximum of 10, the values 0 and 10 pass and 10.5 fails. NaN fails
// the first comparison.
bool ValidFactor(float factor, float maximum) { return factor >= 0.0f && factor <= maximum; }

}  // namespace

HRESULT CDirectSound3DListener::SetAllParameters(const DS3DLISTENER* params, uint32_t apply)
{
    // The distance factor has no upper bound but must be above zero. Writing it as a negated
    // comparison also refuses NaN, which a test for "at most zero" would let through.
    if (!params || params->dwSize != 64 || !ValidFactor(params->flRolloffFactor, 10.0f) ||
        !ValidFactor(params->flDopplerFactor, 10.0f) || !(params->flDistanceFactor > 0.0f))
        return DSERR_INVALIDPARAM;
    return Set(apply, [&](DS3DLISTENER& l) { return l = *params, true; });
}
HRESULT CDirectSound3DListener::SetDistanceFactor(float factor, uint32_t apply)
{
    // Zero is refused here, while the rolloff and Doppler factors accept it.
    return Set(apply, [&](DS3DLISTENER& l) { return factor > 0.0f && (l.flDistanceFactor = factor, true); });
}
HRESULT CDirectSound3DListener::SetDopplerFactor(float factor, uint32_t apply)
{
    return Set(apply, [&](DS3DLISTENER& l) { return ValidFactor(factor, 10.0f) && (l.flDopplerFactor = factor, true); });
}
HRESULT CDirectSound3DListener::SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                               float topZ, uint32_t apply)
{
    return Set(apply, [&](DS3DLISTENER& l) {
        // Front and top change in one step under the lock. Neither their length nor the angle
        // between them is checked.
        return l.vOrientFront = {frontX, frontY, frontZ}, l.vOrientTop = {topX, topY, topZ}, true;
    });
}
HRESULT CDirectSound3DListener::SetPosition(float x, float y, float z, uint32_t apply)
{
    return Set(apply, [&](DS3DLISTENER& l) { return l.vPosition = {x, y, z}, true; });
}
HRESULT CDirectSound3DListener::SetRolloffFactor(float factor, uint32_t apply)
{
    // The buffers' Gains reads this factor from the live record, so an immediate change reaches
    // sounds already playing.
    return Set(apply, [&](DS3DLISTENER& l) { return ValidFactor(factor, 10.0f) && (l.flRolloffFactor = factor, true); });
}
HRESULT CDirectSound3DListener::SetVelocity(float x, float y, float z, uint32_t apply)
{
    return Set(apply, [&](DS3DLISTENER& l) { return l.vVelocity = {x, y, z}, true; });
}

}  // namespace Platform
