#pragma once
#include "items/Item.h"

#include "framework/Frame.h"

#include <string>

class CDecor;

// What a decor keeps of a sprite-world item's animation between two scenes.
struct SpwAnimState {
    std::string animation;
    int32_t phase = 0;
    int32_t frame = 0;
};

// A sprite-world item of a scene: an animated sprite world (".SPW") or a
// movie, placed in the world by its transform node.
class CSpwItem : public CItem {
public:
    // Content kinds: a sprite-world file, or anything else (a movie).
    static constexpr int32_t kSpriteWorld = 0;
    static constexpr int32_t kMovie = 1;

    // file names the item's sprite-world or movie file.
    CSpwItem(std::string name, std::string file);

    static bool RegisterLoader();
    // Hover cursor and clicks of every sprite-world item; on by default.
    static void SetInteractive(bool interactive) { s_interactive = interactive; }
    static bool IsInteractive() { return s_interactive; }
    // Frees the sprite library's decompressed frames.
    static void FlushComp() {}

    int32_t GetContentKind() const { return m_contentKind; }
    const std::string& GetFile() const { return m_file; }
    CFrame& Node() { return m_node; }
    const CFrame& Node() const { return m_node; }
    bool IsAnimPaused() const { return m_animPaused; }
    void SetAnimPaused(bool paused) { m_animPaused = paused; }

    // From the file name without folder and extension: its first two
    // characters and the one at index 3.
    void GetStateKey(std::string& first, std::string& second) const;
    std::string GetStateKey() const;
    // Keeps the current animation in the decor's saved states, under the key.
    void SaveAnimState(CDecor& decor) const;
    // False when the decor keeps nothing under the item's key.
    bool RestoreAnimState(CDecor& decor);

    bool PlayAnim(const char* animation, int32_t frame, int32_t flag);
    bool PlayAnimNoTimeReset(const char* animation, int32_t frame, int32_t flag);
    int32_t StopAnim();
    const std::string& GetCurrentAnim() const { return m_animation.animation; }

private:
    static inline bool s_interactive = true;

    std::string m_file;
    int32_t m_contentKind = kSpriteWorld;
    CFrame m_node;
    bool m_animPaused = false;
    SpwAnimState m_animation;
};
