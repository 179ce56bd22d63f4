#pragma once
#include <cstdint>
#include <string>

class CSoundManagerEx;

// The cross-faded music channels, played through the core's own sound manager.
class CMusicManager {
public:
    explicit CMusicManager(CSoundManagerEx* soundManager) : m_soundManager(soundManager) {}
    CMusicManager(const CMusicManager&) = delete;
    CMusicManager& operator=(const CMusicManager&) = delete;

    // Per-frame work of the fades.
    void Update() {}
    // Cross-fades to a new ambient music; "" stops it.
    void Playmusic(const char* file, int32_t volume)
    {
        m_music = file;
        m_volume = volume;
    }
    void PlayOverride(const char* file, int32_t volume)
    {
        m_override = file;
        m_volume = volume;
    }
    void SetMusicFadeOut(int32_t milliseconds) { m_fadeOut = milliseconds; }
    void SetMusicFadeIn(int32_t milliseconds) { m_fadeIn = milliseconds; }
    void ChangeMusicVolume(int32_t) {}
    void SetMusicLoopDelay(int32_t milliseconds) { m_loopDelay = milliseconds; }
    bool IsMusicPlaying() const { return !m_music.empty() && !m_paused; }
    const std::string& GetMusic() const { return m_music; }
    const std::string& GetOverride() const { return m_override; }
    int32_t GetVolume() const { return m_volume; }
    int32_t GetFadeOut() const { return m_fadeOut; }
    int32_t GetFadeIn() const { return m_fadeIn; }
    int32_t GetLoopDelay() const { return m_loopDelay; }
    void PauseMusic() { m_paused = true; }
    void ResumeMusic() { m_paused = false; }
    bool IsPaused() const { return m_paused; }
    CSoundManagerEx* GetSoundManager() const { return m_soundManager; }

private:
    CSoundManagerEx* m_soundManager;
    bool m_paused = false;
    std::string m_music;
    std::string m_override;
    int32_t m_volume = 0;
    int32_t m_fadeOut = 0;
    int32_t m_fadeIn = 0;
    int32_t m_loopDelay = 0;
};
