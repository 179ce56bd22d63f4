/*
 * Reduces 3D shapes to lines, pixels and text on a surface. Points start in a node's frame, and
 * Project takes them through world and camera space to whole screen coordinates, or marks them not
 * visible. Segment joins two projected points and is where every line passes, so the near-plane
 * rule for lines lives there. Both kinds of box share DrawBoxEdges, and both kinds of tree share
 * ForEachLeaf. Nothing is remembered between calls, so drawings can be made in any order, later
 * ones landing over earlier ones.
 */
#include "framework/DebugDrawing.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "framework/FloatToInt.h"

using Ondrel::CSurface;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct SScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool visible = false;  // false when nearer than the near plane
};

SScreenPoint Project(const SDebugView& view, const CFrame& node, const C3DVector& point) {
    const C3DVector inCamera = view.camera.Node().FromWorld(node.ToWorld(point));
    // This test must come before ProjectToScreen, so that a point too near the eye is never
    // projected. It looks at the near bit alone: a point off to the side still counts as visible
    // and is left to the clip rectangle.
    if (view.camera.ClassifyPoint(inCamera) & CCamera::kOutNear) return {};
    const C3DVector screen = view.camera.ProjectToScreen(inCamera);
    return {FloatToInt<int32_t>(screen.x), FloatToInt<int32_t>(screen.y), true};
}

void Segment(const SDebugView& view, const SScreenPoint& a, const SScreenPoint& b, uint32_t color) {
    if (a.visible && b.visible) CSurface::DrawLine(view.surface, view.clip, a.x, a.y, b.x, b.y, color);
}

// The twelve edges between eight corners numbered by their bits (x, y, z).
void DrawBoxEdges(const SDebugView& view, const CFrame& node, const C3DVector (&corners)[8], uint32_t color) {
    SScreenPoint projected[8];
    for (int i = 0; i < 8; ++i) projected[i] = Project(view, node, corners[i]);
    // An edge joins two corners whose numbers differ in one bit and is drawn from the corner where
    // that bit is clear. Corner 0 gives 0-1, 0-2 and 0-4, corner 5 (binary 101) gives 5-7, and
    // corner 7 gives none: 8 * 3 / 2 = 12 edges, none drawn twice.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if ((i & bit) == 0) Segment(view, projected[i], projected[i | bit], color);
}

// Calls leaf(node) for every leaf below root, without recursing.
template <class Node, class Leaf>
void ForEachLeaf(const Node* root, Leaf leaf) {
    // Holds the nodes still to visit, so a deep tree costs heap memory and not call stack. A null
    // root leaves it empty and leaf is never called.
    std::vector<const Node*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node->IsLeaf()) {
            leaf(*node);
            continue;
        }
        // The right child goes in first because the last one in comes out first; leaves are
        // therefore visited from left to right. An inner node may lack either child.
        if (node->right) pending.push_back(node->right.get());
        if (node->left) pending.push_back(node->left.get());
    }
}

void LabelLeaf(const SDebugView& view, const CFrame& node, const C3DVector& centre, size_t entries) {
    // The temporary string lives until the call returns, so the pointer from c_str() is good for
    // the drawing but must not be kept after it.
    DrawDebugText(view, node, centre, std::to_string(entries).c_str(), kWhite);
}

float Radians(int degrees) { return float(degrees) * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

void DrawDebugAxes(const SDebugView& view, const CFrame& node, const char* label) {
    const SScreenPoint origin = Project(view, node, {0, 0, 0});
    const SScreenPoint x = Project(view, node, {10, 0, 0});
    const SScreenPoint y = Project(view, node, {0, 10, 0});
    const SScreenPoint z = Project(view, node, {0, 0, 10});
    // Segment alone would drop single axes; this test makes it all or nothing, the label included.
    if (!origin.visible || !x.visible || !y.visible || !z.visible) return;
    Segment(view, origin, x, kRed);
    Segment(view, origin, y, kGreen);
    Segment(view, origin, z, kBlue);
    CSurface::DrawText(view.surface, view.clip, origin.x, origin.y, label, kWhite);
}

void DrawDebugText(const SDebugView& view, const CFrame& node, const C3DVector& point, const char* text,
                   uint32_t color) {
    const SScreenPoint at = Project(view, node, point);
    if (at.visible) CSurface::DrawText(view.surface, view.clip, at.x, at.y, text, color);
}

void DrawDebugPoint(const SDebugView& view, const CFrame& node, const C3DVector& point, uint32_t color) {
    const SScreenPoint at = Project(view, node, point);
    if (at.visible) CSurface::SetPixel(view.surface, view.clip, at.x, at.y, color);
}

void DrawDebugLine(const SDebugView& view, const CFrame& node, const C3DVector& a, const C3DVector& b,
                   uint32_t color) {
    Segment(view, Project(view, node, a), Project(view, node, b), color);
}

void DrawDebugSegment(const SDebugView& view, const CFrame& node, const C3DVector& a, const CFrame& otherNode,
                      const C3DVector& b, uint32_t color) {
    // Each end goes through its own node, so the line can link points of two separately moving
    // frames.
    Segment(view, Project(view, node, a), Project(view, otherNode, b), color);
}

void DrawDebugAlignedBox(const SDebugView& view, const CFrame& node, const C3DVector& minimum,
                         const C3DVector& maximum, uint32_t color) {
    C3DVector corners[8];
    // Bits 0, 1 and 2 of i choose maximum over minimum for x, y and z, the numbering DrawBoxEdges
    // relies on. Corner 5 is (maximum.x, minimum.y, maximum.z).
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                      (i & 4) ? maximum.z : minimum.z};
    DrawBoxEdges(view, node, corners, color);
}

void DrawDebugOrientedBox(const SDebugView& view, const CFrame& node, const COrientedBox& box, uint32_t color) {
    C3DVector corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = box.centre;
        for (int axis = 0; axis < 3; ++axis) {
            // Bit number axis of i picks the side of the centre. Corner 5 (binary 101) is the
            // centre plus axis 0, minus axis 1, plus axis 2, each scaled by its half extent, so
            // corners one bit apart differ along one box axis.
            const float sign = (i & (1 << axis)) ? 1.0f : -1.0f;
            corners[i] = corners[i] + box.axis[axis] * (sign * box.halfExtent[axis]);
        }
    }
    DrawBoxEdges(view, node, corners, color);
}

void DrawDebugPolygons(const SDebugView& view, const CFrame& node, std::span<const C3DVector> vertices,
                       std::span<const std::vector<int32_t>> polygons, uint32_t color) {
    const auto valid = [&](int32_t index) { return index >= 0 && size_t(index) < vertices.size(); };
    for (const std::vector<int32_t>& polygon : polygons) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            // The remainder closes the outline: three indices give edges 0-1, 1-2 and 2-0. An
            // empty polygon never enters the loop, so there is no division by zero.
            const int32_t from = polygon[i], to = polygon[(i + 1) % polygon.size()];
            // A bad index costs only the two edges that touch it; the rest of the polygon is still
            // drawn.
            if (valid(from) && valid(to)) DrawDebugLine(view, node, vertices[size_t(from)], vertices[size_t(to)], color);
        }
    }
}

void DrawDebugSphere(const SDebugView& view, const CFrame& node, const C3DVector& centre, float radius,
                     uint32_t color) {
    DrawDebugPoint(view, node, centre, kWhite);
    for (int a = 0; a < 360; a += 20) {
        for (int e = 0; e < 180; e += 20) {
            const float ca = std::cos(Radians(a)), sa = std::sin(Radians(a));
            const float ce = std::cos(Radians(e)), se = std::sin(Radians(e));
            DrawDebugPoint(view, node, centre + C3DVector{ca * ce, sa * ce, se} * radius, color);
        }
    }
}

void DrawDebugPlane(const SDebugView& view, const CFrame& node, const SDebugPlane& plane, const C3DVector& point,
                    uint32_t color) {
    const C3DVector& n = plane.normal;
    // This vector is perpendicular to n, since n.x * n.z - n.z * n.x = 0, but it vanishes when n
    // lies along y. The next line then builds one from y and z: n = (0, 1, 0) gives (0, 0, 1).
    C3DVector u{n.z, 0.0f, -n.x};
    if (u.Length() < 1e-5f) u = {0.0f, -n.z, n.y};
    if (u.Length() < 1e-5f) return;  // no normal to draw around
    u = u.Normalized();
    const C3DVector v = C3DVector::Cross(u, n).Normalized();
    // The normal is not normalized here, so this line is 15 long only for a unit normal. The cross
    // arms use unit vectors and keep their size either way.
    DrawDebugLine(view, node, point, point + n * 15.0f, color);
    DrawDebugLine(view, node, point - u * 5.0f, point + u * 5.0f, color);
    DrawDebugLine(view, node, point - v * 5.0f, point + v * 5.0f, color);
}

void DrawDebugPlane(const SDebugView& view, const CFrame& node, const SDebugPlane& plane, uint32_t color) {
    // The product lies on the plane only when the normal has unit length, as n . (n * d) is d
    // times the squared length of n.
    DrawDebugPlane(view, node, plane, plane.normal * plane.distance, color);
}

void DrawDebugPlanes(const SDebugView& view, const CFrame& node, std::span<const SDebugPlane> planes, uint32_t color) {
    for (const SDebugPlane& plane : planes) DrawDebugPlane(view, node, plane, color);
}

void DrawDebugBoxTree(const SDebugView& view, const CFrame& node, const CCollisionNode* root, uint32_t) {
    ForEachLeaf(root, [&](const CCollisionNode& leaf) {
        DrawDebugAlignedBox(view, node, leaf.box.min, leaf.box.max, kRed);
        // The item list belongs to CCollisionLeaf, not to the base node, hence the cast. A leaf of
        // another type is labelled 0.
        const auto* held = dynamic_cast<const CCollisionLeaf*>(&leaf);
        LabelLeaf(view, node, (leaf.box.min + leaf.box.max) * 0.5f, held ? held->items.size() : 0);
    });
}

void DrawDebugOrientedBoxTree(const SDebugView& view, const CFrame& node, const COrientedBoxNode* root, uint32_t) {
    ForEachLeaf(root, [&](const COrientedBoxNode& leaf) {
        DrawDebugOrientedBox(view, node, leaf.box, kRed);
        LabelLeaf(view, node, leaf.box.centre, leaf.items.size());
    });
}

void DrawDebugCamera(const SDebugView& view, const CCamera& other, uint32_t color) {
    DrawDebugAxes(view, other.Node(), other.Name().c_str());
    const CViewport& screen = other.Viewport();
    // Unproject is given the reciprocal of the distance as depth: a far distance of 500 is passed
    // as 0.002. The far distance must not be zero.
    const float depth = 1.0f / other.FarDistance();
    // The corners run around the screen rectangle, so neighbours in the array share a side; the
    // outline loop below depends on that order.
    const C3DVector corners[4] = {
        other.Unproject({float(screen.left), float(screen.top), depth}),
        other.Unproject({float(screen.right), float(screen.top), depth}),
        other.Unproject({float(screen.right), float(screen.bottom), depth}),
        other.Unproject({float(screen.left), float(screen.bottom), depth}),
    };
    // The projection kind sits in the low four bits of the mode, so other bits are masked off.
    // Perspective draws four lines from the eye to the far corners; any other kind draws the
    // rectangle through the corners.
    const bool perspective = (other.Mode() & 0xF) == CCamera::kPerspective;
    for (int i = 0; i < 4; ++i) {
        if (perspective)
            DrawDebugLine(view, other.Node(), {0, 0, 0}, corners[i], color);
        else
            DrawDebugLine(view, other.Node(), corners[i], corners[(i + 1) % 4], color);
    }
}
