#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CSoundManagerEx;

// The game's music over the core's sound manager: ambient music on two
// streamed channels that cross-fade when the piece changes, repeated with an
// optional pause, and an override piece that silences the ambient music while
// it plays and gives it back afterwards. Driven by the core's text commands
// and advanced once per frame.
class CMusicManager {
public:
    enum State : int32_t { kStopped = 0, kWaiting = 1, kPlaying = 2, kOverride = 3, kPaused = 4 };

    explicit CMusicManager(CSoundManagerEx* soundManager);
    ~CMusicManager();
    CMusicManager(const CMusicManager&) = delete;
    CMusicManager& operator=(const CMusicManager&) = delete;

    void Clean();
    void Update();
    // Cross-fades to a new ambient piece; "" stops the music.
    void Playmusic(const char* file, int32_t volume);
    void PlayOverride(const char* file, int32_t volume);
    void StopOverride();
    void PauseMusic();
    void ResumeMusic();
    // A one-second fade of the playing channel to volume; its recorded volume stays.
    void ChangeMusicVolume(int32_t volume);
    void SetMusicFadeOut(int32_t milliseconds) { m_fadeOut = milliseconds; }
    void SetMusicFadeIn(int32_t milliseconds) { m_fadeIn = milliseconds; }
    // Seconds: -1 once, 0 or below -1 endless, n > 0 a pause of n seconds between plays.
    void SetMusicLoopDelay(int32_t seconds) { m_loopDelay = seconds; }
    bool IsMusicPlaying() const;
    bool StartChannel(int32_t fadeIn, int32_t channel);

    const std::string& GetMusic() const { return m_files[m_channel]; }
    const std::string& GetOverride() const { return m_files[kOverrideSlot]; }
    int32_t GetVolume() const { return m_volumes[m_channel]; }
    int32_t GetFadeOut() const { return m_fadeOut; }
    int32_t GetFadeIn() const { return m_fadeIn; }
    int32_t GetLoopDelay() const { return m_loopDelay; }
    int32_t GetState() const { return m_state; }
    int32_t GetChannel() const { return m_channel; }
    bool IsOverrideActive() const { return m_overrideActive; }
    bool IsPaused() const { return m_state == kPaused; }
    CSoundManagerEx* GetSoundManager() const { return m_soundManager; }
    static const char* StreamName(int32_t slot);

    // The clock in milliseconds and the script runner, from the core unless
    // replaced (tests).
    void SetClockForTests(std::function<uint32_t()> clock) { m_clock = std::move(clock); }
    void SetScriptRunnerForTests(std::function<void(const char*)> run) { m_runScript = std::move(run); }

private:
    static constexpr int32_t kOverrideSlot = 2;

    int32_t GetLoopCount() const;
    int32_t GetOtherChannel() const { return (m_channel + 1) % 2; }
    bool Plays(int32_t slot) const;
    void FadeOut(int32_t slot);
    void Remake(int32_t slot, const std::string& file);
    uint32_t Seconds() const;
    void RunScript(const char* text);

    int32_t m_channel = 1;
    std::string m_files[3];
    int32_t m_volumes[3] = {100, 100, 100};
    int32_t m_fadeIn = 2000;
    int32_t m_fadeOut = 5000;
    int32_t m_loopDelay = -1;
    bool m_overrideActive = false;
    CSoundManagerEx* m_soundManager;
    uint32_t m_waitStart = 0;
    int32_t m_state = kStopped;
    std::function<uint32_t()> m_clock;
    std::function<void(const char*)> m_runScript;
};
