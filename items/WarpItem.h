#pragma once
#include "items/PanoramaLook.h"
#include "items/SceneItem.h"

#include "engine3d/Camera.h"
#include "framework/Viewport.h"

#include <array>

// The cube panorama of a scene. The panorama camera, the target node of its
// moves and its screen rectangles are shared by every panorama.
class CWarpItem : public CSceneItem {
public:
    static constexpr int kFaces = 6;
    static constexpr int kFrameCounters = 10;

    explicit CWarpItem(std::string name) : CSceneItem(std::move(name), kWarp) {}

    static bool RegisterLoader();
    // Rectangles in fractions of the screen: left, right, top, bottom.
    static void SetCameraScreen(float left, float right, float top, float bottom);
    static void SetDeadScreen(float left, float right, float top, float bottom);
    static std::array<float, 4> GetCameraScreen();
    static std::array<float, 4> GetDeadScreen();
    // The panorama camera, its settings and effects, shared by every panorama.
    static CPanoramaLook& Look();
    // Frees the six face surfaces and the panorama buffer.
    static void ReleaseFaces() {}

    static CCamera& GetPanoramaCamera();
    // The node camera moves head for.
    static CFrame& GetTargetNode();
    // Turns the panorama camera towards target, at once or smoothly.
    static bool CenterCameraOn(const ViewTarget& target, bool smooth);

    void Release() override { CItem::Release(); }
    void OnPaint() override {}
    void Update(int32_t time) override { CItem::Update(time); }
    bool IsInside(float x, float y) const override { return CItem::IsInside(x, y); }
    void Refresh() override {}

    bool IsSmoothMoveRunning() const { return Look().IsSmoothMoveRunning(); }
    // The screen rectangle each cube face covers, filled by the scene.
    std::array<CViewport, kFaces>& FaceRects() { return m_faceRects; }
    // Per-frame counters of the hardware drawing.
    std::array<uint32_t, kFrameCounters>& FrameCounters() { return m_frameCounters; }
    // Places the six face cameras at the panorama camera and stores the
    // screen rectangle each face covers.
    virtual void UpdateFaceRects() {}
    // The software drawing: the visible tiles of the six faces, collected
    // before the sprites are drawn and copied to the screen after them.
    virtual void CollectVisibleTiles() {}
    virtual void CopyVisibleTiles() {}

private:
    std::array<CViewport, kFaces> m_faceRects{};
    std::array<uint32_t, kFrameCounters> m_frameCounters{};
};
