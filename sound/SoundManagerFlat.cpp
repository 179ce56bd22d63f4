/*
 * Exposes CSoundManager as plain functions that take the manager as their first argument. Apart
 * from creation and destruction, each one passes its arguments through Call, which runs the
 * matching method or, for a null manager, answers zero without running anything. Nothing is stored
 * or checked here besides that pointer, so the other arguments reach the manager as given. A
 * caller starts with Snd_Create, keeps the pointer for the calls that follow, and ends with
 * Snd_Destroy.
 */
#include "sound/SoundManagerFlat.h"

#include <functional>
#include <new>
#include <type_traits>

namespace {

// Runs the manager's operation (a member function or a callable taking the
// manager) with the arguments; a null manager answers the result's zero value.
template <typename Operation, typename... Args>
auto Call(CSoundManager* manager, Operation operation, Args... args)
{
    using Result = std::invoke_result_t<Operation, CSoundManager&, Args...>;
    // The zero value is 0, false or a null pointer by the method's result type, and for void
    // methods Result() is a valid empty expression. Arguments are held by value, but a copied
    // pointer still leads to the caller's object, so output parameters work.
    return manager ? std::invoke(operation, *manager, args...) : Result();
}

}  // namespace

CSoundManager* Snd_Create()
{
    // Gives null instead of throwing when memory runs out. The other functions accept that null,
    // so a failed creation shows up as zero results. The caller owns the manager.
    return new (std::nothrow) CSoundManager();
}

void Snd_Destroy(CSoundManager* manager)
{
    // Deleting null does nothing. The pointer must have come from new, as Snd_Create's does, and
    // mustn't be used or destroyed again afterwards.
    delete manager;
}

// The short form of Snd_Initialize, with the checkDirectSound argument fixed at 0.
int32_t Snd_InitializeVersion(CSoundManager* manager, int32_t headerVersion)
{
    return Call(manager, &CSoundManager::Initialize, headerVersion, 0);
}

// Runs the same method as Snd_InitializeVersion, but lets the caller choose the DirectSound check.
int32_t Snd_Initialize(CSoundManager* manager, int32_t headerVersion, int32_t checkDirectSound)
{
    return Call(manager, &CSoundManager::Initialize, headerVersion, checkDirectSound);
}

// A null manager reports 0 devices, so a loop over the count simply doesn't run.
int32_t Snd_GetDeviceCount(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetDeviceCount);
}

// The answer is null for a null manager, so check it before reading the device or passing it on.
SoundDevice* Snd_GetDevice(CSoundManager* manager, int32_t n)
{
    return Call(manager, &CSoundManager::GetDevice, n);
}

// With a null manager nothing is opened and the answer is 0; Snd_IsOpened then answers false as
// well.
int32_t Snd_Open(CSoundManager* manager, void* window, SoundDevice* device, uint32_t modeFlags)
{
    return Call(manager, &CSoundManager::Open, window, device, modeFlags);
}

int32_t Snd_Close(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::Close);
}

void Snd_Reset(CSoundManager* manager)
{
    // Returning a call's result from a void function is allowed here because Call itself then
    // returns void.
    return Call(manager, &CSoundManager::Reset);
}

void Snd_SetDebugOutput(CSoundManager* manager, int32_t on)
{
    return Call(manager, &CSoundManager::SetDebugOutput, on);
}

// A null manager gives a null pointer, not an empty string, so check it before printing.
const char* Snd_GetVersionString(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetVersionString);
}

// Takes the code and the detail as two numbers, which Snd_GetLastError and Snd_GetLastErrorDetail
// supply separately.
const char* Snd_GetErrorString(CSoundManager* manager, int32_t code, int32_t detail)
{
    return Call(manager, &CSoundManager::GetErrorString, code, detail);
}

const char* Snd_GetLastErrorString(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetLastErrorString);
}

// A null manager also answers 0, so a zero from here doesn't show that a manager exists.
int32_t Snd_GetLastError(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetLastError);
}

int32_t Snd_GetLastErrorDetail(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetLastErrorDetail);
}

void Snd_SetNotificationPeriod(CSoundManager* manager, int32_t milliseconds)
{
    return Call(manager, &CSoundManager::SetNotificationPeriod, milliseconds);
}

int32_t Snd_GetNotificationPeriod(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetNotificationPeriod);
}

void Snd_SetReverseStereo(CSoundManager* manager, int32_t on)
{
    return Call(manager, &CSoundManager::SetReverseStereo, on);
}

// The window travels as an untyped pointer in both directions, so the compiler can't catch a wrong
// kind of handle.
void* Snd_GetWindow(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetWindow);
}

void Snd_SetWindow(CSoundManager* manager, void* window)
{
    return Call(manager, &CSoundManager::SetWindow, window);
}

// Hands out the manager's own device pointer. Nothing here adds a reference or passes on
// ownership.
Platform::CDirectSoundDevice* Snd_GetDirectSound(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetDirectSound);
}

Platform::CDirectSound3DListener* Snd_GetListenerInterface(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetListenerInterface);
}

const char* Snd_GetDirectSoundVersionString(CSoundManager* manager)
{
    // A lambda is needed because the method yields a string object and the caller wants a C
    // pointer. That pointer leads into the string's own storage, so it is good only while the
    // string lives unchanged.
    return Call(manager, [](CSoundManager& m) { return m.GetDirectSoundVersionString().c_str(); });
}

// A pointer to numbers, not text; it is null for a null manager, so test it before indexing.
const int32_t* Snd_GetDirectSoundVersion(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetDirectSoundVersion);
}

int32_t Snd_GetBufferBytes(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetBufferBytes);
}

int32_t Snd_GetInstanceSlotCount(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetInstanceSlotCount);
}

// The lock itself is returned, not taken. Test for null before locking, since a null manager has
// no lock to give.
Platform::CRecursiveLock* Snd_GetBufferListLock(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetBufferListLock);
}

Platform::CRecursiveLock* Snd_GetBigFileSourceLock(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetBigFileSourceLock);
}

uint32_t Snd_GetModeFlags(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetModeFlags);
}

// False covers both a manager that isn't open and a null one.
bool Snd_IsOpened(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::IsOpened);
}

bool Snd_IsSoftwareMixing(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::IsSoftwareMixing);
}

int32_t Snd_SetCooperativeLevel(CSoundManager* manager, void* window, int32_t level)
{
    return Call(manager, &CSoundManager::SetCooperativeLevel, window, level);
}

// The setting is written through config. With a null manager the value it points to stays as it
// was, so give it a starting value if it's read regardless of the result.
int32_t Snd_GetSpeakerConfig(CSoundManager* manager, uint32_t* config)
{
    return Call(manager, &CSoundManager::GetSpeakerConfig, config);
}

int32_t Snd_SetSpeakerConfig(CSoundManager* manager, uint32_t config)
{
    return Call(manager, &CSoundManager::SetSpeakerConfig, config);
}

// Passes the device and the structure to fill. A null manager leaves the structure untouched.
int32_t Snd_GetDeviceCaps(CSoundManager* manager, SoundDevice* device, Platform::DSCAPS* caps)
{
    return Call(manager, &CSoundManager::GetDeviceCaps, device, caps);
}

int32_t Snd_GetPrimaryFormat(CSoundManager* manager, Platform::WAVEFORMATEX* format)
{
    return Call(manager, &CSoundManager::GetPrimaryFormat, format);
}

// Takes the format as const, the reverse of Snd_GetPrimaryFormat, which fills the caller's
// structure.
int32_t Snd_SetPrimaryFormat(CSoundManager* manager, const Platform::WAVEFORMATEX* format)
{
    return Call(manager, &CSoundManager::SetPrimaryFormat, format);
}

// Four integers of one type in the order pan, volume, frequency, position; the compiler won't
// notice two of them swapped.
int32_t Snd_SetPlayDefaults(CSoundManager* manager, int32_t pan, int32_t volume, int32_t frequency, int32_t position)
{
    return Call(manager, &CSoundManager::SetPlayDefaults, pan, volume, frequency, position);
}

int32_t Snd_ResetPlayDefaults(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::ResetPlayDefaults);
}

// The count of segments comes first and their size in bytes second, both as plain integers.
int32_t Snd_SetStreamSegments(CSoundManager* manager, int32_t count, int32_t bytes)
{
    return Call(manager, &CSoundManager::SetStreamSegments, count, bytes);
}

int32_t Snd_ResetStreamSegments(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::ResetStreamSegments);
}

// The open, read and close procedures are passed along with the caller's user pointer. With a null
// manager none of them is called, so whatever user refers to stays the caller's to clean up.
int32_t Snd_LoadSound(CSoundManager* manager, const char* name, SoundWave* wave, SoundOpenProc open, SoundReadProc read, SoundCloseProc close, void* user, uint32_t flags)
{
    return Call(manager, &CSoundManager::LoadSound, name, wave, open, read, close, user, flags);
}

// Uses its own set of procedures, in the order info, read, release, fill. Unlike Snd_LoadSound it
// has no open or close procedure.
int32_t Snd_LoadSoundUser(CSoundManager* manager, const char* name, SoundWave* wave, SoundInfoProc info, SoundRawReadProc read, SoundReleaseProc release, SoundFillProc fill, void* user, uint32_t flags)
{
    return Call(manager, &CSoundManager::LoadSoundUser, name, wave, info, read, release, fill, user, flags);
}

// A null manager frees nothing, so the wave must be released before the manager is destroyed.
int32_t Snd_FreeWave(CSoundManager* manager, SoundWave* wave)
{
    return Call(manager, &CSoundManager::FreeWave, wave);
}

// The result may be null, at least for a null manager, so test it before handing it to the
// functions that take an instance.
SoundInstance* Snd_GetInstanceForWave(CSoundManager* manager, SoundWave* wave, uint32_t mode)
{
    return Call(manager, &CSoundManager::GetInstanceForWave, wave, mode);
}

// The buffer size comes first and is signed; rate, bits and channels follow as unsigned numbers
// that are easy to swap unnoticed.
SoundInstance* Snd_CreateStreamInstance(CSoundManager* manager, int32_t bufferBytes, uint32_t rate, uint32_t bits, uint32_t channels, uint32_t mode)
{
    return Call(manager, &CSoundManager::CreateStreamInstance, bufferBytes, rate, bits, channels, mode);
}

int32_t Snd_CreateInstanceBuffer(CSoundManager* manager, SoundInstance* instance, SoundWave* wave, uint32_t mode)
{
    return Call(manager, &CSoundManager::CreateInstanceBuffer, instance, wave, mode);
}

// A null manager answers 0 here, not -1, so a zero shouldn't be taken for an index unless the
// manager is known to exist.
int32_t Snd_GetInstanceIndex(CSoundManager* manager, const SoundInstance* instance)
{
    return Call(manager, &CSoundManager::GetInstanceIndex, instance);
}

// Goes the other way from Snd_GetInstanceIndex, from an index to the instance pointer.
SoundInstance* Snd_GetInstance(CSoundManager* manager, int32_t index)
{
    return Call(manager, &CSoundManager::GetInstance, index);
}

int32_t Snd_AddInstanceSlot(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::AddInstanceSlot, instance);
}

void Snd_FreeInstanceBuffer(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::FreeInstanceBuffer, instance);
}

int32_t Snd_IsInstanceStopped(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::IsInstanceStopped, instance);
}

int32_t Snd_IsInstance3D(CSoundManager* manager, const SoundInstance* instance)
{
    return Call(manager, &CSoundManager::IsInstance3D, instance);
}

// The offset comes before the byte count. The source is untyped, so its length can't be checked
// here and must cover the bytes asked for.
int32_t Snd_WriteInstance(CSoundManager* manager, SoundInstance* instance, uint32_t offset, uint32_t bytes, const void* source)
{
    return Call(manager, &CSoundManager::WriteInstance, instance, offset, bytes, source);
}

int32_t Snd_PlaySound2D(CSoundManager* manager, SoundWave* wave, uint32_t startFlags)
{
    return Call(manager, &CSoundManager::PlaySound2D, wave, startFlags);
}

// The 3D form of Snd_PlaySound2D: the parameter block comes between the wave and the start flags.
int32_t Snd_PlaySound3D(CSoundManager* manager, SoundWave* wave, Sound3DParams* params, uint32_t startFlags)
{
    return Call(manager, &CSoundManager::PlaySound3D, wave, params, startFlags);
}

// Besides the result, the manager gets a place to write the instance's index, for use with the
// ByIndex functions. A null manager leaves it unset.
int32_t Snd_PlaySoundIndexed(CSoundManager* manager, SoundWave* wave, uint32_t startFlags, int32_t* index)
{
    return Call(manager, &CSoundManager::PlaySoundIndexed, wave, startFlags, index);
}

int32_t Snd_PlaySound3DIndexed(CSoundManager* manager, SoundWave* wave, Sound3DParams* params, uint32_t startFlags, int32_t* index)
{
    return Call(manager, &CSoundManager::PlaySound3DIndexed, wave, params, startFlags, index);
}

int32_t Snd_GetLastInstanceIndex(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetLastInstanceIndex);
}

// The start flags and the bits to keep are both unsigned masks, with the flags first.
int32_t Snd_StartInstance(CSoundManager* manager, SoundInstance* instance, uint32_t startFlags, uint32_t keepBits)
{
    return Call(manager, &CSoundManager::StartInstance, instance, startFlags, keepBits);
}

// From here on come controls that act on one instance. The same kinds of control return further
// down for all instances of a wave, for an index and for a stream handle.
int32_t Snd_StopInstance(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::StopInstance, instance);
}

int32_t Snd_PauseInstance(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::PauseInstance, instance);
}

int32_t Snd_ResumeInstance(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::ResumeInstance, instance);
}

int32_t Snd_SetInstanceVolume(CSoundManager* manager, SoundInstance* instance, int32_t volume)
{
    return Call(manager, &CSoundManager::SetInstanceVolume, instance, volume);
}

int32_t Snd_SetInstancePan(CSoundManager* manager, SoundInstance* instance, int32_t pan)
{
    return Call(manager, &CSoundManager::SetInstancePan, instance, pan);
}

int32_t Snd_SetInstanceFrequency(CSoundManager* manager, SoundInstance* instance, int32_t frequency)
{
    return Call(manager, &CSoundManager::SetInstanceFrequency, instance, frequency);
}

// The position is unsigned, while volume, pan and frequency are signed, so a negative value would
// turn into a very large one.
int32_t Snd_SetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t position)
{
    return Call(manager, &CSoundManager::SetInstancePosition, instance, position);
}

// The position comes back through the pointer, and the return value is the call's result; don't
// mix the two up.
int32_t Snd_GetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t* position)
{
    return Call(manager, &CSoundManager::GetInstancePosition, instance, position);
}

int32_t Snd_IsInstancePlaying(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::IsInstancePlaying, instance);
}

int32_t Snd_GetInstanceBufferInfo(CSoundManager* manager, SoundInstance* instance, SoundBufferInfo* info)
{
    return Call(manager, &CSoundManager::GetInstanceBufferInfo, instance, info);
}

int32_t Snd_Apply3DParams(CSoundManager* manager, SoundInstance* instance, Sound3DParams* params)
{
    return Call(manager, &CSoundManager::Apply3DParams, instance, params);
}

int32_t Snd_SetInstanceReverbMix(CSoundManager* manager, SoundInstance* instance, float mix)
{
    return Call(manager, &CSoundManager::SetInstanceReverbMix, instance, mix);
}

// The plural names take a wave in place of an instance, so one call can reach several playing
// copies of it.
int32_t Snd_StopInstances(CSoundManager* manager, SoundWave* wave)
{
    return Call(manager, &CSoundManager::StopInstances, wave);
}

int32_t Snd_PauseInstances(CSoundManager* manager, SoundWave* wave)
{
    return Call(manager, &CSoundManager::PauseInstances, wave);
}

int32_t Snd_ResumeInstances(CSoundManager* manager, SoundWave* wave)
{
    return Call(manager, &CSoundManager::ResumeInstances, wave);
}

int32_t Snd_SetInstancesVolume(CSoundManager* manager, SoundWave* wave, int32_t volume)
{
    return Call(manager, &CSoundManager::SetInstancesVolume, wave, volume);
}

int32_t Snd_SetInstancesPan(CSoundManager* manager, SoundWave* wave, int32_t pan)
{
    return Call(manager, &CSoundManager::SetInstancesPan, wave, pan);
}

int32_t Snd_SetInstancesFrequency(CSoundManager* manager, SoundWave* wave, int32_t frequency)
{
    return Call(manager, &CSoundManager::SetInstancesFrequency, wave, frequency);
}

int32_t Snd_SetInstancesPosition(CSoundManager* manager, SoundWave* wave, uint32_t position)
{
    return Call(manager, &CSoundManager::SetInstancesPosition, wave, position);
}

// Read the result as zero or not zero, as CSoundManagerEx::Update does with this method; a null
// manager counts as not playing.
int32_t Snd_IsWavePlaying(CSoundManager* manager, SoundWave* wave)
{
    return Call(manager, &CSoundManager::IsWavePlaying, wave);
}

// Applies one parameter block by wave. Snd_Apply3DParams takes an instance and
// Snd_Apply3DParamsByIndex an index instead.
int32_t Snd_Apply3DParamsToWave(CSoundManager* manager, SoundWave* wave, Sound3DParams* params)
{
    return Call(manager, &CSoundManager::Apply3DParamsToWave, wave, params);
}

int32_t Snd_SetWaveReverbMix(CSoundManager* manager, SoundWave* wave, float mix)
{
    return Call(manager, &CSoundManager::SetWaveReverbMix, wave, mix);
}

// The index controls spare the caller from holding an instance pointer. The index isn't checked
// here; the manager receives it as it is.
int32_t Snd_StopByIndex(CSoundManager* manager, int32_t index)
{
    return Call(manager, &CSoundManager::StopByIndex, index);
}

int32_t Snd_PauseByIndex(CSoundManager* manager, int32_t index)
{
    return Call(manager, &CSoundManager::PauseByIndex, index);
}

int32_t Snd_ResumeByIndex(CSoundManager* manager, int32_t index)
{
    return Call(manager, &CSoundManager::ResumeByIndex, index);
}

int32_t Snd_IsPlayingByIndex(CSoundManager* manager, int32_t index)
{
    return Call(manager, &CSoundManager::IsPlayingByIndex, index);
}

// Index and volume are both signed integers, with the index first, so a swapped pair would still
// compile.
int32_t Snd_SetVolumeByIndex(CSoundManager* manager, int32_t index, int32_t volume)
{
    return Call(manager, &CSoundManager::SetVolumeByIndex, index, volume);
}

int32_t Snd_SetPanByIndex(CSoundManager* manager, int32_t index, int32_t pan)
{
    return Call(manager, &CSoundManager::SetPanByIndex, index, pan);
}

int32_t Snd_SetFrequencyByIndex(CSoundManager* manager, int32_t index, int32_t frequency)
{
    return Call(manager, &CSoundManager::SetFrequencyByIndex, index, frequency);
}

int32_t Snd_SetPositionByIndex(CSoundManager* manager, int32_t index, uint32_t position)
{
    return Call(manager, &CSoundManager::SetPositionByIndex, index, position);
}

// Returns the position through the pointer; with a null manager the caller's variable keeps its
// old value.
int32_t Snd_GetPositionByIndex(CSoundManager* manager, int32_t index, uint32_t* position)
{
    return Call(manager, &CSoundManager::GetPositionByIndex, index, position);
}

int32_t Snd_Apply3DParamsByIndex(CSoundManager* manager, int32_t index, Sound3DParams* params)
{
    return Call(manager, &CSoundManager::Apply3DParamsByIndex, index, params);
}

int32_t Snd_GetBufferInfoByIndex(CSoundManager* manager, int32_t index, SoundBufferInfo* info)
{
    return Call(manager, &CSoundManager::GetBufferInfoByIndex, index, info);
}

int32_t Snd_SetReverbMixByIndex(CSoundManager* manager, int32_t index, float mix)
{
    return Call(manager, &CSoundManager::SetReverbMixByIndex, index, mix);
}

// Takes just the index, so the caller should drop its copy afterwards and not pass it to the other
// ByIndex functions.
int32_t Snd_ReleaseInstanceIndex(CSoundManager* manager, int32_t index)
{
    return Call(manager, &CSoundManager::ReleaseInstanceIndex, index);
}

// Passes an array for indices, a pointer for their count and the array's capacity. With a null
// manager the count isn't written, so set it to 0 beforehand if it's read later.
int32_t Snd_FreeAllInstances(CSoundManager* manager, int32_t* indices, int32_t* count, int32_t capacity)
{
    return Call(manager, &CSoundManager::FreeAllInstances, indices, count, capacity);
}

// These controls take a SoundHandle, the type that the stream opening functions below return
// through their handle pointer.
int32_t Snd_StopSound(CSoundManager* manager, SoundHandle* handle)
{
    return Call(manager, &CSoundManager::StopSound, handle);
}

int32_t Snd_PauseSound(CSoundManager* manager, SoundHandle* handle)
{
    return Call(manager, &CSoundManager::PauseSound, handle);
}

int32_t Snd_ResumeSound(CSoundManager* manager, SoundHandle* handle)
{
    return Call(manager, &CSoundManager::ResumeSound, handle);
}

int32_t Snd_SetSoundVolume(CSoundManager* manager, SoundHandle* handle, int32_t volume)
{
    return Call(manager, &CSoundManager::SetSoundVolume, handle, volume);
}

int32_t Snd_SetSoundPan(CSoundManager* manager, SoundHandle* handle, int32_t pan)
{
    return Call(manager, &CSoundManager::SetSoundPan, handle, pan);
}

int32_t Snd_SetSoundFrequency(CSoundManager* manager, SoundHandle* handle, int32_t frequency)
{
    return Call(manager, &CSoundManager::SetSoundFrequency, handle, frequency);
}

// CSoundManagerEx::Update asks this of streamed sounds and uses the wave query for loaded ones.
int32_t Snd_IsSoundPlaying(CSoundManager* manager, SoundHandle* handle)
{
    return Call(manager, &CSoundManager::IsSoundPlaying, handle);
}

int32_t Snd_GetSoundBufferInfo(CSoundManager* manager, SoundHandle* handle, SoundBufferInfo* info)
{
    return Call(manager, &CSoundManager::GetSoundBufferInfo, handle, info);
}

int32_t Snd_Apply3DParamsToSound(CSoundManager* manager, SoundHandle* handle, Sound3DParams* params)
{
    return Call(manager, &CSoundManager::Apply3DParamsToSound, handle, params);
}

// The conversion is a plain function pointer without a user argument, so a lambda that captures
// can't be passed and any context has to live elsewhere.
int32_t Snd_SetCoordinateSystem(CSoundManager* manager, int32_t kind, void (*conversion)(float* xyz))
{
    return Call(manager, &CSoundManager::SetCoordinateSystem, kind, conversion);
}

void Snd_ResetListener(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::ResetListener);
}

int32_t Snd_SetListenerOrientationV(CSoundManager* manager, const Platform::D3DVECTOR& front, const Platform::D3DVECTOR& top)
{
    // The method is overloaded, so its bare address would be ambiguous; calling it in a lambda
    // lets the argument types choose. Capturing by reference is fine because Call runs the lambda
    // before it returns.
    return Call(manager, [&](CSoundManager& m) { return m.SetListenerOrientation(front, top); });
}

// Six floats, the front direction first and then the top. CSoundManagerEx::PlaceListener passes
// the camera's front and (0, 1, 0).
int32_t Snd_SetListenerOrientation(CSoundManager* manager, float frontX, float frontY, float frontZ, float topX, float topY, float topZ)
{
    return Call(manager, [&](CSoundManager& m) { return m.SetListenerOrientation(frontX, frontY, frontZ, topX, topY, topZ); });
}

// The V forms take a vector by reference, which the lambda passes on without a copy; the others
// take three separate floats.
int32_t Snd_SetListenerPositionV(CSoundManager* manager, const Platform::D3DVECTOR& position)
{
    return Call(manager, [&](CSoundManager& m) { return m.SetListenerPosition(position); });
}

int32_t Snd_SetListenerPosition(CSoundManager* manager, float x, float y, float z)
{
    return Call(manager, [&](CSoundManager& m) { return m.SetListenerPosition(x, y, z); });
}

int32_t Snd_SetListenerVelocityV(CSoundManager* manager, const Platform::D3DVECTOR& velocity)
{
    return Call(manager, [&](CSoundManager& m) { return m.SetListenerVelocity(velocity); });
}

int32_t Snd_SetListenerVelocity(CSoundManager* manager, float x, float y, float z)
{
    return Call(manager, [&](CSoundManager& m) { return m.SetListenerVelocity(x, y, z); });
}

int32_t Snd_SetDistanceFactor(CSoundManager* manager, float factor)
{
    return Call(manager, &CSoundManager::SetDistanceFactor, factor);
}

int32_t Snd_SetDopplerFactor(CSoundManager* manager, float factor)
{
    return Call(manager, &CSoundManager::SetDopplerFactor, factor);
}

int32_t Snd_SetRolloffFactor(CSoundManager* manager, float factor)
{
    return Call(manager, &CSoundManager::SetRolloffFactor, factor);
}

// Called after the listener has been set: CSoundManagerEx::PlaceListener sends position and
// orientation first and commits them once.
int32_t Snd_Commit3D(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::Commit3D);
}

const SoundListenerBlock* Snd_GetListenerBlock(CSoundManager* manager)
{
    // Gives the address of the manager's block itself, not of a copy, so later changes to it show
    // through the pointer.
    return Call(manager, [](CSoundManager& m) { return &m.GetListenerBlock(); });
}

// Fills the caller's block and should come before the Set3D calls, as in
// CSoundManagerEx::MakeLibraryParams, or it would overwrite their values. A null manager answers
// 0, which that chain takes as failure.
int32_t Snd_GetDefault3DParams(CSoundManager* manager, Sound3DParams* params)
{
    return Call(manager, &CSoundManager::GetDefault3DParams, params);
}

int32_t Snd_GetDirected3DParams(CSoundManager* manager, Sound3DParams* params)
{
    return Call(manager, &CSoundManager::GetDirected3DParams, params);
}

// Changes the parameter block passed in, not a playing sound; the block then goes to a play or
// apply call.
int32_t Snd_Set3DPosition(CSoundManager* manager, Sound3DParams* params, float x, float y, float z)
{
    return Call(manager, [&](CSoundManager& m) { return m.Set3DPosition(params, x, y, z); });
}

int32_t Snd_Set3DPositionV(CSoundManager* manager, Sound3DParams* params, const Platform::D3DVECTOR& position)
{
    return Call(manager, [&](CSoundManager& m) { return m.Set3DPosition(params, position); });
}

int32_t Snd_Set3DVelocity(CSoundManager* manager, Sound3DParams* params, float x, float y, float z)
{
    return Call(manager, [&](CSoundManager& m) { return m.Set3DVelocity(params, x, y, z); });
}

int32_t Snd_Set3DVelocityV(CSoundManager* manager, Sound3DParams* params, const Platform::D3DVECTOR& velocity)
{
    return Call(manager, [&](CSoundManager& m) { return m.Set3DVelocity(params, velocity); });
}

int32_t Snd_Set3DConeOrientation(CSoundManager* manager, Sound3DParams* params, float x, float y, float z)
{
    return Call(manager, [&](CSoundManager& m) { return m.Set3DConeOrientation(params, x, y, z); });
}

int32_t Snd_Set3DConeOrientationV(CSoundManager* manager, Sound3DParams* params, const Platform::D3DVECTOR& orientation)
{
    return Call(manager, [&](CSoundManager& m) { return m.Set3DConeOrientation(params, orientation); });
}

// Not overloaded like its neighbours, so the method's address can be passed directly. The inside
// angle comes first.
int32_t Snd_Set3DConeAngles(CSoundManager* manager, Sound3DParams* params, uint32_t inside, uint32_t outside)
{
    return Call(manager, &CSoundManager::Set3DConeAngles, params, inside, outside);
}

// Takes hundredths of a decibel, so -1000 means -10 dB. Snd_Set3DConeOutsideVolume takes a volume
// instead, and the two numbers aren't interchangeable though their types match.
int32_t Snd_Set3DConeOutsideVolumeRaw(CSoundManager* manager, Sound3DParams* params, int32_t millibels)
{
    return Call(manager, &CSoundManager::Set3DConeOutsideVolumeRaw, params, millibels);
}

int32_t Snd_Set3DConeOutsideVolume(CSoundManager* manager, Sound3DParams* params, int32_t volume)
{
    return Call(manager, &CSoundManager::Set3DConeOutsideVolume, params, volume);
}

// A float like the maximum below, and passed on without a check here that the minimum is the
// smaller of the two.
int32_t Snd_Set3DMinDistance(CSoundManager* manager, Sound3DParams* params, float distance)
{
    return Call(manager, &CSoundManager::Set3DMinDistance, params, distance);
}

int32_t Snd_Set3DMaxDistance(CSoundManager* manager, Sound3DParams* params, float distance)
{
    return Call(manager, &CSoundManager::Set3DMaxDistance, params, distance);
}

int32_t Snd_Set3DMode(CSoundManager* manager, Sound3DParams* params, uint32_t mode)
{
    return Call(manager, &CSoundManager::Set3DMode, params, mode);
}

// A null manager answers 0, like the other integer queries.
int32_t Snd_GetEAXLevel(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::GetEAXLevel);
}

// Passes a whole block of values by pointer, where the functions after it change one setting at a
// time.
int32_t Snd_SetEAXListener(CSoundManager* manager, const CSoundManager::EAXListener* values)
{
    return Call(manager, &CSoundManager::SetEAXListener, values);
}

int32_t Snd_SetEAXEnvironment(CSoundManager* manager, int32_t environment)
{
    return Call(manager, &CSoundManager::SetEAXEnvironment, environment);
}

int32_t Snd_SetEAXVolume(CSoundManager* manager, float volume)
{
    return Call(manager, &CSoundManager::SetEAXVolume, volume);
}

int32_t Snd_SetEAXDecayTime(CSoundManager* manager, float seconds)
{
    return Call(manager, &CSoundManager::SetEAXDecayTime, seconds);
}

int32_t Snd_SetEAXDamping(CSoundManager* manager, float damping)
{
    return Call(manager, &CSoundManager::SetEAXDamping, damping);
}

// The count comes before the array, and nothing here checks that entries really holds that many
// items.
int32_t Snd_SetNotifications(CSoundManager* manager, SoundInstance* instance, int32_t count, SoundNotification* entries)
{
    return Call(manager, &CSoundManager::SetNotifications, instance, count, entries);
}

void Snd_EndNotifications(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::EndNotifications, instance);
}

void Snd_RemoveNotifications(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::RemoveNotifications, instance);
}

void Snd_PollNotifications(CSoundManager* manager, SoundInstance* instance)
{
    return Call(manager, &CSoundManager::PollNotifications, instance);
}

// Takes no instance, unlike Snd_PollNotifications, which is asked about a single one.
int32_t Snd_UpdateNotifications(CSoundManager* manager)
{
    return Call(manager, &CSoundManager::UpdateNotifications);
}

// The new handle is written through the double pointer. Set it to null beforehand, because a null
// manager leaves it alone. This set of procedures has a seek between read and close, which
// Snd_LoadSound lacks.
int32_t Snd_OpenStream2D(CSoundManager* manager, const char* name, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return Call(manager, &CSoundManager::OpenStream2D, name, flags, handle, open, read, seek, close, user);
}

int32_t Snd_OpenStream3D(CSoundManager* manager, const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return Call(manager, &CSoundManager::OpenStream3D, name, params, flags, handle, open, read, seek, close, user);
}

// The Ex forms put the events block before the name; the rest keeps the order of the plain form.
int32_t Snd_OpenStream2DEx(CSoundManager* manager, const CSoundManager::StreamEvents* events, const char* name, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return Call(manager, &CSoundManager::OpenStream2DEx, events, name, flags, handle, open, read, seek, close, user);
}

int32_t Snd_OpenStream3DEx(CSoundManager* manager, const CSoundManager::StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return Call(manager, &CSoundManager::OpenStream3DEx, events, name, params, flags, handle, open, read, seek, close, user);
}

// With a null manager the handle isn't released, so streams have to go before the manager does.
int32_t Snd_ReleaseSound(CSoundManager* manager, SoundHandle* handle)
{
    return Call(manager, &CSoundManager::ReleaseSound, handle);
}

// The size is returned through the pointer, apart from the call's result.
int32_t Snd_GetSoundDataSize(CSoundManager* manager, SoundHandle* handle, uint32_t* bytes)
{
    return Call(manager, &CSoundManager::GetSoundDataSize, handle, bytes);
}

int32_t Snd_GetSoundReadPosition(CSoundManager* manager, SoundHandle* handle, uint32_t* bytes)
{
    return Call(manager, &CSoundManager::GetSoundReadPosition, handle, bytes);
}

int32_t Snd_InitSoundHandle(CSoundManager* manager, SoundHandle* handle, const CSoundManager::SoundHandleDescription* description)
{
    return Call(manager, &CSoundManager::InitSoundHandle, handle, description);
}

// Returns no handle, index or wave, so the caller gets nothing with which to stop this sound by
// itself.
int32_t Snd_PlaySoundOnce(CSoundManager* manager, const char* name, SoundOpenProc open, SoundReadProc read, SoundCloseProc close, void* user)
{
    return Call(manager, &CSoundManager::PlaySoundOnce, name, open, read, close, user);
}

// The wave file functions take only a name and no procedures, so the manager has to do its own
// reading.
int32_t Snd_LoadWaveFile(CSoundManager* manager, const char* name, SoundWave* wave, uint32_t flags)
{
    return Call(manager, &CSoundManager::LoadWaveFile, name, wave, flags);
}

int32_t Snd_OpenWaveStream2D(CSoundManager* manager, const char* name, uint32_t flags, SoundHandle** handle)
{
    return Call(manager, &CSoundManager::OpenWaveStream2D, name, flags, handle);
}

int32_t Snd_OpenWaveStream3D(CSoundManager* manager, const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle)
{
    return Call(manager, &CSoundManager::OpenWaveStream3D, name, params, flags, handle);
}

int32_t Snd_OpenWaveStream2DEx(CSoundManager* manager, const CSoundManager::StreamEvents* events, const char* name, uint32_t flags, SoundHandle** handle)
{
    return Call(manager, &CSoundManager::OpenWaveStream2DEx, events, name, flags, handle);
}

// Events first, then name, 3D parameters, flags and the place for the handle, as in
// Snd_OpenStream3DEx without the procedures.
int32_t Snd_OpenWaveStream3DEx(CSoundManager* manager, const CSoundManager::StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle)
{
    return Call(manager, &CSoundManager::OpenWaveStream3DEx, events, name, params, flags, handle);
}

int32_t Snd_PlayWaveFileOnce(CSoundManager* manager, const char* name)
{
    return Call(manager, &CSoundManager::PlayWaveFileOnce, name);
}

// Passes a borrowed pointer: nothing here copies or frees the source, so the caller keeps it alive
// as long as the manager uses it.
int32_t Snd_SetBigFileSource(CSoundManager* manager, CBigFileManager* source)
{
    return Call(manager, &CSoundManager::SetBigFileSource, source);
}
