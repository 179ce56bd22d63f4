/*
 * Records PCM into a byte ring, fed by an SDL recording device or by a paced null source. Start
 * picks the source; SDL's callback and ReceiveFromNull both end in Receive, which advances the
 * cursor and ends a one-shot capture when the cursor reaches the end of the ring. A successful
 * Lock keeps m_lock held until Unlock, so sound that arrives from the source waits in Receive
 * meanwhile.
 */
#include "platform/DirectSoundCaptureBuffer.h"

#include "platform/AudioPacer.h"
#include "platform/PcmRing.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Platform {

size_t TakeInjectedCaptureSamples(uint8_t* target, size_t count);

namespace {

using Guard = std::lock_guard<CRecursiveLock>;

void SdlCaptureCallback(void* context, Uint8* stream, int bytes)
{
    static_cast<CDirectSoundCaptureBuffer*>(context)->Receive(stream, uint32_t(bytes));
}

}  // namespace

CDirectSoundCaptureBuffer::CDirectSoundCaptureBuffer(const DSCBUFFERDESC& desc, bool useSdl)
    : m_format(*desc.lpwfxFormat), m_useSdl(useSdl)
{
    m_format.cbSize = 0;
    const uint8_t silence = m_format.wBitsPerSample == 8 ? 0x80 : 0;
    // Rounds down to whole frames, so the ring's end never splits one: 1003 bytes with 4-byte
    // frames become 1000.
    m_data.assign(desc.dwBufferBytes / m_format.nBlockAlign * m_format.nBlockAlign, silence);
    // Holds 512 frames, the largest block ReceiveFromNull prepares; the two numbers must change
    // together.
    m_scratch.assign(size_t(m_format.nBlockAlign) * 512, silence);
}

CDirectSoundCaptureBuffer::~CDirectSoundCaptureBuffer()
{
    // The sources call back into this object through a raw pointer, so they must end before its
    // members go.
    StopSources();
}

HRESULT CDirectSoundCaptureBuffer::GetCaps(DSCBCAPS* caps)
{
    if (!caps || caps->dwSize != 16)
        return DSERR_INVALIDPARAM;
    caps->dwFlags = 0;
    caps->dwBufferBytes = uint32_t(m_data.size());
    caps->dwReserved = 0;
    return DS_OK;
}

HRESULT CDirectSoundCaptureBuffer::GetCurrentPosition(uint32_t* capturePosition, uint32_t* readPosition)
{
    Guard guard(m_lock);
    if (capturePosition)
        *capturePosition = m_position;
    if (readPosition)
        *readPosition = m_position;
    return DS_OK;
}

HRESULT CDirectSoundCaptureBuffer::GetFormat(WAVEFORMATEX* format, uint32_t sizeAllocated, uint32_t* sizeWritten)
{
    if (!format && !sizeWritten)
        return DSERR_INVALIDPARAM;
    if (format) {
        if (sizeAllocated < 16)
            return DSERR_INVALIDPARAM;
        std::memcpy(format, &m_format, std::min<size_t>(sizeAllocated, sizeof(WAVEFORMATEX)));
    }
    if (sizeWritten)
        *sizeWritten = format ? std::min<uint32_t>(sizeAllocated, 18) : 18;
    return DS_OK;
}

HRESULT CDirectSoundCaptureBuffer::GetStatus(uint32_t* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    Guard guard(m_lock);
    *status = m_capturing ? DSCBSTATUS_CAPTURING | (m_looping ? DSCBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
}

HRESULT CDirectSoundCaptureBuffer::Initialize(void*, const DSCBUFFERDESC*)
{
    return DSERR_ALREADYINITIALIZED;
}

HRESULT CDirectSoundCaptureBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                                        void** part2, uint32_t* bytes2, uint32_t flags)
{
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    // Entered by hand rather than with Guard, since the lock must outlive this call on success;
    // the failure path has to leave it again.
    m_lock.Enter();
    const uint32_t size = uint32_t(m_data.size());
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (!SplitRingRange(m_data.data(), size, offset, bytes, part1, bytes1, part2, bytes2)) {
        m_lock.Leave();
        return DSERR_INVALIDPARAM;
    }
    ++m_locks;
    return DS_OK;
}

HRESULT CDirectSoundCaptureBuffer::Unlock(void* part1, uint32_t, void*, uint32_t)
{
    if (!part1 || m_locks == 0)
        return DSERR_INVALIDCALL;
    --m_locks;
    m_lock.Leave();
    return DS_OK;
}

HRESULT CDirectSoundCaptureBuffer::Start(uint32_t flags)
{
    {
        Guard guard(m_lock);
        m_looping = (flags & DSCBSTART_LOOPING) != 0;
        if (m_capturing)
            return DS_OK;
        // Set before a source is opened, because Receive drops whatever arrives while this is
        // false.
        m_capturing = true;
    }
    if (m_useSdl) {
        SDL_AudioSpec want{};
        want.freq = int(m_format.nSamplesPerSec);
        want.format = m_format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = uint8_t(m_format.nChannels);
        want.samples = 512;
        want.callback = &SdlCaptureCallback;
        want.userdata = this;
        // Allowing no changes makes SDL convert to the wanted format, so the callback's bytes fit
        // the ring as they are. The device opens paused, and a failed open falls through to the
        // null source.
        m_sdlDevice = SDL_OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
        if (m_sdlDevice != 0) {
            SDL_PauseAudioDevice(m_sdlDevice, 0);
            return DS_OK;
        }
    }
    m_pacer = std::make_unique<CAudioPacer>(m_format.nSamplesPerSec, [this](uint32_t frames) { ReceiveFromNull(frames); });
    return DS_OK;
}

HRESULT CDirectSoundCaptureBuffer::Stop()
{
    {
        Guard guard(m_lock);
        m_capturing = false;
    }
    // Called with this function's guard released: SDL_CloseAudioDevice waits for a running
    // callback, and that callback needs m_lock in Receive. The cursor stays where it is, so a
    // later Start continues from there.
    StopSources();
    return DS_OK;
}

void CDirectSoundCaptureBuffer::StopSources()
{
    if (m_sdlDevice != 0) {
        SDL_CloseAudioDevice(m_sdlDevice);
        m_sdlDevice = 0;
    }
    m_pacer.reset();
}

void CDirectSoundCaptureBuffer::ReceiveFromNull(uint32_t frames)
{
    while (frames > 0) {
        // 1200 frames go out as 512, 512 and 176. Each block begins as silence and injected bytes
        // overwrite its front, so a short queue is padded.
        const uint32_t block = std::min<uint32_t>(frames, 512);
        const size_t bytes = size_t(block) * m_format.nBlockAlign;
        std::fill(m_scratch.begin(), m_scratch.begin() + std::ptrdiff_t(bytes),
                  uint8_t(m_format.wBitsPerSample == 8 ? 0x80 : 0));
        TakeInjectedCaptureSamples(m_scratch.data(), bytes);
        Receive(m_scratch.data(), uint32_t(bytes));
        frames -= block;
    }
}

void CDirectSoundCaptureBuffer::Receive(const uint8_t* bytes, uint32_t count)
{
    Guard guard(m_lock);
    const uint32_t size = uint32_t(m_data.size());
    while (m_capturing && count > 0) {
        // Copies no further than the ring's end. In a 1000-byte ring with the cursor at 900, 300
        // bytes are stored as 100, then 200 from the start when looping; a one-shot capture stops
        // there with the cursor at 0 and drops the 200.
        const uint32_t part = std::min(count, size - m_position);
        std::memcpy(m_data.data() + m_position, bytes, part);
        bytes += part;
        count -= part;
        m_position += part;
        if (m_position == size) {
            m_position = 0;
            if (!m_looping)
                m_capturing = false;
        }
    }
}

}  // namespace Platform
