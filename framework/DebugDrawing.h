#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/CollisionTree.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/OrientedBoxTree.h"
#include "framework/3DVector.h"
#include "framework/Frame.h"
#include "framework/Surface.h"

// Debug drawings: points given in a transform node's frame, projected through a
// camera onto a locked surface. A point nearer than the camera's near plane is
// not drawn, and a segment with such an end is dropped whole. Colours are
// 0xAARRGGBB.

// Where the drawings land: the surface, its clip rectangle (the whole surface
// unless given) and the camera that projects.
struct SDebugView {
    Ondrel::CSurface& surface;
    CViewport clip;
    const CCamera& camera;

    SDebugView(Ondrel::CSurface& target, const CCamera& viewer)
        : surface(target), clip(target.Bounds()), camera(viewer) {}
    SDebugView(Ondrel::CSurface& target, const CViewport& clipRect, const CCamera& viewer)
        : surface(target), clip(clipRect), camera(viewer) {}
};

// A plane n . p = d.
struct SDebugPlane {
    C3DVector normal;
    float distance = 0.0f;
};

// Axes of length 10 in red, green and blue, the label in white at the origin.
void DrawDebugAxes(const SDebugView& view, const CFrame& node, const char* label);
// The text with its top-left corner at the point.
void DrawDebugText(const SDebugView& view, const CFrame& node, const C3DVector& point, const char* text,
                   uint32_t color);
void DrawDebugPoint(const SDebugView& view, const CFrame& node, const C3DVector& point, uint32_t color);
void DrawDebugLine(const SDebugView& view, const CFrame& node, const C3DVector& a, const C3DVector& b,
                   uint32_t color);
void DrawDebugSegment(const SDebugView& view, const CFrame& node, const C3DVector& a, const CFrame& otherNode,
                      const C3DVector& b, uint32_t color);
void DrawDebugAlignedBox(const SDebugView& view, const CFrame& node, const C3DVector& minimum,
                         const C3DVector& maximum, uint32_t color);
void DrawDebugOrientedBox(const SDebugView& view, const CFrame& node, const COrientedBox& box, uint32_t color);
// Each polygon lists vertex indices; its edges close from the last back to the first.
// Indices outside the vertices are skipped.
void DrawDebugPolygons(const SDebugView& view, const CFrame& node, std::span<const C3DVector> vertices,
                       std::span<const std::vector<int32_t>> polygons, uint32_t color);
// The centre in white and points of the sphere every 20 degrees.
void DrawDebugSphere(const SDebugView& view, const CFrame& node, const C3DVector& centre, float radius,
                     uint32_t color);
// The normal scaled by 15 from the point, and a cross of half-length 5 in the plane.
void DrawDebugPlane(const SDebugView& view, const CFrame& node, const SDebugPlane& plane, const C3DVector& point,
                    uint32_t color);
// The same at the plane's own point n * d.
void DrawDebugPlane(const SDebugView& view, const CFrame& node, const SDebugPlane& plane, uint32_t color);
void DrawDebugPlanes(const SDebugView& view, const CFrame& node, std::span<const SDebugPlane> planes, uint32_t color);
// Every leaf of a box tree: its box in red and, in white at the box centre,
// the number of entries it holds. The colour is not used.
void DrawDebugBoxTree(const SDebugView& view, const CFrame& node, const CCollisionNode* root, uint32_t color);
void DrawDebugOrientedBoxTree(const SDebugView& view, const CFrame& node, const COrientedBoxNode* root,
                              uint32_t color);
// Another camera: its axes labelled with its name and its viewing volume out to
// its far distance.
void DrawDebugCamera(const SDebugView& view, const CCamera& other, uint32_t color);
