#pragma once
#include "ui/Widget.h"

#include <cstdint>

class CSprItem;

// The frame of an object shown over the game: in hold mode the object in
// the hand inside its frame, in take mode the object just taken, fading in
// over the first second and out over the last of three. The object is one
// of the core's global items, which the frame shows but never owns.
class CHeldObjectFrame : public CWidget {
public:
    static constexpr int32_t kShowTime = 3000;
    static constexpr int32_t kOpaqueLevel = 31;

    CHeldObjectFrame(const char* name, float x, float y, float width, float height, int32_t placement,
                     int32_t textId, bool resizable, bool outline);
    ~CHeldObjectFrame() override;

    void Draw() override;
    void Update(int32_t time) override;

    // Starts the frame on an object (null shows nothing) and makes it visible.
    void Start(CItem* object, bool holdMode);
    // Back to idle: no object, level 0; the visibility is kept.
    void Reset();

    bool IsHoldMode() const { return m_holdMode; }
    bool IsIdle() const { return m_idle; }
    bool IsShown() const { return m_shown; }
    int32_t GetCountdown() const { return m_countdown; }
    int32_t GetLevel() const { return m_level; }
    CSprItem* GetHoldSprite() const { return m_holdSprite; }
    CSprItem* GetTakeSprite() const { return m_takeSprite; }

private:
    CSprItem* MakeSprite(const char* suffix, const char* file);
    void LetGoOf(const CItem* item);

    int32_t m_lastUpdate = 0;
    int32_t m_countdown = 0;
    int32_t m_level = 0;
    bool m_shown = false;
    bool m_idle = true;
    CSprItem* m_holdSprite = nullptr;
    CSprItem* m_takeSprite = nullptr;
    bool m_holdMode = false;
    class CCore* m_spriteOwner = nullptr;
    bool m_spritesGlobal = false;
    // Its frame sprites are global items: one deleted elsewhere is gone.
    CItemHolder m_spriteHolder{[this](const CItem* item) { LetGoOf(item); }};
};
