#pragma once
#include "sound/Movie.h"

#include <memory>
#include <vector>

class CHnmPlayer;
namespace Platform {
class CEvent;
}

// An HNM movie through the HNM player: the player decodes into the frame
// surface (or keeps XviD pictures in its planes) on its own threads; Update
// waits for each picture on the main thread, so the engine runs at the
// movie's rate; UploadFrame converts the picture into the screen.
class CHnmMovie : public CMovie {
public:
    // The longest wait for a picture, in frame periods; a player that gives
    // no picture for this long is stopped as if it had ended.
    static constexpr int32_t kWaitPeriods = 4;
    static constexpr uint32_t kStallMilliseconds = 2000;

    CHnmMovie();
    ~CHnmMovie() override;

    int32_t GetFlags() const override { return m_flags; }
    void SetFlags(int32_t bits) override { m_flags |= bits; }
    void SoundTrack(int32_t track) override;
    int32_t GetSoundTrack() const override { return m_soundTrack; }
    float GetVolume() const override { return m_volume; }
    void SetVolume(float volume) override;
    int32_t GetFrameCount() const override { return m_frameCount; }
    int32_t GetCurrentFrame() const override { return m_currentFrame; }
    float GetTime() const override { return m_frameRate > 0 ? float(m_currentFrame) / m_frameRate : 0.0f; }
    float GetDuration() const override { return m_frameRate > 0 ? float(m_frameCount) / m_frameRate : 0.0f; }
    float GetFrameRate() const override { return m_frameRate; }
    int32_t GetHeight() const override { return m_height; }
    int32_t GetWidth() const override { return m_width; }
    Ondrel::CSurface* GetFrameSurface() override { return m_frameSurface.get(); }
    void GetTextureCoords(float coords[4]) const override;
    // Throws Ondrel::CHnmMovieException when the file cannot be played.
    void Open(const char* path) override;
    // The movie's bytes (an archive entry read whole), kept by the movie.
    void OpenMemory(std::vector<uint8_t> bytes);
    void Close() override;
    int32_t Play() override;
    void Pause(bool pause) override;
    int32_t GetState() const override { return m_state; }
    void Stop() override;
    int32_t UploadFrame(Ondrel::CSurface& target, const CViewport& rect, bool fillBorders) override;
    void Update() override;

    void SetSoundTrackValue(int32_t track) { m_soundTrack = track; }
    CHnmPlayer* GetPlayer() const { return m_player.get(); }
    bool HasNewFrame() const { return m_newFrame; }

private:
    void OpenPlayer(const void* source, size_t bytes);
    void TakePicture();
    bool ConvertPicture(uint8_t* target, int32_t pitchBytes, int32_t greenBits);

    std::unique_ptr<CHnmPlayer> m_player;
    Platform::CEvent* m_frameEvent = nullptr;
    std::unique_ptr<CMipSurface> m_frameSurface;
    bool m_newFrame = false;
    std::vector<uint8_t> m_memory;     // a movie played from memory
    std::vector<uint8_t> m_clipped;    // a picture converted whole before a clipped copy
    uint32_t m_lastPicture = 0;        // when the last picture came (milliseconds)
};
