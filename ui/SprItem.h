#pragma once
#include "framework/Viewport.h"
#include "items/Item.h"
#include "items/Spr.h"

#include <cstdint>
#include <string>

// A sprite played frame by frame at a fixed period: the mouse cursors and the
// sprites of pages and screens. Its position is the sprite's reference point
// in screen fractions.
class CSprItem : public CItem {
public:
    CSprItem() : CItem("", kSprite) {}

    // Loads the sprite; the frames advance every framePeriod milliseconds
    // when the period is at least 1 and the sprite has two frames or more.
    // The flag and export arguments are not used by the engine.
    bool Create(const char* name, const char* spriteFile, int32_t framePeriod, float x, float y,
                float referenceWidth, float referenceHeight, int32_t flag, int32_t exportFlag);
    void Update(int32_t time) override;
    void OnPaint() override;
    void Release() override;

    // The pixels the current frame covers on the target.
    CViewport BuildZone();

    // The file the sprite came from; "" when none was loaded.
    const std::string& GetSpriteFile() const { return m_spr.GetFileName(); }
    int32_t GetFrameCount() const { return m_spr.GetNb(); }
    int32_t GetCurrentFrame() const { return m_frame; }
    void SetCurrentFrame(int32_t frame);
    bool IsLooping() const { return m_loop; }
    // Without the loop the animation stops on its last frame.
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsAnimated() const { return m_animated; }
    // Switches the frame animation of an item that can animate (a frame
    // period of at least 1 and two frames or more); others stay still.
    void SetAnimated(bool animated);
    // Back to the first frame, its period counted from the next update.
    void RestartAnimation();

private:
    int32_t PixelX() const;
    int32_t PixelY() const;

    CSpr m_spr;
    int32_t m_period = 0;
    int32_t m_frame = 0;
    int32_t m_frameStart = -1;
    bool m_loop = true;
    bool m_animated = false;
};
