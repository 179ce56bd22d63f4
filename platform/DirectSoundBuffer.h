#pragma once
// A sound buffer of the stand-in: a byte ring in its own PCM format with a
// play cursor, or the device's primary buffer. Duplicates share the bytes and
// keep their own cursor, volume, pan and frequency. A buffer played once to its
// end stops with its play cursor at its size. Lock hands out pointers
// into the ring and holds the device's mixer until Unlock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioObject.h"
#include "platform/AudioOutput.h"
#include "platform/DirectSound3DBuffer.h"
#include "platform/DirectSoundNotify.h"
#include "platform/DirectSound3DListener.h"
#include "platform/DirectSoundTypes.h"
#include "platform/KsPropertySet.h"

namespace Platform {

class CDirectSoundBuffer : public CAudioObject, public IAudioSource {
public:
    // Made by CDirectSoundDevice; desc was checked there.
    CDirectSoundBuffer(std::shared_ptr<CAudioOutput> output, const DSBUFFERDESC& desc);
    // A duplicate of original.
    CDirectSoundBuffer(std::shared_ptr<CAudioOutput> output, const CDirectSoundBuffer& original);


    HRESULT GetCaps(DSBCAPS* caps);
    HRESULT GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor);
    HRESULT GetFormat(WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten);
    HRESULT GetFrequency(uint32_t* frequency);
    HRESULT GetPan(int32_t* pan);
    HRESULT GetStatus(uint32_t* status);
    HRESULT GetVolume(int32_t* volume);
    HRESULT Initialize(void* device, const DSBUFFERDESC* desc);
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                 uint32_t flags);
    HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    HRESULT Restore();
    HRESULT SetCurrentPosition(uint32_t position);
    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT SetFrequency(uint32_t frequency);
    HRESULT SetPan(int32_t pan);
    HRESULT SetVolume(int32_t volume);
    HRESULT Stop();
    HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

    // The other interfaces of the buffer; each holds a reference until released.
    HRESULT Query3DBuffer(CDirectSound3DBuffer** buffer3D);
    HRESULT QueryNotify(CDirectSoundNotify** notify);
    HRESULT QueryPropertySet(CKsPropertySet** propertySet);
    HRESULT QueryListener(CDirectSound3DListener** listener);  // primary buffer with CTRL3D only

    // Under the mixer lock.
    void MixInto(float* accumulator, uint32_t frames) override;
    void CommitDeferred() override;

    // For the companion interfaces.
    CAudioOutput& Output() { return *m_output; }
    DS3DBUFFER& Params3D() { return m_3d; }
    DS3DBUFFER& DeferredParams3D() { return m_3dDeferred; }
    bool& Deferred3D() { return m_3dDeferredPending; }
    HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions);

protected:
    ~CDirectSoundBuffer() override;

private:
    uint32_t FrameBytes() const { return m_format.nBlockAlign; }
    uint32_t FrameCount() const { return m_format.nBlockAlign ? uint32_t(m_data->size() / m_format.nBlockAlign) : 0; }
    uint32_t Rate() const
    {
        const uint32_t frequency = m_frequency.load(std::memory_order_relaxed);
        return frequency ? frequency : m_format.nSamplesPerSec;
    }
    void Gains(float& left, float& right);
    template <int Bits, int Channels>
    void MixFrames(float* accumulator, uint32_t frames, float left, float right);
    void PassPositions(uint32_t fromFrame, uint32_t toFrame);
    void StopPlaying();
    void ResetNextNotify();

    std::shared_ptr<CAudioOutput> m_output;
    std::shared_ptr<std::vector<uint8_t>> m_data;
    WAVEFORMATEX m_format;
    uint32_t m_flags = 0;
    bool m_primary = false;
    uint64_t m_position = 0;  // frames, 32.32 fixed point
    // Settings and state read without the mixer lock.
    std::atomic<uint32_t> m_frequency{0};
    std::atomic<int32_t> m_volume{0};
    std::atomic<int32_t> m_pan{0};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_looping{false};
    int32_t m_locks = 0;
    std::vector<DSBPOSITIONNOTIFY> m_notify;
    size_t m_nextNotify = 0;
    DS3DBUFFER m_3d;
    DS3DBUFFER m_3dDeferred;
    bool m_3dDeferredPending = false;
    CDirectSound3DBuffer m_3dInterface{this};
    CDirectSoundNotify m_notifyInterface{this};
    CKsPropertySet m_propertySet{this};
    CDirectSound3DListener m_listener{this};
};

}  // namespace Platform
