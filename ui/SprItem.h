#pragma once
#include "framework/Viewport.h"
#include "items/Item.h"
#include "items/Spr.h"

#include <cstdint>
#include <memory>
#include <string>

// A sprite played frame by frame at a fixed period: backgrounds, icons,
// button faces, the mouse cursors. Its position is the sprite's reference
// point in screen fractions; its size is the frame's pixel size over the
// reference size the sprite was drawn for. Clones share their source's
// sprite: whichever of them goes last frees it.
class CSprItem : public CItem {
public:
    CSprItem() : CItem("", kSprite) {}
    ~CSprItem() override;

    // Loads the sprite; the frames advance every framePeriod milliseconds
    // when the period is at least 1 and the sprite has two frames or more.
    // With exportZone the bounding rectangle is the sprite's own zone from
    // the start. A second Create replaces the sprite.
    bool Create(const char* name, const char* spriteFile, int32_t framePeriod, float x, float y,
                int32_t referenceWidth, int32_t referenceHeight, int32_t unused, bool exportZone);
    // A new item at (x, y) showing this item's sprite in the same state;
    // null when it cannot be made.
    CSprItem* Create(const char* name, float x, float y);

    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    bool IsInside(float x, float y) const override;
    void SetPosition(float x, float y) override;
    float GetWidth() const override;
    float GetHeight() const override;
    float GetMaxWidth() const override;
    float GetMaxHeight() const override;
    // Gives up the sprite before a display reset and loads it again after.
    void Invalidate() override;
    void Refresh() override;

    // The pixels the current frame covers on the target.
    CViewport BuildZone();

    // Only an item with a frame period can be animated.
    void SetAnimated(bool animated);
    void SetTransparency(int32_t level);
    // The sprite's level; opaque without a sprite.
    int32_t GetTransparency() const { return m_sprite ? m_sprite->GetTransparency() : CSpr::kOpaque; }
    // With false every frame is drawn with its corner at the item's position.
    void UseExportCoordinate(bool use);

    // The file the sprite came from; "" when none was loaded.
    const std::string& GetSpriteFile() const { return m_file; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetCurrentFrame() const { return m_frame; }
    // Frames outside the sprite are ignored.
    void SetCurrentFrame(int32_t frame);
    bool IsLooping() const { return m_loop; }
    // Without the loop the animation stops on its end frame.
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsReversed() const { return m_reverse; }
    void SetReverse(bool reverse) { m_reverse = reverse; }
    void SetPixelHitTest(bool on) { m_pixelHitTest = on; }
    bool IsAnimated() const { return m_animated; }
    int32_t GetFramePeriod() const { return m_period; }
    // Milliseconds before the next frame; -1 until the next update arms it.
    int32_t GetTimeToNextFrame() const { return m_timeToNext; }
    // Back to the first frame, its period counted from the next update.
    void RestartAnimation();
    bool HasSprite() const { return m_sprite != nullptr; }
    bool SharesSpriteWith(const CSprItem& other) const { return m_sprite && m_sprite == other.m_sprite; }
    const std::string& GetFile() const { return m_file; }
    bool IsMouseInside() const { return m_mouseInside; }

protected:
    int32_t PixelX() const;
    int32_t PixelY() const;

private:
    void RectFromZone();
    void AdvanceFrames(int64_t steps);
    float FrameFraction(int32_t frame, bool height) const;
    void NotifyMouse();

    std::shared_ptr<CSpr> m_sprite;
    bool m_exportZone = false;
    int32_t m_period = 0;
    int32_t m_frameCount = 0;
    int32_t m_frame = 0;
    int32_t m_timeToNext = -1;
    bool m_animated = true;
    bool m_pixelHitTest = false;
    bool m_loop = true;
    int32_t m_referenceWidth = 0;
    int32_t m_referenceHeight = 0;
    std::string m_file;
    bool m_mouseInside = false;
    bool m_reverse = false;
};

// The core's cursor: a sprite item drawn last, above everything.
class CCursorItem : public CSprItem {
public:
    CCursorItem() = default;
};
