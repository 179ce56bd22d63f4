#pragma once
#include "engine3d/Camera.h"
#include "framework/Quaternion.h"

#include <array>
#include <cstdint>

// The six cameras that look through the faces of a cube panorama, one camera
// turned to each face in turn. Face k's picture is what camera k sees, row 0
// at the top: 0 front (+z), 1 back (-z), 2 up (-y), 3 down (+y), 4 left (-x),
// 5 right (+x); the engine's y axis points down.
class CCubeCameras {
public:
    static constexpr int32_t kFaceCount = 6;

    struct FacePoint {
        int32_t x = 0;
        int32_t y = 0;
        int32_t face = -1;
    };

    explicit CCubeCameras(int32_t faceSize);

    // Turns the camera to face k (only when it is not already there).
    CCamera& SelectFace(int32_t face);
    // The face, and the pixel on it, that shows screen point (x, y) of the
    // viewing camera; face -1 and the point itself when no face shows it.
    FacePoint ScreenToFace(const CCamera& viewer, int32_t x, int32_t y);

    static const CQuaternion& FaceRotation(int32_t face);
    int32_t GetFaceSize() const { return m_faceSize; }
    int32_t GetCurrentFace() const { return m_currentFace; }
    CCamera& GetCamera() { return m_camera; }

private:
    int32_t m_faceSize;
    CCamera m_camera;
    int32_t m_currentFace = -1;
};
