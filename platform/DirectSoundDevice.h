#pragma once
// The audio device of the stand-in: makes buffers on one output (SDL or the
// null device). Its caps report no hardware mixing.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/AudioObject.h"
#include "platform/AudioOutput.h"
#include "platform/DirectSoundTypes.h"

namespace Platform {

class CDirectSoundBuffer;

class CDirectSoundDevice : public CAudioObject {
public:
    explicit CDirectSoundDevice(std::shared_ptr<CAudioOutput> output);

    HRESULT Compact();
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, CDirectSoundBuffer** buffer, void* outer);
    HRESULT DuplicateSoundBuffer(CDirectSoundBuffer* original, CDirectSoundBuffer** duplicate);
    HRESULT GetCaps(DSCAPS* caps);
    HRESULT GetSpeakerConfig(uint32_t* config);
    HRESULT Initialize(const GUID* device);
    HRESULT SetCooperativeLevel(void* window, uint32_t level);
    HRESULT SetSpeakerConfig(uint32_t config);

    // Every mixed block of this device's output (tests read the null device's).
    void SetOutputTap(CAudioOutput::Tap tap) { m_output->SetTap(std::move(tap)); }
    bool IsNullOutput() const { return m_output->IsNull(); }

private:
    std::shared_ptr<CAudioOutput> m_output;
    uint32_t m_speakerConfig = DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE);
    uint32_t m_cooperativeLevel = 0;
};

}  // namespace Platform
