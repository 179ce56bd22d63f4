#pragma once
#include <cstdint>

#include "platform/DirectSoundTypes.h"

namespace Platform {

class CDirectSoundBuffer;

// The 3D side of a buffer made with DSBCAPS_CTRL3D: its position and cone
// around the listener set its volume and pan in the mixer (no Doppler).
// Settings given with DS3D_DEFERRED wait for the listener's commit.
class CDirectSound3DBuffer {
public:
    explicit CDirectSound3DBuffer(CDirectSoundBuffer* buffer) : m_buffer(buffer) {}
    uint32_t AddRef();
    uint32_t Release();

    HRESULT GetAllParameters(DS3DBUFFER* params);
    HRESULT GetConeAngles(uint32_t* inside, uint32_t* outside);
    HRESULT GetConeOrientation(D3DVECTOR* orientation);
    HRESULT GetConeOutsideVolume(int32_t* volume);
    HRESULT GetMaxDistance(float* distance);
    HRESULT GetMinDistance(float* distance);
    HRESULT GetMode(uint32_t* mode);
    HRESULT GetPosition(D3DVECTOR* position);
    HRESULT GetVelocity(D3DVECTOR* velocity);
    HRESULT SetAllParameters(const DS3DBUFFER* params, uint32_t apply);
    HRESULT SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply);
    HRESULT SetConeOrientation(float x, float y, float z, uint32_t apply);
    HRESULT SetConeOutsideVolume(int32_t volume, uint32_t apply);
    HRESULT SetMaxDistance(float distance, uint32_t apply);
    HRESULT SetMinDistance(float distance, uint32_t apply);
    HRESULT SetMode(uint32_t mode, uint32_t apply);
    HRESULT SetPosition(float x, float y, float z, uint32_t apply);
    HRESULT SetVelocity(float x, float y, float z, uint32_t apply);

private:
    template <typename Read>
    HRESULT Get(Read read);
    template <typename Change>
    HRESULT Set(uint32_t apply, Change change);

    CDirectSoundBuffer* m_buffer;
};

}  // namespace Platform
