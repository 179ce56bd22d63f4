#pragma once
#include "items/Item.h"

#include "framework/3DVector.h"

#include <array>
#include <string>

class CItemScene;
class CSceneItem;

// The invisible clickable area of a scene: a quadrilateral over the scene's
// background that sets the cursor while hovered, tells its script when the
// mouse enters and leaves it, and on a click lets the script decide or takes
// the player to its target place.
//
// Over a panorama the corners are directions around the viewpoint in world
// coordinates; over a fixed view their x and y are screen pixels.
class CZoneItem : public CItem {
public:
    // The key of a hovered zone is this prefix and the zone's name.
    static constexpr const char* kKeyPrefix = "ZCN";
    // The text of a target scene that is not known.
    static constexpr const char* kUnknownScene = "unknow";
    static constexpr int32_t kZoneCursor = 9;
    static constexpr int32_t kUnknownTargetCursor = 8;

    CZoneItem() : CItem(kZone) {}

    static bool RegisterLoader();
    // Hover cursor and clicks of every zone; on by default.
    static void SetInteractive(bool interactive) { s_interactive = interactive; }
    static bool IsInteractive() { return s_interactive; }
    // Zones whose target scene is not known get a cursor of their own.
    static void SetMarkUnknownTargets(bool mark) { s_allZonesNormal = !mark; }
    static bool IsMarkingUnknownTargets() { return !s_allZonesNormal; }

    // Forgets the corners: the zone never hits again.
    void Release() override;
    void OnPaint() override {}
    void Update(int32_t time) override;
    bool Create(const std::string& name, const std::array<C3DVector, 4>& corners, const std::string& decor,
                const std::string& scene, const std::string& view, bool transition, const std::string& transitionView,
                const std::string& transitionVideo);
    // x, y: the mouse in screen pixels.
    bool HitTest(int32_t x, int32_t y) const;

    void SetBackground(CSceneItem* background) { m_background = background; }
    void SetScene(CItemScene* scene) { m_scene = scene; }
    const std::string& GetTargetDecor() const { return m_targetDecor; }
    const std::string& GetTargetScene() const { return m_targetScene; }
    const std::string& GetTargetView() const { return m_targetView; }
    std::string GetKey() const { return kKeyPrefix + GetName(); }

private:
    bool HitTestPanorama(int32_t x, int32_t y) const;
    bool HitTestScreen(int32_t x, int32_t y) const;
    int32_t HoverCursor() const;
    void ChooseCursor() const;
    void Click();
    // The mouse came from another item: its leave goes to this zone's script.
    void LeavePrevious(std::string& hoveredKey) const;
    void LeaveIfHovered() const;

    static inline bool s_interactive = true;
    static inline bool s_allZonesNormal = true;

    std::array<C3DVector, 4> m_corners{};
    bool m_hasCorners = false;
    CSceneItem* m_background = nullptr;
    std::string m_targetDecor;
    std::string m_targetScene;
    std::string m_targetView;
    bool m_transition = false;
    std::string m_transitionView;
    std::string m_transitionVideo;
    CItemScene* m_scene = nullptr;
};
