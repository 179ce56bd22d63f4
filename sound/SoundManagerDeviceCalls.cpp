#include "sound/SoundManagerDeviceCalls.h"

Platform::HRESULT DS_Compact(CSoundManager* manager, Platform::CDirectSoundDevice* object)
{
    return object ? object->Compact() : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS_CreateSoundBuffer(CSoundManager* manager, Platform::CDirectSoundDevice* object, const Platform::DSBUFFERDESC* desc, Platform::CDirectSoundBuffer** buffer, void* outer)
{
    return object ? object->CreateSoundBuffer(desc, buffer, outer) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS_DuplicateSoundBuffer(CSoundManager* manager, Platform::CDirectSoundDevice* object, Platform::CDirectSoundBuffer* original, Platform::CDirectSoundBuffer** duplicate)
{
    return object ? object->DuplicateSoundBuffer(original, duplicate) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS_GetCaps(CSoundManager* manager, Platform::CDirectSoundDevice* object, Platform::DSCAPS* caps)
{
    return object ? object->GetCaps(caps) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS_GetSpeakerConfig(CSoundManager* manager, Platform::CDirectSoundDevice* object, uint32_t* config)
{
    return object ? object->GetSpeakerConfig(config) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS_Initialize(CSoundManager* manager, Platform::CDirectSoundDevice* object, const Platform::GUID* guid)
{
    return object ? object->Initialize(guid) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS_SetCooperativeLevel(CSoundManager* manager, Platform::CDirectSoundDevice* object, void* window, uint32_t level)
{
    return object ? object->SetCooperativeLevel(window, level) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS_SetSpeakerConfig(CSoundManager* manager, Platform::CDirectSoundDevice* object, uint32_t config)
{
    return object ? object->SetSpeakerConfig(config) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_GetCaps(CSoundManager* manager, Platform::CDirectSoundBuffer* object, Platform::DSBCAPS* caps)
{
    return object ? object->GetCaps(caps) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_GetCurrentPosition(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t* play, uint32_t* write)
{
    return object ? object->GetCurrentPosition(play, write) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_GetFormat(CSoundManager* manager, Platform::CDirectSoundBuffer* object, Platform::WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten)
{
    return object ? object->GetFormat(format, sizeAllocated, sizeWritten) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_GetFrequency(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t* frequency)
{
    return object ? object->GetFrequency(frequency) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_GetPan(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t* pan)
{
    return object ? object->GetPan(pan) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_GetStatus(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t* status)
{
    return object ? object->GetStatus(status) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_GetVolume(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t* volume)
{
    return object ? object->GetVolume(volume) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_Initialize(CSoundManager* manager, Platform::CDirectSoundBuffer* object, void* device, const Platform::DSBUFFERDESC* desc)
{
    return object ? object->Initialize(device, desc) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_Lock(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags)
{
    return object ? object->Lock(offset, bytes, part1, bytes1, part2, bytes2, flags) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_Play(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t reserved, uint32_t priority, uint32_t flags)
{
    return object ? object->Play(reserved, priority, flags) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_Restore(CSoundManager* manager, Platform::CDirectSoundBuffer* object)
{
    return object ? object->Restore() : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_SetCurrentPosition(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t position)
{
    return object ? object->SetCurrentPosition(position) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_SetFormat(CSoundManager* manager, Platform::CDirectSoundBuffer* object, const Platform::WAVEFORMATEX* format)
{
    return object ? object->SetFormat(format) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_SetFrequency(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t frequency)
{
    return object ? object->SetFrequency(frequency) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_SetPan(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t pan)
{
    return object ? object->SetPan(pan) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_SetVolume(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t volume)
{
    return object ? object->SetVolume(volume) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_Stop(CSoundManager* manager, Platform::CDirectSoundBuffer* object)
{
    return object ? object->Stop() : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSBuffer_Unlock(CSoundManager* manager, Platform::CDirectSoundBuffer* object, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    return object ? object->Unlock(part1, bytes1, part2, bytes2) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetAllParameters(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::DS3DBUFFER* params)
{
    return object ? object->GetAllParameters(params) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetConeAngles(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t* inside, uint32_t* outside)
{
    return object ? object->GetConeAngles(inside, outside) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetConeOrientation(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* orientation)
{
    return object ? object->GetConeOrientation(orientation) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetConeOutsideVolume(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, int32_t* volume)
{
    return object ? object->GetConeOutsideVolume(volume) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetMaxDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float* distance)
{
    return object ? object->GetMaxDistance(distance) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetMinDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float* distance)
{
    return object ? object->GetMinDistance(distance) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetMode(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t* mode)
{
    return object ? object->GetMode(mode) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetPosition(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* position)
{
    return object ? object->GetPosition(position) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_GetVelocity(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* velocity)
{
    return object ? object->GetVelocity(velocity) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetAllParameters(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, const Platform::DS3DBUFFER* params, uint32_t apply)
{
    return object ? object->SetAllParameters(params, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetConeAngles(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t inside, uint32_t outside, uint32_t apply)
{
    return object ? object->SetConeAngles(inside, outside, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetConeOrientation(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply)
{
    return object ? object->SetConeOrientation(x, y, z, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetConeOutsideVolume(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, int32_t volume, uint32_t apply)
{
    return object ? object->SetConeOutsideVolume(volume, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetMaxDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float distance, uint32_t apply)
{
    return object ? object->SetMaxDistance(distance, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetMinDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float distance, uint32_t apply)
{
    return object ? object->SetMinDistance(distance, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetMode(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t mode, uint32_t apply)
{
    return object ? object->SetMode(mode, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetPosition(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply)
{
    return object ? object->SetPosition(x, y, z, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DS3DBuffer_SetVelocity(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply)
{
    return object ? object->SetVelocity(x, y, z, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_CommitDeferredSettings(CSoundManager* manager, Platform::CDirectSound3DListener* object)
{
    return object ? object->CommitDeferredSettings() : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_GetAllParameters(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::DS3DLISTENER* params)
{
    return object ? object->GetAllParameters(params) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_GetDistanceFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float* factor)
{
    return object ? object->GetDistanceFactor(factor) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_GetDopplerFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float* factor)
{
    return object ? object->GetDopplerFactor(factor) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_GetOrientation(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* front, Platform::D3DVECTOR* top)
{
    return object ? object->GetOrientation(front, top) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_GetPosition(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* position)
{
    return object ? object->GetPosition(position) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_GetRolloffFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float* factor)
{
    return object ? object->GetRolloffFactor(factor) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_GetVelocity(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* velocity)
{
    return object ? object->GetVelocity(velocity) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_SetAllParameters(CSoundManager* manager, Platform::CDirectSound3DListener* object, const Platform::DS3DLISTENER* params, uint32_t apply)
{
    return object ? object->SetAllParameters(params, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_SetDistanceFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float factor, uint32_t apply)
{
    return object ? object->SetDistanceFactor(factor, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_SetDopplerFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float factor, uint32_t apply)
{
    return object ? object->SetDopplerFactor(factor, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_SetOrientation(CSoundManager* manager, Platform::CDirectSound3DListener* object, float frontX, float frontY, float frontZ, float topX, float topY, float topZ, uint32_t apply)
{
    return object ? object->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_SetPosition(CSoundManager* manager, Platform::CDirectSound3DListener* object, float x, float y, float z, uint32_t apply)
{
    return object ? object->SetPosition(x, y, z, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_SetRolloffFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float factor, uint32_t apply)
{
    return object ? object->SetRolloffFactor(factor, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSListener_SetVelocity(CSoundManager* manager, Platform::CDirectSound3DListener* object, float x, float y, float z, uint32_t apply)
{
    return object ? object->SetVelocity(x, y, z, apply) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCapture_CreateCaptureBuffer(CSoundManager* manager, Platform::CDirectSoundCapture* object, const Platform::DSCBUFFERDESC* desc, Platform::CDirectSoundCaptureBuffer** buffer, void* outer)
{
    return object ? object->CreateCaptureBuffer(desc, buffer, outer) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCapture_GetCaps(CSoundManager* manager, Platform::CDirectSoundCapture* object, Platform::DSCCAPS* caps)
{
    return object ? object->GetCaps(caps) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCapture_Initialize(CSoundManager* manager, Platform::CDirectSoundCapture* object, const Platform::GUID* guid)
{
    return object ? object->Initialize(guid) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_GetCaps(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, Platform::DSCBCAPS* caps)
{
    return object ? object->GetCaps(caps) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_GetCurrentPosition(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t* capture, uint32_t* read)
{
    return object ? object->GetCurrentPosition(capture, read) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_GetFormat(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, Platform::WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten)
{
    return object ? object->GetFormat(format, sizeAllocated, sizeWritten) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_GetStatus(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t* status)
{
    return object ? object->GetStatus(status) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_Initialize(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, void* device, const Platform::DSCBUFFERDESC* desc)
{
    return object ? object->Initialize(device, desc) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_Lock(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags)
{
    return object ? object->Lock(offset, bytes, part1, bytes1, part2, bytes2, flags) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_Start(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t flags)
{
    return object ? object->Start(flags) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_Stop(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object)
{
    return object ? object->Stop() : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSCaptureBuffer_Unlock(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    return object ? object->Unlock(part1, bytes1, part2, bytes2) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT DSNotify_SetNotificationPositions(CSoundManager* manager, Platform::CDirectSoundNotify* object, uint32_t count, const Platform::DSBPOSITIONNOTIFY* positions)
{
    return object ? object->SetNotificationPositions(count, positions) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT KsPropertySet_Get(CSoundManager* manager, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data, uint32_t length, uint32_t* returned)
{
    return object ? object->Get(set, id, instanceData, instanceLength, data, length, returned) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT KsPropertySet_Set(CSoundManager* manager, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data, uint32_t length)
{
    return object ? object->Set(set, id, instanceData, instanceLength, data, length) : Platform::DSERR_INVALIDPARAM;
}

Platform::HRESULT KsPropertySet_QuerySupport(CSoundManager* manager, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, uint32_t* support)
{
    return object ? object->QuerySupport(set, id, support) : Platform::DSERR_INVALIDPARAM;
}
