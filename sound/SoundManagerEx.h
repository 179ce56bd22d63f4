#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "items/ItemSoundSet.h"
#include "sound/Sound.h"

class CFileManager;

// The engine's named sounds: made, played, faded and queried by name. Every
// interface, scene, decor and screen owns one and registers it with the core,
// which forwards the category volumes and calls Update every frame. All play
// through one sound library manager (the static one unless given). The owner's
// script hears when a sound loops, runs out or is stopped (SoundNotify).
class CSoundManagerEx {
public:
    CSoundManagerEx();
    // A manager over another library manager and file manager (null: the core's files).
    CSoundManagerEx(CSoundManager* library, CFileManager* files);
    virtual ~CSoundManagerEx();
    CSoundManagerEx(const CSoundManagerEx&) = delete;
    CSoundManagerEx& operator=(const CSoundManagerEx&) = delete;

    bool Create() { return true; }

    // Per-frame work: sounds that ran out, fades, the 3D listener.
    void Update(int32_t milliseconds);
    int32_t GetLastUpdate() const { return m_lastUpdate; }
    // The script told about sound ends; -1 none.
    void SetNotifyScript(int32_t id) { m_notifyScript = id; }
    int32_t GetNotifyScript() const { return m_notifyScript; }

    // False without a message on a duplicate name.
    bool CreateSound(const std::string& name, const std::string& file, int32_t category, bool autoDestroy,
                     bool preload);
    bool CreateStream(const std::string& name, const std::string& file, int32_t category, bool autoDestroy);
    // An unknown name answers false without a message.
    bool DestroySound(const std::string& name);
    bool HasSound(const std::string& name) const;
    // Null after logging when the name is unknown.
    CSound* GetNameSnd(const std::string& name) const;
    bool IsSndPlaying(const std::string& name) const;
    // loops: -1 (or below) endless, 0 or 1 once, n times.
    bool PlaySound(const std::string& name, int32_t loops, bool libraryLoop);
    bool PlaySound(const std::string& name, Sound3DParams* params, int32_t loops, bool libraryLoop);
    bool StopSound(const std::string& name);
    bool Update3DInfo(const std::string& name, Sound3DParams* params);
    bool PauseSound(const std::string& name);
    bool ResumeSound(const std::string& name);
    bool SetSoundPitch(const std::string& name, int32_t semitones);
    bool SetSoundFrequency(const std::string& name, int32_t hertz);
    bool SetSoundPanning(const std::string& name, int32_t panning);
    bool SetPlayPositionSnd(const std::string& name, int32_t milliseconds);
    bool SetSoundVolume(const std::string& name, uint32_t volume);
    // -1 for an unknown name.
    int32_t GetSoundVolume(const std::string& name) const;
    int32_t GetSoundPitch(const std::string& name) const;
    int32_t GetSoundPanning(const std::string& name) const;
    bool FadeInSound(const std::string& name, uint32_t duration, uint32_t start, uint32_t end, int32_t loops);
    bool FadeOutSound(const std::string& name, uint32_t duration, uint32_t start, uint32_t end);
    // Sets the start volume and fades to end over duration ms; the callers check the direction.
    bool FadeSound(const std::string& name, uint32_t duration, uint32_t start, uint32_t end);
    // Plays the sound at the 3D place of the sound set of an item of the
    // current scene (by key) for one of its animations.
    bool PlaySound3DEntity(const std::string& name, int32_t loops, const std::string& itemKey,
                           const std::string& animation);
    void StopAllSounds();
    void DestroyAllSounds();
    void PauseAllSounds();
    void ResumeAllSounds();
    void UpdateAllSounds(int32_t milliseconds);
    void ScaleAllFrequencies(float factor);
    void DestroyVoiceSounds();
    void AttenuateAmbientSounds(float factor);
    void RestoreAmbientSounds();

    // Category volumes in percent, shared by every manager; a change re-applies
    // the volumes of this manager's sounds of that category at once.
    bool SetSfxVolume(float percent);
    bool SetSfx3dVolume(float percent);
    bool SetVoiceVolume(float percent);
    bool SetAmbientVolume(float percent);
    static float GetSfxVolume() { return s_percent[0]; }
    static float GetVoiceVolume() { return s_percent[1]; }
    static float GetAmbientVolume() { return s_percent[2]; }
    static float GetSfx3dVolume() { return s_percent[3]; }
    // The factor a sound of the category is played at (0..1).
    static float GetCategoryFactor(int32_t category);

    // The library's 3D block for a place of an item's sound set; false when the
    // library is closed or not in 3D.
    bool MakeLibraryParams(const ItemSound3DParams& place, Sound3DParams& params) const;

    // Receives every SoundNotify (script id, sound, looped, ended, category)
    // instead of the script manager (tests; empty puts the script manager back).
    using NotifySink = std::function<void(int32_t script, const std::string& sound, bool looped, bool ended,
                                          int32_t category)>;
    static void SetNotifySinkForTests(NotifySink sink) { s_notifySink = std::move(sink); }

    const std::map<std::string, std::unique_ptr<CSound>>& GetSounds() const { return m_sounds; }
    size_t GetFadeCount() const { return m_fades.size(); }
    CSoundManager* GetLibrary() const { return m_library; }

private:
    struct SoundFade {
        CSound* sound;
        uint32_t target;
        uint32_t start;
        float rate;  // volume units per second
    };

    bool Make(const std::string& name, const std::string& file, int32_t category, bool autoDestroy, bool preload,
              bool streamed, const char* operation);
    CSound* Find(const std::string& name) const;
    void CancelFade(CSound* sound);
    void RemoveFade(const CSound* sound);
    bool Play(const std::string& name, Sound3DParams* params, int32_t loops, bool libraryLoop, const char* operation);
    // Which making of a name a sound is (0: none): a script told about a sound
    // may remove it and make another of the same name, even at the same address.
    uint64_t SerialOf(const std::string& name) const;
    // Deletes the sound when the name still holds that making of it.
    void Delete(const std::string& name, uint64_t serial);
    void SendSoundNotify(const std::string& name, bool looped, bool ended, int32_t category);
    void NotifySoundStopped(const std::string& name);
    void RunOut(const std::string& name, CSound* sound);
    void AdvanceFades(int32_t milliseconds);
    void PlaceListener();
    bool SetCategoryVolume(int32_t category, float percent, const char* operation);
    template <typename Action>
    void ForEachSound(Action action);
    // The action's answer on the named sound; false (logged) when there is none.
    template <typename Action>
    bool OnSound(const std::string& name, Action action);

    CSoundManager* m_library;
    CFileManager* m_files;
    int32_t m_lastUpdate = -1;
    std::vector<SoundFade> m_fades;
    std::map<std::string, std::unique_ptr<CSound>> m_sounds;
    std::map<std::string, uint64_t> m_serials;
    uint64_t m_nextSerial = 0;
    int32_t m_notifyScript = -1;

    // Sfx, Voice, Ambient, Sfx3d: percent and factor.
    static inline float s_percent[4] = {100.0f, 100.0f, 100.0f, 100.0f};
    static inline float s_factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static inline NotifySink s_notifySink;
};
