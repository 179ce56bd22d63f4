#include "sound/HnmMovie.h"

#include "framework/PixelFormat.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "sound/HnmPlayer.h"
#include "sound/MovieClip.h"
#include "sound/PixelRows.h"
#include "sound/StaticSoundManager.h"

#include <xvid.h>

#include <cstring>
#include <thread>

namespace {

// Milliseconds from earlier to later; a clock that stepped back gives 0.
uint32_t Elapsed(uint32_t earlier, uint32_t later)
{
    const uint32_t elapsed = Platform::MillisecondsBetween(earlier, later);
    return int32_t(elapsed) < 0 ? 0 : elapsed;
}

int32_t XvidSpace(int32_t greenBits)
{
    return greenBits == 8 ? XVID_CSP_BGRA : greenBits == 6 ? XVID_CSP_RGB565 : XVID_CSP_RGB555;
}

}  // namespace

CHnmMovie::CHnmMovie() = default;

CHnmMovie::~CHnmMovie()
{
    if (m_open)
        Close();
}

void CHnmMovie::SoundTrack(int32_t track)
{
    m_soundTrack = track;
    m_flags &= 4;
    throw Ondrel::CHnmMovieException("CHnmMovie::SoundTrack : not supported");
}

void CHnmMovie::SetVolume(float volume)
{
    m_volume = volume;
    if (m_open)
        m_player->SetVolume(int32_t(volume * 100.0f));
}

void CHnmMovie::GetTextureCoords(float coords[4]) const { std::memcpy(coords, m_textureCoords, sizeof m_textureCoords); }

void CHnmMovie::Open(const char* path) { OpenPlayer(path, 0); }

void CHnmMovie::OpenMemory(std::vector<uint8_t> bytes)
{
    if (m_open)
        Close();
    m_memory = std::move(bytes);
    OpenPlayer(m_memory.data(), m_memory.size());
}

void CHnmMovie::OpenPlayer(const void* source, size_t bytes)
{
    if (m_open)
        Close();
    // The movie's sound, which paces its pictures, is a stream of the
    // engine's one sound library manager.
    auto player = std::make_unique<CHnmPlayer>();
    player->Init(CHnmPlayer::kVersion, 0, GetStaticSoundManager());
    if (bytes)
        player->SetSource(kHnmSourceMemory);
    if (!source || player->Open(source, kHnmOutputNone, bytes) != kHnmOk)
        throw Ondrel::CHnmMovieException("CHnmMovie::Open : error opening Hnm file");
    const HnmHeader& header = player->GetHeader();
    m_width = header.width;
    m_height = header.height;
    m_frameCount = header.frameCount;
    m_frameRate = player->GetFrameRate();
    // The frame surface stays locked while the movie is open: its pixels
    // do not move while the player's threads write them.
    try {
        auto surface = std::make_unique<CMipSurface>();
        surface->Create(m_width, m_height, CPixelFormat::kA8R8G8B8, 0, 1);
        surface->Lock(Ondrel::kSurfaceLockTarget);
        if (!surface->bits)
            throw std::bad_alloc();
        std::memset(surface->bits, 0, size_t(m_width) * m_height * 4);
        m_frameSurface = std::move(surface);
    } catch (const std::bad_alloc&) {
        player->Stop();
        throw Ondrel::CHnmMovieException("CHnmMovie::Open : error creating the frame surface");
    }
    m_player = std::move(player);
    m_newFrame = false;
    m_open = true;
}

void CHnmMovie::Close()
{
    if (!m_open)
        return;
    m_player->Stop();
    m_player.reset();
    m_frameEvent = nullptr;
    if (m_frameSurface) {
        m_frameSurface->flags &= Ondrel::kSurfaceUnlockMask;
        m_frameSurface->Unlock();
    }
    m_frameSurface.reset();
    m_memory.clear();
    m_flags = 0;
    m_frameRate = 0;
    m_volume = 1.0f;
    m_open = false;
    m_frameCount = 0;
    m_currentFrame = 0;
    m_state = kStopped;
    m_scaleMode = 0;
    m_background = 0;
}

int32_t CHnmMovie::Play()
{
    if (!m_open)
        return kHnmReadError;
    int32_t w = 1, h = 1;
    while (w < m_width)
        w *= 2;
    while (h < m_height)
        h *= 2;
    m_textureCoords[0] = m_textureCoords[1] = 0;
    m_textureCoords[2] = float(m_width) / float(w);
    m_textureCoords[3] = float(m_height) / float(h);
    m_frameEvent = m_player->CreateFrameEvent();
    m_lastPicture = Platform::TimeGetTime();
    const int32_t result = m_player->Start(m_frameSurface->bits, kHnmStartMemory, nullptr, 16,
                                           size_t(m_width) * m_height * 4);
    m_state = kPlaying;
    return result;
}

void CHnmMovie::Pause(bool pause)
{
    if (!m_open)
        return;
    if (pause) {
        m_player->Pause();
        m_state = kPaused;
    } else {
        m_player->Resume();
        m_state = kPlaying;
        m_lastPicture = Platform::TimeGetTime();
    }
}

void CHnmMovie::Stop()
{
    if (!m_open || m_state == kStopped)
        return;
    m_state = kStopped;
    m_player->Stop();
    m_frameEvent = nullptr;
}

// Waits for the next picture, at most a few frame periods; a player that has
// ended, or has given no picture for two seconds, is stopped. A player can end
// right after its last picture, before this frame's update: that picture is
// taken first and shown for one frame.
void CHnmMovie::Update()
{
    if (m_state == kPlaying && m_player) {
        if (m_player->IsPlaying()) {
            const uint32_t period = m_frameRate > 0 ? uint32_t(1000.0f / m_frameRate) : 66;
            const uint32_t now = Platform::TimeGetTime();
            if (m_frameEvent && m_frameEvent->Wait(period * kWaitPeriods))
                TakePicture();
            else if (Elapsed(m_lastPicture, now) >= kStallMilliseconds)
                Stop();
        } else if (m_player->GetFramesDecoded() > m_currentFrame) {
            TakePicture();
        } else {
            Stop();
        }
    }
    std::this_thread::yield();
}

void CHnmMovie::TakePicture()
{
    m_newFrame = true;
    m_currentFrame = m_player->GetFramesDecoded();
    m_lastPicture = Platform::TimeGetTime();
}

// The picture into target (pitch in bytes) at the layout of greenBits: from
// the decoder's planes for an XviD picture, else from the frame surface's
// 3-byte pixels.
bool CHnmMovie::ConvertPicture(uint8_t* target, int32_t pitchBytes, int32_t greenBits)
{
    const HnmXvidOutput& xvid = m_player->GetXvidOutput();
    if (xvid.plane[0] && xvid.colourSpace == XVID_CSP_PLANAR) {
        // The converter takes 4:2:0 pictures as one block: Y, then V, then U.
        xvid_gbl_convert_t convert{};
        convert.version = XVID_VERSION;
        convert.input.csp = XVID_CSP_YV12;
        convert.input.plane[0] = xvid.plane[0];
        convert.input.stride[0] = xvid.stride[0];
        convert.output.csp = XvidSpace(greenBits);
        convert.output.plane[0] = target;
        convert.output.stride[0] = pitchBytes;
        convert.width = m_width;
        convert.height = m_height;
        return xvid_global(nullptr, XVID_GBL_CONVERT, &convert, nullptr) >= 0;
    }
    const uint8_t* pixels = m_frameSurface->bits;
    const int32_t pitch = pitchBytes / (greenBits == 8 ? 4 : 2);
    if (greenBits == 8)
        ConvertRows24To32(pixels, target, m_width, m_height, pitch);
    else if (greenBits == 6)
        ConvertRows24To565Dithered(pixels, reinterpret_cast<uint16_t*>(target), m_width, m_height, pitch);
    else
        ConvertRows24To555Dithered(pixels, reinterpret_cast<uint16_t*>(target), m_width, m_height, pitch);
    return true;
}

int32_t CHnmMovie::UploadFrame(Ondrel::CSurface& target, const CViewport& rect, bool fillBorders)
{
    if (!m_frameSurface)
        return 0;
    if (m_currentFrame <= 0)
        return m_currentFrame;  // nothing before the first picture
    if (!m_newFrame)
        return 0;  // the last picture stays
    if (fillBorders)
        FillBorders(target, rect, m_background);
    int32_t result = 0;
    {
        Ondrel::CSurface::CScopedLock lock(target, Ondrel::kSurfaceLockTarget);
        const int32_t greenBits = MaskBitCount(target.format.Mask(1));
        const int32_t bytesPerPixel = target.BytesPerPixel();
        MovieClip clip;
        const bool known = (greenBits == 8 && bytesPerPixel == 4) || ((greenBits == 5 || greenBits == 6) &&
                                                                      bytesPerPixel == 2);
        if (known && target.bits && ClipMoviePicture(target, rect, m_width, m_height, clip)) {
            std::lock_guard<std::mutex> picture(m_player->PictureLock());
            if (clip.Whole(m_width, m_height) && target.pitch > 0) {
                ConvertPicture(target.PixelAt(clip.targetX, clip.targetY), int32_t(target.RowBytes()), greenBits);
            } else {
                // Only part of it is on the target: the whole picture first,
                // then the rows and columns that show.
                const size_t rowBytes = size_t(m_width) * bytesPerPixel;
                m_clipped.resize(rowBytes * m_height);
                ConvertPicture(m_clipped.data(), int32_t(rowBytes), greenBits);
                for (int32_t row = 0; row < clip.height; ++row)
                    std::memcpy(target.PixelAt(clip.targetX, clip.targetY + row),
                                m_clipped.data() + size_t(clip.sourceY + row) * rowBytes +
                                    size_t(clip.sourceX) * bytesPerPixel,
                                size_t(clip.width) * bytesPerPixel);
            }
        }
    }
    m_newFrame = false;
    return result;
}
