#pragma once
#include <cstdint>
#include <string>

#include "engine3d/DbCameraRecord.h"
#include "engine3d/Matrix4.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/RelativeTransform.h"
#include "engine3d/ScreenRect.h"
#include "framework/3DVector.h"
#include "framework/Frame.h"
#include "framework/Vector4.h"
#include "framework/Viewport.h"

// A pinhole camera placed by its transform node. Camera space has x to the
// right, y downwards and z forwards (depth, positive in front); the camera
// looks along its node's +z axis. Every setter refreshes the derived focal
// lengths and frustum at once.
//
// The camera owns a transform node, so it must stay where it was built
// (see CFrame); a copy gets a node of its own beside the original's.
class CCamera {
public:
    // Projection modes; only the low four bits of the mode are read.
    enum : uint32_t {
        kPerspective = 1,  // focal lengths in pixels
        kParallel = 2,     // focal lengths in units of the view
        kEyeProjection = 4,  // from an eye point onto the camera's z = 0 plane
        kEyeProjectionFixedFar = 8,
    };

    // Outcodes: a side bit says a point lies beyond that side, or a volume
    // crosses it; kOutside comes alone.
    enum : uint32_t {
        kOutLeft = 1,
        kOutTop = 2,
        kOutRight = 4,
        kOutBottom = 8,
        kOutNear = 16,
        kOutFar = 32,
        kOutside = 64,
    };

    // 76 degrees, 640 x 480 for a 4:3 display, near 1, far 32000.
    CCamera();

    void SetProjection(float fov, int32_t width, int32_t height, int32_t aspectX, int32_t aspectY);
    void SetProjectionMode(uint32_t mode);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetAspectX(int32_t aspectX);
    void SetAspectY(int32_t aspectY);
    void SetViewportRect(const CViewport& viewport);
    void SetNear(float distance);  // at least 1.0
    void SetFar(float distance);
    void SetViewportOrigin(float x, float y);
    void SetFocalLengths(float focalX, float focalY);
    void SetEyePoint(const C3DVector& eye);
    void SetName(const std::string& name) { m_name = name; }
    // For the mirror drawing: left and right exchanged in the projection.
    void SetMirrored(bool mirrored) { m_mirrored = mirrored; }
    // An oblique near plane (a, b, c, d) in camera space replaces the near plane.
    void SetClipPlane(const CVector4& plane, bool use);

    void UpdateFocals();
    void UpdateFrustum();

    // For depth 0..1; camera y points down, clip y up.
    CMatrix4 GetProjectionMatrix() const;
    // Screen x, y in pixels and 1 / depth; zeros in an unknown mode.
    C3DVector ProjectToScreen(const C3DVector& p) const;
    // The camera-space point whose projection is (x, y, 1 / depth).
    C3DVector Unproject(const C3DVector& screen) const;

    uint32_t ClassifyPoint(const C3DVector& p) const;
    uint32_t ClassifySphere(const C3DVector& centre, float radius) const;
    // placement: the box's node in the camera node's space (full mode).
    uint32_t ClassifyBox(const CRelativeTransform& placement, const COrientedBox& box) const;
    uint32_t ClassifyNodeBox(const CFrame& node, const COrientedBox& box) const;
    // The sphere around the axis box (min, max) of node's space.
    uint32_t ClassifyNodeBounds(const CFrame& node, const C3DVector& min, const C3DVector& max) const;

    // The part of a's viewport that b shows, in a's screen pixels; not
    // visible (all zero) when b shows nothing of it.
    static CScreenRect ScreenRectOf(const CCamera& a, const CCamera& b);

    // Field of view, near, far, world placement and name of a database camera;
    // the size and aspect stay.
    static void FromDbCamera(const DbCameraRecord& record, CCamera& camera);

    CFrame& Node() { return m_node; }
    const CFrame& Node() const { return m_node; }
    const std::string& Name() const { return m_name; }
    uint32_t Mode() const { return m_mode; }
    float Fov() const { return m_fov; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t AspectX() const { return m_aspectX; }
    int32_t AspectY() const { return m_aspectY; }
    const CViewport& Viewport() const { return m_viewport; }
    float FocalX() const { return m_focalX; }
    float FocalY() const { return m_focalY; }
    float CenterX() const { return m_centerX; }
    float CenterY() const { return m_centerY; }
    float NearDistance() const { return m_nearDist; }
    float FarDistance() const { return m_farDist; }
    float DepthScale() const { return m_depthScale; }
    float DepthOffset() const { return m_depthOffset; }
    const C3DVector& EyePoint() const { return m_eyePoint; }
    // The viewport edges at depth 1, perspective mode only.
    float WindowLeft() const { return m_windowLeft; }
    float WindowTop() const { return m_windowTop; }
    float WindowRight() const { return m_windowRight; }
    float WindowBottom() const { return m_windowBottom; }
    // Unit normals of the side planes, pointing out of the frustum.
    const C3DVector& LeftPlane() const { return m_leftPlane; }
    const C3DVector& RightPlane() const { return m_rightPlane; }
    const C3DVector& TopPlane() const { return m_topPlane; }
    const C3DVector& BottomPlane() const { return m_bottomPlane; }
    // The edges of the view on the near plane.
    float NearLeft() const { return m_nearLeft; }
    float NearTop() const { return m_nearTop; }
    float NearRight() const { return m_nearRight; }
    float NearBottom() const { return m_nearBottom; }

private:
    uint32_t ModeBits() const { return m_mode & 0xF; }
    uint32_t ClassifyDepth(float z, float extent) const;
    uint32_t ClassifyScreenRect(float x, float y, float rx, float ry) const;
    void UpdateEyePlanes();

    float m_focalX = 0, m_focalY = 0;
    float m_centerX = 0, m_centerY = 0;
    float m_invFocalX = 0, m_invFocalY = 0;
    float m_nearDist = 1.0f, m_farDist = 32000.0f;
    float m_windowLeft = 0, m_windowTop = 0, m_windowRight = 0, m_windowBottom = 0;
    C3DVector m_leftPlane, m_rightPlane, m_topPlane, m_bottomPlane;
    float m_depthScale = 0, m_depthOffset = 0;
    CFrame m_node;
    float m_fov = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_aspectX = 0, m_aspectY = 0;
    CViewport m_viewport;
    uint32_t m_mode = kPerspective;
    std::string m_name;
    C3DVector m_eyePoint;
    // Mode 4 derives the far distance from it; 0 until SetFar.
    float m_farSet = 0;
    float m_nearTop = 0, m_nearRight = 0, m_nearBottom = 0, m_nearLeft = 0;
    CVector4 m_clipPlane;
    bool m_useClipPlane = false;
    bool m_mirrored = false;
};
