#pragma once
#include <cstdint>
#include <string>

// Sounds by name with fades and category volumes (0..100). Every interface,
// scene, decor and screen owns one and registers it with the core. Until the
// sound library is built a manager holds no sounds.
class CSoundManagerEx {
public:
    CSoundManagerEx() = default;
    virtual ~CSoundManagerEx() = default;
    CSoundManagerEx(const CSoundManagerEx&) = delete;
    CSoundManagerEx& operator=(const CSoundManagerEx&) = delete;

    // Per-frame work: finished sounds, fades, the 3D listener.
    void Update(int32_t milliseconds) { m_lastUpdate = milliseconds; }
    // The script told about sound ends; -1 none.
    void SetNotifyScript(int32_t id) { m_notifyScript = id; }
    int32_t GetNotifyScript() const { return m_notifyScript; }
    bool HasSound(const std::string& name) const;
    void StopAllSounds() {}
    void DestroyAllSounds() { m_notifyScript = -1; }

    // Category volumes are shared by every manager.
    void SetSfxVolume(int32_t volume) { s_sfxVolume = volume; }
    void SetVoiceVolume(int32_t volume) { s_voiceVolume = volume; }
    void SetAmbientVolume(int32_t volume) { s_ambientVolume = volume; }
    void SetSfx3dVolume(int32_t volume) { s_sfx3dVolume = volume; }
    static int32_t GetSfxVolume() { return s_sfxVolume; }
    static int32_t GetVoiceVolume() { return s_voiceVolume; }
    static int32_t GetAmbientVolume() { return s_ambientVolume; }
    static int32_t GetSfx3dVolume() { return s_sfx3dVolume; }

private:
    int32_t m_notifyScript = -1;
    int32_t m_lastUpdate = -1;
    static inline int32_t s_sfxVolume = 100;
    static inline int32_t s_voiceVolume = 100;
    static inline int32_t s_ambientVolume = 100;
    static inline int32_t s_sfx3dVolume = 100;
};
