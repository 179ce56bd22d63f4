// 3D sound: parameter blocks, the listener, software 3D and reverb.
#include "sound/SoundManager.h"

#include "platform/Audio3DRule.h"
#include "platform/DirectSound3DBuffer.h"
#include "platform/DirectSound3DListener.h"
#include "platform/KsPropertySet.h"
#include "sound/SoundManagerDeviceCalls.h"

#include <algorithm>

using namespace Platform;

namespace {

// While this bit is set, the other two EAX bits are not an answer yet: GetEAXLevel reports -1 and
// both Commit3D and SetInstanceReverbMix leave EAX alone.
constexpr int32_t kEAXNotQueried = 0x1;
constexpr int32_t kEAXListenerSet = 0x2;
constexpr int32_t kEAXBufferSet = 0x4;
// Both bits must be present in a driver's reply, so a property set that can only be read, or only
// be written, counts as unsupported.
constexpr uint32_t kSupportGetAndSet = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;

}  // namespace

// Changes a vector in place from the caller's axes to those stored in the DirectSound blocks.
// System 2 flips y, so (1, 2, 3) becomes (1, -2, 3); system 4 hands x, y and z to the callback as
// three consecutive floats. Other systems, or system 4 with a null callback, leave the vector as
// it is.
void CSoundManager::Convert(D3DVECTOR& vector) const
{
    if (m_coordinateSystem == 2)
        vector.y = -vector.y;
    else if (m_coordinateSystem == 4 && m_coordinateConversion)
        m_coordinateConversion(&vector.x);
}

// Affects only vectors passed in afterwards. Those already held in the listener block or in a
// Sound3DParams were converted when they were set and are not converted again.
int32_t CSoundManager::SetCoordinateSystem(int32_t kind, void (*conversion)(float* xyz))
{
    ClearError();
    m_coordinateSystem = kind;
    m_coordinateConversion = conversion;
    return 1;
}

void CSoundManager::ResetListener()
{
    CDirectSound3DListener* listener = m_listenerBlock.listener;
    // The assignment restores default values but would also drop the device listener pointer, so
    // that pointer is saved before it and put back after. Both change flags are then raised so
    // that the next Commit3D treats the defaults as new values.
    m_listenerBlock = SoundListenerBlock();
    m_listenerBlock.listener = listener;
    m_listenerChanged = 1;
    m_eaxChanged = 1;
}

// Common path of the listener setters: checks the state, lets the functor edit the cached block,
// and marks it changed. Nothing is sent to the device here; several edits therefore reach it
// together in one Commit3D call. When a check fails the functor does not run and the cached values
// stay as they were.
template <typename Change>
int32_t CSoundManager::ChangeListener(Change change)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!(m_modeFlags & SoundMode::k3D))
        return Fail(SoundError::kNot3D, 0);
    if (!m_listenerBlock.listener)
        return Fail(SoundError::kNoListener, 0);
    change(m_listenerBlock.ds);
    m_listenerChanged = 1;
    return 1;
}

int32_t CSoundManager::SetListenerOrientation(const D3DVECTOR& front, const D3DVECTOR& top)
{
    return ChangeListener([&](DS3DLISTENER& ds) {
        // Copied first and converted afterwards, because Convert works in place and the caller's
        // vectors are const.
        ds.vOrientFront = front;
        ds.vOrientTop = top;
        Convert(ds.vOrientFront);
        Convert(ds.vOrientTop);
    });
}

int32_t CSoundManager::SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                              float topZ)
{
    return SetListenerOrientation(D3DVECTOR{frontX, frontY, frontZ}, D3DVECTOR{topX, topY, topZ});
}

int32_t CSoundManager::SetListenerPosition(const D3DVECTOR& position)
{
    return ChangeListener([&](DS3DLISTENER& ds) {
        ds.vPosition = position;
        Convert(ds.vPosition);
    });
}

int32_t CSoundManager::SetListenerPosition(float x, float y, float z)
{
    return SetListenerPosition(D3DVECTOR{x, y, z});
}

int32_t CSoundManager::SetListenerVelocity(const D3DVECTOR& velocity)
{
    return ChangeListener([&](DS3DLISTENER& ds) {
        ds.vVelocity = velocity;
        Convert(ds.vVelocity);
    });
}

int32_t CSoundManager::SetListenerVelocity(float x, float y, float z)
{
    return SetListenerVelocity(D3DVECTOR{x, y, z});
}

int32_t CSoundManager::SetDistanceFactor(float factor)
{
    return ChangeListener([&](DS3DLISTENER& ds) { ds.flDistanceFactor = factor; });
}

int32_t CSoundManager::SetDopplerFactor(float factor)
{
    return ChangeListener([&](DS3DLISTENER& ds) { ds.flDopplerFactor = factor; });
}

int32_t CSoundManager::SetRolloffFactor(float factor)
{
    return ChangeListener([&](DS3DLISTENER& ds) { ds.flRolloffFactor = factor; });
}

// Derives plain volume and pan from the cached positions, for sounds that are not placed by the
// device. The instance's params3D must already be filled in, which Apply3DParams does. Both
// results are clamped to the setters' ranges, so a computed volume of 120 becomes 100 and a pan of
// -130 becomes -100.
void CSoundManager::Software3D(SoundInstance* instance)
{
    C3DSourceRule rule;
    rule.source = instance->params3D.ds.vPosition;
    rule.listener = m_listenerBlock.ds.vPosition;
    rule.front = m_listenerBlock.ds.vOrientFront;
    rule.minDistance = instance->params3D.ds.flMinDistance;
    rule.maxDistance = instance->params3D.ds.flMaxDistance;
    const CVolumePan spatial = Compute3DVolumePan(rule);
    SetInstanceVolume(instance, std::clamp(int32_t(spatial.volume), 0, 100));
    SetInstancePan(instance, std::clamp(int32_t(spatial.pan), -100, 100));
}

// Pushes the cached state out. In software mode it recomputes the affected instances; otherwise it
// sends the listener block and then the EAX values, each only if changed since it was last sent.
int32_t CSoundManager::Commit3D()
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!(m_modeFlags & SoundMode::k3D))
        return Fail(SoundError::kNot3D, 0);
    if (m_modeFlags & SoundMode::kSoftware3D) {
        // Runs without looking at m_listenerChanged, so each commit refreshes all playing
        // positions against the current listener. Empty slots and instances lacking a buffer or
        // the software flag are skipped.
        for (SoundInstance* instance : m_instances)
            if (instance && instance->buffer && (instance->flags & InstanceFlag::kSoftware3D))
                Software3D(instance);
        // Discards any error left by the volume and pan calls, so that the return value of 1 is
        // not paired with a stale error.
        ClearError();
        return 1;
    }
    if (m_listenerChanged && m_listenerBlock.listener) {
        DSListener_SetAllParameters(this, m_listenerBlock.listener, &m_listenerBlock.ds, DS3D_IMMEDIATE);
        m_listenerChanged = 0;
    }
    // Having nothing to send, or no usable EAX, is a success rather than an error, since the
    // listener block has already been dealt with.
    if ((m_eaxSupport & kEAXNotQueried) || !(m_eaxSupport & kEAXListenerSet) || !m_eaxChanged)
        return 1;
    // EAX listener properties are reached through the property set of a sound buffer, so some 3D
    // instance has to lend its own. The search stops at the first one with a 3D buffer.
    SoundInstance* first = nullptr;
    for (SoundInstance* instance : m_instances)
        if (instance && instance->buffer3D) {
            first = instance;
            break;
        }
    // m_eaxChanged stays raised here, so the values wait for a later commit, when a suitable
    // instance may exist.
    if (!first || !first->propertySet)
        return 1;
    EAXListener values{m_listenerBlock.eaxEnvironment, m_listenerBlock.eaxVolume, m_listenerBlock.eaxDecayTime,
                       m_listenerBlock.eaxDamping};
    const HRESULT result = KsPropertySet_Set(this, first->propertySet, DSPROPSETID_EAX_ReverbProperties,
                                             DSPROPERTY_EAX_ALL, nullptr, 0, &values, sizeof(values));
    // A failed send also returns before the flag is cleared, which makes the next commit try
    // again.
    if (Failed(result))
        return Fail(SoundError::kPropertySet, result);
    m_eaxChanged = 0;
    return 1;
}

// Narrows the support bits using one instance's property set. It only ever clears bits, so the
// listener and buffer bits must be set beforehand for support to be found.
void CSoundManager::QueryEAXSupport(SoundInstance* instance)
{
    // Cleared before anything else so that every exit, including the one for a missing property
    // set, counts as an answer.
    m_eaxSupport &= ~kEAXNotQueried;
    if (!instance->propertySet) {
        m_eaxSupport &= ~(kEAXListenerSet | kEAXBufferSet);
        return;
    }
    uint32_t support = 0;
    if (Failed(KsPropertySet_QuerySupport(this, instance->propertySet, DSPROPSETID_EAX_ReverbProperties, 0,
                                          &support)) ||
        (support & kSupportGetAndSet) != kSupportGetAndSet)
        m_eaxSupport &= ~kEAXListenerSet;
    // Reset so that bits from the listener query cannot be mistaken for the answer to the buffer
    // query.
    support = 0;
    if (Failed(KsPropertySet_QuerySupport(this, instance->propertySet, DSPROPSETID_EAXBUFFER_ReverbProperties, 0,
                                          &support)) ||
        (support & kSupportGetAndSet) != kSupportGetAndSet)
        m_eaxSupport &= ~kEAXBufferSet;
}

// Gives -1 before the query has run, then one point for each supported property set: 0 for none, 1
// for either, 2 for both.
int32_t CSoundManager::GetEAXLevel() const
{
    if (m_eaxSupport & kEAXNotQueried)
        return -1;
    return ((m_eaxSupport & kEAXListenerSet) ? 1 : 0) + ((m_eaxSupport & kEAXBufferSet) ? 1 : 0);
}

// Stores all four values for the next Commit3D and does not require EAX support to do so.
int32_t CSoundManager::SetEAXListener(const EAXListener* values)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    // The second argument is the position of the bad parameter, counted from 1; Apply3DParams uses
    // 2 for its params.
    if (!values)
        return Fail(SoundError::kBadArgument, 1);
    m_listenerBlock.eaxEnvironment = values->environment;
    m_listenerBlock.eaxVolume = values->volume;
    m_listenerBlock.eaxDecayTime = values->decayTime;
    m_listenerBlock.eaxDamping = values->damping;
    m_eaxChanged = 1;
    return 1;
}

// Fills the other three values from the cached block, so successive single-value setters add up
// instead of undoing one another. The initialisers follow the field order of EAXListener.
int32_t CSoundManager::SetEAXEnvironment(int32_t environment)
{
    EAXListener values{environment, m_listenerBlock.eaxVolume, m_listenerBlock.eaxDecayTime, m_listenerBlock.eaxDamping};
    return SetEAXListener(&values);
}

int32_t CSoundManager::SetEAXVolume(float volume)
{
    EAXListener values{m_listenerBlock.eaxEnvironment, volume, m_listenerBlock.eaxDecayTime, m_listenerBlock.eaxDamping};
    return SetEAXListener(&values);
}

int32_t CSoundManager::SetEAXDecayTime(float seconds)
{
    EAXListener values{m_listenerBlock.eaxEnvironment, m_listenerBlock.eaxVolume, seconds, m_listenerBlock.eaxDamping};
    return SetEAXListener(&values);
}

int32_t CSoundManager::SetEAXDamping(float damping)
{
    EAXListener values{m_listenerBlock.eaxEnvironment, m_listenerBlock.eaxVolume, m_listenerBlock.eaxDecayTime, damping};
    return SetEAXListener(&values);
}

// Unlike the listener values, the mix goes to the driver at once and is not cached here. Without
// buffer support or a property set it returns 0 with no error recorded by this method.
int32_t CSoundManager::SetInstanceReverbMix(SoundInstance* instance, float mix)
{
    ClearError();
    if (!CheckInstance(instance))
        return 0;
    if ((m_eaxSupport & kEAXNotQueried) || !(m_eaxSupport & kEAXBufferSet) || !instance->propertySet)
        return 0;
    const HRESULT result = KsPropertySet_Set(this, instance->propertySet, DSPROPSETID_EAXBUFFER_ReverbProperties,
                                             DSPROPERTY_EAXBUFFER_REVERBMIX, nullptr, 0, &mix, sizeof(mix));
    return Failed(result) ? Fail(SoundError::kPropertySet, result) : 1;
}

// Blocks.

template <typename Change>
int32_t CSoundManager::ChangeBlock(Sound3DParams* params, Change change)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!(m_modeFlags & SoundMode::k3D))
        return Fail(SoundError::kNot3D, 0);
    if (!params || params->size != SoundTag::k3DParams)
        return Fail(SoundError::kBadArgument, 1);
    change(params->ds);
    return 1;
}

int32_t CSoundManager::GetDefault3DParams(Sound3DParams* params)
{
    // The tag has to be written before ChangeBlock checks it, or a fresh block would be refused. A
    // null pointer is passed on for ChangeBlock to report.
    if (params)
        params->size = SoundTag::k3DParams;
    return ChangeBlock(params, [](DS3DBUFFER& ds) {
        ds = DS3DBUFFER();
        ds.vConeOrientation = {0, 0, 0};
    });
}

int32_t CSoundManager::GetDirected3DParams(Sound3DParams* params)
{
    if (params)
        params->size = SoundTag::k3DParams;
    return ChangeBlock(params, [](DS3DBUFFER& ds) {
        ds = DS3DBUFFER();
        // Zero cone angles with an orientation along x make the source directional. The axis is
        // stored without going through Convert; the y flip of system 2 would not alter it.
        ds.dwInsideConeAngle = 0;
        ds.dwOutsideConeAngle = 0;
        ds.vConeOrientation = {1, 0, 0};
    });
}

int32_t CSoundManager::Set3DPosition(Sound3DParams* params, const D3DVECTOR& position)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) {
        ds.vPosition = position;
        Convert(ds.vPosition);
    });
}

int32_t CSoundManager::Set3DPosition(Sound3DParams* params, float x, float y, float z)
{
    return Set3DPosition(params, D3DVECTOR{x, y, z});
}

int32_t CSoundManager::Set3DVelocity(Sound3DParams* params, const D3DVECTOR& velocity)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) {
        ds.vVelocity = velocity;
        Convert(ds.vVelocity);
    });
}

int32_t CSoundManager::Set3DVelocity(Sound3DParams* params, float x, float y, float z)
{
    return Set3DVelocity(params, D3DVECTOR{x, y, z});
}

int32_t CSoundManager::Set3DConeOrientation(Sound3DParams* params, const D3DVECTOR& orientation)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) {
        ds.vConeOrientation = orientation;
        Convert(ds.vConeOrientation);
    });
}

int32_t CSoundManager::Set3DConeOrientation(Sound3DParams* params, float x, float y, float z)
{
    return Set3DConeOrientation(params, D3DVECTOR{x, y, z});
}

int32_t CSoundManager::Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) {
        ds.dwInsideConeAngle = inside;
        ds.dwOutsideConeAngle = outside;
    });
}

// Takes hundredths of a decibel, as DirectSound does, so -600 means 6 dB quieter outside the cone.
int32_t CSoundManager::Set3DConeOutsideVolumeRaw(Sound3DParams* params, int32_t millibels)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) { ds.lConeOutsideVolume = millibels; });
}

// Takes an amplitude percentage and converts it before storing.
int32_t CSoundManager::Set3DConeOutsideVolume(Sound3DParams* params, int32_t volume)
{
    return Set3DConeOutsideVolumeRaw(params, AmplitudePercentToMillibels(volume));
}

int32_t CSoundManager::Set3DMinDistance(Sound3DParams* params, float distance)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) { ds.flMinDistance = distance; });
}

int32_t CSoundManager::Set3DMaxDistance(Sound3DParams* params, float distance)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) { ds.flMaxDistance = distance; });
}

int32_t CSoundManager::Set3DMode(Sound3DParams* params, uint32_t mode)
{
    return ChangeBlock(params, [&](DS3DBUFFER& ds) { ds.dwMode = mode; });
}

// Makes a parameter block take effect on one instance at once, without waiting for Commit3D.
int32_t CSoundManager::Apply3DParams(SoundInstance* instance, Sound3DParams* params)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!(m_modeFlags & SoundMode::k3D))
        return Fail(SoundError::kNot3D, 0);
    if (!instance || instance->size != SoundTag::kInstance || !instance->buffer)
        return Fail(SoundError::kBadArgument, 1);
    if (!params || params->size != SoundTag::k3DParams)
        return Fail(SoundError::kBadArgument, 2);
    if (m_modeFlags & SoundMode::kSoftware3D) {
        // The whole block is copied into the instance because Commit3D needs it again whenever the
        // listener has moved, by which time the caller's block may be gone.
        instance->params3D = *params;
        Software3D(instance);
        ClearError();
        return 1;
    }
    // Checked only after the software branch, since software instances need just the plain buffer.
    if (!instance->buffer3D)
        return Fail(SoundError::kBadArgument, 1);
    DS3DBuffer_SetAllParameters(this, instance->buffer3D, &params->ds, DS3D_IMMEDIATE);
    return 1;
}
