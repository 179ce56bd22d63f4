#pragma once

class CSoundManagerEx;

// The cross-faded music channels, played through the core's own sound manager.
class CMusicManager {
public:
    explicit CMusicManager(CSoundManagerEx* soundManager) : m_soundManager(soundManager) {}
    CMusicManager(const CMusicManager&) = delete;
    CMusicManager& operator=(const CMusicManager&) = delete;

    // Per-frame work of the fades.
    void Update() {}
    void PauseMusic() { m_paused = true; }
    void ResumeMusic() { m_paused = false; }
    bool IsPaused() const { return m_paused; }
    CSoundManagerEx* GetSoundManager() const { return m_soundManager; }

private:
    CSoundManagerEx* m_soundManager;
    bool m_paused = false;
};
