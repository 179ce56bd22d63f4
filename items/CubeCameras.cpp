/*
 * Turns a single camera to the faces of a cube and finds which face pixel lies under a screen
 * point of another camera. SelectFace remembers the current face and takes its rotation from a
 * shared table. ScreenToFace tries the faces through SelectFace, so it changes where the camera
 * looks.
 */
#include "items/CubeCameras.h"

#include "framework/FloatToInt.h"

#include <numbers>

namespace {

// A little wider than 90 degrees, so that neighbouring faces overlap by a pixel.
constexpr float kFaceFieldOfView = std::numbers::pi_v<float> * 0.50124586f;
constexpr float kUnprojectDepth = 0.0001f;  // 1 / depth: a point 10,000 units away

// The order is the face numbering. The up and down faces look along the y axis, where kUp would be
// parallel to the view, so they take a z direction as up.
std::array<CQuaternion, CCubeCameras::kFaceCount> MakeFaceRotations()
{
    const C3DVector kUp(0, -1, 0);
    return {CQuaternion::LookAt(C3DVector(0, 0, 1), kUp),  CQuaternion::LookAt(C3DVector(0, 0, -1), kUp),
            CQuaternion::LookAt(C3DVector(0, -1, 0), C3DVector(0, 0, -1)),
            CQuaternion::LookAt(C3DVector(0, 1, 0), C3DVector(0, 0, 1)),
            CQuaternion::LookAt(C3DVector(-1, 0, 0), kUp), CQuaternion::LookAt(C3DVector(1, 0, 0), kUp)};
}

}  // namespace

const CQuaternion& CCubeCameras::FaceRotation(int32_t face)
{
    // Built on the first call and shared by every instance; face is not checked here and must be 0
    // to 5.
    static const auto rotations = MakeFaceRotations();
    return rotations[size_t(face)];
}

CCubeCameras::CCubeCameras(int32_t faceSize) : m_faceSize(faceSize)
{
    const float size = float(faceSize);
    m_camera.SetViewportOrigin(size * 0.5f, size * 0.5f);
    // The rectangle's edges are inclusive: a face of 512 has its origin at 256 and its last pixel
    // at 511.
    m_camera.SetViewportRect(CViewport(0, 0, faceSize - 1, faceSize - 1));
    m_camera.SetProjection(kFaceFieldOfView, faceSize, faceSize, faceSize, faceSize);
    m_camera.SetNear(1.0f);
}

CCamera& CCubeCameras::SelectFace(int32_t face)
{
    // A face out of range leaves the camera as it was.
    if (face != m_currentFace && face >= 0 && face < kFaceCount) {
        m_camera.Node().SetRotation(CFrame::Root(), FaceRotation(face));
        m_currentFace = face;
    }
    return m_camera;
}

CCubeCameras::FacePoint CCubeCameras::ScreenToFace(const CCamera& viewer, int32_t x, int32_t y)
{
    const C3DVector onView = viewer.Unproject(C3DVector(float(x), float(y), kUnprojectDepth));
    const C3DVector world = viewer.Node().ToWorld(onView);
    for (int32_t face = 0; face < kFaceCount; ++face) {
        CCamera& camera = SelectFace(face);
        const C3DVector local = camera.Node().FromWorld(world);
        // Points behind the camera or within its near distance are dropped before projecting, as
        // the division by depth could land them inside the picture.
        if (local.z <= camera.NearDistance())
            continue;
        const C3DVector screen = camera.ProjectToScreen(local);
        const int32_t faceX = FloatToInt<int32_t>(screen.x);
        const int32_t faceY = FloatToInt<int32_t>(screen.y);
        const CViewport& bounds = camera.Viewport();
        // Where faces overlap, the lowest face number wins.
        if (faceX >= bounds.left && faceX <= bounds.right && faceY >= bounds.top && faceY <= bounds.bottom)
            return {faceX, faceY, face};
    }
    return {x, y, -1};
}
