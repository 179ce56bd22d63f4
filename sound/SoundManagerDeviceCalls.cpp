/*
 * Turns flat function calls into method calls on DirectSound objects: the device, its buffers,
 * their 3D controls, the listener, capture, notifications and property sets. Each function picks a
 * member pointer and passes it, with the object and the remaining arguments, to one shared
 * template that tests the object and makes the call. The method's result comes back unchanged,
 * whether success or failure. The manager parameter is unnamed in each definition, so it cannot
 * affect the outcome, and nothing is kept here between calls. Any order the calls need, such as
 * Lock before Unlock, is therefore the caller's to keep.
 */
#include "sound/SoundManagerDeviceCalls.h"

namespace {

// Calls the method on the object; a null object answers DSERR_INVALIDPARAM.
template <typename Object, typename Method, typename... Args>
Platform::HRESULT Forward(Object* object, Method method, Args... args)
{
    // The test has to come first, since a member call through a null object is undefined
    // behaviour. On that path the method does not run, so output variables keep whatever they held
    // before. Arguments are copied by value, but a copied pointer still leads to the caller's
    // variable, which is how results get back. Only the object is tested; the other arguments,
    // null or not, go to the method as given. The parentheses around object->*method are required,
    // because a call binds tighter than the ->* operator.
    return object ? (object->*method)(args...) : Platform::DSERR_INVALIDPARAM;
}

}  // namespace

Platform::HRESULT DS_Compact(CSoundManager*, Platform::CDirectSoundDevice* object)
{
    // With no further arguments Args is an empty pack, and the template expands to a plain call
    // with an empty list. The method is named without a cast, which works only while it has a
    // single overload; a second one would leave Method impossible to deduce.
    return Forward(object, &Platform::CDirectSoundDevice::Compact);
}

// The new buffer comes back through the pointer to pointer, so the return value carries only the
// status. A null device leaves *buffer unwritten, and a caller that tests the pointer instead of
// the result should set it to null beforehand.
Platform::HRESULT DS_CreateSoundBuffer(CSoundManager*, Platform::CDirectSoundDevice* object, const Platform::DSBUFFERDESC* desc, Platform::CDirectSoundBuffer** buffer, void* outer)
{
    return Forward(object, &Platform::CDirectSoundDevice::CreateSoundBuffer, desc, buffer, outer);
}

// Two buffers are involved, but the null test covers the device, which is the object called. The
// buffer to copy is an ordinary argument, and whatever the method answers for it is passed back.
Platform::HRESULT DS_DuplicateSoundBuffer(CSoundManager*, Platform::CDirectSoundDevice* object, Platform::CDirectSoundBuffer* original, Platform::CDirectSoundBuffer** duplicate)
{
    return Forward(object, &Platform::CDirectSoundDevice::DuplicateSoundBuffer, original, duplicate);
}

Platform::HRESULT DS_GetCaps(CSoundManager*, Platform::CDirectSoundDevice* object, Platform::DSCAPS* caps)
{
    return Forward(object, &Platform::CDirectSoundDevice::GetCaps, caps);
}

Platform::HRESULT DS_GetSpeakerConfig(CSoundManager*, Platform::CDirectSoundDevice* object, uint32_t* config)
{
    return Forward(object, &Platform::CDirectSoundDevice::GetSpeakerConfig, config);
}

// A null guid is not stopped here, and it has a meaning in DirectSound: it selects the default
// device. Do not extend the null test to the arguments, or that choice would be lost.
Platform::HRESULT DS_Initialize(CSoundManager*, Platform::CDirectSoundDevice* object, const Platform::GUID* guid)
{
    return Forward(object, &Platform::CDirectSoundDevice::Initialize, guid);
}

Platform::HRESULT DS_SetCooperativeLevel(CSoundManager*, Platform::CDirectSoundDevice* object, void* window, uint32_t level)
{
    // The window travels as an untyped pointer and no conversion is made on the way, so the method
    // must itself accept a void pointer.
    return Forward(object, &Platform::CDirectSoundDevice::SetCooperativeLevel, window, level);
}

// Takes the configuration by value, where the matching getter writes it through a pointer. Both
// use the same 32-bit form, so a value that was read can be handed back later to restore it.
Platform::HRESULT DS_SetSpeakerConfig(CSoundManager*, Platform::CDirectSoundDevice* object, uint32_t config)
{
    return Forward(object, &Platform::CDirectSoundDevice::SetSpeakerConfig, config);
}

Platform::HRESULT DSBuffer_GetCaps(CSoundManager*, Platform::CDirectSoundBuffer* object, Platform::DSBCAPS* caps)
{
    return Forward(object, &Platform::CDirectSoundBuffer::GetCaps, caps);
}

Platform::HRESULT DSBuffer_GetCurrentPosition(CSoundManager*, Platform::CDirectSoundBuffer* object, uint32_t* play, uint32_t* write)
{
    // The two outputs have the same type, so swapping them would still compile and silently
    // exchange the cursors. The order here must stay play first, then write.
    return Forward(object, &Platform::CDirectSoundBuffer::GetCurrentPosition, play, write);
}

// The size passed in is a plain value and the size reported back goes through a pointer, so one
// call can both limit the write and tell how much was needed or written.
Platform::HRESULT DSBuffer_GetFormat(CSoundManager*, Platform::CDirectSoundBuffer* object, Platform::WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten)
{
    return Forward(object, &Platform::CDirectSoundBuffer::GetFormat, format, sizeAllocated, sizeWritten);
}

Platform::HRESULT DSBuffer_GetFrequency(CSoundManager*, Platform::CDirectSoundBuffer* object, uint32_t* frequency)
{
    return Forward(object, &Platform::CDirectSoundBuffer::GetFrequency, frequency);
}

// Pan is signed, unlike frequency and status, because it runs both ways from the centre. An
// unsigned variable in its place would turn a leftward value into a huge positive number.
Platform::HRESULT DSBuffer_GetPan(CSoundManager*, Platform::CDirectSoundBuffer* object, int32_t* pan)
{
    return Forward(object, &Platform::CDirectSoundBuffer::GetPan, pan);
}

Platform::HRESULT DSBuffer_GetStatus(CSoundManager*, Platform::CDirectSoundBuffer* object, uint32_t* status)
{
    return Forward(object, &Platform::CDirectSoundBuffer::GetStatus, status);
}

Platform::HRESULT DSBuffer_GetVolume(CSoundManager*, Platform::CDirectSoundBuffer* object, int32_t* volume)
{
    return Forward(object, &Platform::CDirectSoundBuffer::GetVolume, volume);
}

Platform::HRESULT DSBuffer_Initialize(CSoundManager*, Platform::CDirectSoundBuffer* object, void* device, const Platform::DSBUFFERDESC* desc)
{
    return Forward(object, &Platform::CDirectSoundBuffer::Initialize, device, desc);
}

// A buffer is circular, so a locked range may come back in two pieces. With a 1000-byte buffer,
// offset 800 and bytes 400, part1 covers the 200 bytes from 800 to the end and part2 the 200 bytes
// from the start. A range that does not wrap leaves part2 null and bytes2 zero. The caller has to
// fill both pieces, then hand them back through DSBuffer_Unlock.
Platform::HRESULT DSBuffer_Lock(CSoundManager*, Platform::CDirectSoundBuffer* object, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags)
{
    return Forward(object, &Platform::CDirectSoundBuffer::Lock, offset, bytes, part1, bytes1, part2, bytes2, flags);
}

Platform::HRESULT DSBuffer_Play(CSoundManager*, Platform::CDirectSoundBuffer* object, uint32_t reserved, uint32_t priority, uint32_t flags)
{
    // All three values are unsigned 32-bit integers, so the compiler cannot catch a changed order.
    // It has to match the method's own: reserved, priority, flags.
    return Forward(object, &Platform::CDirectSoundBuffer::Play, reserved, priority, flags);
}

Platform::HRESULT DSBuffer_Restore(CSoundManager*, Platform::CDirectSoundBuffer* object)
{
    return Forward(object, &Platform::CDirectSoundBuffer::Restore);
}

// The position is a byte offset into the buffer, not a sample index. For 16-bit stereo, where a
// sample frame takes 4 bytes, frame 100 is at position 400.
Platform::HRESULT DSBuffer_SetCurrentPosition(CSoundManager*, Platform::CDirectSoundBuffer* object, uint32_t position)
{
    return Forward(object, &Platform::CDirectSoundBuffer::SetCurrentPosition, position);
}

Platform::HRESULT DSBuffer_SetFormat(CSoundManager*, Platform::CDirectSoundBuffer* object, const Platform::WAVEFORMATEX* format)
{
    return Forward(object, &Platform::CDirectSoundBuffer::SetFormat, format);
}

Platform::HRESULT DSBuffer_SetFrequency(CSoundManager*, Platform::CDirectSoundBuffer* object, uint32_t frequency)
{
    return Forward(object, &Platform::CDirectSoundBuffer::SetFrequency, frequency);
}

Platform::HRESULT DSBuffer_SetPan(CSoundManager*, Platform::CDirectSoundBuffer* object, int32_t pan)
{
    return Forward(object, &Platform::CDirectSoundBuffer::SetPan, pan);
}

Platform::HRESULT DSBuffer_SetVolume(CSoundManager*, Platform::CDirectSoundBuffer* object, int32_t volume)
{
    return Forward(object, &Platform::CDirectSoundBuffer::SetVolume, volume);
}

Platform::HRESULT DSBuffer_Stop(CSoundManager*, Platform::CDirectSoundBuffer* object)
{
    return Forward(object, &Platform::CDirectSoundBuffer::Stop);
}

// Takes the pointers themselves, where DSBuffer_Lock takes their addresses. The pieces keep the
// same order in both calls, so the four values filled in by the lock can be passed on with the
// indirection removed.
Platform::HRESULT DSBuffer_Unlock(CSoundManager*, Platform::CDirectSoundBuffer* object, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    return Forward(object, &Platform::CDirectSoundBuffer::Unlock, part1, bytes1, part2, bytes2);
}

Platform::HRESULT DS3DBuffer_GetAllParameters(CSoundManager*, Platform::CDirectSound3DBuffer* object, Platform::DS3DBUFFER* params)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetAllParameters, params);
}

// Both angles are whole degrees and come back through separate pointers. The inside cone is the
// first output and the outside cone the second, in the same order as the setter takes them.
Platform::HRESULT DS3DBuffer_GetConeAngles(CSoundManager*, Platform::CDirectSound3DBuffer* object, uint32_t* inside, uint32_t* outside)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetConeAngles, inside, outside);
}

Platform::HRESULT DS3DBuffer_GetConeOrientation(CSoundManager*, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* orientation)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetConeOrientation, orientation);
}

Platform::HRESULT DS3DBuffer_GetConeOutsideVolume(CSoundManager*, Platform::CDirectSound3DBuffer* object, int32_t* volume)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetConeOutsideVolume, volume);
}

Platform::HRESULT DS3DBuffer_GetMaxDistance(CSoundManager*, Platform::CDirectSound3DBuffer* object, float* distance)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetMaxDistance, distance);
}

Platform::HRESULT DS3DBuffer_GetMinDistance(CSoundManager*, Platform::CDirectSound3DBuffer* object, float* distance)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetMinDistance, distance);
}

Platform::HRESULT DS3DBuffer_GetMode(CSoundManager*, Platform::CDirectSound3DBuffer* object, uint32_t* mode)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetMode, mode);
}

Platform::HRESULT DS3DBuffer_GetPosition(CSoundManager*, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* position)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetPosition, position);
}

Platform::HRESULT DS3DBuffer_GetVelocity(CSoundManager*, Platform::CDirectSound3DBuffer* object, Platform::D3DVECTOR* velocity)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::GetVelocity, velocity);
}

// Sends the whole parameter block in one call, so related values change together instead of
// through a series of single setters. The apply value goes on untouched and decides when the block
// takes effect.
Platform::HRESULT DS3DBuffer_SetAllParameters(CSoundManager*, Platform::CDirectSound3DBuffer* object, const Platform::DS3DBUFFER* params, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetAllParameters, params, apply);
}

Platform::HRESULT DS3DBuffer_SetConeAngles(CSoundManager*, Platform::CDirectSound3DBuffer* object, uint32_t inside, uint32_t outside, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetConeAngles, inside, outside, apply);
}

// The vector arrives as three floats, while the matching getter fills a D3DVECTOR. A caller that
// saves and restores an orientation has to split the structure into x, y and z itself.
Platform::HRESULT DS3DBuffer_SetConeOrientation(CSoundManager*, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetConeOrientation, x, y, z, apply);
}

Platform::HRESULT DS3DBuffer_SetConeOutsideVolume(CSoundManager*, Platform::CDirectSound3DBuffer* object, int32_t volume, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetConeOutsideVolume, volume, apply);
}

Platform::HRESULT DS3DBuffer_SetMaxDistance(CSoundManager*, Platform::CDirectSound3DBuffer* object, float distance, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetMaxDistance, distance, apply);
}

Platform::HRESULT DS3DBuffer_SetMinDistance(CSoundManager*, Platform::CDirectSound3DBuffer* object, float distance, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetMinDistance, distance, apply);
}

Platform::HRESULT DS3DBuffer_SetMode(CSoundManager*, Platform::CDirectSound3DBuffer* object, uint32_t mode, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetMode, mode, apply);
}

Platform::HRESULT DS3DBuffer_SetPosition(CSoundManager*, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetPosition, x, y, z, apply);
}

Platform::HRESULT DS3DBuffer_SetVelocity(CSoundManager*, Platform::CDirectSound3DBuffer* object, float x, float y, float z, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DBuffer::SetVelocity, x, y, z, apply);
}

// Takes no settings of its own: it releases those sent earlier with a deferred apply value.
// Without this call such changes stay pending, even though each setter has already reported
// success.
Platform::HRESULT DSListener_CommitDeferredSettings(CSoundManager*, Platform::CDirectSound3DListener* object)
{
    return Forward(object, &Platform::CDirectSound3DListener::CommitDeferredSettings);
}

Platform::HRESULT DSListener_GetAllParameters(CSoundManager*, Platform::CDirectSound3DListener* object, Platform::DS3DLISTENER* params)
{
    return Forward(object, &Platform::CDirectSound3DListener::GetAllParameters, params);
}

Platform::HRESULT DSListener_GetDistanceFactor(CSoundManager*, Platform::CDirectSound3DListener* object, float* factor)
{
    return Forward(object, &Platform::CDirectSound3DListener::GetDistanceFactor, factor);
}

Platform::HRESULT DSListener_GetDopplerFactor(CSoundManager*, Platform::CDirectSound3DListener* object, float* factor)
{
    return Forward(object, &Platform::CDirectSound3DListener::GetDopplerFactor, factor);
}

Platform::HRESULT DSListener_GetOrientation(CSoundManager*, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* front, Platform::D3DVECTOR* top)
{
    return Forward(object, &Platform::CDirectSound3DListener::GetOrientation, front, top);
}

Platform::HRESULT DSListener_GetPosition(CSoundManager*, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* position)
{
    return Forward(object, &Platform::CDirectSound3DListener::GetPosition, position);
}

Platform::HRESULT DSListener_GetRolloffFactor(CSoundManager*, Platform::CDirectSound3DListener* object, float* factor)
{
    return Forward(object, &Platform::CDirectSound3DListener::GetRolloffFactor, factor);
}

Platform::HRESULT DSListener_GetVelocity(CSoundManager*, Platform::CDirectSound3DListener* object, Platform::D3DVECTOR* velocity)
{
    return Forward(object, &Platform::CDirectSound3DListener::GetVelocity, velocity);
}

Platform::HRESULT DSListener_SetAllParameters(CSoundManager*, Platform::CDirectSound3DListener* object, const Platform::DS3DLISTENER* params, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DListener::SetAllParameters, params, apply);
}

Platform::HRESULT DSListener_SetDistanceFactor(CSoundManager*, Platform::CDirectSound3DListener* object, float factor, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DListener::SetDistanceFactor, factor, apply);
}

Platform::HRESULT DSListener_SetDopplerFactor(CSoundManager*, Platform::CDirectSound3DListener* object, float factor, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DListener::SetDopplerFactor, factor, apply);
}

// Six floats of one type follow each other, so their order is the only thing that separates the
// two vectors. Facing along positive z with y upward is passed as 0, 0, 1 for the front and then
// 0, 1, 0 for the top.
Platform::HRESULT DSListener_SetOrientation(CSoundManager*, Platform::CDirectSound3DListener* object, float frontX, float frontY, float frontZ, float topX, float topY, float topZ, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DListener::SetOrientation, frontX, frontY, frontZ, topX, topY, topZ, apply);
}

Platform::HRESULT DSListener_SetPosition(CSoundManager*, Platform::CDirectSound3DListener* object, float x, float y, float z, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DListener::SetPosition, x, y, z, apply);
}

Platform::HRESULT DSListener_SetRolloffFactor(CSoundManager*, Platform::CDirectSound3DListener* object, float factor, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DListener::SetRolloffFactor, factor, apply);
}

Platform::HRESULT DSListener_SetVelocity(CSoundManager*, Platform::CDirectSound3DListener* object, float x, float y, float z, uint32_t apply)
{
    return Forward(object, &Platform::CDirectSound3DListener::SetVelocity, x, y, z, apply);
}

// Follows the same pattern as DS_CreateSoundBuffer, but on the capture object and with the capture
// form of the description. The two descriptions are different types, so mixing them up does not
// compile.
Platform::HRESULT DSCapture_CreateCaptureBuffer(CSoundManager*, Platform::CDirectSoundCapture* object, const Platform::DSCBUFFERDESC* desc, Platform::CDirectSoundCaptureBuffer** buffer, void* outer)
{
    return Forward(object, &Platform::CDirectSoundCapture::CreateCaptureBuffer, desc, buffer, outer);
}

Platform::HRESULT DSCapture_GetCaps(CSoundManager*, Platform::CDirectSoundCapture* object, Platform::DSCCAPS* caps)
{
    return Forward(object, &Platform::CDirectSoundCapture::GetCaps, caps);
}

Platform::HRESULT DSCapture_Initialize(CSoundManager*, Platform::CDirectSoundCapture* object, const Platform::GUID* guid)
{
    return Forward(object, &Platform::CDirectSoundCapture::Initialize, guid);
}

Platform::HRESULT DSCaptureBuffer_GetCaps(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, Platform::DSCBCAPS* caps)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::GetCaps, caps);
}

Platform::HRESULT DSCaptureBuffer_GetCurrentPosition(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, uint32_t* capture, uint32_t* read)
{
    // Capture comes first and read second. Both are unsigned pointers, so only this order keeps
    // the two cursors apart.
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::GetCurrentPosition, capture, read);
}

Platform::HRESULT DSCaptureBuffer_GetFormat(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, Platform::WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::GetFormat, format, sizeAllocated, sizeWritten);
}

Platform::HRESULT DSCaptureBuffer_GetStatus(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, uint32_t* status)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::GetStatus, status);
}

Platform::HRESULT DSCaptureBuffer_Initialize(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, void* device, const Platform::DSCBUFFERDESC* desc)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::Initialize, device, desc);
}

// The captured range can wrap in the same way as a playback range, giving a second piece at the
// start of the buffer. Read part1 before part2 to keep the sound in time order.
Platform::HRESULT DSCaptureBuffer_Lock(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::Lock, offset, bytes, part1, bytes1, part2, bytes2, flags);
}

Platform::HRESULT DSCaptureBuffer_Start(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, uint32_t flags)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::Start, flags);
}

Platform::HRESULT DSCaptureBuffer_Stop(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::Stop);
}

// Byte counts are passed by value and nothing is written back to the caller. Its part pointers
// therefore still hold the old addresses afterwards and must not be used again without a new lock.
Platform::HRESULT DSCaptureBuffer_Unlock(CSoundManager*, Platform::CDirectSoundCaptureBuffer* object, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    return Forward(object, &Platform::CDirectSoundCaptureBuffer::Unlock, part1, bytes1, part2, bytes2);
}

// The count comes before the array and nothing here compares the two, so positions must hold at
// least count entries. With a count of 3 the method may read positions 0 to 2.
Platform::HRESULT DSNotify_SetNotificationPositions(CSoundManager*, Platform::CDirectSoundNotify* object, uint32_t count, const Platform::DSBPOSITIONNOTIFY* positions)
{
    return Forward(object, &Platform::CDirectSoundNotify::SetNotificationPositions, count, positions);
}

Platform::HRESULT KsPropertySet_Get(CSoundManager*, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data, uint32_t length, uint32_t* returned)
{
    // The set identifier arrives by reference, but the template deduces its arguments by value, so
    // the method sees a copy of the GUID. That copy lives until the method returns, long enough
    // for the call but not for keeping its address. The data pointers are copied too, yet still
    // lead to the caller's memory, where the property value is written.
    return Forward(object, &Platform::CKsPropertySet::Get, set, id, instanceData, instanceLength, data, length, returned);
}

// Has no returned-length output, unlike the getter, because data flows towards the driver. The
// length must therefore state exactly how many bytes at data are valid.
Platform::HRESULT KsPropertySet_Set(CSoundManager*, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data, uint32_t length)
{
    return Forward(object, &Platform::CKsPropertySet::Set, set, id, instanceData, instanceLength, data, length);
}

// Transfers no property data and so needs no buffers. The answer is a set of bits written through
// support, which should be read only after a successful result.
Platform::HRESULT KsPropertySet_QuerySupport(CSoundManager*, Platform::CKsPropertySet* object, const Platform::GUID& set, uint32_t id, uint32_t* support)
{
    return Forward(object, &Platform::CKsPropertySet::QuerySupport, set, id, support);
}
