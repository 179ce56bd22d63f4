/*
 * Plays ambient music on two named streams that cross-fade, and an override piece on a third.
 * Playmusic starts a new piece on the channel not in use and then makes that one current. Update
 * polls whether the streams still play and moves the state on: from an ended override back to the
 * ambient piece, from an ended piece to a timed wait and a repeat, or to a clean-up. File and
 * volume are recorded per slot, which lets ResumeMusic bring a faded piece back.
 */
#include "sound/MusicManager.h"

#include "core/Core.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

constexpr int32_t kAmbient = int32_t(SoundCategory::Ambient);
constexpr const char* kStreamNames[] = {"AmbientMusicStream1", "AmbientMusicStream2", "MusicStreamOverride"};

}  // namespace

CMusicManager::CMusicManager(CSoundManagerEx* soundManager) : m_soundManager(soundManager) {}

CMusicManager::~CMusicManager() { Clean(); }

const char* CMusicManager::StreamName(int32_t slot) { return kStreamNames[slot]; }

int32_t CMusicManager::GetLoopCount() const
{
    // With a delay of 30 the stream plays once and Update starts it again after the pause; with 0
    // the answer is -1 and the stream loops by itself.
    if (m_loopDelay == -1 || m_loopDelay > 0)
        return 0;
    return -1;
}

// Only a stream that exists is asked, so no lookup of a missing one is logged.
bool CMusicManager::Plays(int32_t slot) const
{
    return m_soundManager && m_soundManager->HasSound(kStreamNames[slot]) &&
           m_soundManager->IsSndPlaying(kStreamNames[slot]);
}

// Uses m_soundManager unchecked: callers have tested it themselves or through Plays.
void CMusicManager::FadeOut(int32_t slot)
{
    const char* name = kStreamNames[slot];
    m_soundManager->FadeOutSound(name, uint32_t(m_fadeOut), uint32_t(m_soundManager->GetSoundVolume(name)), 0);
}

// Frees the slot's name before creating a stream under it again. The new stream is not started
// here; the caller does that, or ResumeMusic later.
void CMusicManager::Remake(int32_t slot, const std::string& file)
{
    const char* name = kStreamNames[slot];
    if (m_soundManager->HasSound(name))
        m_soundManager->DestroySound(name);
    m_soundManager->CreateStream(name, file, kAmbient, slot == kOverrideSlot);
    m_files[slot] = file;
}

uint32_t CMusicManager::Seconds() const
{
    if (m_clock)
        return m_clock() / 1000u;
    const CCore* core = CCore::FindInstance();
    return core ? uint32_t(core->GetPlayTimeMilliseconds()) / 1000u : 0u;
}

void CMusicManager::RunScript(const char* text)
{
    if (m_runScript) {
        m_runScript(text);
        return;
    }
    if (CCore* core = CCore::FindInstance())
        core->GetScriptManager().ExecuteString(text);
}

void CMusicManager::Clean()
{
    if (m_soundManager) {
        for (const char* name : kStreamNames) {
            if (!m_soundManager->HasSound(name))
                continue;
            m_soundManager->StopSound(name);
            m_soundManager->DestroySound(name);
        }
    }
    // With channel 1 current, the next Playmusic starts its piece on channel 0. The fade times are
    // kept.
    m_channel = 1;
    for (int32_t slot = 0; slot < 3; ++slot)
        m_files[slot].clear(), m_volumes[slot] = 100;
    m_loopDelay = -1;
    m_state = kStopped;
    m_overrideActive = false;
}

void CMusicManager::Playmusic(const char* file, int32_t volume)
{
    if (!m_soundManager)
        return;
    const std::string piece = file ? file : "";
    const int32_t a = m_channel;
    const int32_t b = GetOtherChannel();
    if (m_overrideActive) {  // the piece starts when the override ends
        if (m_soundManager->HasSound(kStreamNames[a]))
            m_soundManager->StopSound(kStreamNames[a]);
        // Only prepared here, on the current channel: when Update sees the override end,
        // ResumeMusic fades this stream in to the volume recorded below.
        Remake(a, piece);
        m_volumes[a] = volume;
        return;
    }
    if (piece.empty()) {
        if (Plays(a))
            FadeOut(a);
        m_loopDelay = -1;
        // Outside kPlaying, Update does not take the end of the faded stream for the end of a
        // piece, so no clean-up script runs.
        m_state = kStopped;
        return;
    }
    if (piece == m_files[a]) {
        if (Plays(a))
            return;
        m_soundManager->PlaySound(kStreamNames[a], GetLoopCount(), false);
        m_volumes[a] = volume;
        m_soundManager->SetSoundVolume(kStreamNames[a], uint32_t(volume));
        return;
    }
    if (Plays(a))
        FadeOut(a);
    const char* next = kStreamNames[b];
    // Going from one piece to another and quickly back finds the first still fading out on the
    // other channel. It is then faded in again from its present volume, without being remade or
    // restarted from silence.
    if (Plays(b) && m_files[b] == piece) {
        m_soundManager->FadeInSound(next, uint32_t(m_fadeIn), uint32_t(m_soundManager->GetSoundVolume(next)),
                                    uint32_t(volume), GetLoopCount());
    } else {
        if (Plays(b))
            m_soundManager->StopSound(next);
        Remake(b, piece);
        m_soundManager->FadeInSound(next, uint32_t(m_fadeIn), 0, uint32_t(volume), GetLoopCount());
    }
    m_volumes[b] = volume;
    // Switched only now, since a and b above were derived from the old channel.
    m_channel = b;
    m_state = kPlaying;
}

void CMusicManager::PlayOverride(const char* file, int32_t volume)
{
    if (!m_soundManager || !file || !*file)
        return;
    // Asking for the override that already plays neither restarts it nor changes its volume; only
    // the ambient music is paused.
    if (!(Plays(kOverrideSlot) && m_files[kOverrideSlot] == file)) {
        if (Plays(kOverrideSlot))
            m_soundManager->StopSound(kStreamNames[kOverrideSlot]);
        Remake(kOverrideSlot, file);
        m_soundManager->FadeInSound(kStreamNames[kOverrideSlot], uint32_t(m_fadeIn), 0, uint32_t(volume), 0);
        m_state = kOverride;
        m_overrideActive = true;
        m_volumes[kOverrideSlot] = volume;
    }
    // When ambient music was playing this replaces kOverride with kPaused, so m_overrideActive,
    // not m_state, tells Update that an override is running.
    PauseMusic();
}

// Only begins the fade. Update does the rest once the stream no longer plays: it destroys the
// stream and resumes the ambient music.
void CMusicManager::StopOverride()
{
    if (Plays(kOverrideSlot))
        FadeOut(kOverrideSlot);
}

void CMusicManager::PauseMusic()
{
    if (!Plays(m_channel))
        return;
    FadeOut(m_channel);
    m_state = kPaused;
}

void CMusicManager::ResumeMusic()
{
    if (!m_soundManager || m_files[m_channel].empty())
        return;
    m_soundManager->FadeInSound(kStreamNames[m_channel], uint32_t(m_fadeIn), 0, uint32_t(m_volumes[m_channel]),
                                GetLoopCount());
    m_state = kPlaying;
}

void CMusicManager::ChangeMusicVolume(int32_t volume)
{
    if (!Plays(m_channel))
        return;
    const char* name = kStreamNames[m_channel];
    m_soundManager->FadeSound(name, 1000, uint32_t(m_soundManager->GetSoundVolume(name)), uint32_t(volume));
}

bool CMusicManager::IsMusicPlaying() const { return Plays(kOverrideSlot) || Plays(m_channel); }

// Leaves m_channel and m_state as they were, so Update does not follow a channel that is not the
// current one. A fadeIn below 1 starts the stream without a fade.
bool CMusicManager::StartChannel(int32_t fadeIn, int32_t channel)
{
    if (!m_soundManager || channel < 0 || channel > 1)
        return false;
    const bool played = m_soundManager->PlaySound(kStreamNames[channel], GetLoopCount(), false);
    if (fadeIn >= 1)
        m_soundManager->FadeSound(kStreamNames[channel], uint32_t(fadeIn), 0, 100);
    return played;
}

void CMusicManager::Update()
{
    if (!m_soundManager)
        return;
    // Handled before the ambient states, so no wait or repeat moves on while the override plays.
    if (m_overrideActive) {
        if (Plays(kOverrideSlot))
            return;
        m_overrideActive = false;
        if (m_soundManager->HasSound(kStreamNames[kOverrideSlot]))
            m_soundManager->DestroySound(kStreamNames[kOverrideSlot]);
        ResumeMusic();
        return;
    }
    if (m_state == kWaiting) {
        const uint32_t now = Seconds();
        const uint32_t waited = now >= m_waitStart ? now - m_waitStart : 0;  // a clock stepping back waits on
        // With a delay of 10 and a wait begun at second 100, second 109 still returns and second
        // 110 plays. A delay set to 0 or below meanwhile ends the wait at once.
        if (m_loopDelay > 0 && waited < uint32_t(m_loopDelay))
            return;
        m_soundManager->PlaySound(kStreamNames[m_channel], GetLoopCount(), false);
        m_state = kPlaying;
        return;
    }
    if (m_state != kPlaying || Plays(m_channel))
        return;
    if (m_loopDelay > 0) {
        m_waitStart = Seconds();
        m_state = kWaiting;
    } else if (m_loopDelay == -1) {
        // The script runs while the channel and file names are still recorded; Clean resets them
        // afterwards.
        RunScript("CleanMusicManager()");
        Clean();
    }
}
