#include "sound/SoundManagerFlat.h"

#include <new>

CSoundManager* Snd_Create()
{
    return new (std::nothrow) CSoundManager();
}

void Snd_Destroy(CSoundManager* manager)
{
    delete manager;
}

int32_t Snd_InitializeVersion(CSoundManager* manager, int32_t headerVersion)
{
    return manager ? manager->Initialize(headerVersion, 0) : 0;
}

int32_t Snd_Initialize(CSoundManager* manager, int32_t headerVersion, int32_t checkDirectSound)
{
    return manager ? manager->Initialize(headerVersion, checkDirectSound) : int32_t();
}

int32_t Snd_GetDeviceCount(CSoundManager* manager)
{
    return manager ? manager->GetDeviceCount() : int32_t();
}

SoundDevice* Snd_GetDevice(CSoundManager* manager, int32_t n)
{
    return manager ? manager->GetDevice(n) : nullptr;
}

int32_t Snd_Open(CSoundManager* manager, void* window, SoundDevice* device, uint32_t modeFlags)
{
    return manager ? manager->Open(window, device, modeFlags) : int32_t();
}

int32_t Snd_Close(CSoundManager* manager)
{
    return manager ? manager->Close() : int32_t();
}

void Snd_Reset(CSoundManager* manager)
{
    if (manager)
        manager->Reset();
}

void Snd_SetDebugOutput(CSoundManager* manager, int32_t on)
{
    if (manager)
        manager->SetDebugOutput(on);
}

const char* Snd_GetVersionString(CSoundManager* manager)
{
    return manager ? manager->GetVersionString() : nullptr;
}

const char* Snd_GetErrorString(CSoundManager* manager, int32_t code, int32_t detail)
{
    return manager ? manager->GetErrorString(code, detail) : nullptr;
}

const char* Snd_GetLastErrorString(CSoundManager* manager)
{
    return manager ? manager->GetLastErrorString() : nullptr;
}

int32_t Snd_GetLastError(CSoundManager* manager)
{
    return manager ? manager->GetLastError() : int32_t();
}

int32_t Snd_GetLastErrorDetail(CSoundManager* manager)
{
    return manager ? manager->GetLastErrorDetail() : int32_t();
}

void Snd_SetNotificationPeriod(CSoundManager* manager, int32_t milliseconds)
{
    if (manager)
        manager->SetNotificationPeriod(milliseconds);
}

int32_t Snd_GetNotificationPeriod(CSoundManager* manager)
{
    return manager ? manager->GetNotificationPeriod() : int32_t();
}

void Snd_SetReverseStereo(CSoundManager* manager, int32_t on)
{
    if (manager)
        manager->SetReverseStereo(on);
}

void* Snd_GetWindow(CSoundManager* manager)
{
    return manager ? manager->GetWindow() : nullptr;
}

void Snd_SetWindow(CSoundManager* manager, void* window)
{
    if (manager)
        manager->SetWindow(window);
}

Platform::CDirectSoundDevice* Snd_GetDirectSound(CSoundManager* manager)
{
    return manager ? manager->GetDirectSound() : nullptr;
}

Platform::CDirectSound3DListener* Snd_GetListenerInterface(CSoundManager* manager)
{
    return manager ? manager->GetListenerInterface() : nullptr;
}

const char* Snd_GetDirectSoundVersionString(CSoundManager* manager)
{
    return manager ? manager->GetDirectSoundVersionString().c_str() : nullptr;
}

const int32_t* Snd_GetDirectSoundVersion(CSoundManager* manager)
{
    return manager ? manager->GetDirectSoundVersion() : nullptr;
}

int32_t Snd_GetBufferBytes(CSoundManager* manager)
{
    return manager ? manager->GetBufferBytes() : int32_t();
}

int32_t Snd_GetInstanceSlotCount(CSoundManager* manager)
{
    return manager ? manager->GetInstanceSlotCount() : int32_t();
}

Platform::CRecursiveLock* Snd_GetBufferListLock(CSoundManager* manager)
{
    return manager ? manager->GetBufferListLock() : nullptr;
}

Platform::CRecursiveLock* Snd_GetBigFileSourceLock(CSoundManager* manager)
{
    return manager ? manager->GetBigFileSourceLock() : nullptr;
}

uint32_t Snd_GetModeFlags(CSoundManager* manager)
{
    return manager ? manager->GetModeFlags() : uint32_t();
}

bool Snd_IsOpened(CSoundManager* manager)
{
    return manager ? manager->IsOpened() : bool();
}

bool Snd_IsSoftwareMixing(CSoundManager* manager)
{
    return manager ? manager->IsSoftwareMixing() : bool();
}

int32_t Snd_SetCooperativeLevel(CSoundManager* manager, void* window, int32_t level)
{
    return manager ? manager->SetCooperativeLevel(window, level) : int32_t();
}

int32_t Snd_GetSpeakerConfig(CSoundManager* manager, uint32_t* config)
{
    return manager ? manager->GetSpeakerConfig(config) : int32_t();
}

int32_t Snd_SetSpeakerConfig(CSoundManager* manager, uint32_t config)
{
    return manager ? manager->SetSpeakerConfig(config) : int32_t();
}

int32_t Snd_GetDeviceCaps(CSoundManager* manager, SoundDevice* device, Platform::DSCAPS* caps)
{
    return manager ? manager->GetDeviceCaps(device, caps) : int32_t();
}

int32_t Snd_GetPrimaryFormat(CSoundManager* manager, Platform::WAVEFORMATEX* format)
{
    return manager ? manager->GetPrimaryFormat(format) : int32_t();
}

int32_t Snd_SetPrimaryFormat(CSoundManager* manager, const Platform::WAVEFORMATEX* format)
{
    return manager ? manager->SetPrimaryFormat(format) : int32_t();
}

int32_t Snd_SetPlayDefaults(CSoundManager* manager, int32_t pan, int32_t volume, int32_t frequency, int32_t position)
{
    return manager ? manager->SetPlayDefaults(pan, volume, frequency, position) : int32_t();
}

int32_t Snd_ResetPlayDefaults(CSoundManager* manager)
{
    return manager ? manager->ResetPlayDefaults() : int32_t();
}

int32_t Snd_SetStreamSegments(CSoundManager* manager, int32_t count, int32_t bytes)
{
    return manager ? manager->SetStreamSegments(count, bytes) : int32_t();
}

int32_t Snd_ResetStreamSegments(CSoundManager* manager)
{
    return manager ? manager->ResetStreamSegments() : int32_t();
}

int32_t Snd_LoadSound(CSoundManager* manager, const char* name, SoundWave* wave, SoundOpenProc open, SoundReadProc read, SoundCloseProc close, void* user, uint32_t flags)
{
    return manager ? manager->LoadSound(name, wave, open, read, close, user, flags) : int32_t();
}

int32_t Snd_LoadSoundUser(CSoundManager* manager, const char* name, SoundWave* wave, SoundInfoProc info, SoundRawReadProc read, SoundReleaseProc release, SoundFillProc fill, void* user, uint32_t flags)
{
    return manager ? manager->LoadSoundUser(name, wave, info, read, release, fill, user, flags) : int32_t();
}

int32_t Snd_FreeWave(CSoundManager* manager, SoundWave* wave)
{
    return manager ? manager->FreeWave(wave) : int32_t();
}

SoundInstance* Snd_GetInstanceForWave(CSoundManager* manager, SoundWave* wave, uint32_t mode)
{
    return manager ? manager->GetInstanceForWave(wave, mode) : nullptr;
}

SoundInstance* Snd_CreateStreamInstance(CSoundManager* manager, int32_t bufferBytes, uint32_t rate, uint32_t bits, uint32_t channels, uint32_t mode)
{
    return manager ? manager->CreateStreamInstance(bufferBytes, rate, bits, channels, mode) : nullptr;
}

int32_t Snd_CreateInstanceBuffer(CSoundManager* manager, SoundInstance* instance, SoundWave* wave, uint32_t mode)
{
    return manager ? manager->CreateInstanceBuffer(instance, wave, mode) : int32_t();
}

int32_t Snd_GetInstanceIndex(CSoundManager* manager, const SoundInstance* instance)
{
    return manager ? manager->GetInstanceIndex(instance) : int32_t();
}

SoundInstance* Snd_GetInstance(CSoundManager* manager, int32_t index)
{
    return manager ? manager->GetInstance(index) : nullptr;
}

int32_t Snd_AddInstanceSlot(CSoundManager* manager, SoundInstance* instance)
{
    return manager ? manager->AddInstanceSlot(instance) : int32_t();
}

void Snd_FreeInstanceBuffer(CSoundManager* manager, SoundInstance* instance)
{
    if (manager)
        manager->FreeInstanceBuffer(instance);
}

int32_t Snd_IsInstanceStopped(CSoundManager* manager, SoundInstance* instance)
{
    return manager ? manager->IsInstanceStopped(instance) : int32_t();
}

int32_t Snd_IsInstance3D(CSoundManager* manager, const SoundInstance* instance)
{
    return manager ? manager->IsInstance3D(instance) : int32_t();
}

int32_t Snd_WriteInstance(CSoundManager* manager, SoundInstance* instance, uint32_t offset, uint32_t bytes, const void* source)
{
    return manager ? manager->WriteInstance(instance, offset, bytes, source) : int32_t();
}

int32_t Snd_PlaySound2D(CSoundManager* manager, SoundWave* wave, uint32_t startFlags)
{
    return manager ? manager->PlaySound2D(wave, startFlags) : int32_t();
}

int32_t Snd_PlaySound3D(CSoundManager* manager, SoundWave* wave, Sound3DParams* params, uint32_t startFlags)
{
    return manager ? manager->PlaySound3D(wave, params, startFlags) : int32_t();
}

int32_t Snd_PlaySoundIndexed(CSoundManager* manager, SoundWave* wave, uint32_t startFlags, int32_t* index)
{
    return manager ? manager->PlaySoundIndexed(wave, startFlags, index) : int32_t();
}

int32_t Snd_PlaySound3DIndexed(CSoundManager* manager, SoundWave* wave, Sound3DParams* params, uint32_t startFlags, int32_t* index)
{
    return manager ? manager->PlaySound3DIndexed(wave, params, startFlags, index) : int32_t();
}

int32_t Snd_GetLastInstanceIndex(CSoundManager* manager)
{
    return manager ? manager->GetLastInstanceIndex() : int32_t();
}

int32_t Snd_StartInstance(CSoundManager* manager, SoundInstance* instance, uint32_t startFlags, uint32_t keepBits)
{
    return manager ? manager->StartInstance(instance, startFlags, keepBits) : int32_t();
}

int32_t Snd_StopInstance(CSoundManager* manager, SoundInstance* instance)
{
    return manager ? manager->StopInstance(instance) : int32_t();
}

int32_t Snd_PauseInstance(CSoundManager* manager, SoundInstance* instance)
{
    return manager ? manager->PauseInstance(instance) : int32_t();
}

int32_t Snd_ResumeInstance(CSoundManager* manager, SoundInstance* instance)
{
    return manager ? manager->ResumeInstance(instance) : int32_t();
}

int32_t Snd_SetInstanceVolume(CSoundManager* manager, SoundInstance* instance, int32_t volume)
{
    return manager ? manager->SetInstanceVolume(instance, volume) : int32_t();
}

int32_t Snd_SetInstancePan(CSoundManager* manager, SoundInstance* instance, int32_t pan)
{
    return manager ? manager->SetInstancePan(instance, pan) : int32_t();
}

int32_t Snd_SetInstanceFrequency(CSoundManager* manager, SoundInstance* instance, int32_t frequency)
{
    return manager ? manager->SetInstanceFrequency(instance, frequency) : int32_t();
}

int32_t Snd_SetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t position)
{
    return manager ? manager->SetInstancePosition(instance, position) : int32_t();
}

int32_t Snd_GetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t* position)
{
    return manager ? manager->GetInstancePosition(instance, position) : int32_t();
}

int32_t Snd_IsInstancePlaying(CSoundManager* manager, SoundInstance* instance)
{
    return manager ? manager->IsInstancePlaying(instance) : int32_t();
}

int32_t Snd_GetInstanceBufferInfo(CSoundManager* manager, SoundInstance* instance, SoundBufferInfo* info)
{
    return manager ? manager->GetInstanceBufferInfo(instance, info) : int32_t();
}

int32_t Snd_Apply3DParams(CSoundManager* manager, SoundInstance* instance, Sound3DParams* params)
{
    return manager ? manager->Apply3DParams(instance, params) : int32_t();
}

int32_t Snd_SetInstanceReverbMix(CSoundManager* manager, SoundInstance* instance, float mix)
{
    return manager ? manager->SetInstanceReverbMix(instance, mix) : int32_t();
}

int32_t Snd_StopInstances(CSoundManager* manager, SoundWave* wave)
{
    return manager ? manager->StopInstances(wave) : int32_t();
}

int32_t Snd_PauseInstances(CSoundManager* manager, SoundWave* wave)
{
    return manager ? manager->PauseInstances(wave) : int32_t();
}

int32_t Snd_ResumeInstances(CSoundManager* manager, SoundWave* wave)
{
    return manager ? manager->ResumeInstances(wave) : int32_t();
}

int32_t Snd_SetInstancesVolume(CSoundManager* manager, SoundWave* wave, int32_t volume)
{
    return manager ? manager->SetInstancesVolume(wave, volume) : int32_t();
}

int32_t Snd_SetInstancesPan(CSoundManager* manager, SoundWave* wave, int32_t pan)
{
    return manager ? manager->SetInstancesPan(wave, pan) : int32_t();
}

int32_t Snd_SetInstancesFrequency(CSoundManager* manager, SoundWave* wave, int32_t frequency)
{
    return manager ? manager->SetInstancesFrequency(wave, frequency) : int32_t();
}

int32_t Snd_SetInstancesPosition(CSoundManager* manager, SoundWave* wave, uint32_t position)
{
    return manager ? manager->SetInstancesPosition(wave, position) : int32_t();
}

int32_t Snd_IsWavePlaying(CSoundManager* manager, SoundWave* wave)
{
    return manager ? manager->IsWavePlaying(wave) : int32_t();
}

int32_t Snd_Apply3DParamsToWave(CSoundManager* manager, SoundWave* wave, Sound3DParams* params)
{
    return manager ? manager->Apply3DParamsToWave(wave, params) : int32_t();
}

int32_t Snd_SetWaveReverbMix(CSoundManager* manager, SoundWave* wave, float mix)
{
    return manager ? manager->SetWaveReverbMix(wave, mix) : int32_t();
}

int32_t Snd_StopByIndex(CSoundManager* manager, int32_t index)
{
    return manager ? manager->StopByIndex(index) : int32_t();
}

int32_t Snd_PauseByIndex(CSoundManager* manager, int32_t index)
{
    return manager ? manager->PauseByIndex(index) : int32_t();
}

int32_t Snd_ResumeByIndex(CSoundManager* manager, int32_t index)
{
    return manager ? manager->ResumeByIndex(index) : int32_t();
}

int32_t Snd_IsPlayingByIndex(CSoundManager* manager, int32_t index)
{
    return manager ? manager->IsPlayingByIndex(index) : int32_t();
}

int32_t Snd_SetVolumeByIndex(CSoundManager* manager, int32_t index, int32_t volume)
{
    return manager ? manager->SetVolumeByIndex(index, volume) : int32_t();
}

int32_t Snd_SetPanByIndex(CSoundManager* manager, int32_t index, int32_t pan)
{
    return manager ? manager->SetPanByIndex(index, pan) : int32_t();
}

int32_t Snd_SetFrequencyByIndex(CSoundManager* manager, int32_t index, int32_t frequency)
{
    return manager ? manager->SetFrequencyByIndex(index, frequency) : int32_t();
}

int32_t Snd_SetPositionByIndex(CSoundManager* manager, int32_t index, uint32_t position)
{
    return manager ? manager->SetPositionByIndex(index, position) : int32_t();
}

int32_t Snd_GetPositionByIndex(CSoundManager* manager, int32_t index, uint32_t* position)
{
    return manager ? manager->GetPositionByIndex(index, position) : int32_t();
}

int32_t Snd_Apply3DParamsByIndex(CSoundManager* manager, int32_t index, Sound3DParams* params)
{
    return manager ? manager->Apply3DParamsByIndex(index, params) : int32_t();
}

int32_t Snd_GetBufferInfoByIndex(CSoundManager* manager, int32_t index, SoundBufferInfo* info)
{
    return manager ? manager->GetBufferInfoByIndex(index, info) : int32_t();
}

int32_t Snd_SetReverbMixByIndex(CSoundManager* manager, int32_t index, float mix)
{
    return manager ? manager->SetReverbMixByIndex(index, mix) : int32_t();
}

int32_t Snd_ReleaseInstanceIndex(CSoundManager* manager, int32_t index)
{
    return manager ? manager->ReleaseInstanceIndex(index) : int32_t();
}

int32_t Snd_FreeAllInstances(CSoundManager* manager, int32_t* indices, int32_t* count, int32_t capacity)
{
    return manager ? manager->FreeAllInstances(indices, count, capacity) : int32_t();
}

int32_t Snd_StopSound(CSoundManager* manager, SoundHandle* handle)
{
    return manager ? manager->StopSound(handle) : int32_t();
}

int32_t Snd_PauseSound(CSoundManager* manager, SoundHandle* handle)
{
    return manager ? manager->PauseSound(handle) : int32_t();
}

int32_t Snd_ResumeSound(CSoundManager* manager, SoundHandle* handle)
{
    return manager ? manager->ResumeSound(handle) : int32_t();
}

int32_t Snd_SetSoundVolume(CSoundManager* manager, SoundHandle* handle, int32_t volume)
{
    return manager ? manager->SetSoundVolume(handle, volume) : int32_t();
}

int32_t Snd_SetSoundPan(CSoundManager* manager, SoundHandle* handle, int32_t pan)
{
    return manager ? manager->SetSoundPan(handle, pan) : int32_t();
}

int32_t Snd_SetSoundFrequency(CSoundManager* manager, SoundHandle* handle, int32_t frequency)
{
    return manager ? manager->SetSoundFrequency(handle, frequency) : int32_t();
}

int32_t Snd_IsSoundPlaying(CSoundManager* manager, SoundHandle* handle)
{
    return manager ? manager->IsSoundPlaying(handle) : int32_t();
}

int32_t Snd_GetSoundBufferInfo(CSoundManager* manager, SoundHandle* handle, SoundBufferInfo* info)
{
    return manager ? manager->GetSoundBufferInfo(handle, info) : int32_t();
}

int32_t Snd_Apply3DParamsToSound(CSoundManager* manager, SoundHandle* handle, Sound3DParams* params)
{
    return manager ? manager->Apply3DParamsToSound(handle, params) : int32_t();
}

int32_t Snd_SetCoordinateSystem(CSoundManager* manager, int32_t kind, void (*conversion)(float* xyz))
{
    return manager ? manager->SetCoordinateSystem(kind, conversion) : int32_t();
}

void Snd_ResetListener(CSoundManager* manager)
{
    if (manager)
        manager->ResetListener();
}

int32_t Snd_SetListenerOrientationV(CSoundManager* manager, const Platform::D3DVECTOR& front, const Platform::D3DVECTOR& top)
{
    return manager ? manager->SetListenerOrientation(front, top) : int32_t();
}

int32_t Snd_SetListenerOrientation(CSoundManager* manager, float frontX, float frontY, float frontZ, float topX, float topY, float topZ)
{
    return manager ? manager->SetListenerOrientation(frontX, frontY, frontZ, topX, topY, topZ) : int32_t();
}

int32_t Snd_SetListenerPositionV(CSoundManager* manager, const Platform::D3DVECTOR& position)
{
    return manager ? manager->SetListenerPosition(position) : int32_t();
}

int32_t Snd_SetListenerPosition(CSoundManager* manager, float x, float y, float z)
{
    return manager ? manager->SetListenerPosition(x, y, z) : int32_t();
}

int32_t Snd_SetListenerVelocityV(CSoundManager* manager, const Platform::D3DVECTOR& velocity)
{
    return manager ? manager->SetListenerVelocity(velocity) : int32_t();
}

int32_t Snd_SetListenerVelocity(CSoundManager* manager, float x, float y, float z)
{
    return manager ? manager->SetListenerVelocity(x, y, z) : int32_t();
}

int32_t Snd_SetDistanceFactor(CSoundManager* manager, float factor)
{
    return manager ? manager->SetDistanceFactor(factor) : int32_t();
}

int32_t Snd_SetDopplerFactor(CSoundManager* manager, float factor)
{
    return manager ? manager->SetDopplerFactor(factor) : int32_t();
}

int32_t Snd_SetRolloffFactor(CSoundManager* manager, float factor)
{
    return manager ? manager->SetRolloffFactor(factor) : int32_t();
}

int32_t Snd_Commit3D(CSoundManager* manager)
{
    return manager ? manager->Commit3D() : int32_t();
}

const SoundListenerBlock* Snd_GetListenerBlock(CSoundManager* manager)
{
    return manager ? &manager->GetListenerBlock() : nullptr;
}

int32_t Snd_GetDefault3DParams(CSoundManager* manager, Sound3DParams* params)
{
    return manager ? manager->GetDefault3DParams(params) : int32_t();
}

int32_t Snd_GetDirected3DParams(CSoundManager* manager, Sound3DParams* params)
{
    return manager ? manager->GetDirected3DParams(params) : int32_t();
}

int32_t Snd_Set3DPosition(CSoundManager* manager, Sound3DParams* params, float x, float y, float z)
{
    return manager ? manager->Set3DPosition(params, x, y, z) : int32_t();
}

int32_t Snd_Set3DPositionV(CSoundManager* manager, Sound3DParams* params, const Platform::D3DVECTOR& position)
{
    return manager ? manager->Set3DPosition(params, position) : int32_t();
}

int32_t Snd_Set3DVelocity(CSoundManager* manager, Sound3DParams* params, float x, float y, float z)
{
    return manager ? manager->Set3DVelocity(params, x, y, z) : int32_t();
}

int32_t Snd_Set3DVelocityV(CSoundManager* manager, Sound3DParams* params, const Platform::D3DVECTOR& velocity)
{
    return manager ? manager->Set3DVelocity(params, velocity) : int32_t();
}

int32_t Snd_Set3DConeOrientation(CSoundManager* manager, Sound3DParams* params, float x, float y, float z)
{
    return manager ? manager->Set3DConeOrientation(params, x, y, z) : int32_t();
}

int32_t Snd_Set3DConeOrientationV(CSoundManager* manager, Sound3DParams* params, const Platform::D3DVECTOR& orientation)
{
    return manager ? manager->Set3DConeOrientation(params, orientation) : int32_t();
}

int32_t Snd_Set3DConeAngles(CSoundManager* manager, Sound3DParams* params, uint32_t inside, uint32_t outside)
{
    return manager ? manager->Set3DConeAngles(params, inside, outside) : int32_t();
}

int32_t Snd_Set3DConeOutsideVolumeRaw(CSoundManager* manager, Sound3DParams* params, int32_t millibels)
{
    return manager ? manager->Set3DConeOutsideVolumeRaw(params, millibels) : int32_t();
}

int32_t Snd_Set3DConeOutsideVolume(CSoundManager* manager, Sound3DParams* params, int32_t volume)
{
    return manager ? manager->Set3DConeOutsideVolume(params, volume) : int32_t();
}

int32_t Snd_Set3DMinDistance(CSoundManager* manager, Sound3DParams* params, float distance)
{
    return manager ? manager->Set3DMinDistance(params, distance) : int32_t();
}

int32_t Snd_Set3DMaxDistance(CSoundManager* manager, Sound3DParams* params, float distance)
{
    return manager ? manager->Set3DMaxDistance(params, distance) : int32_t();
}

int32_t Snd_Set3DMode(CSoundManager* manager, Sound3DParams* params, uint32_t mode)
{
    return manager ? manager->Set3DMode(params, mode) : int32_t();
}

int32_t Snd_GetEAXLevel(CSoundManager* manager)
{
    return manager ? manager->GetEAXLevel() : int32_t();
}

int32_t Snd_SetEAXListener(CSoundManager* manager, const CSoundManager::EAXListener* values)
{
    return manager ? manager->SetEAXListener(values) : int32_t();
}

int32_t Snd_SetEAXEnvironment(CSoundManager* manager, int32_t environment)
{
    return manager ? manager->SetEAXEnvironment(environment) : int32_t();
}

int32_t Snd_SetEAXVolume(CSoundManager* manager, float volume)
{
    return manager ? manager->SetEAXVolume(volume) : int32_t();
}

int32_t Snd_SetEAXDecayTime(CSoundManager* manager, float seconds)
{
    return manager ? manager->SetEAXDecayTime(seconds) : int32_t();
}

int32_t Snd_SetEAXDamping(CSoundManager* manager, float damping)
{
    return manager ? manager->SetEAXDamping(damping) : int32_t();
}

int32_t Snd_SetNotifications(CSoundManager* manager, SoundInstance* instance, int32_t count, SoundNotification* entries)
{
    return manager ? manager->SetNotifications(instance, count, entries) : int32_t();
}

void Snd_EndNotifications(CSoundManager* manager, SoundInstance* instance)
{
    if (manager)
        manager->EndNotifications(instance);
}

void Snd_RemoveNotifications(CSoundManager* manager, SoundInstance* instance)
{
    if (manager)
        manager->RemoveNotifications(instance);
}

void Snd_PollNotifications(CSoundManager* manager, SoundInstance* instance)
{
    if (manager)
        manager->PollNotifications(instance);
}

int32_t Snd_UpdateNotifications(CSoundManager* manager)
{
    return manager ? manager->UpdateNotifications() : int32_t();
}

int32_t Snd_OpenStream2D(CSoundManager* manager, const char* name, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return manager ? manager->OpenStream2D(name, flags, handle, open, read, seek, close, user) : int32_t();
}

int32_t Snd_OpenStream3D(CSoundManager* manager, const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return manager ? manager->OpenStream3D(name, params, flags, handle, open, read, seek, close, user) : int32_t();
}

int32_t Snd_OpenStream2DEx(CSoundManager* manager, const CSoundManager::StreamEvents* events, const char* name, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return manager ? manager->OpenStream2DEx(events, name, flags, handle, open, read, seek, close, user) : int32_t();
}

int32_t Snd_OpenStream3DEx(CSoundManager* manager, const CSoundManager::StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return manager ? manager->OpenStream3DEx(events, name, params, flags, handle, open, read, seek, close, user) : int32_t();
}

int32_t Snd_ReleaseSound(CSoundManager* manager, SoundHandle* handle)
{
    return manager ? manager->ReleaseSound(handle) : int32_t();
}

int32_t Snd_GetSoundDataSize(CSoundManager* manager, SoundHandle* handle, uint32_t* bytes)
{
    return manager ? manager->GetSoundDataSize(handle, bytes) : int32_t();
}

int32_t Snd_GetSoundReadPosition(CSoundManager* manager, SoundHandle* handle, uint32_t* bytes)
{
    return manager ? manager->GetSoundReadPosition(handle, bytes) : int32_t();
}

int32_t Snd_InitSoundHandle(CSoundManager* manager, SoundHandle* handle, const CSoundManager::SoundHandleDescription* description)
{
    return manager ? manager->InitSoundHandle(handle, description) : int32_t();
}

int32_t Snd_PlaySoundOnce(CSoundManager* manager, const char* name, SoundOpenProc open, SoundReadProc read, SoundCloseProc close, void* user)
{
    return manager ? manager->PlaySoundOnce(name, open, read, close, user) : int32_t();
}
