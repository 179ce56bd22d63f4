#pragma once
#include "framework/Viewport.h"
#include "items/Item.h"

#include <cstdint>
#include <memory>
#include <string>

class CMovie;
class CSubtitle;
class CTxtItem;

// The movie item: one movie played over the screen, its picture drawn each
// engine frame where the item sits (centred for a position of -1), with the
// borders in the background colour and the subtitle line of the movie time.
// States: 3 new, 0 stopped, 1 playing, 2 ended.
class CVideoItem : public CItem {
public:
    static constexpr uint8_t kStopped = 0;
    static constexpr uint8_t kPlaying = 1;
    static constexpr uint8_t kEnded = 2;
    static constexpr uint8_t kNew = 3;
    // Names of this length or more are refused.
    static constexpr size_t kMaxName = 260;
    static constexpr int32_t kEndTransition = 35;

    CVideoItem();
    ~CVideoItem() override;

    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;

    // False for a null window or file, a size not above 0, a file the file
    // manager does not find; the movie's exception when it cannot be played.
    bool Create(const char* name, void* window, const char* file, float x, float y, float width, float height,
                bool showSubtitles, bool fillBorders);
    uint8_t GetState() const { return m_state; }
    void SetBackgroundColor(uint32_t argb);
    bool Play();
    bool Stop();

    // The subtitles to show: the given object (kept by the caller) or one of
    // the item's own read from file; shown through textItem (the core's
    // subtitle item when null).
    bool SetSubtitles(const char* file, int32_t ignored, CSubtitle* subtitles, CTxtItem* textItem);
    void ReleaseSubtitles();
    void SetSubtitleBaseTime(float base) { m_subtitleBaseTime = base; }

    CMovie* GetMovie() const { return m_movie.get(); }
    CSubtitle* GetSubtitles() const { return m_subtitles; }
    // The screen rectangle the picture goes to (inclusive pixels).
    CViewport PictureRect() const;

private:
    std::unique_ptr<CMovie> m_movie;
    CSubtitle* m_subtitles = nullptr;
    bool m_ownsSubtitles = false;
    CTxtItem* m_subtitleText = nullptr;
    std::string m_fileName;
    void* m_window = nullptr;
    uint8_t m_state = kNew;
    bool m_showSubtitles = false;
    bool m_fillBorders = true;
    float m_subtitleBaseTime = 100.0f;
};
