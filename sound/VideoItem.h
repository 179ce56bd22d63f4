#pragma once
#include "items/Item.h"

#include <cstdint>

class CTxtItem;

// The movie item: one HNM movie played over the scene. Until the movie player
// is built, a movie that exists plays no picture and ends at once.
class CVideoItem : public CItem {
public:
    // What GetState answers.
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kEnded = 2;

    CVideoItem() : CItem("", kVideo) {}
    using CItem::CItem;
    // False when the movie file cannot be opened.
    bool Create(const char* name, void* window, const char* file, float x, float y, float width, float height,
                bool withSound, bool scaled);
    bool Play();
    // Stops the movie and its sound.
    void Stop() { m_playing = false; }
    int32_t GetState() const { return m_playing ? kEnded : 0; }
    void SetBackgroundColour(uint32_t colour) { m_background = colour; }
    uint32_t GetBackgroundColour() const { return m_background; }
    void SetSubtitles(const char*, bool, bool, CTxtItem*) {}
    void SetSubtitleBaseTime(float time) { m_subtitleBaseTime = time; }

private:
    bool m_created = false;
    bool m_playing = false;
    uint32_t m_background = 0xFF000000;
    float m_subtitleBaseTime = 100.0f;
};
