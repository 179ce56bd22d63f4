/*
 * Shows a movie as a screen item. Create opens it and works out its place, Play and Stop drive it,
 * Update advances it, and OnPaint draws the frame with its subtitle. OnPaint also notices that the
 * movie has stopped, starts the end transition and marks the item as ended. Without a movie, Play
 * and Stop fail and set the ended state.
 */
#include "sound/VideoItem.h"

#include "core/Core.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "sound/HnmMovie.h"
#include "sound/SubtitleDisplay.h"
#include "ui/TxtItem.h"

#include <cstring>

CVideoItem::CVideoItem() : CItem("", kVideo) {}

CVideoItem::~CVideoItem()
{
    CVideoItem::Release();
    // Random numbers drawn after the item is gone follow from the clock, not from an earlier seed.
    Platform::SeedRandom(Platform::TimeGetTime());
}

void CVideoItem::Release()
{
    m_movie.reset();
    ReleaseSubtitles();
}

void CVideoItem::ReleaseSubtitles()
{
    // Only an object made by SetSubtitles is deleted. Clearing the pointer and the flag makes a
    // second call harmless.
    if (m_ownsSubtitles)
        delete m_subtitles;
    m_subtitles = nullptr;
    m_ownsSubtitles = false;
    m_subtitleText = nullptr;
}

bool CVideoItem::Create(const char* name, void* window, const char* file, float x, float y, float width,
                        float height, bool showSubtitles, bool fillBorders)
{
    // Written as a negated comparison so that a NaN size is refused too.
    if (!window || !file || !(width > 0.0f) || !(height > 0.0f))
        return false;
    // These checks come before Release, so a refused call leaves the current movie in place.
    if (std::strlen(file) >= kMaxName || (name && std::strlen(name) >= kMaxName))
        return false;
    m_fillBorders = fillBorders;
    Release();
    m_fileName = file;
    m_window = window;
    // Held locally until it is open: an early return or an exception destroys it and leaves the
    // item without a movie.
    auto movie = std::make_unique<CHnmMovie>();
    movie->SetSoundTrackValue(1);
    CCore* core = GetCore();
    if (!core)
        return false;
    CFileManager& files = core->GetFileManager();
    std::string path;
    if (files.GetRealPath(path, file)) {
        movie->Open(path.c_str());
    } else {
        // A movie inside an archive is played from its bytes.
        std::vector<uint8_t> bytes;
        if (!files.ReadWholeFile(file, bytes))
            return false;
        movie->OpenMemory(std::move(bytes));
    }
    int32_t screenWidth = 0, screenHeight = 0;
    CMovie::ScreenSize(screenWidth, screenHeight);
    // The item's size comes from the movie, as a fraction of the screen: 640 pixels on a 1280 wide
    // screen give 0.5, and centring then puts x at 0.25.
    const float itemWidth = float(movie->GetWidth()) / float(screenWidth);
    const float itemHeight = float(movie->GetHeight()) / float(screenHeight);
    if (x == -1.0f)
        x = (1.0f - itemWidth) * 0.5f;
    if (y == -1.0f)
        y = (1.0f - itemHeight) * 0.5f;
    m_movie = std::move(movie);
    if (!Init(name ? name : "", x, y, itemWidth, itemHeight))
        return false;
    m_state = kStopped;
    m_showSubtitles = showSubtitles;
    return true;
}

void CVideoItem::SetBackgroundColor(uint32_t argb)
{
    if (m_movie)
        m_movie->SetBackgroundColor(argb);
}

bool CVideoItem::Play()
{
    if (!m_movie) {
        m_state = kEnded;
        return false;
    }
    if (m_subtitles)
        m_subtitles->Rewind();
    m_movie->Play();
    m_state = kPlaying;
    return true;
}

bool CVideoItem::Stop()
{
    if (!m_movie) {
        m_state = kEnded;
        return false;
    }
    m_movie->Stop();
    m_state = kStopped;
    int32_t screenWidth = 0, screenHeight = 0;
    CMovie::ScreenSize(screenWidth, screenHeight);
    // At 640x480 or below the scaling surface is kept; at 800x600 it is released.
    if (screenWidth > 640 || screenHeight > 480)
        m_movie->GetScalingSurface().Release();
    return true;
}

bool CVideoItem::SetSubtitles(const char* file, int32_t, CSubtitle* subtitles, CTxtItem* textItem)
{
    ReleaseSubtitles();
    if (subtitles) {
        // The ownership flag stays false here, so the caller's object is never deleted by the
        // item, though its entries are replaced by the file's.
        m_subtitles = subtitles;
    } else {
        m_subtitles = new (std::nothrow) CSubtitleDisplay();
        if (!m_subtitles)
            return false;
        m_ownsSubtitles = true;
    }
    CCore* core = GetCore();
    m_subtitleText = textItem ? textItem : core ? core->GetSubtitleItem() : nullptr;
    // The base must be set before ReadFile, because the times are converted while the file is
    // parsed. A later SetSubtitleBaseTime does not change entries already read.
    m_subtitles->SetTimeBase(m_subtitleBaseTime);
    m_subtitles->ReadFile(file);
    return true;
}

void CVideoItem::Update(int32_t time)
{
    CItem::Update(time);
    if (m_movie)
        m_movie->Update();
}

CViewport CVideoItem::PictureRect() const
{
    int32_t w = 0, h = 0;
    CMovie::ScreenSize(w, h);
    const float x = GetX(), y = GetY();
    // The left edge is rounded and the right edge is the last pixel inside: on a 640 wide screen,
    // x 0.25 and width 0.5 give 160 to 479, which is 320 pixels.
    return CViewport(int32_t(float(w) * x + 0.5f), int32_t(float(h) * y + 0.5f), int32_t((x + GetWidth()) * float(w)) - 1,
                     int32_t((y + GetHeight()) * float(h)) - 1);
}

void CVideoItem::OnPaint()
{
    if (!m_movie)
        return;
    // The movie's own state decides, not m_state, and it is tested before the upload so that a
    // stopped movie draws no frame.
    if (m_movie->GetState() == CMovie::kStopped) {
        if (CCore* core = GetCore())
            core->StartTransition(kEndTransition);
        m_state = kEnded;
        return;
    }
    if (Ondrel::CSurface* target = GetTarget())
        m_movie->UploadFrame(*target, PictureRect(), m_fillBorders);
    m_state = kPlaying;
    if (m_showSubtitles && m_subtitles) {
        const std::string text = m_subtitles->GetText(m_movie->GetTime());
        // An empty text paints nothing, so the line disappears between entries.
        if (!text.empty() && m_subtitleText) {
            m_subtitleText->SetText(text.c_str());
            m_subtitleText->OnPaint();
        }
    }
}
