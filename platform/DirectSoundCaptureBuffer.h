#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioObject.h"
#include "platform/DirectSoundTypes.h"
#include "platform/RecursiveLock.h"

namespace Platform {

class CAudioPacer;

// A capture ring in its own PCM format. The capture cursor moves as sound
// arrives; everything behind it may be read. Lock holds the ring until Unlock.
class CDirectSoundCaptureBuffer : public CAudioObject {
public:
    CDirectSoundCaptureBuffer(const DSCBUFFERDESC& desc, bool useSdl);

    HRESULT GetCaps(DSCBCAPS* caps);
    HRESULT GetCurrentPosition(uint32_t* capturePosition, uint32_t* readPosition);
    HRESULT GetFormat(WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten);
    HRESULT GetStatus(uint32_t* status);
    HRESULT Initialize(void* device, const DSCBUFFERDESC* desc);
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                 uint32_t flags);
    HRESULT Start(uint32_t flags);
    HRESULT Stop();
    HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

    // Sound arriving from the device.
    void Receive(const uint8_t* bytes, uint32_t count);

protected:
    ~CDirectSoundCaptureBuffer() override;

private:
    void ReceiveFromNull(uint32_t frames);
    void StopSources();

    CRecursiveLock m_lock;
    WAVEFORMATEX m_format;
    std::vector<uint8_t> m_data;
    std::vector<uint8_t> m_scratch;
    uint32_t m_position = 0;
    bool m_capturing = false;
    bool m_looping = false;
    int32_t m_locks = 0;
    const bool m_useSdl;
    uint32_t m_sdlDevice = 0;
    std::unique_ptr<CAudioPacer> m_pacer;
};

}  // namespace Platform
