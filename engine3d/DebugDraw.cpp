/*
 * Sends marker shapes straight to CDisplay as vertices, normals and colours between Begin and End,
 * and stores nothing between calls. The ellipsoid is built from strips made by Circle, and the
 * sphere is an ellipsoid with equal radii. Both box functions number their corners alike and leave
 * the drawing to DrawBox, which relies on that numbering. What a shape does not set itself, such
 * as the colour of a point or a line, comes from the state current at the call.
 */
#include "engine3d/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "engine3d/Camera.h"
#include "framework/Display.h"

namespace {

constexpr float kFullTurn = 6.283184f;
constexpr float kPlaneHalfSize = 20.0f;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

void Vertex(const C3DVector& p) { CDisplay::Vertex3(&p.x); }

void Colour(uint32_t argb) { CDisplay::Color(&argb); }

void Normal(const C3DVector& n) { CDisplay::Normal(&n.x); }

// One circle as a strip: the angle grows by step while it stays within one
// step past the full turn, compared before it is rounded to single precision.
template <class At>
void Circle(float step, float limit, At at)
{
    CDisplay::Begin(CDisplay::kLineStrip);
    // For 4 segments the step is about 1.5708 and the limit about 7.854. The points fall at 0,
    // 1.57, 3.14, 4.71 and 6.28, which closes the circle; the next, 7.85, lies right at the limit,
    // so rounding decides about it.
    float angle = 0.0f;
    while (true) {
        Vertex(at(angle));
        const double next = double(angle) + double(step);
        if (next > double(limit))
            break;
        angle = float(next);
    }
    CDisplay::End();
}

// The twelve edges or the six faces of a box given by its corners k0..k7
// and its three outward unit axes.
void DrawBox(const C3DVector (&k)[8], const C3DVector (&axis)[3], uint8_t filled)
{
    if (!filled) {
        // Corners 0 to 3 form one ring and 4 to 7 the opposite one in the same order, so corner i
        // joins corner i + 4.
        static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        CDisplay::Begin(CDisplay::kLines);
        for (const auto& edge : kEdges) {
            Vertex(k[edge[0]]);
            Vertex(k[edge[1]]);
        }
        CDisplay::End();
        return;
    }
    struct Face {
        int axis;
        float sign;
        int corners[4];
    };
    // A row holds the axis of the normal, its sign and the corners in order round the face. In {0,
    // -1, {0, 3, 7, 4}} the four corners are those on the negative side of axis 0.
    static constexpr Face kFaces[6] = {{2, 1, {0, 1, 2, 3}},  {2, -1, {4, 5, 6, 7}}, {0, -1, {0, 3, 7, 4}},
                                       {1, 1, {3, 2, 6, 7}},  {0, 1, {6, 2, 1, 5}},  {1, -1, {5, 1, 0, 4}}};
    for (const Face& face : kFaces) {
        Normal(axis[face.axis] * face.sign);
        CDisplay::Begin(CDisplay::kTriangleFan);
        for (int corner : face.corners)
            Vertex(k[corner]);
        CDisplay::End();
    }
}

}  // namespace

void DebugDrawPoint(const C3DVector& point)
{
    CDisplay::Begin(CDisplay::kPoints);
    Vertex(point);
    CDisplay::End();
}

void DebugDrawLine(const C3DVector& a, const C3DVector& b)
{
    CDisplay::Begin(CDisplay::kLines);
    Vertex(a);
    Vertex(b);
    CDisplay::End();
}

void DebugDrawRectangle(const CViewport& r, float z, uint8_t filled)
{
    const float left = float(r.left), top = float(r.top), right = float(r.right), bottom = float(r.bottom);
    const float corners[4][5] = {{left, top, z, 0, 0}, {left, bottom, z, 0, 1}, {right, bottom, z, 1, 1},
                                 {right, top, z, 1, 0}};
    CDisplay::Begin(filled ? CDisplay::kTriangleFan : CDisplay::kLineLoop);
    for (const auto& corner : corners) {
        CDisplay::TexCoord2(0, &corner[3]);
        CDisplay::Vertex3(corner);
    }
    CDisplay::End();
}

void DebugDrawEllipsoid(const C3DVector& c, const C3DVector& radii, int32_t segments)
{
    // Zero segments would make step and limit infinite, and a negative count would make the angle
    // fall for ever; in both cases the loop in Circle would never pass its limit.
    if (segments < 1)
        return;
    const float step = kFullTurn / float(segments);
    const float limit = step + kFullTurn;
    Circle(step, limit, [&](float a) {
        return C3DVector(c.x + radii.x * std::cos(a), c.y + radii.y * std::sin(a), c.z);
    });
    Circle(step, limit, [&](float a) {
        return C3DVector(c.x, c.y + radii.y * std::cos(a), c.z + radii.z * std::sin(a));
    });
    Circle(step, limit, [&](float a) {
        return C3DVector(c.x + radii.x * std::cos(a), c.y, c.z + radii.z * std::sin(a));
    });
    CDisplay::Begin(CDisplay::kLines);
    Vertex({c.x - radii.x, c.y, c.z});
    Vertex({c.x + radii.x, c.y, c.z});
    Vertex({c.x, c.y - radii.y, c.z});
    Vertex({c.x, c.y + radii.y, c.z});
    Vertex({c.x, c.y, c.z - radii.z});
    Vertex({c.x, c.y, c.z + radii.z});
    CDisplay::End();
}

void DebugDrawSphere(const C3DVector& centre, float radius, int32_t segments)
{
    DebugDrawEllipsoid(centre, {radius, radius, radius}, segments);
}

void DebugDrawOrientedBox(const COrientedBox& box, uint8_t filled)
{
    // The axes serve again as face normals, so they need unit length. Corners 0 to 3 lie on the
    // +e2 side and 4 to 7 on the -e2 side.
    const C3DVector e0 = box.axis[0] * box.halfExtent[0];
    const C3DVector e1 = box.axis[1] * box.halfExtent[1];
    const C3DVector e2 = box.axis[2] * box.halfExtent[2];
    const C3DVector& c = box.centre;
    const C3DVector k[8] = {c - e0 - e1 + e2, c + e0 - e1 + e2, c + e0 + e1 + e2, c - e0 + e1 + e2,
                            c - e0 - e1 - e2, c + e0 - e1 - e2, c + e0 + e1 - e2, c - e0 + e1 - e2};
    DrawBox(k, box.axis, filled);
}

void DebugDrawAxisBox(const CAxisBox& box, uint8_t filled)
{
    const C3DVector& lo = box.min;
    const C3DVector& hi = box.max;
    const C3DVector k[8] = {{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z},
                            {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}};
    // With this corner numbering the oriented box's axes 0, 1, 2 are z, x
    // and y: the faces get their outward normals.
    const C3DVector axis[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    DrawBox(k, axis, filled);
}

void DebugDrawAxes(float length)
{
    // Pushed before the constant colour is switched off, so that PopStates brings the caller's
    // setting back; a return between the two would leave the push unmatched.
    CDisplay::PushStates(false);
    CDisplay::EnableConstantColor(false);
    Colour(kRed);
    DebugDrawLine({0, 0, 0}, {length, 0, 0});
    Colour(kGreen);
    DebugDrawLine({0, 0, 0}, {0, length, 0});
    Colour(kBlue);
    DebugDrawLine({0, 0, 0}, {0, 0, length});
    CDisplay::PopStates();
}

void DebugDrawPlane(const CPlane& plane, uint8_t filled)
{
    const C3DVector& n = plane.normal;
    // The point nearest the origin, given a unit normal. For normal (0, 1, 0) and distance 5 it is
    // (0, 5, 0); u is then (20, 0, 0) and v (0, 0, -20).
    const C3DVector p = n * plane.distance;
    // For a normal along z, (n.y, -n.x, 0) would be the zero vector and the patch would collapse
    // to a point, so a perpendicular along x is taken.
    const bool alongZ = n.x == 0.0f && n.y == 0.0f && (n.z == 1.0f || n.z == -1.0f);
    const C3DVector u0 = alongZ ? C3DVector(-n.z, 0, n.x) : C3DVector(n.y, -n.x, 0);
    const C3DVector u = u0 * kPlaneHalfSize;
    const C3DVector v = C3DVector::Cross(n, u0) * kPlaneHalfSize;
    Colour(kWhite);
    if (filled) {
        CDisplay::Begin(CDisplay::kTriangleFan);
        Normal(n);
        for (const C3DVector& corner : {p - u + v, p - u - v, p + u - v, p + u + v})
            Vertex(corner);
        // Still the same fan: the corners return in reverse order, so these triangles turn the
        // other way and cover the back. The triangles at the seam and at the end repeat a corner
        // and have no area.
        Normal(-n);
        for (const C3DVector& corner : {p + u + v, p + u - v, p - u - v, p - u + v})
            Vertex(corner);
        CDisplay::End();
    } else {
        Normal(n);
        CDisplay::Begin(CDisplay::kLineLoop);
        for (const C3DVector& corner : {p - u + v, p - u - v, p + u - v, p + u + v})
            Vertex(corner);
        CDisplay::End();
    }
    Colour(kBlue);
    DebugDrawLine(p, p + n * kPlaneHalfSize);
    Colour(kWhite);
}

void DebugDrawPlanes(std::span<const CPlane> planes, uint8_t filled)
{
    for (const CPlane& plane : planes)
        DebugDrawPlane(plane, filled);
}

void DebugDrawFrustum(const CCamera& camera, float distance, int32_t filled)
{
    const float nearZ = camera.NearDistance();
    const float farZ = distance == 0.0f ? camera.FarDistance() : distance;
    const bool perspective = (camera.Mode() & CCamera::kPerspective) != 0;
    // By similar triangles the view widens in proportion to depth: with near 1 and far 100, a near
    // right edge of 0.5 becomes 50. Perspective therefore needs a near distance other than zero.
    const float scale = perspective ? farZ / nearZ : 1.0f;
    const float l = camera.NearLeft(), t = camera.NearTop(), r = camera.NearRight(), b = camera.NearBottom();
    const C3DVector n[4] = {{l, t, nearZ}, {r, t, nearZ}, {r, b, nearZ}, {l, b, nearZ}};
    const C3DVector f[4] = {{l * scale, t * scale, farZ}, {r * scale, t * scale, farZ}, {r * scale, b * scale, farZ},
                            {l * scale, b * scale, farZ}};
    // Only the low byte counts: a value of 0x100 draws the lines.
    if (!(filled & 0xFF)) {
        CDisplay::Begin(CDisplay::kLines);
        for (int i = 0; i < 4; ++i) {
            Vertex(n[i]);
            Vertex(n[(i + 1) % 4]);
            Vertex(f[i]);
            Vertex(f[(i + 1) % 4]);
            Vertex(n[i]);
            Vertex(f[i]);
        }
        CDisplay::End();
        return;
    }
    const auto quad = [](const C3DVector& a, const C3DVector& b, const C3DVector& c, const C3DVector& d) {
        for (const C3DVector& p : {a, b, c, a, c, d})
            Vertex(p);
    };
    CDisplay::Begin(CDisplay::kTriangles);
    if (perspective)
        quad(n[0], n[1], n[2], n[3]);
    for (int i = 0; i < 4; ++i)
        quad(n[i], n[(i + 1) % 4], f[(i + 1) % 4], f[i]);
    quad(f[3], f[2], f[1], f[0]);
    CDisplay::End();
}

void DebugDrawNormals(std::span<const C3DVector> points, std::span<const C3DVector> vectors, float length)
{
    const size_t count = std::min(points.size(), vectors.size());
    CDisplay::Begin(CDisplay::kLines);
    for (size_t i = 0; i < count; ++i) {
        Vertex(points[i]);
        Vertex(points[i] + vectors[i] * length);
    }
    CDisplay::End();
}

void DebugDrawTriangles(std::span<const C3DVector> vertices, std::span<const uint16_t> indices)
{
    CDisplay::Begin(CDisplay::kTriangles);
    // Written as t + 3 because size() - 3 would wrap round for a short list. With 7 indices,
    // triangles start at 0 and 3 and the last index is ignored.
    for (size_t t = 0; t + 3 <= indices.size(); t += 3) {
        // A bad index drops its whole triangle; leaving out one vertex alone would shift the
        // grouping of those after it.
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size())
            continue;
        for (size_t c = t; c < t + 3; ++c)
            Vertex(vertices[indices[c]]);
    }
    CDisplay::End();
}
