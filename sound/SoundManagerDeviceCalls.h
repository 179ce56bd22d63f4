/*
 * Gives callers plain functions for playback, 3D sound, capture, notifications and property sets,
 * with no need for member calls. In each signature the manager comes first and the object second,
 * followed by the method's own arguments in order. Values come back through pointer parameters,
 * since the return value is taken by the status. Playback usually runs from the device to a buffer
 * it creates, which is then locked, filled, unlocked and played. 3D changes can be held back and
 * committed together through the listener.
 */
#pragma once
// Single calls on the audio device's objects, one function per method: the
// sound library makes every device call through these, and offers them to
// callers of its flat interface. Each answers the method's own result; a null
// object answers DSERR_INVALIDPARAM.
#include <cstdint>

#include "platform/DirectSound3DBuffer.h"
#include "platform/DirectSound3DListener.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/DirectSoundCapture.h"
#include "platform/DirectSoundCaptureBuffer.h"
#include "platform/DirectSoundDevice.h"
#include "platform/DirectSoundNotify.h"
#include "platform/KsPropertySet.h"

// Only pointers to the manager appear below, so this declaration is enough and its full definition
// is not needed here.
class CSoundManager;

// CDirectSoundDevice
Platform::HRESULT DS_Compact(CSoundManager* manager, Platform::CDirectSoundDevice* object);
// On success the caller receives a reference to the new buffer and has to release it when done.
// The outer argument is for COM aggregation, which DirectSound does not support here, so pass
// null.
Platform::HRESULT DS_CreateSoundBuffer(CSoundManager* manager, Platform::CDirectSoundDevice* object, const Platform::DSBUFFERDESC* desc, Platform::CDirectSoundBuffer** buffer, void* outer);
// A duplicate shares its sample memory with the original, so writing to one changes what both
// play. Position, volume and similar settings are separate, which lets one sound overlap itself.
Platform::HRESULT DS_DuplicateSoundBuffer(CSoundManager* manager, Platform::CDirectSoundDevice* object, Platform::CDirectSoundBuffer* original, Platform::CDirectSoundBuffer** duplicate);
// DirectSound expects the size field of the structure to be filled in before the call. This
// function does not set it.
Platform::HRESULT DS_GetCaps(CSoundManager* manager, Platform::CDirectSoundDevice* object, Platform::DSCAPS* caps);
Platform::HRESULT DS_GetSpeakerConfig(CSoundManager* manager, Platform::CDirectSoundDevice* object, uint32_t* config);
// Needed only for a device object created without initialisation, as through COM; one obtained
// from the usual creation call is already initialised.
Platform::HRESULT DS_Initialize(CSoundManager* manager, Platform::CDirectSoundDevice* object, const Platform::GUID* guid);
// Call this after creating the device and before playing anything, as DirectSound requires a
// cooperative level first. Some operations, such as compacting memory or changing the primary
// buffer's format, need more than the normal level.
Platform::HRESULT DS_SetCooperativeLevel(CSoundManager* manager, Platform::CDirectSoundDevice* object, void* window, uint32_t level);
Platform::HRESULT DS_SetSpeakerConfig(CSoundManager* manager, Platform::CDirectSoundDevice* object, uint32_t config);

// CDirectSoundBuffer
Platform::HRESULT DSBuffer_GetCaps(CSoundManager* manager, Platform::CDirectSoundBuffer* object, Platform::DSBCAPS* caps);
// The stretch from the play cursor to the write cursor is already committed for output, so new
// data belongs at or after the write cursor.
Platform::HRESULT DSBuffer_GetCurrentPosition(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t* play, uint32_t* write);
// Formats vary in length. Call once with a null format to learn the size through sizeWritten, then
// again with that much memory.
Platform::HRESULT DSBuffer_GetFormat(CSoundManager* manager, Platform::CDirectSoundBuffer* object, Platform::WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten);
Platform::HRESULT DSBuffer_GetFrequency(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t* frequency);
Platform::HRESULT DSBuffer_GetPan(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t* pan);
// The status is a set of bits, so test single flags instead of comparing the whole value. A lost
// buffer is reported here as well.
Platform::HRESULT DSBuffer_GetStatus(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t* status);
Platform::HRESULT DSBuffer_GetVolume(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t* volume);
Platform::HRESULT DSBuffer_Initialize(CSoundManager* manager, Platform::CDirectSoundBuffer* object, void* device, const Platform::DSBUFFERDESC* desc);
// Keep the lock short and pair it with DSBuffer_Unlock. If the result says the buffer was lost,
// call DSBuffer_Restore and lock again.
Platform::HRESULT DSBuffer_Lock(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags);
// The reserved argument must be zero. Priority matters only for buffers whose voice is assigned at
// play time, and looping is requested through flags.
Platform::HRESULT DSBuffer_Play(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t reserved, uint32_t priority, uint32_t flags);
// Brings back the buffer's memory but not its contents, so the samples have to be written again
// before playing.
Platform::HRESULT DSBuffer_Restore(CSoundManager* manager, Platform::CDirectSoundBuffer* object);
Platform::HRESULT DSBuffer_SetCurrentPosition(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t position);
// Applies to the primary buffer only; a secondary buffer keeps the format it was created with.
Platform::HRESULT DSBuffer_SetFormat(CSoundManager* manager, Platform::CDirectSoundBuffer* object, const Platform::WAVEFORMATEX* format);
// Measured in samples per second. Zero returns the buffer to the rate of its own format.
Platform::HRESULT DSBuffer_SetFrequency(CSoundManager* manager, Platform::CDirectSoundBuffer* object, uint32_t frequency);
Platform::HRESULT DSBuffer_SetPan(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t pan);
// Counts in hundredths of a decibel, from 0 for full volume down to -10000 for silence, so -600
// means 6 dB quieter. Amplification above 0 is not possible.
Platform::HRESULT DSBuffer_SetVolume(CSoundManager* manager, Platform::CDirectSoundBuffer* object, int32_t volume);
// Stopping leaves the position where it is, and a later play resumes from there. Set the position
// to 0 first to start over.
Platform::HRESULT DSBuffer_Stop(CSoundManager* manager, Platform::CDirectSoundBuffer* object);
// Pass the byte counts actually written, which may be smaller than those locked. A piece that was
// not used gets a count of zero.
Platform::HRESULT DSBuffer_Unlock(CSoundManager* manager, Platform::CDirectSoundBuffer* object, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

// CDirectSound3DBuffer
Platform::HRESULT DS3DBuffer_GetAllParameters(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::DS3DBUFFER* params);
Platform::HRESULT DS3DBuffer_GetConeAngles(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t* inside, uint32_t* outside);
Platform::HRESULT DS3DBuffer_GetConeOrientation(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* orientation);
Platform::HRESULT DS3DBuffer_GetConeOutsideVolume(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, int32_t* volume);
Platform::HRESULT DS3DBuffer_GetMaxDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float* distance);
Platform::HRESULT DS3DBuffer_GetMinDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float* distance);
Platform::HRESULT DS3DBuffer_GetMode(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t* mode);
Platform::HRESULT DS3DBuffer_GetPosition(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* position);
Platform::HRESULT DS3DBuffer_GetVelocity(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* velocity);
// The size field inside the parameters must be set beforehand, as for the matching getter.
Platform::HRESULT DS3DBuffer_SetAllParameters(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, const Platform::DS3DBUFFER* params, uint32_t apply);
// The outside angle must not be smaller than the inside one. Between the two, volume moves
// gradually from the inside level to the outside level.
Platform::HRESULT DS3DBuffer_SetConeAngles(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t inside, uint32_t outside, uint32_t apply);
Platform::HRESULT DS3DBuffer_SetConeOrientation(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply);
Platform::HRESULT DS3DBuffer_SetConeOutsideVolume(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, int32_t volume, uint32_t apply);
Platform::HRESULT DS3DBuffer_SetMaxDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float distance, uint32_t apply);
// Closer than this distance the sound grows no louder. With the default rolloff and a minimum of
// 2, a source at 4 is half as loud as at 2, and at 8 a quarter.
Platform::HRESULT DS3DBuffer_SetMinDistance(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float distance, uint32_t apply);
Platform::HRESULT DS3DBuffer_SetMode(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, uint32_t mode, uint32_t apply);
Platform::HRESULT DS3DBuffer_SetPosition(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply);
// Velocity feeds only the Doppler effect and does not move the source, so the position has to be
// updated separately.
Platform::HRESULT DS3DBuffer_SetVelocity(CSoundManager* manager, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply);

// CDirectSound3DListener
Platform::HRESULT DSListener_CommitDeferredSettings(CSoundManager* manager, Platform::CDirectSound3DListener* object);
Platform::HRESULT DSListener_GetAllParameters(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::DS3DLISTENER* params);
Platform::HRESULT DSListener_GetDistanceFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float* factor);
Platform::HRESULT DSListener_GetDopplerFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float* factor);
Platform::HRESULT DSListener_GetOrientation(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* front, Platform::D3DVECTOR* top);
Platform::HRESULT DSListener_GetPosition(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* position);
Platform::HRESULT DSListener_GetRolloffFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float* factor);
Platform::HRESULT DSListener_GetVelocity(CSoundManager* manager, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* velocity);
Platform::HRESULT DSListener_SetAllParameters(CSoundManager* manager, Platform::CDirectSound3DListener* object, const Platform::DS3DLISTENER* params, uint32_t apply);
// States how many metres one unit of distance stands for. A world measured in feet uses 0.3048.
Platform::HRESULT DSListener_SetDistanceFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float factor, uint32_t apply);
// A factor of 1 gives the natural Doppler shift, 0 turns it off and 2 doubles it.
Platform::HRESULT DSListener_SetDopplerFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float factor, uint32_t apply);
// The front and top vectors should be at right angles; DirectSound adjusts the top vector when
// they are not.
Platform::HRESULT DSListener_SetOrientation(CSoundManager* manager, Platform::CDirectSound3DListener* object, float frontX, float frontY, float frontZ, float topX, float topY, float topZ, uint32_t apply);
Platform::HRESULT DSListener_SetPosition(CSoundManager* manager, Platform::CDirectSound3DListener* object, float x, float y, float z, uint32_t apply);
// Scales how fast sounds fade with distance for all 3D buffers at once. Zero removes the fading.
Platform::HRESULT DSListener_SetRolloffFactor(CSoundManager* manager, Platform::CDirectSound3DListener* object, float factor, uint32_t apply);
Platform::HRESULT DSListener_SetVelocity(CSoundManager* manager, Platform::CDirectSound3DListener* object, float x, float y, float z, uint32_t apply);

// CDirectSoundCapture
Platform::HRESULT DSCapture_CreateCaptureBuffer(CSoundManager* manager, Platform::CDirectSoundCapture* object, const Platform::DSCBUFFERDESC* desc, Platform::CDirectSoundCaptureBuffer** buffer, void* outer);
Platform::HRESULT DSCapture_GetCaps(CSoundManager* manager, Platform::CDirectSoundCapture* object, Platform::DSCCAPS* caps);
Platform::HRESULT DSCapture_Initialize(CSoundManager* manager, Platform::CDirectSoundCapture* object, const Platform::GUID* guid);

// CDirectSoundCaptureBuffer
Platform::HRESULT DSCaptureBuffer_GetCaps(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, Platform::DSCBCAPS* caps);
// Captured data is complete only up to the read position; the part between it and the capture
// position is still being filled.
Platform::HRESULT DSCaptureBuffer_GetCurrentPosition(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t* capture, uint32_t* read);
Platform::HRESULT DSCaptureBuffer_GetFormat(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, Platform::WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten);
Platform::HRESULT DSCaptureBuffer_GetStatus(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t* status);
Platform::HRESULT DSCaptureBuffer_Initialize(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, void* device, const Platform::DSCBUFFERDESC* desc);
Platform::HRESULT DSCaptureBuffer_Lock(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags);
// Without the looping flag, capture stops by itself when it reaches the end of the buffer.
Platform::HRESULT DSCaptureBuffer_Start(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, uint32_t flags);
Platform::HRESULT DSCaptureBuffer_Stop(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object);
Platform::HRESULT DSCaptureBuffer_Unlock(CSoundManager* manager, Platform::CDirectSoundCaptureBuffer* object, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

// CDirectSoundNotify
Platform::HRESULT DSNotify_SetNotificationPositions(CSoundManager* manager, Platform::CDirectSoundNotify* object, uint32_t count, const Platform::DSBPOSITIONNOTIFY* positions);

// CKsPropertySet
Platform::HRESULT KsPropertySet_Get(CSoundManager* manager, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data, uint32_t length, uint32_t* returned);
Platform::HRESULT KsPropertySet_Set(CSoundManager* manager, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data, uint32_t length);
// Ask this before getting or setting a property, since support depends on the driver. Reading and
// writing are reported as separate bits, and a property may offer just one.
Platform::HRESULT KsPropertySet_QuerySupport(CSoundManager* manager, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, uint32_t* support);
