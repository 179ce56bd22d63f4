/*
 * Chooses where recorded sound comes from and creates the capture buffers that receive it.
 * DirectSoundCaptureCreate settles on SDL or the null source once, and the device hands that
 * choice to each buffer it creates. Injected samples wait in one process-wide queue that the null
 * source drains from the front, so two null captures running together split the bytes between
 * them.
 */
#include "platform/DirectSoundCapture.h"

#include "platform/DirectSound.h"
#include "platform/DirectSoundCaptureBuffer.h"
#include "platform/PcmRing.h"

#include <SDL.h>

#include <deque>
#include <mutex>
#include <new>

namespace Platform {
namespace {

std::mutex g_injectedLock;
std::deque<uint8_t> g_injected;

}  // namespace

void InjectCaptureSamples(const void* bytes, size_t count)
{
    std::lock_guard<std::mutex> guard(g_injectedLock);
    const auto* p = static_cast<const uint8_t*>(bytes);
    g_injected.insert(g_injected.end(), p, p + count);
}

void ClearCaptureSamples()
{
    std::lock_guard<std::mutex> guard(g_injectedLock);
    g_injected.clear();
}

// Takes up to count injected bytes; the rest of target is left as it is.
size_t TakeInjectedCaptureSamples(uint8_t* target, size_t count)
{
    // The size is read and the bytes are removed under one lock, so no byte is delivered twice.
    // With 300 bytes queued and 1024 wanted, 300 are copied and returned.
    std::lock_guard<std::mutex> guard(g_injectedLock);
    const size_t taken = count < g_injected.size() ? count : g_injected.size();
    for (size_t i = 0; i < taken; ++i)
        target[i] = g_injected[i];
    g_injected.erase(g_injected.begin(), g_injected.begin() + std::ptrdiff_t(taken));
    return taken;
}

HRESULT DirectSoundCaptureCreate(const GUID* guid, CDirectSoundCapture** capture, void* outer)
{
    if (!capture || outer)
        return DSERR_INVALIDPARAM;
    *capture = nullptr;
    bool useSdl = false;
    if (!guid) {
        // The default device uses SDL only when its audio is initialised, its driver is not the
        // dummy one and it reports a recording device; otherwise creation still goes ahead, with
        // the null source.
        const char* driver = SDL_GetCurrentAudioDriver();
        useSdl = SDL_WasInit(SDL_INIT_AUDIO) != 0 && driver && SDL_strcmp(driver, "dummy") != 0 &&
                 SDL_GetNumAudioDevices(1) > 0;
    } else if (!(*guid == kNullAudioDevice)) {
        return DSERR_NODRIVER;
    }
    *capture = new (std::nothrow) CDirectSoundCapture(useSdl);
    return *capture ? DS_OK : DSERR_OUTOFMEMORY;
}

HRESULT CDirectSoundCapture::CreateCaptureBuffer(const DSCBUFFERDESC* desc, CDirectSoundCaptureBuffer** buffer,
                                                 void* outer)
{
    if (!desc || !buffer || outer || desc->dwSize != 36)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    const WAVEFORMATEX* format = desc->lpwfxFormat;
    if (!IsPlayablePcm(format))
        return DSERR_BADFORMAT;
    // At least one whole frame must fit, because the buffer rounds its size down to whole frames
    // and would otherwise end up empty.
    if (desc->dwBufferBytes < format->nBlockAlign || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    *buffer = new (std::nothrow) CDirectSoundCaptureBuffer(*desc, m_useSdl);
    return *buffer ? DS_OK : DSERR_OUTOFMEMORY;
}

HRESULT CDirectSoundCapture::GetCaps(DSCCAPS* caps)
{
    if (!caps || caps->dwSize != 16)
        return DSERR_INVALIDPARAM;
    caps->dwFlags = m_useSdl ? 0 : DSCAPS_EMULDRIVER;
    caps->dwFormats = 0xFFF;  // every standard rate, 8 and 16 bits, mono and stereo
    caps->dwChannels = 2;
    return DS_OK;
}

HRESULT CDirectSoundCapture::Initialize(const GUID*)
{
    return DSERR_ALREADYINITIALIZED;
}

}  // namespace Platform
