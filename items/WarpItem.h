#pragma once
#include "items/Item.h"

#include "engine3d/Camera.h"
#include "framework/3DVector.h"
#include "framework/Quaternion.h"
#include "framework/Viewport.h"

#include <array>

// Where a view turns the panorama camera: a rotation, a position and one
// further value, as a view item's parameter block holds them.
struct ViewTarget {
    CQuaternion rotation;
    C3DVector position;
    int32_t extra = 0;
};

// The cube panorama of a scene. The panorama camera, the target node of its
// moves and its screen rectangles are shared by every panorama.
class CWarpItem : public CItem {
public:
    static constexpr int kFaces = 6;
    static constexpr int kFrameCounters = 10;

    explicit CWarpItem(std::string name) : CItem(std::move(name), kWarp) {}

    static bool RegisterLoader();
    // Rectangles in fractions of the screen: left, right, top, bottom.
    static void SetCameraScreen(float left, float right, float top, float bottom);
    static void SetDeadScreen(float left, float right, float top, float bottom);
    static const std::array<float, 4>& GetCameraScreen() { return s_cameraScreen; }
    static const std::array<float, 4>& GetDeadScreen() { return s_deadScreen; }
    // Frees the six face surfaces and the panorama buffer.
    static void ReleaseFaces() {}

    static CCamera& GetPanoramaCamera();
    // The node camera moves head for.
    static CFrame& GetTargetNode();
    // Turns the panorama camera towards target, at once or smoothly.
    static bool CenterCameraOn(const ViewTarget& target, bool smooth);

    bool IsSmoothMoveRunning() const { return m_smoothMoveRunning; }
    void SetSmoothMoveRunning(bool running) { m_smoothMoveRunning = running; }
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
    static inline std::array<float, 4> s_cameraScreen{};
    static inline std::array<float, 4> s_deadScreen{};

    bool m_smoothMoveRunning = false;
    std::array<CViewport, kFaces> m_faceRects{};
    std::array<uint32_t, kFrameCounters> m_frameCounters{};
};
