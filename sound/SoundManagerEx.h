#pragma once
#include <cstdint>
#include <map>
#include <string>

// Sounds by name with fades and category volumes (0..100). Every interface,
// scene, decor and screen owns one and registers it with the core. Until the
// sound library is built a manager keeps its sounds' names and settings and
// plays nothing: a sound plays from PlaySound until StopSound.
class CSoundManagerEx {
public:
    // What the manager knows of one named sound.
    struct SoundState {
        std::string file;
        int32_t category = 0;
        bool autoDestroy = false;
        int32_t volume = 100;
        int32_t panning = 0;
        int32_t pitch = 0;
        bool playing = false;
        int32_t loops = 0;
    };

    CSoundManagerEx() = default;
    virtual ~CSoundManagerEx() = default;
    CSoundManagerEx(const CSoundManagerEx&) = delete;
    CSoundManagerEx& operator=(const CSoundManagerEx&) = delete;

    // Per-frame work: finished sounds, fades, the 3D listener.
    void Update(int32_t milliseconds) { m_lastUpdate = milliseconds; }
    int32_t GetLastUpdate() const { return m_lastUpdate; }
    // The script told about sound ends; -1 none.
    void SetNotifyScript(int32_t id) { m_notifyScript = id; }
    int32_t GetNotifyScript() const { return m_notifyScript; }

    // False on a duplicate name.
    bool CreateSound(const std::string& name, const std::string& file, int32_t category, bool autoDestroy,
                     bool preload);
    // An unknown name does nothing.
    bool DestroySound(const std::string& name);
    bool HasSound(const std::string& name) const;
    bool IsSndPlaying(const std::string& name) const;
    // Loop count -1 plays endlessly.
    bool PlaySound(const std::string& name, int32_t loops, bool libraryLoop);
    bool StopSound(const std::string& name);
    bool SetSoundVolume(const std::string& name, int32_t volume);
    bool SetSoundPanning(const std::string& name, int32_t panning);
    bool SetSoundPitch(const std::string& name, int32_t semitones);
    const std::map<std::string, SoundState>& GetSounds() const { return m_sounds; }
    void StopAllSounds();
    void DestroyAllSounds();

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
    SoundState* Find(const std::string& name);

    std::map<std::string, SoundState> m_sounds;
    int32_t m_notifyScript = -1;
    int32_t m_lastUpdate = -1;
    static inline int32_t s_sfxVolume = 100;
    static inline int32_t s_voiceVolume = 100;
    static inline int32_t s_ambientVolume = 100;
    static inline int32_t s_sfx3dVolume = 100;
};
