#pragma once
// One sound of the engine: a file, a category, a volume, pan and pitch, and
// the sound library objects that play it. A static sound is decoded whole into
// a library wave and played on indexed instances; a streamed sound is read
// while it plays through a library sound handle. The file's extension picks
// the reader (WAV, APC or Ogg Vorbis). Every operation answers false on
// failure and never throws.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/ApcReader.h"
#include "sound/OggReader.h"
#include "sound/SoundManager.h"
#include "sound/WavReader.h"

class CFileManager;

enum class SoundCategory : int32_t { Sfx = 0, Voice = 1, Ambient = 2, Sfx3d = 3 };

// Reader kinds by extension.
namespace SoundKind {
constexpr int32_t kNone = 0;
constexpr int32_t kWav = 1;
constexpr int32_t kApc = 2;
constexpr int32_t kOgg = 3;
}  // namespace SoundKind

// One stretch of a voice sound, quiet or voiced, in sample frames.
struct VoiceSegment {
    int32_t frames = 0;
    bool voiced = false;
};

class CSound {
public:
    CSound();
    virtual ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // False for a null file. With preload, Load's result.
    bool Create(const char* file, int32_t category, bool autoDestroy, bool preload, CSoundManager* manager);
    bool CreateStream(const char* file, int32_t category, bool autoDestroy, CSoundManager* manager);
    // Static sounds: decodes the file into the wave.
    bool Load();
    // loops: plays in all, -1 endless; libraryLoop lets the library loop an
    // endless sound itself.
    bool Play(int32_t loops, bool libraryLoop);
    bool Play3D(Sound3DParams* params, int32_t loops, bool libraryLoop);
    bool Stop();
    bool Release();
    bool IsPlaying() const { return m_playing; }
    bool Pause();
    bool Resume();
    // 0..100, before the category factor.
    bool SetVolume(float volume);
    bool SetPan(int32_t pan);
    // Semitones -5..5.
    bool SetPitch(int32_t semitones);
    // 1..44100 Hz.
    bool SetFrequency(int32_t hertz);
    bool SetPlayPosition(int32_t milliseconds);
    bool Update3D(Sound3DParams* params);
    // Seconds; 0 when not playing.
    double GetLength();
    // Static sounds: the play cursor in milliseconds; 0 for a stream.
    double GetPlayPositionMs();
    // The reader kind of the file name's extension, 0 (logged) for another.
    int32_t IsADPCM() const;

    // Voice analysis for lip sync.
    static void SetVoiceAnalysis(int8_t threshold8, int16_t threshold16, int32_t silenceRun);
    static int8_t GetThreshold8() { return s_threshold8; }
    static int16_t GetThreshold16() { return s_threshold16; }
    static int32_t GetSilenceRun() { return s_silenceRun; }
    void AnalyseVoice();
    void UpdateVoiceLevel();
    bool IsSilent() const;
    const std::vector<VoiceSegment>& GetVoiceSegments() const { return m_segments; }
    int32_t GetSegmentIndex() const { return m_segmentIndex; }
    int32_t GetSegmentStart() const { return m_segmentStart; }

    // The trace name of a file: the base name in the folder of its kind of
    // sound, with the extension "wav".
    static std::string MakeTraceName(const std::string& file, int32_t category, bool streamed,
                                     int32_t languageIndex);

    // The file manager the readers go through; the core's when null.
    void SetFileManager(CFileManager* files) { m_files = files; }

    const std::string& GetFileName() const { return m_file; }
    const std::string& GetTraceName() const { return m_traceName; }
    int32_t GetStartTime() const { return m_startTime; }
    int32_t GetCategory() const { return m_category; }
    bool IsStreamed() const { return m_streamed; }
    bool IsAutoDestroy() const { return m_autoDestroy; }
    bool IsLoaded() const { return m_loaded; }
    bool IsPaused() const { return m_paused; }
    float GetVolume() const { return m_volume; }
    int32_t GetPan() const { return m_pan; }
    int32_t GetPitch() const { return m_pitch; }
    int32_t GetFrequency() const { return m_frequency; }
    int32_t GetRemainingLoops() const { return m_remainingLoops; }
    void SetRemainingLoops(int32_t loops) { m_remainingLoops = loops; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetInstanceIndex() const { return m_instanceIndex; }
    SoundHandle* GetSoundHandle() const { return m_handle; }
    SoundWave& GetWave() { return m_wave; }
    CSoundManager* GetLibrary() const { return m_library; }

private:
    bool Start(Sound3DParams* params, int32_t loops, bool libraryLoop);
    bool OpenStream(Sound3DParams* params, uint32_t flags);
    // The kind of the file, after the Ogg fallback of a missing WAV; 0 for none.
    int32_t ResolveFile();
    // The playing format's block bytes and rate; false when unknown or unusable.
    bool PlayingFormat(uint32_t& blockBytes, uint32_t& rate, uint32_t* dataBytes);
    bool ApplyFrequency();
    void Store(const char* file, int32_t category, bool autoDestroy, bool streamed, CSoundManager* manager);

    int32_t m_startTime = 0;
    std::vector<VoiceSegment> m_segments;
    std::string m_file;
    std::string m_traceName;
    bool m_streamed = false;
    bool m_autoDestroy = true;
    bool m_loaded = false;
    bool m_playing = false;
    bool m_paused = false;
    float m_volume = 100.0f;
    int32_t m_pan = 0;
    int32_t m_pitch = 0;
    int32_t m_frequency = 0;
    int32_t m_remainingLoops = 0;
    SoundWave m_wave;
    int32_t m_instanceIndex = 0;
    int32_t m_segmentIndex = 0;
    int32_t m_segmentStart = 0;
    SoundHandle* m_handle = nullptr;
    ApcReaderContext m_apcState;
    WavReaderContext m_wavState;
    OggReaderContext m_oggState;
    int32_t m_category = 0;
    CSoundManager* m_library = nullptr;
    int32_t m_kind = SoundKind::kApc;
    CFileManager* m_files = nullptr;

    static inline int8_t s_threshold8 = 4;
    static inline int16_t s_threshold16 = 1000;
    static inline int32_t s_silenceRun = 800;
};
