/*
 * Declares the view of an output's listener that the primary buffer hands out. It holds no
 * settings of its own, just a pointer to that buffer, and public calls funnel through the two
 * private templates Get and Set.
 */
#pragma once
#include <cstdint>

#include "platform/DirectSoundTypes.h"

namespace Platform {

class CDirectSoundBuffer;

// The listener of a device, reached through its 3D primary buffer. Settings
// given with DS3D_DEFERRED wait for CommitDeferredSettings, which also
// commits every buffer's deferred 3D settings.
class CDirectSound3DListener {
public:
    explicit CDirectSound3DListener(CDirectSoundBuffer* primary) : m_primary(primary) {}
    uint32_t AddRef();
    uint32_t Release();

    HRESULT CommitDeferredSettings();
    HRESULT GetAllParameters(DS3DLISTENER* params);
    HRESULT GetDistanceFactor(float* factor);
    HRESULT GetDopplerFactor(float* factor);
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top);
    HRESULT GetPosition(D3DVECTOR* position);
    HRESULT GetRolloffFactor(float* factor);
    HRESULT GetVelocity(D3DVECTOR* velocity);
    HRESULT SetAllParameters(const DS3DLISTENER* params, uint32_t apply);
    HRESULT SetDistanceFactor(float factor, uint32_t apply);
    HRESULT SetDopplerFactor(float factor, uint32_t apply);
    HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                           uint32_t apply);
    HRESULT SetPosition(float x, float y, float z, uint32_t apply);
    HRESULT SetRolloffFactor(float factor, uint32_t apply);
    HRESULT SetVelocity(float x, float y, float z, uint32_t apply);

private:
    // Both templates are defined in the source file, so they can be used only there. The callable
    // returns false to refuse, which becomes DSERR_INVALIDPARAM.
    template <typename Read>
    HRESULT Get(Read read);
    template <typename Change>
    HRESULT Set(uint32_t apply, Change change);

    // Not counted by the constructor: the buffer contains this object, and a reference to itself
    // would keep it from being freed.
    CDirectSoundBuffer* m_primary;
};

}  // namespace Platform
