#pragma once
#include <atomic>
#include <cstdint>

#include "platform/AudioObject.h"
#include "platform/DirectSoundTypes.h"

namespace Platform {

class CDirectSoundCaptureBuffer;

// A capture device: SDL's default recording device, or the null one, which
// records the samples injected with InjectCaptureSamples and then silence.
class CDirectSoundCapture : public CAudioObject {
public:
    explicit CDirectSoundCapture(bool useSdl) : m_useSdl(useSdl) {}
    HRESULT CreateCaptureBuffer(const DSCBUFFERDESC* desc, CDirectSoundCaptureBuffer** buffer, void* outer);
    HRESULT GetCaps(DSCCAPS* caps);
    HRESULT Initialize(const GUID* device);

private:
    const bool m_useSdl;
};

}  // namespace Platform
