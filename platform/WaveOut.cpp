/*
 * Plays queued PCM blocks into a stereo float mix, in the manner of the Windows waveOut calls. The
 * free functions check handles and headers, then hand over to CWaveOut, whose control methods take
 * the output's lock. Write appends a block to the play queue, MixInto resamples from its head and
 * moves used-up blocks to a done list, and AfterMix flags and reports those. Both lists link
 * through the caller's own headers, so a header must stay alive until it is reported done. A
 * header is prepared, written, reported and then unprepared or written again.
 */
#include "platform/WaveOut.h"

#include "platform/PcmRing.h"

#include <mutex>
#include <new>

namespace Platform {
namespace {

using Guard = std::lock_guard<CRecursiveLock>;

}  // namespace

CWaveOut::CWaveOut(std::shared_ptr<CAudioOutput> output, const WAVEFORMATEX& format, WaveOutProc proc,
                   uintptr_t instance)
    : m_output(std::move(output)), m_format(format), m_proc(proc), m_instance(instance)
{
    m_output->AddSource(this);
}

CWaveOut::~CWaveOut()
{
    m_output->RemoveSource(this);
}

void CWaveOut::Notify(uint32_t message, uintptr_t param1)
{
    if (m_proc)
        m_proc(this, message, m_instance, param1, 0);
}

uint32_t CWaveOut::Write(WAVEHDR* header)
{
    Guard guard(m_output->Lock());
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    header->lpNext = nullptr;
    if (m_tail)
        m_tail->lpNext = header;
    else
        m_head = header;
    m_tail = header;
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::Pause()
{
    Guard guard(m_output->Lock());
    m_paused = true;
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::Restart()
{
    Guard guard(m_output->Lock());
    m_paused = false;
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::Reset()
{
    Guard guard(m_output->Lock());
    while (m_head)
        FinishHead();
    // FinishHead counts each block as played, so the counters are cleared after the loop.
    m_position = 0;
    m_bytesPlayed = 0;
    // Reports the blocks with the lock held; it is recursive, so a callback on this thread may
    // queue new ones.
    AfterMix();
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::SetVolume(uint32_t volume)
{
    Guard guard(m_output->Lock());
    // The low 16 bits are the left channel, the high 16 bits the right; 0xFFFF is full level.
    m_volume = volume;
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::GetVolume(uint32_t* volume)
{
    if (!volume)
        return MMSYSERR_INVALPARAM;
    Guard guard(m_output->Lock());
    *volume = m_volume;
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::SetPlaybackRate(uint32_t rate)
{
    if (rate == 0)
        return MMSYSERR_INVALPARAM;
    Guard guard(m_output->Lock());
    // 16.16 fixed point: 0x10000 plays at the format's own speed, 0x8000 at half.
    m_rate = rate;
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::GetPlaybackRate(uint32_t* rate)
{
    if (!rate)
        return MMSYSERR_INVALPARAM;
    Guard guard(m_output->Lock());
    *rate = m_rate;
    return MMSYSERR_NOERROR;
}

uint32_t CWaveOut::GetPositionBytes(uint32_t* bytes)
{
    if (!bytes)
        return MMSYSERR_INVALPARAM;
    // m_position is 32.32 fixed point in frames of the head block. With 4-byte frames, 1000 bytes
    // finished and frame 10 reached, the answer is 1040.
    Guard guard(m_output->Lock());
    *bytes = m_bytesPlayed + uint32_t(m_position >> 32) * m_format.nBlockAlign;
    return MMSYSERR_NOERROR;
}

bool CWaveOut::HasQueuedBlocks()
{
    Guard guard(m_output->Lock());
    return m_head != nullptr || m_doneHead != nullptr;
}

// Needs a non-empty play queue. The block's flags and callback wait for AfterMix, so no callback
// runs inside the mixing loop.
void CWaveOut::FinishHead()
{
    WAVEHDR* done = m_head;
    m_head = done->lpNext;
    if (!m_head)
        m_tail = nullptr;
    // Rounded down to whole frames, as MixInto plays no partial one: 1003 bytes of 4-byte frames
    // count as 1000.
    m_bytesPlayed += done->dwBufferLength / m_format.nBlockAlign * m_format.nBlockAlign;
    m_position = 0;
    done->lpNext = nullptr;
    if (m_doneTail)
        m_doneTail->lpNext = done;
    else
        m_doneHead = done;
    m_doneTail = done;
}

float CWaveOut::Sample(const uint8_t* frame, int channel) const
{
    return m_format.wBitsPerSample == 8 ? PcmSample<8>(frame, channel) : PcmSample<16>(frame, channel);
}

void CWaveOut::MixInto(float* accumulator, uint32_t frames)
{
    // A paused output adds nothing and keeps its place.
    if (m_paused)
        return;
    const float left = float(m_volume & 0xFFFF) / 65535.0f;
    const float right = float(m_volume >> 16) / 65535.0f;
    // Source frames per output frame in 32.32 fixed point. A source at half of kRate and normal
    // speed steps by 0x80000000, so each of its frames is used twice.
    const uint64_t step = (uint64_t(m_format.nSamplesPerSec) * m_rate << 16) / CAudioOutput::kRate;
    uint32_t i = 0;
    while (i < frames && m_head) {
        const uint32_t frameCount = m_head->dwBufferLength / m_format.nBlockAlign;
        const uint8_t* data = reinterpret_cast<const uint8_t*>(m_head->lpData);
        for (; i < frames && (m_position >> 32) < frameCount; ++i) {
            const uint8_t* frame = data + size_t(m_position >> 32) * m_format.nBlockAlign;
            const float l = Sample(frame, 0);
            const float r = m_format.nChannels == 2 ? Sample(frame, 1) : l;
            accumulator[i * 2] += l * left;
            accumulator[i * 2 + 1] += r * right;
            m_position += step;
        }
        // Also ends a block shorter than one frame, which never enters the inner loop; without
        // this the outer loop would spin forever.
        if ((m_position >> 32) >= frameCount)
            FinishHead();
    }
}

void CWaveOut::AfterMix()
{
    while (m_doneHead) {
        WAVEHDR* done = m_doneHead;
        m_doneHead = done->lpNext;
        if (!m_doneHead)
            m_doneTail = nullptr;
        // Unlinked and flagged before the callback, so that the callback may write the same header
        // again at once.
        done->lpNext = nullptr;
        done->dwFlags = (done->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Notify(WOM_DONE, reinterpret_cast<uintptr_t>(done));
    }
}

uint32_t waveOutOpen(CWaveOut** waveOut, uint32_t deviceId, const WAVEFORMATEX* format, WaveOutProc proc,
                     uintptr_t instance, uint32_t flags)
{
    if (!waveOut)
        return MMSYSERR_INVALPARAM;
    *waveOut = nullptr;
    if (!IsPlayablePcm(format))
        return WAVERR_BADFORMAT;
    // The whole mask has to match; otherwise proc is ignored and no messages are sent.
    if ((flags & CALLBACK_FUNCTION) != CALLBACK_FUNCTION)
        proc = nullptr;
    std::shared_ptr<CAudioOutput> output;
    if (deviceId == WAVE_MAPPER || deviceId == 0) {
        output = CAudioOutput::OpenSdl("");
        // Falls back to the null output, so opening can still succeed when the SDL one can't be
        // had.
        if (!output)
            output = CAudioOutput::OpenNull();
    } else if (deviceId == kNullWaveOutDevice) {
        output = CAudioOutput::OpenNull();
    } else {
        return MMSYSERR_BADDEVICEID;
    }
    if (!output)
        return MMSYSERR_NODRIVER;
    *waveOut = new (std::nothrow) CWaveOut(std::move(output), *format, proc, instance);
    if (!*waveOut)
        return MMSYSERR_NOMEM;
    (*waveOut)->Notify(WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

uint32_t waveOutClose(CWaveOut* waveOut)
{
    if (!waveOut)
        return MMSYSERR_INVALHANDLE;
    // Finished blocks not yet reported count too. The caller waits for them or calls waveOutReset
    // first.
    if (waveOut->HasQueuedBlocks())
        return WAVERR_STILLPLAYING;
    waveOut->Notify(WOM_CLOSE, 0);
    delete waveOut;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutPrepareHeader(CWaveOut* waveOut, WAVEHDR* header, uint32_t size)
{
    if (!waveOut)
        return MMSYSERR_INVALHANDLE;
    if (!header || size != sizeof(WAVEHDR) || !header->lpData)
        return MMSYSERR_INVALPARAM;
    // Preparing only sets the flag that waveOutWrite asks for.
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutUnprepareHeader(CWaveOut* waveOut, WAVEHDR* header, uint32_t size)
{
    if (!waveOut)
        return MMSYSERR_INVALHANDLE;
    if (!header || size != sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutWrite(CWaveOut* waveOut, WAVEHDR* header, uint32_t size)
{
    if (!waveOut)
        return MMSYSERR_INVALHANDLE;
    if (!header || size != sizeof(WAVEHDR) || !header->lpData)
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    // Queuing a header twice would overwrite its lpNext and break the list.
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    return waveOut->Write(header);
}

// From here on the functions check only the handle; other arguments are checked in the methods.
uint32_t waveOutPause(CWaveOut* waveOut) { return waveOut ? waveOut->Pause() : MMSYSERR_INVALHANDLE; }
uint32_t waveOutRestart(CWaveOut* waveOut) { return waveOut ? waveOut->Restart() : MMSYSERR_INVALHANDLE; }
uint32_t waveOutReset(CWaveOut* waveOut) { return waveOut ? waveOut->Reset() : MMSYSERR_INVALHANDLE; }
uint32_t waveOutSetVolume(CWaveOut* waveOut, uint32_t volume)
{
    return waveOut ? waveOut->SetVolume(volume) : MMSYSERR_INVALHANDLE;
}
uint32_t waveOutGetVolume(CWaveOut* waveOut, uint32_t* volume)
{
    return waveOut ? waveOut->GetVolume(volume) : MMSYSERR_INVALHANDLE;
}
uint32_t waveOutSetPlaybackRate(CWaveOut* waveOut, uint32_t rate)
{
    return waveOut ? waveOut->SetPlaybackRate(rate) : MMSYSERR_INVALHANDLE;
}
uint32_t waveOutGetPlaybackRate(CWaveOut* waveOut, uint32_t* rate)
{
    return waveOut ? waveOut->GetPlaybackRate(rate) : MMSYSERR_INVALHANDLE;
}
uint32_t waveOutGetPositionBytes(CWaveOut* waveOut, uint32_t* bytes)
{
    return waveOut ? waveOut->GetPositionBytes(bytes) : MMSYSERR_INVALHANDLE;
}

}  // namespace Platform
