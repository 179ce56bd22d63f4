// Plays and the control of instances, in their four forms: one instance,
// every instance of a wave, an instance index, a sound handle.
#include "sound/SoundManager.h"

#include "platform/Audio3DRule.h"
#include "platform/Clock.h"
#include "platform/DirectSoundBuffer.h"
#include "sound/SoundManagerDeviceCalls.h"

using namespace Platform;

// Starts DirectSound buffers and changes or queries them while they sound. The play calls check
// their arguments and meet in Play, which obtains an instance, starts it and leaves its index in
// m_lastInstance. The control calls narrow down to the instance methods, which pass through
// CheckInstance before touching the buffer: ForEachInstance walks a wave's list, ByIndex looks up
// m_instances, and OnHandle picks one of the two routes. Results are 1 or 0, with the reason for a
// failure passed to Fail, and a 0 can also be a plain "no". Public calls clear the previous error
// first, so read an error before making the next call.
int32_t CSoundManager::CheckInstance(SoundInstance* instance)
{
    // The second argument of Fail is the 1-based number of the offending parameter when the error
    // is kBadArgument, an HRESULT after a failed device call, and 0 otherwise.
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!instance || instance->size != SoundTag::kInstance || !instance->buffer)
        return Fail(SoundError::kBadArgument, 1);
    return 1;
}

// Resets the instance's sound settings and then starts its buffer. In keepBits, 0x1 leaves the pan
// alone and 0x2 the volume; they are consulted only when kPlayDefaults is not among the start
// flags.
int32_t CSoundManager::StartInstance(SoundInstance* instance, uint32_t startFlags, uint32_t keepBits)
{
    // The flags have to be stored on the instance as well as used below, because ResumeInstance
    // later reads kLoop from there to choose the play mode.
    instance->flags |= startFlags;
    if (startFlags & InstanceFlag::kPlayDefaults) {
        SetInstancePan(instance, m_playDefaults[0]);
        SetInstanceVolume(instance, m_playDefaults[1]);
        SetInstanceFrequency(instance, m_playDefaults[2]);
        // The cast turns a negative default into a huge offset, which SetInstancePosition cuts
        // back to the last byte when the instance has a wave of known size.
        SetInstancePosition(instance, uint32_t(m_playDefaults[3]));
    } else {
        if (!(keepBits & 0x1))
            SetInstancePan(instance, 0);
        if (!(keepBits & 0x2))
            SetInstanceVolume(instance, 100);
        SetInstanceFrequency(instance, 0);
        // DirectSound's Stop leaves the play cursor where it was, so without this rewind a reused
        // buffer would go on from the middle of its last sound.
        SetInstancePosition(instance, 0);
    }
    // The results of the setters above are ignored: a buffer that refuses a pan or volume is still
    // played, and the error it left must not outlive a successful start.
    ClearError();
    const HRESULT result =
        DSBuffer_Play(this, instance->buffer, 0, 0, (startFlags & InstanceFlag::kLoop) ? DSBPLAY_LOOPING : 0);
    if (Failed(result))
        return Fail(SoundError::kPlay, result);
    // Taken only after a successful start; ResumeInstance does not renew it.
    instance->startTime = TimeGetTime();
    return 1;
}

// Common body of the four play calls. It reads wave->name without a test and hands params on, so
// callers must have validated both; params may be null only when threeD is false.
int32_t CSoundManager::Play(SoundWave* wave, Sound3DParams* params, uint32_t startFlags, bool threeD)
{
    SoundInstance* instance = nullptr;
    uint32_t keep = 0;
    if (threeD) {
        Debug("Playing 3D sound %s", wave->name.c_str());
        const bool software = (m_modeFlags & SoundMode::kSoftware3D) != 0;
        // In software 3D the request is for a 2D instance marked kSoftware3D, otherwise for a k3D
        // one.
        instance = GetInstanceForWave(wave, software ? (SoundMode::k2D | SoundMode::kSoftware3D) : SoundMode::k3D);
        if (!instance)
            return 0;
        // Placement comes before StartInstance, so that the sound does not begin at the position
        // of an earlier use. Its result is not checked, and the ClearError below drops any error
        // from it.
        Apply3DParams(instance, params);
        Commit3D();
        // Software 3D keeps both pan and volume (0x1 | 0x2 = 0x3), since StartInstance would
        // otherwise reset them to 0 and 100 after Apply3DParams has run.
        keep = software ? 0x3 : 0;
    } else {
        Debug("Playing 2D sound %s", wave->name.c_str());
        instance = GetInstanceForWave(wave, SoundMode::k2D);
        if (!instance)
            return 0;
    }
    ClearError();
    if (!StartInstance(instance, startFlags, keep))
        return 0;
    // PlaySoundIndexed and PlaySound3DIndexed read this right after Play returns; the next
    // successful play overwrites it.
    m_lastInstance = GetInstanceIndex(instance);
    Debug("Playing DS %s sound buffer at %x. Sound instance=%d", threeD ? "3D" : "2D",
          unsigned(uintptr_t(instance->buffer)), m_lastInstance);
    return 1;
}

int32_t CSoundManager::PlaySound2D(SoundWave* wave, uint32_t startFlags)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!wave || wave->size != SoundTag::kWave)
        return Fail(SoundError::kBadArgument, 1);
    return Play(wave, nullptr, startFlags, false);
}

int32_t CSoundManager::PlaySound3D(SoundWave* wave, Sound3DParams* params, uint32_t startFlags)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!wave || wave->size != SoundTag::kWave)
        return Fail(SoundError::kBadArgument, 1);
    // The mode test precedes the params test, so a manager without k3D reports kNot3D even when
    // params is bad. PlaySound3DIndexed tests in the opposite order.
    if (!(m_modeFlags & SoundMode::k3D))
        return Fail(SoundError::kNot3D, 0);
    if (!params || params->size != SoundTag::k3DParams)
        return Fail(SoundError::kBadArgument, 2);
    return Play(wave, params, startFlags, true);
}

// Plays in 2D and hands the caller the instance's index, held by kHeldIndex. On a failed start the
// index is 0, so judge success by the return value and not by the index.
int32_t CSoundManager::PlaySoundIndexed(SoundWave* wave, uint32_t startFlags, int32_t* index)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!wave || wave->size != SoundTag::kWave)
        return Fail(SoundError::kBadArgument, 1);
    if (!index)
        return Fail(SoundError::kBadArgument, 3);
    *index = 0;
    // StartInstance ORs the hold into the instance's flags together with the caller's own start
    // flags.
    if (!Play(wave, nullptr, startFlags | InstanceFlag::kHeldIndex, false))
        return 0;
    *index = m_lastInstance;
    return 1;
}

int32_t CSoundManager::PlaySound3DIndexed(SoundWave* wave, Sound3DParams* params, uint32_t startFlags, int32_t* index)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!wave || wave->size != SoundTag::kWave)
        return Fail(SoundError::kBadArgument, 1);
    if (!params || params->size != SoundTag::k3DParams)
        return Fail(SoundError::kBadArgument, 2);
    if (!index)
        return Fail(SoundError::kBadArgument, 4);
    if (!(m_modeFlags & SoundMode::k3D))
        return Fail(SoundError::kNot3D, 0);
    *index = 0;
    // As in PlaySoundIndexed, the hold is set as part of the start and the index is copied out
    // only after success.
    if (!Play(wave, params, startFlags | InstanceFlag::kHeldIndex, true))
        return 0;
    *index = m_lastInstance;
    return 1;
}

// Instance forms.

int32_t CSoundManager::StopInstance(SoundInstance* instance)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    const HRESULT result = DSBuffer_Stop(this, instance->buffer);
    if (Failed(result))
        return Fail(SoundError::kStop, result);
    instance->flags &= ~InstanceFlag::kPaused;
    // Reached only once the buffer has really stopped; after a failed stop the notifications
    // remain active.
    if (instance->notificationsActive)
        EndNotifications(instance);
    return 1;
}

// DirectSound has no pause of its own. The buffer is stopped, its cursor stays in place, and
// kPaused records that ResumeInstance may continue from there.
int32_t CSoundManager::PauseInstance(SoundInstance* instance)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    const HRESULT result = DSBuffer_Stop(this, instance->buffer);
    if (Failed(result))
        return Fail(SoundError::kPause, result);
    instance->flags |= InstanceFlag::kPaused;
    return 1;
}

int32_t CSoundManager::ResumeInstance(SoundInstance* instance)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    // Only a paused instance can be resumed; one that is playing, stopped or finished without
    // kPaused fails with kResume and code 0.
    if (!(instance->flags & InstanceFlag::kPaused))
        return Fail(SoundError::kResume, 0);
    // A streamed instance is resumed looping even without kLoop, because DirectSound would
    // otherwise stop at the end of the buffer.
    const bool loop = (instance->flags & (InstanceFlag::kLoop | InstanceFlag::kStreamed)) != 0;
    const HRESULT result = DSBuffer_Play(this, instance->buffer, 0, 0, loop ? DSBPLAY_LOOPING : 0);
    if (Failed(result))
        return Fail(SoundError::kResume, result);
    instance->flags &= ~InstanceFlag::kPaused;
    return 1;
}

// Takes the volume as a percentage from 0 to 100. A value outside is refused, not clamped, and the
// buffer keeps its old volume.
int32_t CSoundManager::SetInstanceVolume(SoundInstance* instance, int32_t volume)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    if (volume < 0 || volume > 100)
        return Fail(SoundError::kBadArgument, 2);
    const HRESULT result = DSBuffer_SetVolume(this, instance->buffer, AmplitudePercentToMillibels(volume));
    return Failed(result) ? Fail(SoundError::kVolume, result) : 1;
}

int32_t CSoundManager::SetInstancePan(SoundInstance* instance, int32_t pan)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    if (pan < -100 || pan > 100)
        return Fail(SoundError::kBadArgument, 2);
    // Reversed stereo swaps the sides by changing the sign, so 30 is sent as -30. The accepted
    // range is symmetric, so the negated value is still within it.
    const HRESULT result =
        DSBuffer_SetPan(this, instance->buffer, PanPercentToMillibels(m_reverseStereo ? -pan : pan));
    return Failed(result) ? Fail(SoundError::kPan, result) : 1;
}

int32_t CSoundManager::SetInstanceFrequency(SoundInstance* instance, int32_t frequency)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    // Zero means the rate the buffer's data was recorded at. Other values are clamped, not
    // refused: -5 becomes DSBFREQUENCY_MIN, and a value above DSBFREQUENCY_MAX becomes that
    // maximum.
    uint32_t hertz = DSBFREQUENCY_ORIGINAL;
    if (frequency != 0)
        hertz = frequency < int32_t(DSBFREQUENCY_MIN)   ? DSBFREQUENCY_MIN
                : frequency > int32_t(DSBFREQUENCY_MAX) ? DSBFREQUENCY_MAX
                                                        : uint32_t(frequency);
    const HRESULT result = DSBuffer_SetFrequency(this, instance->buffer, hertz);
    return Failed(result) ? Fail(SoundError::kFrequency, result) : 1;
}

int32_t CSoundManager::SetInstancePosition(SoundInstance* instance, uint32_t position)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    // An offset past the end moves to the last byte: with 1000 bytes, 1000 becomes 999. The test
    // for a size above 0 keeps 0 - 1 from wrapping round to 4294967295. An instance without a wave
    // passes its offset on unchanged.
    if (instance->wave && instance->wave->desc.dwBufferBytes > 0 && position >= instance->wave->desc.dwBufferBytes)
        position = instance->wave->desc.dwBufferBytes - 1;
    const HRESULT result = DSBuffer_SetCurrentPosition(this, instance->buffer, position);
    return Failed(result) ? Fail(SoundError::kSetPosition, result) : 1;
}

int32_t CSoundManager::GetInstancePosition(SoundInstance* instance, uint32_t* position)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    if (!position)
        return Fail(SoundError::kBadArgument, 2);
    // Only the play cursor is wanted; the null stands for the write cursor.
    const HRESULT result = DSBuffer_GetCurrentPosition(this, instance->buffer, position, nullptr);
    return Failed(result) ? Fail(SoundError::kGetPosition, result) : 1;
}

int32_t CSoundManager::IsInstancePlaying(SoundInstance* instance)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    const int32_t stopped = IsInstanceStopped(instance);
    // A failed status query also gives 0, so a caller who must tell "not playing" from "unknown"
    // has to look at the error code.
    return m_errorCode ? 0 : (stopped ? 0 : 1);
}

int32_t CSoundManager::GetInstanceBufferInfo(SoundInstance* instance, SoundBufferInfo* info)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    if (!info)
        return Fail(SoundError::kBadArgument, 2);
    HRESULT result = DSBuffer_GetFormat(this, instance->buffer, &info->format, 18, nullptr);
    if (Failed(result))
        return Fail(SoundError::kBufferFormat, result);
    // Cleared first so that capabilities from an earlier use of the structure do not survive a
    // failed query.
    info->caps = DSBCAPS();
    result = DSBuffer_GetCaps(this, instance->buffer, &info->caps);
    return Failed(result) ? Fail(SoundError::kBufferCaps, result) : 1;
}

// Wave forms: the instance form on each instance of the wave, in list order,
// up to the first failure.

template <typename Operation>
int32_t CSoundManager::ForEachInstance(SoundWave* wave, Operation operation)
{
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!wave || wave->size != SoundTag::kWave)
        return Fail(SoundError::kBadArgument, 1);
    for (size_t i = 0; i < wave->instances.size(); ++i)
        if (SoundInstance* instance = GetInstance(wave->instances[i]))
            if (!operation(instance))
                return 0;
    return 1;
}

int32_t CSoundManager::StopInstances(SoundWave* wave)
{
    ClearError();
    return ForEachInstance(wave, [&](SoundInstance* instance) { return StopInstance(instance); });
}

int32_t CSoundManager::PauseInstances(SoundWave* wave)
{
    ClearError();
    return ForEachInstance(wave, [&](SoundInstance* instance) { return PauseInstance(instance); });
}

// An instance that is not paused ends the walk with kResume. With paused, playing, paused in the
// list, the first resumes and the third stays paused.
int32_t CSoundManager::ResumeInstances(SoundWave* wave)
{
    ClearError();
    return ForEachInstance(wave, [&](SoundInstance* instance) { return ResumeInstance(instance); });
}

int32_t CSoundManager::SetInstancesVolume(SoundWave* wave, int32_t volume)
{
    ClearError();
    // The range is checked here too because ForEachInstance would report success for a wave
    // without instances, whatever the volume. The other conditions leave a closed manager or a bad
    // wave to ForEachInstance, which reports them with their own errors.
    if (m_opened && wave && wave->size == SoundTag::kWave && (volume < 0 || volume > 100))
        return Fail(SoundError::kBadArgument, 2);
    return ForEachInstance(wave, [&](SoundInstance* instance) { return SetInstanceVolume(instance, volume); });
}

int32_t CSoundManager::SetInstancesPan(SoundWave* wave, int32_t pan)
{
    ClearError();
    // Same early check as in SetInstancesVolume, so a bad pan is refused even when there is no
    // instance to try it on.
    if (m_opened && wave && wave->size == SoundTag::kWave && (pan < -100 || pan > 100))
        return Fail(SoundError::kBadArgument, 2);
    return ForEachInstance(wave, [&](SoundInstance* instance) { return SetInstancePan(instance, pan); });
}

int32_t CSoundManager::SetInstancesFrequency(SoundWave* wave, int32_t frequency)
{
    ClearError();
    return ForEachInstance(wave, [&](SoundInstance* instance) { return SetInstanceFrequency(instance, frequency); });
}

int32_t CSoundManager::SetInstancesPosition(SoundWave* wave, uint32_t position)
{
    ClearError();
    return ForEachInstance(wave, [&](SoundInstance* instance) { return SetInstancePosition(instance, position); });
}

// Returns 1 as soon as one instance is found playing.
int32_t CSoundManager::IsWavePlaying(SoundWave* wave)
{
    ClearError();
    bool playing = false;
    const int32_t result = ForEachInstance(wave, [&](SoundInstance* instance) {
        playing = IsInstancePlaying(instance) == 1;
        // Returning false ends the walk, here on a hit as well as on an error. For stopped,
        // playing, stopped, the first continues, the second sets playing and ends it, and the
        // third is not queried.
        return !playing && m_errorCode == 0;
    });
    // The walk returns 0 on a hit, so its result cannot serve as the answer; playing alone
    // decides.
    return playing ? 1 : (result ? 0 : 0);
}

int32_t CSoundManager::Apply3DParamsToWave(SoundWave* wave, Sound3DParams* params)
{
    ClearError();
    return ForEachInstance(wave, [&](SoundInstance* instance) {
        // An instance that is not 3D gives 0, which ends the walk and leaves the later instances
        // unchanged.
        return IsInstance3D(instance) ? Apply3DParams(instance, params) : 0;
    });
}

int32_t CSoundManager::SetWaveReverbMix(SoundWave* wave, float mix)
{
    ClearError();
    return ForEachInstance(wave, [&](SoundInstance* instance) { return SetInstanceReverbMix(instance, mix); });
}

// Index forms: a held index whose sound has ended is released.

template <typename Operation>
int32_t CSoundManager::ByIndex(int32_t index, Operation operation)
{
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (index < 0 || index >= int32_t(m_instances.size()))
        return Fail(SoundError::kBadArgument, 1);
    SoundInstance* instance = m_instances[size_t(index)];
    // An empty slot returns 0 without recording an error.
    if (!instance)
        return 0;
    // Paused is tested separately because a paused buffer is a stopped one to DirectSound and
    // could be taken for a finished sound, losing its index.
    if ((m_modeFlags & SoundMode::kKeepIndices) || (instance->flags & InstanceFlag::kPaused) ||
        IsInstanceStopped(instance) == 0)
        return operation(instance);
    instance->flags &= ~InstanceFlag::kHeldIndex;
    return Fail(SoundError::kIndexUnavailable, 0);
}

// Does its own lookup instead of using ByIndex, so stopping a sound that has already ended is not
// answered with kIndexUnavailable.
int32_t CSoundManager::StopByIndex(int32_t index)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (index < 0 || index >= int32_t(m_instances.size()))
        return Fail(SoundError::kBadArgument, 1);
    SoundInstance* instance = m_instances[size_t(index)];
    if (!instance)
        return 0;
    const int32_t result = StopInstance(instance);
    // The hold is dropped whether or not the stop succeeded. Under kKeepIndices it stays until
    // ReleaseInstanceIndex or FreeAllInstances removes it.
    if (!(m_modeFlags & SoundMode::kKeepIndices))
        instance->flags &= ~InstanceFlag::kHeldIndex;
    return result;
}

int32_t CSoundManager::PauseByIndex(int32_t index)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return PauseInstance(instance); });
}

int32_t CSoundManager::ResumeByIndex(int32_t index)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return ResumeInstance(instance); });
}

// Asking can change state: when the sound has ended outside kKeepIndices, the hold is dropped and
// kIndexUnavailable is reported. A paused sound, or an ended one under kKeepIndices, gives a plain
// 0 and keeps its hold.
int32_t CSoundManager::IsPlayingByIndex(int32_t index)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (index < 0 || index >= int32_t(m_instances.size()))
        return Fail(SoundError::kBadArgument, 1);
    SoundInstance* instance = m_instances[size_t(index)];
    if (!instance)
        return 0;
    if (IsInstanceStopped(instance) == 0)
        return 1;
    if ((instance->flags & InstanceFlag::kPaused) || (m_modeFlags & SoundMode::kKeepIndices))
        return 0;
    instance->flags &= ~InstanceFlag::kHeldIndex;
    return Fail(SoundError::kIndexUnavailable, 0);
}

int32_t CSoundManager::SetVolumeByIndex(int32_t index, int32_t volume)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return SetInstanceVolume(instance, volume); });
}

int32_t CSoundManager::SetPanByIndex(int32_t index, int32_t pan)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return SetInstancePan(instance, pan); });
}

int32_t CSoundManager::SetFrequencyByIndex(int32_t index, int32_t frequency)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return SetInstanceFrequency(instance, frequency); });
}

int32_t CSoundManager::SetPositionByIndex(int32_t index, uint32_t position)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return SetInstancePosition(instance, position); });
}

int32_t CSoundManager::GetPositionByIndex(int32_t index, uint32_t* position)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return GetInstancePosition(instance, position); });
}

int32_t CSoundManager::Apply3DParamsByIndex(int32_t index, Sound3DParams* params)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) {
        return IsInstance3D(instance) ? Apply3DParams(instance, params) : 0;
    });
}

int32_t CSoundManager::GetBufferInfoByIndex(int32_t index, SoundBufferInfo* info)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return GetInstanceBufferInfo(instance, info); });
}

int32_t CSoundManager::SetReverbMixByIndex(int32_t index, float mix)
{
    ClearError();
    return ByIndex(index, [&](SoundInstance* instance) { return SetInstanceReverbMix(instance, mix); });
}

// Gives up the hold without stopping the sound, which plays on. Releasing the same index twice
// does no harm, as the flag is simply cleared again.
int32_t CSoundManager::ReleaseInstanceIndex(int32_t index)
{
    ClearError();
    if (index < 0 || index >= int32_t(m_instances.size()))
        return Fail(SoundError::kBadArgument, 1);
    SoundInstance* instance = m_instances[size_t(index)];
    if (!instance)
        return 0;
    instance->flags &= ~InstanceFlag::kHeldIndex;
    return 1;
}

// Collects the indices of held instances that have finished and drops their holds. It works only
// under kKeepIndices, the mode in which the index calls do not release finished sounds themselves;
// in other modes it returns 0 with a count of 0.
int32_t CSoundManager::FreeAllInstances(int32_t* indices, int32_t* count, int32_t capacity)
{
    ClearError();
    if (!indices)
        return Fail(SoundError::kBadArgument, 1);
    if (!count)
        return Fail(SoundError::kBadArgument, 2);
    *count = 0;
    if (!(m_modeFlags & SoundMode::kKeepIndices))
        return 0;
    for (size_t i = 0; i < m_instances.size(); ++i) {
        SoundInstance* instance = m_instances[i];
        // Paused instances are passed over because they may be resumed. Comparing with 1 also
        // passes over an instance whose status could not be read.
        if (!instance || !instance->buffer || !(instance->flags & InstanceFlag::kHeld) ||
            (instance->flags & InstanceFlag::kPaused) || IsInstanceStopped(instance) != 1)
            continue;
        // What does not fit keeps its hold for a later call. With capacity 2 and finished sounds
        // at 1, 4 and 7, the caller gets 1 and 4, while 7 remains held.
        if (*count >= capacity) {
            Debug("FreeAllInstaces : No enough memory to store freed instances");
            continue;
        }
        indices[(*count)++] = int32_t(i);
        instance->flags &= ~InstanceFlag::kHeldIndex;
    }
    // A status query that failed on one instance must not leave an error behind a call that
    // returns 1.
    ClearError();
    return 1;
}

// Sound-handle forms: a short sound played as a wave, or the stream's instance.

template <typename OnWave, typename OnInstance>
int32_t CSoundManager::OnHandle(SoundHandle* handle, OnWave onWave, OnInstance onInstance)
{
    ClearError();
    if (!handle || handle->size != SoundTag::kSoundHandle)
        return Fail(SoundError::kBadArgument, 1);
    // The wave takes precedence; the instance is used only when the handle has no wave. The
    // callback gets a bare pointer, and the handle keeps its ownership.
    return handle->wave ? onWave(handle->wave.get()) : onInstance(handle->instance);
}

int32_t CSoundManager::StopSound(SoundHandle* handle)
{
    return OnHandle(handle, [&](SoundWave* w) { return StopInstances(w); },
                    [&](SoundInstance* i) { return StopInstance(i); });
}

int32_t CSoundManager::PauseSound(SoundHandle* handle)
{
    return OnHandle(handle, [&](SoundWave* w) { return PauseInstances(w); },
                    [&](SoundInstance* i) { return PauseInstance(i); });
}

// For a short sound the rule of ResumeInstances applies: the first instance that is not paused
// ends the call.
int32_t CSoundManager::ResumeSound(SoundHandle* handle)
{
    return OnHandle(handle, [&](SoundWave* w) { return ResumeInstances(w); },
                    [&](SoundInstance* i) { return ResumeInstance(i); });
}

int32_t CSoundManager::SetSoundVolume(SoundHandle* handle, int32_t volume)
{
    return OnHandle(handle, [&](SoundWave* w) { return SetInstancesVolume(w, volume); },
                    [&](SoundInstance* i) { return SetInstanceVolume(i, volume); });
}

int32_t CSoundManager::SetSoundPan(SoundHandle* handle, int32_t pan)
{
    return OnHandle(handle, [&](SoundWave* w) { return SetInstancesPan(w, pan); },
                    [&](SoundInstance* i) { return SetInstancePan(i, pan); });
}

int32_t CSoundManager::SetSoundFrequency(SoundHandle* handle, int32_t frequency)
{
    return OnHandle(handle, [&](SoundWave* w) { return SetInstancesFrequency(w, frequency); },
                    [&](SoundInstance* i) { return SetInstanceFrequency(i, frequency); });
}

// A short sound counts as playing while at least one instance of its wave is.
int32_t CSoundManager::IsSoundPlaying(SoundHandle* handle)
{
    return OnHandle(handle, [&](SoundWave* w) { return IsWavePlaying(w); },
                    [&](SoundInstance* i) { return IsInstancePlaying(i); });
}

int32_t CSoundManager::GetSoundBufferInfo(SoundHandle* handle, SoundBufferInfo* info)
{
    return OnHandle(
        handle,
        [&](SoundWave* w) {
            // The first instance that still exists answers for the whole wave. When there is none,
            // the call returns 0 and info is left untouched.
            for (int32_t index : w->instances)
                if (SoundInstance* instance = GetInstance(index))
                    return GetInstanceBufferInfo(instance, info);
            return 0;
        },
        [&](SoundInstance* i) { return GetInstanceBufferInfo(i, info); });
}

int32_t CSoundManager::Apply3DParamsToSound(SoundHandle* handle, Sound3DParams* params)
{
    return OnHandle(handle, [&](SoundWave* w) { return Apply3DParamsToWave(w, params); },
                    [&](SoundInstance* i) { return Apply3DParams(i, params); });
}
