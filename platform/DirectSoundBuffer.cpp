/*
 * Holds one sound's samples, cursor and settings, and mixes it into the output's float
 * accumulator. The constructor registers the buffer with the output, and MixInto then works out
 * the gains, resamples the data and moves the cursor, signalling notification events on the way.
 * The cursor is a 64-bit fixed-point frame number, whole frames in the upper 32 bits and the
 * fraction in the lower. The output's recursive lock keeps callers and mixer apart, and Lock holds
 * it until Unlock. The 3D, notify, property and listener interfaces are members that share the
 * buffer's reference count.
 */
#include "platform/DirectSoundBuffer.h"

#include "platform/Audio3DRule.h"
#include "platform/Event.h"
#include "platform/PcmRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Platform {
namespace {

// How far the write cursor is reported ahead of the play cursor while playing.
constexpr uint32_t kWriteAheadMs = 10;

using Guard = std::lock_guard<CRecursiveLock>;

// Gain of the cone: full inside the inside angle, the outside volume beyond
// the outside angle, in between the millibels move linearly.
float ConeGain(const DS3DBUFFER& params, const D3DVECTOR& toListener)
{
    const D3DVECTOR& o = params.vConeOrientation;
    const float orientationLength = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    const float distance =
        std::sqrt(toListener.x * toListener.x + toListener.y * toListener.y + toListener.z * toListener.z);
    // An outside angle of 360 leaves no outside. The zero lengths would divide by zero below, and
    // they have no direction to measure anyway.
    if (params.dwOutsideConeAngle >= 360 || orientationLength == 0.0f || distance == 0.0f)
        return 1.0f;
    const float cosine = (o.x * toListener.x + o.y * toListener.y + o.z * toListener.z) / (orientationLength * distance);
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. The result
    // is doubled because cone angles are full openings: a listener 45 degrees off the axis counts
    // as 90.
    const float angle = 2.0f * std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
    if (angle <= float(params.dwInsideConeAngle))
        return 1.0f;
    if (angle >= float(params.dwOutsideConeAngle))
        return MillibelsToGain(params.lConeOutsideVolume);
    // The angle lies strictly between the two limits, so the divisor is not zero. With a cone of
    // 90 to 180, an outside volume of -1000 and an angle of 135, t is 0.5 and the gain that of
    // -500 millibels.
    const float t = (angle - float(params.dwInsideConeAngle)) /
                    float(params.dwOutsideConeAngle - params.dwInsideConeAngle);
    return MillibelsToGain(int32_t(t * float(params.lConeOutsideVolume)));
}

}  // namespace

CDirectSoundBuffer::CDirectSoundBuffer(std::shared_ptr<CAudioOutput> output, const DSBUFFERDESC& desc)
    : m_output(std::move(output)), m_flags(desc.dwFlags), m_primary((desc.dwFlags & DSBCAPS_PRIMARYBUFFER) != 0)
{
    if (m_primary) {
        // 16-bit stereo: 4 bytes a frame, so the byte rate is four times the sample rate.
        m_format = {WAVE_FORMAT_PCM, 2, CAudioOutput::kRate, CAudioOutput::kRate * 4, 4, 16, 0};
        m_data = std::make_shared<std::vector<uint8_t>>(CAudioOutput::kBlockFrames * 4 * 8);
    } else {
        m_format = *desc.lpwfxFormat;
        m_format.cbSize = 0;
        // Rounded down to whole frames, so the mixer does not read a partial one: 1003 bytes at 4
        // a frame become 1000.
        const uint32_t bytes = desc.dwBufferBytes / m_format.nBlockAlign * m_format.nBlockAlign;
        // 8-bit PCM is unsigned with its middle at 0x80; zeros would be full deflection there,
        // while they are silence for 16 bits.
        m_data = std::make_shared<std::vector<uint8_t>>(bytes, m_format.wBitsPerSample == 8 ? 0x80 : 0);
    }
    // Registered last because the mixer reads the format and the data once it knows the source.
    m_output->AddSource(this);
}

// A duplicate shares the sample memory, so writing through one buffer is heard in both. It takes
// over the settings but not the cursor, the play state, the notifications or a pending 3D change.
CDirectSoundBuffer::CDirectSoundBuffer(std::shared_ptr<CAudioOutput> output, const CDirectSoundBuffer& original)
    : m_output(std::move(output)),
      m_data(original.m_data),
      m_format(original.m_format),
      m_flags(original.m_flags),
      m_frequency(original.m_frequency.load()),
      m_volume(original.m_volume.load()),
      m_pan(original.m_pan.load()),
      m_3d(original.m_3d)
{
    m_output->AddSource(this);
}

CDirectSoundBuffer::~CDirectSoundBuffer()
{
    // Taken off the output before anything is torn down, so the mixer cannot reach a dying buffer.
    m_output->RemoveSource(this);
    // A buffer destroyed between Lock and Unlock still holds the output's lock once per open Lock,
    // which would stop the whole mixer.
    while (m_locks > 0) {
        --m_locks;
        m_output->Lock().Leave();
    }
}

HRESULT CDirectSoundBuffer::GetCaps(DSBCAPS* caps)
{
    if (!caps || caps->dwSize != 20)
        return DSERR_INVALIDPARAM;
    Guard guard(m_output->Lock());
    // Mixing is done in software, so the reported location says so whatever was asked for at
    // creation.
    caps->dwFlags = (m_flags & ~(DSBCAPS_STATIC | DSBCAPS_LOCHARDWARE)) | DSBCAPS_LOCSOFTWARE;
    caps->dwBufferBytes = uint32_t(m_data->size());
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor)
{
    Guard guard(m_output->Lock());
    const uint32_t bytes = uint32_t(m_data->size());
    const uint32_t frame = uint32_t(m_position >> 32);
    // A buffer that ran to its end reports its full size as the play position, one past the last
    // byte.
    const uint32_t play = frame >= FrameCount() ? bytes : frame * FrameBytes();
    if (playCursor)
        *playCursor = play;
    if (writeCursor) {
        // At 44100 Hz and 4 bytes a frame this is 441 frames, or 1764 bytes. A stopped buffer has
        // no lead, and the sum wraps around at the buffer's end.
        const uint32_t ahead = m_playing ? Rate() * kWriteAheadMs / 1000 * FrameBytes() : 0;
        *writeCursor = bytes ? (play + ahead) % bytes : 0;
    }
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetFormat(WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten)
{
    constexpr uint32_t kFormatBytes = 18;
    if (!format && !sizeWritten)
        return DSERR_INVALIDPARAM;
    if (format) {
        // 16 bytes cover the fields before cbSize, the least that describes PCM.
        if (sizeAllocated < 16)
            return DSERR_INVALIDPARAM;
        Guard guard(m_output->Lock());
        WAVEFORMATEX copy = m_format;
        std::memcpy(format, &copy, std::min<size_t>(sizeAllocated, sizeof(WAVEFORMATEX)));
    }
    // Without a target this tells the size needed, 18; with room for 16 it tells 16.
    if (sizeWritten)
        *sizeWritten = format ? std::min(sizeAllocated, kFormatBytes) : kFormatBytes;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetFrequency(uint32_t* frequency)
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    *frequency = Rate();
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetPan(int32_t* pan)
{
    if (!pan)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    *pan = m_pan;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetStatus(uint32_t* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = DSBSTATUS_LOCSOFTWARE;
    // Looping is reported only along with playing, because m_looping keeps its last value after a
    // stop.
    if (m_playing)
        *status |= DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetVolume(int32_t* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    *volume = m_volume;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::Initialize(void*, const DSBUFFERDESC*)
{
    return DSERR_ALREADYINITIALIZED;
}

HRESULT CDirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                                 uint32_t* bytes2, uint32_t flags)
{
    if (!part1 || !bytes1 || m_primary)
        return DSERR_INVALIDPARAM;
    // Entered by hand rather than with a Guard, since on success it has to outlast this call.
    m_output->Lock().Enter();
    const uint32_t size = uint32_t(m_data->size());
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        uint32_t play = 0;
        // Replaces the caller's offset with the write cursor. The call takes the lock a second
        // time, which works because it is recursive.
        GetCurrentPosition(&play, &offset);
    }
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (!SplitRingRange(m_data->data(), size, offset, bytes, part1, bytes1, part2, bytes2)) {
        // A refused range must give the lock back, as the caller will not call Unlock for it.
        m_output->Lock().Leave();
        return DSERR_INVALIDPARAM;
    }
    ++m_locks;  // the mixer stays held until Unlock
    return DS_OK;
}

HRESULT CDirectSoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    if (m_locks == 0)
        return DSERR_INVALIDCALL;
    const uint8_t* begin = m_data->data();
    const uint8_t* end = begin + m_data->size();
    const auto inside = [&](void* part, uint32_t bytes) {
        const auto* p = static_cast<const uint8_t*>(part);
        // A null part is fine only with no bytes. Otherwise it must start inside the data and fit
        // in the rest: from byte 900 of 1000, at most 100. The pointer is checked first so that
        // the difference is not negative.
        return !p ? bytes == 0 : (p >= begin && p <= end && bytes <= uint32_t(end - p));
    };
    if (!part1 || !inside(part1, bytes1) || !inside(part2, bytes2))
        return DSERR_INVALIDPARAM;
    --m_locks;
    m_output->Lock().Leave();
    return DS_OK;
}

HRESULT CDirectSoundBuffer::Play(uint32_t reserved, uint32_t, uint32_t flags)
{
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    Guard guard(m_output->Lock());
    if (!m_playing) {
        if ((m_position >> 32) >= FrameCount())
            m_position = 0;  // a buffer that played to its end starts again
        ResetNextNotify();
    }
    m_playing = true;
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::Restore()
{
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetCurrentPosition(uint32_t position)
{
    if (m_primary)
        return DSERR_INVALIDCALL;
    Guard guard(m_output->Lock());
    if (position >= m_data->size())
        return DSERR_INVALIDPARAM;
    m_position = uint64_t(position / FrameBytes()) << 32;  // aligned down to the block
    ResetNextNotify();
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format)
{
    if (!m_primary)
        return DSERR_INVALIDCALL;
    if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) || format->nSamplesPerSec < DSBFREQUENCY_MIN ||
        format->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_BADFORMAT;
    Guard guard(m_output->Lock());
    m_format = *format;  // the mixer keeps its own output rate; the system converts
    m_format.cbSize = 0;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetFrequency(uint32_t frequency)
{
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY) || m_primary)
        return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    m_frequency = frequency;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetPan(int32_t pan)
{
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    m_pan = pan;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetVolume(int32_t volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    m_volume = volume;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::Stop()
{
    if (!m_playing)
        return DS_OK;
    Guard guard(m_output->Lock());
    if (m_playing)
        StopPlaying();
    return DS_OK;
}

HRESULT CDirectSoundBuffer::Query3DBuffer(CDirectSound3DBuffer** buffer3D)
{
    if (!buffer3D)
        return DSERR_INVALIDPARAM;
    *buffer3D = nullptr;
    if (!(m_flags & DSBCAPS_CTRL3D) || m_primary)
        return DSERR_NOINTERFACE;
    AddRef();
    *buffer3D = &m_3dInterface;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::QueryNotify(CDirectSoundNotify** notify)
{
    if (!notify)
        return DSERR_INVALIDPARAM;
    *notify = nullptr;
    if (!(m_flags & DSBCAPS_CTRLPOSITIONNOTIFY) || m_primary)
        return DSERR_NOINTERFACE;
    AddRef();
    *notify = &m_notifyInterface;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::QueryPropertySet(CKsPropertySet** propertySet)
{
    if (!propertySet)
        return DSERR_INVALIDPARAM;
    *propertySet = nullptr;
    if (m_primary)
        return DSERR_NOINTERFACE;
    AddRef();
    *propertySet = &m_propertySet;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::QueryListener(CDirectSound3DListener** listener)
{
    if (!listener)
        return DSERR_INVALIDPARAM;
    *listener = nullptr;
    if (!m_primary || !(m_flags & DSBCAPS_CTRL3D))
        return DSERR_NOINTERFACE;
    AddRef();
    *listener = &m_listener;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions)
{
    if (count > 0 && !positions)
        return DSERR_INVALIDPARAM;
    Guard guard(m_output->Lock());
    if (m_playing)
        return DSERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; ++i)
        if ((positions[i].dwOffset >= m_data->size() && positions[i].dwOffset != DSBPN_OFFSETSTOP) ||
            !positions[i].hEventNotify)
            return DSERR_INVALIDPARAM;
    m_notify.assign(positions, positions + count);
    std::stable_sort(m_notify.begin(), m_notify.end(),
                     [](const DSBPOSITIONNOTIFY& a, const DSBPOSITIONNOTIFY& b) { return a.dwOffset < b.dwOffset; });
    ResetNextNotify();
    return DS_OK;
}

void CDirectSoundBuffer::CommitDeferred()
{
    if (m_3dDeferredPending)
        m_3d = m_3dDeferred;
    m_3dDeferredPending = false;
}

void CDirectSoundBuffer::ResetNextNotify()
{
    const uint32_t cursor = uint32_t(m_position >> 32) * FrameBytes();
    m_nextNotify = 0;
    while (m_nextNotify < m_notify.size() && m_notify[m_nextNotify].dwOffset < cursor)
        ++m_nextNotify;
}

// The cursor moved from frame fromFrame to toFrame (toFrame below fromFrame
// after a wrap): signal the offsets it passed, in order.
void CDirectSoundBuffer::PassPositions(uint32_t fromFrame, uint32_t toFrame)
{
    const uint32_t to = toFrame * FrameBytes();
    if (toFrame < fromFrame) {
        for (; m_nextNotify < m_notify.size() && m_notify[m_nextNotify].dwOffset != DSBPN_OFFSETSTOP; ++m_nextNotify)
            m_notify[m_nextNotify].hEventNotify->Set();
        m_nextNotify = 0;
    }
    for (; m_nextNotify < m_notify.size() && m_notify[m_nextNotify].dwOffset < to &&
           m_notify[m_nextNotify].dwOffset != DSBPN_OFFSETSTOP;
         ++m_nextNotify)
        m_notify[m_nextNotify].hEventNotify->Set();
}

void CDirectSoundBuffer::StopPlaying()
{
    m_playing = false;
    for (const DSBPOSITIONNOTIFY& notify : m_notify)
        if (notify.dwOffset == DSBPN_OFFSETSTOP)
            notify.hEventNotify->Set();
}

void CDirectSoundBuffer::Gains(float& left, float& right)
{
    float gain = MillibelsToGain(m_volume);
    int32_t pan = m_pan;
    if ((m_flags & DSBCAPS_CTRL3D) && m_3d.dwMode != DS3DMODE_DISABLE) {
        const DS3DLISTENER& listener = m_output->Listener();
        C3DSourceRule rule;
        rule.source = m_3d.vPosition;
        if (m_3d.dwMode == DS3DMODE_NORMAL) {
            rule.listener = listener.vPosition;
            rule.front = listener.vOrientFront;
        }
        rule.minDistance = m_3d.flMinDistance;
        rule.maxDistance = m_3d.flMaxDistance;
        rule.rolloff = listener.flRolloffFactor;
        rule.muteAtMax = (m_flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0;
        const CVolumePan spatial = Compute3DVolumePan(rule);
        const D3DVECTOR toListener{rule.listener.x - rule.source.x, rule.listener.y - rule.source.y,
                                   rule.listener.z - rule.source.z};
        gain *= MillibelsToGain(AmplitudePercentToMillibels(int32_t(spatial.volume))) * ConeGain(m_3d, toListener);
        pan = PanPercentToMillibels(int32_t(spatial.pan));
    }
    left = right = gain;
    if (pan > 0)
        left *= MillibelsToGain(-pan);
    else if (pan < 0)
        right *= MillibelsToGain(pan);
}

template <int Bits, int Channels>
void CDirectSoundBuffer::MixFrames(float* accumulator, uint32_t frames, float left, float right)
{
    const uint8_t* data = m_data->data();
    const uint32_t frameCount = FrameCount();
    const uint32_t frameBytes = FrameBytes();
    const uint64_t step = (uint64_t(Rate()) << 32) / CAudioOutput::kRate;
    const uint64_t end = uint64_t(frameCount) << 32;
    const bool notify = !m_notify.empty();
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t index = uint32_t(m_position >> 32);
        const uint32_t fraction = uint32_t(m_position);
        const uint8_t* frame = data + size_t(index) * frameBytes;
        float l = PcmSample<Bits>(frame, 0);
        float r = Channels == 2 ? PcmSample<Bits>(frame, 1) : l;
        if (fraction != 0) {
            const uint32_t nextIndex = index + 1 < frameCount ? index + 1 : (m_looping ? 0 : index);
            const uint8_t* next = data + size_t(nextIndex) * frameBytes;
            const float t = float(fraction) * (1.0f / 4294967296.0f);
            const float nl = PcmSample<Bits>(next, 0);
            const float nr = Channels == 2 ? PcmSample<Bits>(next, 1) : nl;
            l += (nl - l) * t;
            r += (nr - r) * t;
        }
        accumulator[i * 2] += l * left;
        accumulator[i * 2 + 1] += r * right;
        m_position += step;
        if (m_position >= end) {
            if (!m_looping) {
                m_position = end;  // the cursor rests at the end until the next play or move
                if (notify)
                    PassPositions(index, frameCount);
                StopPlaying();
                return;
            }
            m_position %= end;
        }
        if (notify && uint32_t(m_position >> 32) != index)
            PassPositions(index, uint32_t(m_position >> 32));
    }
}

void CDirectSoundBuffer::MixInto(float* accumulator, uint32_t frames)
{
    if (!m_playing || m_primary || FrameCount() == 0)
        return;
    float left = 0, right = 0;
    Gains(left, right);
    const bool stereo = m_format.nChannels == 2;
    if (m_format.wBitsPerSample == 8)
        stereo ? MixFrames<8, 2>(accumulator, frames, left, right) : MixFrames<8, 1>(accumulator, frames, left, right);
    else
        stereo ? MixFrames<16, 2>(accumulator, frames, left, right)
               : MixFrames<16, 1>(accumulator, frames, left, right);
}

}  // namespace Platform
