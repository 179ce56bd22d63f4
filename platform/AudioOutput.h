#pragma once
// The software mixer behind every audio device of the stand-in: sources add
// their sound into a stereo float block at 22050 Hz, the block is scaled by
// the wave-out master gain and written as 16-bit samples to the backend, SDL's
// audio callback or a null device paced by the clock. Mixing allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DirectSoundTypes.h"
#include "platform/RecursiveLock.h"

namespace Platform {

class CAudioPacer;

// Something that sounds: called under the output's lock from the mixing thread.
class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    // Adds frames of stereo sound (two floats a frame, 16-bit scale).
    virtual void MixInto(float* accumulator, uint32_t frames) = 0;
    // After each mixed block, still under the lock: callbacks of the source.
    virtual void AfterMix() {}
    // The listener's deferred settings are being committed.
    virtual void CommitDeferred() {}
};

class CAudioOutput {
public:
    static constexpr uint32_t kRate = 22050;
    static constexpr uint32_t kBlockFrames = 512;

    // sdlDevice: empty for the system's default output. Null when SDL cannot
    // open it.
    static std::shared_ptr<CAudioOutput> OpenSdl(const std::string& sdlDevice);
    static std::shared_ptr<CAudioOutput> OpenNull();
    ~CAudioOutput();
    CAudioOutput(const CAudioOutput&) = delete;
    CAudioOutput& operator=(const CAudioOutput&) = delete;

    CRecursiveLock& Lock() { return m_lock; }
    void AddSource(IAudioSource* source);
    void RemoveSource(IAudioSource* source);
    bool IsNull() const { return m_sdlDevice == 0; }

    // Mixes frames of output into samples (two a frame).
    void Render(int16_t* samples, uint32_t frames);

    // Every mixed block goes to the tap too (tests, recordings).
    using Tap = std::function<void(const int16_t* samples, uint32_t frames)>;
    void SetTap(Tap tap);

    // The 3D listener, read and written under the lock.
    DS3DLISTENER& Listener() { return m_listener; }
    DS3DLISTENER& DeferredListener() { return m_deferredListener; }
    bool& ListenerDeferred() { return m_listenerDeferred; }
    void CommitDeferred();

private:
    CAudioOutput() = default;
    void RenderBlock(int16_t* samples, uint32_t frames);

    CRecursiveLock m_lock;
    std::vector<IAudioSource*> m_sources;
    std::vector<float> m_accumulator = std::vector<float>(kBlockFrames * 2);
    std::vector<int16_t> m_scratch = std::vector<int16_t>(kBlockFrames * 2);
    Tap m_tap;
    DS3DLISTENER m_listener;
    DS3DLISTENER m_deferredListener;
    bool m_listenerDeferred = false;
    uint32_t m_sdlDevice = 0;
    std::unique_ptr<CAudioPacer> m_pacer;
};

}  // namespace Platform
