/*
 * Reads and changes the 3D settings of one sound buffer, which owns the data. The getters and
 * setters pass a small lambda to Get or Set, which take the output's lock, run it on the right
 * record and turn its bool into a result code. A deferred change goes into a second record that
 * waits for a commit; an immediate one goes into the live record, which the buffer reads when it
 * computes its gains.
 */
#include "platform/DirectSound3DBuffer.h"

#include "platform/DirectSoundBuffer.h"

#include <mutex>

namespace Platform {

// The buffer hands out this object as a member of itself, so both share one reference count, and a
// reference held here keeps the buffer alive.
uint32_t CDirectSound3DBuffer::AddRef() { return m_buffer->AddRef(); }
uint32_t CDirectSound3DBuffer::Release() { return m_buffer->Release(); }

template <typename Read>
HRESULT CDirectSound3DBuffer::Get(Read read)
{
    // Held while the lambda copies, so a reader cannot see a record half changed by another
    // thread. The lambda answers false for a missing target pointer.
    std::lock_guard<CRecursiveLock> guard(m_buffer->Output().Lock());
    return read(m_buffer->Params3D()) ? DS_OK : DSERR_INVALIDPARAM;
}

template <typename Change>
HRESULT CDirectSound3DBuffer::Set(uint32_t apply, Change change)
{
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    std::lock_guard<CRecursiveLock> guard(m_buffer->Output().Lock());
    // The lambda works directly on the live record here, so it has to check its value before it
    // assigns anything.
    if (apply == DS3D_IMMEDIATE)
        return change(m_buffer->Params3D()) ? DS_OK : DSERR_INVALIDPARAM;
    // The first deferred change since a commit starts from the live settings; later ones build on
    // the pending record. A deferred SetPosition followed by a deferred SetMode therefore leaves
    // both waiting for the same commit.
    if (!m_buffer->Deferred3D())
        m_buffer->DeferredParams3D() = m_buffer->Params3D();
    // Tried on a copy, so a refused value neither touches what is already pending nor marks
    // anything as pending.
    DS3DBUFFER pending = m_buffer->DeferredParams3D();
    if (!change(pending))
        return DSERR_INVALIDPARAM;
    m_buffer->DeferredParams3D() = pending;
    m_buffer->Deferred3D() = true;
    return DS_OK;
}

HRESULT CDirectSound3DBuffer::GetAllParameters(DS3DBUFFER* params)
{
    // The caller has to fill in dwSize before the call. The comma expression copies the record and
    // then yields true, a pattern the other getters share.
    return Get([&](const DS3DBUFFER& p) { return params && params->dwSize == 64 && (*params = p, true); });
}
HRESULT CDirectSound3DBuffer::GetConeAngles(uint32_t* inside, uint32_t* outside)
{
    return Get([&](const DS3DBUFFER& p) {
        // Either pointer may be null when the caller wants just one angle, but not both.
        if (!inside && !outside)
            return false;
        if (inside)
            *inside = p.dwInsideConeAngle;
        if (outside)
            *outside = p.dwOutsideConeAngle;
        return true;
    });
}
HRESULT CDirectSound3DBuffer::GetConeOrientation(D3DVECTOR* orientation)
{
    return Get([&](const DS3DBUFFER& p) { return orientation && (*orientation = p.vConeOrientation, true); });
}
HRESULT CDirectSound3DBuffer::GetConeOutsideVolume(int32_t* volume)
{
    return Get([&](const DS3DBUFFER& p) { return volume && (*volume = p.lConeOutsideVolume, true); });
}
HRESULT CDirectSound3DBuffer::GetMaxDistance(float* distance)
{
    return Get([&](const DS3DBUFFER& p) { return distance && (*distance = p.flMaxDistance, true); });
}
HRESULT CDirectSound3DBuffer::GetMinDistance(float* distance)
{
    return Get([&](const DS3DBUFFER& p) { return distance && (*distance = p.flMinDistance, true); });
}
HRESULT CDirectSound3DBuffer::GetMode(uint32_t* mode)
{
    return Get([&](const DS3DBUFFER& p) { return mode && (*mode = p.dwMode, true); });
}
HRESULT CDirectSound3DBuffer::GetPosition(D3DVECTOR* position)
{
    return Get([&](const DS3DBUFFER& p) { return position && (*position = p.vPosition, true); });
}
HRESULT CDirectSound3DBuffer::GetVelocity(D3DVECTOR* velocity)
{
    return Get([&](const DS3DBUFFER& p) { return velocity && (*velocity = p.vVelocity, true); });
}

namespace {

// The angles are full openings in degrees, and the inner cone may not be wider than the outer: 90
// and 180 pass, 180 and 90 do not.
bool ValidAngles(uint32_t inside, uint32_t outside) { return inside <= 360 && outside <= 360 && inside <= outside; }
bool ValidVolume(int32_t volume) { return volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX; }
// NaN fails the comparison and is refused along with negative values.
bool ValidDistance(float distance) { return distance >= 0.0f; }

}  // namespace

HRESULT CDirectSound3DBuffer::SetAllParameters(const DS3DBUFFER* params, uint32_t apply)
{
    // The fields are checked before Set because its lambda replaces the record as a whole; one bad
    // field refuses all of them. The accepted dwSize of 64 is copied along, so the stored record
    // keeps it.
    if (!params || params->dwSize != 64 || !ValidAngles(params->dwInsideConeAngle, params->dwOutsideConeAngle) ||
        !ValidVolume(params->lConeOutsideVolume) || !ValidDistance(params->flMinDistance) ||
        !ValidDistance(params->flMaxDistance) || params->dwMode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    return Set(apply, [&](DS3DBUFFER& p) { return p = *params, true; });
}
HRESULT CDirectSound3DBuffer::SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply)
{
    return Set(apply, [&](DS3DBUFFER& p) {
        // Both angles are checked as a pair and stored together, so the order between them holds
        // at each step.
        return ValidAngles(inside, outside) && (p.dwInsideConeAngle = inside, p.dwOutsideConeAngle = outside, true);
    });
}
HRESULT CDirectSound3DBuffer::SetConeOrientation(float x, float y, float z, uint32_t apply)
{
    // Any vector is taken, whatever its length. The buffer's ConeGain divides by the length and
    // treats a zero vector as having no cone.
    return Set(apply, [&](DS3DBUFFER& p) { return p.vConeOrientation = {x, y, z}, true; });
}
HRESULT CDirectSound3DBuffer::SetConeOutsideVolume(int32_t volume, uint32_t apply)
{
    return Set(apply, [&](DS3DBUFFER& p) { return ValidVolume(volume) && (p.lConeOutsideVolume = volume, true); });
}
HRESULT CDirectSound3DBuffer::SetMaxDistance(float distance, uint32_t apply)
{
    return Set(apply, [&](DS3DBUFFER& p) { return ValidDistance(distance) && (p.flMaxDistance = distance, true); });
}
HRESULT CDirectSound3DBuffer::SetMinDistance(float distance, uint32_t apply)
{
    return Set(apply, [&](DS3DBUFFER& p) { return ValidDistance(distance) && (p.flMinDistance = distance, true); });
}
HRESULT CDirectSound3DBuffer::SetMode(uint32_t mode, uint32_t apply)
{
    // The mode is unsigned, so this one upper bound is the whole check.
    return Set(apply, [&](DS3DBUFFER& p) { return mode <= DS3DMODE_DISABLE && (p.dwMode = mode, true); });
}
HRESULT CDirectSound3DBuffer::SetPosition(float x, float y, float z, uint32_t apply)
{
    return Set(apply, [&](DS3DBUFFER& p) { return p.vPosition = {x, y, z}, true; });
}
HRESULT CDirectSound3DBuffer::SetVelocity(float x, float y, float z, uint32_t apply)
{
    // Kept for the getters; the buffer's Gains does not read it.
    return Set(apply, [&](DS3DBUFFER& p) { return p.vVelocity = {x, y, z}, true; });
}

}  // namespace Platform
