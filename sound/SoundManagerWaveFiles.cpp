// Waves and streams read from WAV files by the library's own reader. The
// reader's state is made here and handed to the wave or handle, which frees
// it when it goes (flag 0x400); a load or open that fails frees it at once.
#include "sound/SoundManager.h"
#include "sound/WaveFileReader.h"

#include <new>

namespace {

// Connects the WAV file reader to the general loading, streaming and play-once calls.
// BeginWaveFile makes a reader state and a converted name, which the load or open then uses
// through a plain pointer. Only after success does ownership pass to the wave or handle, together
// with this function to delete the state; until then the local WaveFileOpening owns it.
void FreeReaderContext(void* context) { delete static_cast<WaveReaderContext*>(context); }

}  // namespace

// A reader state for one file, its name converted for the current source.
struct CSoundManager::WaveFileOpening {
    // Deletes the state on any early return, unless it was released to a new owner first.
    std::unique_ptr<WaveReaderContext> context;
    std::string name;
};

// Checks that the manager is open and the name is given before making anything, so callers need no
// checks of their own for these.
int32_t CSoundManager::BeginWaveFile(const char* name, WaveFileOpening& opening)
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!name)
        return Fail(SoundError::kBadArgument, 1);
    opening.context.reset(new (std::nothrow) WaveReaderContext());
    if (!opening.context)
        return Fail(SoundError::kMemory, 0);
    opening.name = MakeMmioName(name);
    opening.context->firstOpen = 1;
    opening.context->manager = this;
    return 1;
}

int32_t CSoundManager::LoadWaveFile(const char* name, SoundWave* wave, uint32_t flags)
{
    WaveFileOpening opening;
    if (!BeginWaveFile(name, opening))
        return 0;
    if (!wave)
        return Fail(SoundError::kBadArgument, 2);
    if (!LoadSound(opening.name.c_str(), wave, &WaveFileOpen, &WaveFileRead, &WaveFileClose, opening.context.get(),
                   flags))
        return 0;
    // Released only now, since a failed load must leave the state with opening. The flag and the
    // free function go with it; ReleaseSound frees a handle's user data only when both are set.
    wave->user = opening.context.release();
    wave->freeUser = &FreeReaderContext;
    wave->flags |= WaveFlag::kOwnsUserData;
    return 1;
}

// Shared by the four public variants; threeD picks the call, so a 3D open with null params is
// refused instead of being played in 2D.
int32_t CSoundManager::OpenWaveStream(const StreamEvents* events, const char* name, Sound3DParams* params,
                                      uint32_t flags, SoundHandle** handle, bool threeD)
{
    WaveFileOpening opening;
    if (!BeginWaveFile(name, opening))
        return 0;
    void* context = opening.context.get();
    const int32_t opened =
        threeD ? OpenStream3DEx(events, opening.name.c_str(), params, flags, handle, &WaveFileOpen, &WaveFileRead,
                                &WaveFileSeek, &WaveFileClose, context)
               : OpenStream2DEx(events, opening.name.c_str(), flags, handle, &WaveFileOpen, &WaveFileRead,
                                &WaveFileSeek, &WaveFileClose, context);
    // The state is deleted as this returns, after OpenStream has already closed a reader it had
    // opened.
    if (!opened)
        return 0;
    (*handle)->user = opening.context.release();
    (*handle)->freeUser = &FreeReaderContext;
    (*handle)->flags |= WaveFlag::kOwnsUserData;
    return 1;
}

int32_t CSoundManager::OpenWaveStream2D(const char* name, uint32_t flags, SoundHandle** handle)
{
    return OpenWaveStream(nullptr, name, nullptr, flags, handle, false);
}

int32_t CSoundManager::OpenWaveStream3D(const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle)
{
    return OpenWaveStream(nullptr, name, params, flags, handle, true);
}

int32_t CSoundManager::OpenWaveStream2DEx(const StreamEvents* events, const char* name, uint32_t flags,
                                          SoundHandle** handle)
{
    return OpenWaveStream(events, name, nullptr, flags, handle, false);
}

int32_t CSoundManager::OpenWaveStream3DEx(const StreamEvents* events, const char* name, Sound3DParams* params,
                                          uint32_t flags, SoundHandle** handle)
{
    return OpenWaveStream(events, name, params, flags, handle, true);
}

// The wave owns its reader state once loaded, so PlayOnce can keep or free both together.
int32_t CSoundManager::PlayWaveFileOnce(const char* name)
{
    ClearError();
    if (!name)
        return Fail(SoundError::kBadArgument, 1);
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    // Earlier play-once sounds that have finished are freed before the new one is loaded.
    FreeFinishedOnceWaves();
    auto wave = std::unique_ptr<SoundWave>(new (std::nothrow) SoundWave());
    if (!wave)
        return Fail(SoundError::kMemory, 0);
    if (!LoadWaveFile(name, wave.get(), 0))
        return 0;
    return PlayOnce(std::move(wave));
}

int32_t CSoundManager::SetBigFileSource(CBigFileManager* source)
{
    SetWaveBigFileSource(source);
    return 1;
}
