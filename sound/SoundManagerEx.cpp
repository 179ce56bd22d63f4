#include "sound/SoundManagerEx.h"

bool CSoundManagerEx::CreateSound(const std::string& name, const std::string& file, int32_t category,
                                  bool autoDestroy, bool)
{
    SoundState state;
    state.file = file;
    state.category = category;
    state.autoDestroy = autoDestroy;
    return m_sounds.try_emplace(name, state).second;
}

bool CSoundManagerEx::DestroySound(const std::string& name) { return m_sounds.erase(name) != 0; }

bool CSoundManagerEx::HasSound(const std::string& name) const { return m_sounds.contains(name); }

bool CSoundManagerEx::IsSndPlaying(const std::string& name) const
{
    const auto found = m_sounds.find(name);
    return found != m_sounds.end() && found->second.playing;
}

CSoundManagerEx::SoundState* CSoundManagerEx::Find(const std::string& name)
{
    const auto found = m_sounds.find(name);
    return found == m_sounds.end() ? nullptr : &found->second;
}

bool CSoundManagerEx::PlaySound(const std::string& name, int32_t loops, bool)
{
    SoundState* sound = Find(name);
    if (!sound)
        return false;
    sound->playing = true;
    sound->loops = loops;
    return true;
}

bool CSoundManagerEx::StopSound(const std::string& name)
{
    SoundState* sound = Find(name);
    if (!sound)
        return false;
    sound->playing = false;
    if (sound->autoDestroy)
        DestroySound(name);
    return true;
}

bool CSoundManagerEx::SetSoundVolume(const std::string& name, int32_t volume)
{
    SoundState* sound = Find(name);
    if (sound)
        sound->volume = volume;
    return sound != nullptr;
}

bool CSoundManagerEx::SetSoundPanning(const std::string& name, int32_t panning)
{
    SoundState* sound = Find(name);
    if (sound)
        sound->panning = panning;
    return sound != nullptr;
}

bool CSoundManagerEx::SetSoundPitch(const std::string& name, int32_t semitones)
{
    SoundState* sound = Find(name);
    if (sound)
        sound->pitch = semitones;
    return sound != nullptr;
}

void CSoundManagerEx::StopAllSounds()
{
    for (auto position = m_sounds.begin(); position != m_sounds.end();) {
        const std::string name = (position++)->first;
        StopSound(name);
    }
}

void CSoundManagerEx::DestroyAllSounds()
{
    m_sounds.clear();
    m_notifyScript = -1;
}
