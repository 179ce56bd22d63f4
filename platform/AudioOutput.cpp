/*
 * Mixes the registered sources into 16-bit stereo, driven by SDL's audio callback or by a pacer
 * that discards the sound into a scratch buffer. Both paths enter Render, which cuts requests into
 * blocks that fit the accumulator. Each block is mixed, scaled, tapped and followed by the
 * sources' callbacks under one lock, which also guards the source list and listener.
 */
#include "platform/AudioOutput.h"

#include "platform/AudioPacer.h"
#include "platform/LeakSuppressions.h"
#include "platform/MixerLines.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Platform {
namespace {

// The leak suppressions come with SDL's audio.
__attribute__((used)) int* const g_audioKeepsLeakSuppressions = &g_leakSuppressions;

void SdlCallback(void* context, Uint8* stream, int bytes)
{
    // A frame is two 16-bit samples, so 2048 bytes are 512 frames.
    static_cast<CAudioOutput*>(context)->Render(reinterpret_cast<int16_t*>(stream), uint32_t(bytes) / 4);
}

}  // namespace

std::shared_ptr<CAudioOutput> CAudioOutput::OpenSdl(const std::string& sdlDevice)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    std::shared_ptr<CAudioOutput> output(new CAudioOutput());
    SDL_AudioSpec want{};
    want.freq = int(kRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = uint16_t(kBlockFrames);
    want.callback = &SdlCallback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert to the requested format, so what it reports back needs
    // no check.
    output->m_sdlDevice = SDL_OpenAudioDevice(sdlDevice.empty() ? nullptr : sdlDevice.c_str(), 0, &want, &have, 0);
    if (output->m_sdlDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(output->m_sdlDevice, 0);
    return output;
}

std::shared_ptr<CAudioOutput> CAudioOutput::OpenNull()
{
    std::shared_ptr<CAudioOutput> output(new CAudioOutput());
    CAudioOutput* self = output.get();
    // Captures a plain pointer, since a shared one would make the output own itself and never be
    // destroyed.
    output->m_pacer = std::make_unique<CAudioPacer>(kRate, [self](uint32_t frames) {
        while (frames > 0) {
            const uint32_t block = std::min(frames, kBlockFrames);
            self->Render(self->m_scratch.data(), block);
            frames -= block;
        }
    });
    return output;
}

CAudioOutput::~CAudioOutput()
{
    if (m_sdlDevice != 0) {
        // Closing first ends the callbacks that use this object.
        SDL_CloseAudioDevice(m_sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_pacer.reset();
}

void CAudioOutput::AddSource(IAudioSource* source)
{
    std::lock_guard<CRecursiveLock> guard(m_lock);
    m_sources.push_back(source);
}

// Waits for a block being mixed on another thread, after which the source may be destroyed.
void CAudioOutput::RemoveSource(IAudioSource* source)
{
    std::lock_guard<CRecursiveLock> guard(m_lock);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void CAudioOutput::SetTap(Tap tap)
{
    std::lock_guard<CRecursiveLock> guard(m_lock);
    m_tap = std::move(tap);
}

void CAudioOutput::CommitDeferred()
{
    std::lock_guard<CRecursiveLock> guard(m_lock);
    // The listener changes first, so sources commit against the new one.
    if (m_listenerDeferred)
        m_listener = m_deferredListener;
    m_listenerDeferred = false;
    for (IAudioSource* source : m_sources)
        source->CommitDeferred();
}

void CAudioOutput::Render(int16_t* samples, uint32_t frames)
{
    while (frames > 0) {
        const uint32_t block = std::min(frames, kBlockFrames);
        RenderBlock(samples, block);
        samples += block * 2;
        frames -= block;
    }
}

void CAudioOutput::RenderBlock(int16_t* samples, uint32_t frames)
{
    std::lock_guard<CRecursiveLock> guard(m_lock);
    float* accumulator = m_accumulator.data();
    std::fill(accumulator, accumulator + frames * 2, 0.0f);
    // Indexed, because a source that adds or removes sources during its call would invalidate
    // iterators.
    for (size_t i = 0; i < m_sources.size(); ++i)
        m_sources[i]->MixInto(accumulator, frames);
    const float master = GetWaveOutMasterGain();
    for (uint32_t i = 0; i < frames * 2; ++i) {
        // Clamped before narrowing: a sum of 40000 becomes 32767 instead of wrapping.
        const float value = std::nearbyint(accumulator[i] * master);
        samples[i] = int16_t(std::clamp(value, -32768.0f, 32767.0f));
    }
    if (m_tap)
        m_tap(samples, frames);
    for (size_t i = 0; i < m_sources.size(); ++i)
        m_sources[i]->AfterMix();
}

}  // namespace Platform
