#pragma once
#include "framework/Exception.h"
#include "framework/MipSurface.h"
#include "framework/Viewport.h"

#include <cstdint>
#include <vector>

struct MovieClip;

namespace Ondrel {

// A movie that cannot be opened, played or drawn.
class CMovieException : public CException {
public:
    using CException::CException;
};

class CHnmMovieException : public CMovieException {
public:
    using CMovieException::CMovieException;
};

}  // namespace Ondrel

// A movie as the movie item sees it: a picture size, a rate, a frame count,
// a state (0 paused, 1 stopped, 2 playing), the picture of the last decoded
// frame drawn into a surface, and a background colour around it.
class CMovie {
public:
    enum State : int32_t { kPaused = 0, kStopped = 1, kPlaying = 2 };

    CMovie() = default;
    virtual ~CMovie() { m_scaling.Release(); }
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    virtual int32_t GetFlags() const = 0;
    virtual void SetFlags(int32_t bits) = 0;
    virtual void SoundTrack(int32_t track) = 0;
    virtual int32_t GetSoundTrack() const = 0;
    virtual float GetVolume() const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual int32_t GetFrameCount() const = 0;
    virtual int32_t GetCurrentFrame() const = 0;
    virtual float GetTime() const = 0;
    virtual float GetDuration() const = 0;
    virtual float GetFrameRate() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual Ondrel::CSurface* GetFrameSurface() = 0;
    virtual void GetTextureCoords(float coords[4]) const = 0;
    virtual void Open(const char* path) = 0;
    virtual void Close() = 0;
    virtual int32_t Play() = 0;
    virtual void Pause(bool pause) = 0;
    virtual int32_t GetState() const = 0;
    virtual void Stop() = 0;
    // Draws the last picture into target's rectangle (inclusive pixel
    // coordinates); with fillBorders the rest of the screen takes the
    // background colour. Nothing outside target is written.
    virtual int32_t UploadFrame(Ondrel::CSurface& target, const CViewport& rect, bool fillBorders);
    virtual void Update() = 0;
    virtual void Reserved(int32_t) {}

    void SetBackgroundColor(uint32_t argb) { m_background = argb; }
    uint32_t GetBackgroundColor() const { return m_background; }
    CMipSurface& GetScalingSurface() { return m_scaling; }

    // The screen size borders are filled to (the core's, unless set).
    static void SetScreenSizeForTests(int32_t width, int32_t height);
    static void ScreenSize(int32_t& width, int32_t& height);
    // Fills the parts of target around rect with colour.
    static void FillBorders(Ondrel::CSurface& target, const CViewport& rect, uint32_t colour);

protected:
    CMipSurface m_scaling;
    float m_textureCoords[4] = {0, 0, 0, 0};
    int32_t m_soundTrack = 0;
    int32_t m_height = 0, m_width = 0;
    int32_t m_flags = 0;
    float m_frameRate = 0.0f;
    float m_volume = 1.0f;
    bool m_open = false;
    int32_t m_frameCount = 0;
    int32_t m_currentFrame = 0;
    int32_t m_state = kStopped;
    int32_t m_scaleMode = 0;
    uint32_t m_background = 0;

private:
    // The clipped picture's rows of the frame surface, back to back.
    const uint8_t* ContiguousRows(const Ondrel::CSurface& frame, const MovieClip& clip);

    std::vector<uint8_t> m_rows;
};
