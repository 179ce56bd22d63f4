#pragma once
// A waveOut-shaped block queue on the stand-in's mixer: blocks written in
// order play one after the other; each finished block is marked done and
// handed to the callback (WOM_DONE) in order, from the mixing thread. Pause
// holds the queue (no callbacks while paused); reset returns every block.
#include <cstdint>
#include <memory>

#include "platform/AudioOutput.h"
#include "platform/DirectSoundTypes.h"

namespace Platform {

struct WAVEHDR {
    char* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    uint32_t dwFlags = 0;
    uint32_t dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    uintptr_t reserved = 0;
};

constexpr uint32_t WHDR_DONE = 0x1;
constexpr uint32_t WHDR_PREPARED = 0x2;
constexpr uint32_t WHDR_INQUEUE = 0x10;
constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t MMSYSERR_NODRIVER = 6;
constexpr uint32_t MMSYSERR_NOMEM = 7;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;
constexpr uint32_t WAVERR_BADFORMAT = 32;
constexpr uint32_t WAVERR_STILLPLAYING = 33;
constexpr uint32_t WAVERR_UNPREPARED = 34;
constexpr uint32_t WOM_OPEN = 0x3BB;
constexpr uint32_t WOM_CLOSE = 0x3BC;
constexpr uint32_t WOM_DONE = 0x3BD;
constexpr uint32_t CALLBACK_NULL = 0;
constexpr uint32_t CALLBACK_FUNCTION = 0x30000;
constexpr uint32_t WAVE_MAPPER = 0xFFFFFFFF;
// Device ids: WAVE_MAPPER or 0 the default output, 1 the null device.
constexpr uint32_t kNullWaveOutDevice = 1;

class CWaveOut;
using WaveOutProc = void (*)(CWaveOut* waveOut, uint32_t message, uintptr_t instance, uintptr_t param1,
                             uintptr_t param2);

class CWaveOut : public IAudioSource {
public:
    CWaveOut(std::shared_ptr<CAudioOutput> output, const WAVEFORMATEX& format, WaveOutProc proc, uintptr_t instance);
    ~CWaveOut() override;

    uint32_t Write(WAVEHDR* header);
    uint32_t Pause();
    uint32_t Restart();
    uint32_t Reset();
    uint32_t SetVolume(uint32_t volume);
    uint32_t GetVolume(uint32_t* volume);
    uint32_t SetPlaybackRate(uint32_t rate);
    uint32_t GetPlaybackRate(uint32_t* rate);
    uint32_t GetPositionBytes(uint32_t* bytes);
    bool HasQueuedBlocks();
    void Notify(uint32_t message, uintptr_t param1);

    void MixInto(float* accumulator, uint32_t frames) override;
    void AfterMix() override;

private:
    void FinishHead();
    float Sample(const uint8_t* frame, int channel) const;

    std::shared_ptr<CAudioOutput> m_output;
    WAVEFORMATEX m_format;
    WaveOutProc m_proc;
    uintptr_t m_instance;
    WAVEHDR* m_head = nullptr;  // queued blocks, linked by lpNext
    WAVEHDR* m_tail = nullptr;
    WAVEHDR* m_doneHead = nullptr;  // finished blocks waiting for their callback
    WAVEHDR* m_doneTail = nullptr;
    uint64_t m_position = 0;  // frames into the head block, 32.32 fixed point
    uint32_t m_bytesPlayed = 0;
    uint32_t m_volume = 0xFFFFFFFF;
    uint32_t m_rate = 0x10000;
    bool m_paused = false;
};

uint32_t waveOutOpen(CWaveOut** waveOut, uint32_t deviceId, const WAVEFORMATEX* format, WaveOutProc proc,
                     uintptr_t instance, uint32_t flags);
uint32_t waveOutClose(CWaveOut* waveOut);
uint32_t waveOutPrepareHeader(CWaveOut* waveOut, WAVEHDR* header, uint32_t size);
uint32_t waveOutUnprepareHeader(CWaveOut* waveOut, WAVEHDR* header, uint32_t size);
uint32_t waveOutWrite(CWaveOut* waveOut, WAVEHDR* header, uint32_t size);
uint32_t waveOutPause(CWaveOut* waveOut);
uint32_t waveOutRestart(CWaveOut* waveOut);
uint32_t waveOutReset(CWaveOut* waveOut);
// Low word the left channel, high word the right, 0..0xFFFF each.
uint32_t waveOutSetVolume(CWaveOut* waveOut, uint32_t volume);
uint32_t waveOutGetVolume(CWaveOut* waveOut, uint32_t* volume);
// 16.16 fixed point: 0x10000 is the normal rate.
uint32_t waveOutSetPlaybackRate(CWaveOut* waveOut, uint32_t rate);
uint32_t waveOutGetPlaybackRate(CWaveOut* waveOut, uint32_t* rate);
uint32_t waveOutGetPositionBytes(CWaveOut* waveOut, uint32_t* bytes);

}  // namespace Platform
