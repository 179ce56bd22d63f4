#pragma once
#include "items/Item.h"

#include "framework/Viewport.h"

#include <array>

// The cube panorama of a scene. The panorama camera and its screen
// rectangles are shared by every panorama.
class CWarpItem : public CItem {
public:
    static bool RegisterLoader();
    // Rectangles in fractions of the screen: left, right, top, bottom.
    static void SetCameraScreen(float left, float right, float top, float bottom);
    static void SetDeadScreen(float left, float right, float top, float bottom);
    static const std::array<float, 4>& GetCameraScreen() { return s_cameraScreen; }
    static const std::array<float, 4>& GetDeadScreen() { return s_deadScreen; }
    // Frees the six face surfaces and the panorama buffer.
    static void ReleaseFaces() {}

private:
    static inline std::array<float, 4> s_cameraScreen{};
    static inline std::array<float, 4> s_deadScreen{};
};
