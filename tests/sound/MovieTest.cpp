// The default upload of a movie whose frame surface holds 32-bit pixels: the
// picture goes to the screen's layout in one conversion, so the dither of
// each row follows from the rows left below it in the picture.
#include "framework/MipSurface.h"
#include "framework/PixelFormat.h"
#include "sound/Movie.h"

#include <gtest/gtest.h>

namespace {

// A movie that only holds a picture.
class CStillMovie : public CMovie {
public:
    CStillMovie(int32_t width, int32_t height, uint32_t argb)
    {
        m_frame.Create(width, height, CPixelFormat::kA8R8G8B8, 0, 1);
        Ondrel::CSurface::Fill(m_frame, argb);
    }

    int32_t GetFlags() const override { return 0; }
    void SetFlags(int32_t) override {}
    void SoundTrack(int32_t) override {}
    int32_t GetSoundTrack() const override { return 0; }
    float GetVolume() const override { return 1.0f; }
    void SetVolume(float) override {}
    int32_t GetFrameCount() const override { return 1; }
    int32_t GetCurrentFrame() const override { return 1; }
    float GetTime() const override { return 0.0f; }
    float GetDuration() const override { return 0.0f; }
    float GetFrameRate() const override { return 15.0f; }
    int32_t GetHeight() const override { return m_frame.height; }
    int32_t GetWidth() const override { return m_frame.width; }
    Ondrel::CSurface* GetFrameSurface() override { return &m_frame; }
    void GetTextureCoords(float[4]) const override {}
    void Open(const char*) override {}
    void Close() override {}
    int32_t Play() override { return 0; }
    void Pause(bool) override {}
    int32_t GetState() const override { return kPlaying; }
    void Stop() override {}
    void Update() override {}

private:
    CMipSurface m_frame;
};

uint16_t Pixel16(CMipSurface& surface, int32_t x, int32_t y)
{
    Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
    return *reinterpret_cast<const uint16_t*>(surface.PixelAt(x, y));
}

}  // namespace

// Grey 100 dithered to 16 bits: the first of 4 rows takes row 0 of the table,
// the last row 1; a picture whose top row lies above the screen shows 3 rows,
// the first of which takes row 3.
TEST(MovieTest, TheDefaultUploadDithersThePictureAsOneBlockOfRows)
{
    struct Case {
        int32_t format;
        CViewport rect;
        int32_t x, y;
        uint16_t expect;
    };
    const Case cases[] = {
        {CPixelFormat::kR5G6B5, CViewport(0, 0, 7, 3), 0, 0, 0x630C},
        {CPixelFormat::kR5G6B5, CViewport(0, 0, 7, 3), 1, 0, 0x632C},
        {CPixelFormat::kR5G6B5, CViewport(0, 0, 7, 3), 0, 3, 0x632D},
        {CPixelFormat::kR5G6B5, CViewport(0, -1, 7, 2), 0, 0, 0x632C},
        {CPixelFormat::kX1R5G5B5, CViewport(0, 0, 7, 3), 0, 0, 0x318C},
        {CPixelFormat::kX1R5G5B5, CViewport(0, 0, 7, 3), 0, 3, 0x318D},
    };
    for (const Case& c : cases) {
        CMovie::SetScreenSizeForTests(8, 4);
        CStillMovie movie(8, 4, 0xFF646464);
        CMipSurface screen;
        screen.Create(8, 4, c.format, 0, 1);
        movie.UploadFrame(screen, c.rect, false);
        EXPECT_EQ(Pixel16(screen, c.x, c.y), c.expect)
            << "format " << c.format << " top " << c.rect.top << " at " << c.x << "," << c.y;
    }
    CMovie::SetScreenSizeForTests(0, 0);
}
