/*
 * Checks the geometric tests of CGeometry: hits on triangles, spheres against meshes and boxes,
 * nearest points, planes, cylinders, box overlap and projection of node points. Tables of small
 * cases fix the flags, the points and the treatment of exact touches, which differs from method to
 * method. Where a simple independent answer exists, random input is compared with dense sampling
 * or with a sister method. HandMesh supplies the planes the mesh methods need, and TurnedBox
 * supplies oriented boxes with a matching radius. Several tests also fix which point is returned
 * on a miss.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/Geometry.h"
#include "framework/Frame.h"
#include "framework/Quaternion.h"

namespace {

::testing::AssertionResult Near(const C3DVector& a, const C3DVector& b, float tolerance = 1e-4f)
{
    // The tolerance applies to each component, not to the length of the difference. A NaN makes a
    // comparison false and so counts as a failure.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// A mesh built by hand: positions, index triples and the face and edge
// planes of every triangle, unit normals, the inside on the non-negative
// side of each edge plane.
struct HandMesh {
    std::vector<C3DVector> positions;
    std::vector<uint16_t> indices;
    std::vector<CPlane> faces;
    std::vector<CPlane> edges;

    void Add(const C3DVector& a, const C3DVector& b, const C3DVector& c)
    {
        // Taken before the corners are appended, so it is the number of the new triangle's first
        // vertex. Vertices are not shared between triangles.
        const uint16_t base = static_cast<uint16_t>(positions.size());
        positions.insert(positions.end(), {a, b, c});
        indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2)});
        // The winding decides the front: a, b, c run counter-clockwise when seen from the side the
        // normal points to. A triangle without area has no usable normal here.
        const C3DVector n = C3DVector::Cross(b - a, c - a).Normalized();
        // Planes are stored as a normal n and a distance d, with n . x = d for the points on them.
        faces.push_back({n, C3DVector::Dot(n, a)});
        const C3DVector v[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            // Normal cross edge points into the triangle. For the unit triangle, n = (0, 0, 1) and
            // the edge (1, 0, 0) give (0, 1, 0), towards the third corner. Triangle t has its
            // three edge planes at 3t to 3t + 2.
            const C3DVector inward = C3DVector::Cross(n, v[(i + 1) % 3] - v[i]).Normalized();
            edges.push_back({inward, C3DVector::Dot(inward, v[i])});
        }
    }
    CMeshTriangleData View() const { return {positions, indices, faces, edges}; }
};

// The unit right triangle in the plane z = 0, its front towards +z.
const C3DVector kV0(0, 0, 0), kV1(1, 0, 0), kV2(0, 1, 0);

TEST(Geometry, SegmentTriangleCases)
{
    // Mask bit 1 admits hits from the front and bit 2 hits from the back. The expected flags are 9
    // for a front hit, 10 for a back hit and 0 for a miss.
    struct Case {
        const char* what;
        C3DVector p0, p1;
        uint32_t mask;
        uint32_t flags;
        C3DVector point;
    };
    // A miss returns the start p0 as the point. Both ends of the segment and all three edges
    // belong to the hit range: (0.5, 0.5) has u + v = 1 and hits, while (0.75, 0.75) has 1.5 and
    // misses. A segment lying in the triangle's plane is a miss, even when it crosses the
    // triangle.
    const Case cases[] = {
        {"front, mask 1", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 1, 9, {0.25f, 0.25f, 0}},
        {"front, mask 2", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 2, 0, {0.25f, 0.25f, 1}},
        {"front, mask 3", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 3, 9, {0.25f, 0.25f, 0}},
        {"back, mask 1", {0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, 1, 0, {0.25f, 0.25f, -1}},
        {"back, mask 2", {0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, 2, 10, {0.25f, 0.25f, 0}},
        {"back, mask 3", {0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, 3, 10, {0.25f, 0.25f, 0}},
        {"ends on it, t = 1", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, 3, 9, {0.25f, 0.25f, 0}},
        {"starts on it, t = 0", {0.25f, 0.25f, 0}, {0.25f, 0.25f, -1}, 3, 9, {0.25f, 0.25f, 0}},
        {"stops short", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0.5f}, 3, 0, {0.25f, 0.25f, 1}},
        {"on edge u = 0", {0, 0.5f, 1}, {0, 0.5f, -1}, 3, 9, {0, 0.5f, 0}},
        {"on edge v = 0", {0.5f, 0, 1}, {0.5f, 0, -1}, 3, 9, {0.5f, 0, 0}},
        {"on edge u + v = 1", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, 3, 9, {0.5f, 0.5f, 0}},
        {"beside it", {0.75f, 0.75f, 1}, {0.75f, 0.75f, -1}, 3, 0, {0.75f, 0.75f, 1}},
        {"in its plane", {-1, 0.25f, 0}, {2, 0.25f, 0}, 3, 0, {-1, 0.25f, 0}},
    };
    for (const Case& c : cases) {
        const CHitPoint hit = CGeometry::SegmentTriangle(c.p0, c.p1, kV0, kV1, kV2, c.mask);
        EXPECT_EQ(hit.flags, c.flags) << c.what;
        EXPECT_TRUE(Near(hit.point, c.point)) << c.what;
    }
}

TEST(Geometry, LineFormsIgnoreTheSegmentEnds)
{
    const C3DVector p0(0.25f, 0.25f, 2), p1(0.25f, 0.25f, 1);  // stops short of the plane
    EXPECT_FALSE(CGeometry::SegmentHitsTriangle(p0, p1, kV0, kV1, kV2, 3));
    // From z = 2 to z = 1 the line reaches the plane at t = 2, beyond the segment's end, and still
    // hits.
    const CHitPoint line = CGeometry::LineTriangle(p0, p1, kV0, kV1, kV2, 3);
    EXPECT_EQ(line.flags, 9u);
    EXPECT_TRUE(Near(line.point, {0.25f, 0.25f, 0}));
    // With the ends swapped the direction points up, so the plane lies at t = -1 and is met from
    // the back, which is why the mask is 2.
    EXPECT_TRUE(CGeometry::LineHitsTriangle(p1, p0, kV0, kV1, kV2, 2));  // behind the start
}

TEST(Geometry, YesNoFormsAgreeWithTheHitForms)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    for (int i = 0; i < 5000; ++i) {
        const C3DVector p0 = point(), p1 = point(), v0 = point(), v1 = point(), v2 = point();
        // The mask runs through 0 to 3, so asking for neither side is compared as well.
        const uint32_t mask = uint32_t(i % 4);
        EXPECT_EQ(CGeometry::SegmentHitsTriangle(p0, p1, v0, v1, v2, mask),
                  CGeometry::SegmentTriangle(p0, p1, v0, v1, v2, mask).IsHit());
        EXPECT_EQ(CGeometry::LineHitsTriangle(p0, p1, v0, v1, v2, mask),
                  CGeometry::LineTriangle(p0, p1, v0, v1, v2, mask).IsHit());
        // The implication goes one way: a segment hit must be a hit of its line, but the line may
        // also hit outside the segment.
        if (CGeometry::SegmentTriangle(p0, p1, v0, v1, v2, mask).IsHit())
            EXPECT_TRUE(CGeometry::LineTriangle(p0, p1, v0, v1, v2, mask).IsHit());
    }
}

TEST(Geometry, SegmentMeshTriangle)
{
    HandMesh mesh;
    mesh.Add(kV0, kV1, kV2);
    const CMeshTriangleData view = mesh.View();
    // The crossing lies at t = 0.25 and not in the middle, so a method that took the midpoint
    // would be caught.
    const CHitPoint hit = CGeometry::SegmentMeshTriangle({0.25f, 0.25f, 1}, {0.25f, 0.25f, -3}, view, 0, 1);
    EXPECT_EQ(hit.flags, 9u);
    EXPECT_TRUE(Near(hit.point, {0.25f, 0.25f, 0}));
    // The mask works as in the triangle method: coming from below needs bit 2, and with bit 1
    // alone the same segment misses.
    EXPECT_EQ(CGeometry::SegmentMeshTriangle({0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, view, 0, 2).flags, 10u);
    EXPECT_EQ(CGeometry::SegmentMeshTriangle({0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, view, 0, 1).flags, 0u);
    // An end in the face plane does not hit, though the triangle method would.
    EXPECT_EQ(CGeometry::SegmentMeshTriangle({0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, view, 0, 3).flags, 0u);
    // (0.8, 0.8) lies beyond the long edge, so the face plane is crossed but an edge plane rejects
    // the point.
    EXPECT_EQ(CGeometry::SegmentMeshTriangle({0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}, view, 0, 3).flags, 0u);
    // A triangle the mesh does not have, and one whose index runs past the vertices.
    const CHitPoint missing = CGeometry::SegmentMeshTriangle({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, view, 1, 3);
    // The mesh holds triangle 0 alone. Asking for triangle 1 is answered as a miss at the start
    // point.
    EXPECT_EQ(missing.flags, 0u);
    EXPECT_TRUE(Near(missing.point, {0.25f, 0.25f, 1}));
    HandMesh broken = mesh;
    // The copy keeps its planes and changes one index to 9, past the three vertices. The answer
    // must be a miss although the planes alone would give a hit.
    broken.indices[2] = 9;
    EXPECT_EQ(CGeometry::SegmentMeshTriangle({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, broken.View(), 0, 3).flags, 0u);
}

TEST(Geometry, SphereMeshTriangleRequests)
{
    HandMesh mesh;
    mesh.Add({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    const CMeshTriangleData view = mesh.View();
    // A request names sides (front, back) and parts (face, edge). The cases below show that a
    // contact needs its side and its part both requested.
    const uint32_t all = kContactFront | kContactBack | kContactFace | kContactEdge;
    struct Case {
        const char* what;
        C3DVector centre;
        uint32_t request;
        uint32_t flags;
        C3DVector point;
    };
    // The sphere has radius 1. Height 0.5 touches the face, but height 1.0, exactly the radius,
    // does not. Beside edge 0 the distance to the edge decides: 0.5 out and 0.5 up is 0.71 and
    // touches, 0.9 out and 0.5 up is 1.03 and misses. Once the centre is beyond the edge no face
    // contact is given, so dropping the edge bit makes it a miss. A miss returns the centre.
    const Case cases[] = {
        {"over the face, front", {1, 1, 0.5f}, all, 9, {1, 1, 0}},
        {"under the face, back", {1, 1, -0.5f}, all, 10, {1, 1, 0}},
        {"under the face, front only", {1, 1, -0.5f}, kContactFront | kContactFace, 0, {1, 1, -0.5f}},
        {"no side requested", {1, 1, 0.5f}, kContactFace | kContactEdge, 0, {1, 1, 0.5f}},
        {"too far above", {1, 1, 1.0f}, all, 0, {1, 1, 1.0f}},
        {"face without the face bit", {1, 1, 0.5f}, kContactFront | kContactEdge, 0, {1, 1, 0.5f}},
        {"beside edge 0, edge", {1, -0.5f, 0.5f}, all, 5, {1, 0, 0}},
        {"beside edge 0, no edge bit", {1, -0.5f, 0.5f}, kContactFront | kContactFace, 0, {1, -0.5f, 0.5f}},
        {"beside edge 0, too far", {1, -0.9f, 0.5f}, all, 0, {1, -0.9f, 0.5f}},
    };
    for (const Case& c : cases) {
        const CHitPoint hit = CGeometry::SphereMeshTriangle(c.centre, 1.0f, view, 0, c.request, 0.0f);
        EXPECT_EQ(hit.flags, c.flags) << c.what;
        EXPECT_TRUE(Near(hit.point, c.point)) << c.what;
    }
    // The edge tolerance moves the line between face and edge.
    EXPECT_EQ(CGeometry::SphereMeshTriangle({1, -0.2f, 0.5f}, 1.0f, view, 0, all, -0.3f).flags, 9u);
}

TEST(Geometry, SweptSphereTriangleContacts)
{
    HandMesh mesh;
    mesh.Add({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    const CMeshTriangleData view = mesh.View();
    // Straight down onto the face: the centre stops one radius above it.
    CHitPair face = CGeometry::SweptSphereTriangle({1, 1, 3}, {1, 1, -3}, 1.0f, view, 0);
    // The first point is the sphere's centre at the moment of contact and the second is the place
    // it touches, so on a face they lie one radius apart along the normal.
    EXPECT_EQ(face.flags, kContactFace);
    EXPECT_TRUE(Near(face.first, {1, 1, 1}));
    EXPECT_TRUE(Near(face.second, {1, 1, 0}));
    // Stopping before the touch.
    EXPECT_EQ(CGeometry::SweptSphereTriangle({1, 1, 3}, {1, 1, 2.5f}, 1.0f, view, 0).flags, 0u);
    // Moving away, or starting behind.
    EXPECT_EQ(CGeometry::SweptSphereTriangle({1, 1, 0.5f}, {1, 1, 3}, 1.0f, view, 0).flags, 0u);
    // The sphere starts behind the plane and moves on along the back, which gives no contact: the
    // sweep has no request mask and reports the front.
    EXPECT_EQ(CGeometry::SweptSphereTriangle({1, 1, -0.5f}, {1, 1, -3}, 1.0f, view, 0).flags, 0u);

    // Down beside edge 0 (y = 0), 0.5 outside it: the sphere meets the edge.
    const CHitPair edge = CGeometry::SweptSphereTriangle({2, -0.5f, 3}, {2, -0.5f, -3}, 1.0f, view, 0);
    // At 0.5 outside the edge, a sphere of radius 1 touches it when its centre is sqrt(1 - 0.25) =
    // 0.866 above, earlier than it could pass the plane.
    EXPECT_EQ(edge.flags, kContactEdge);
    EXPECT_TRUE(Near(edge.second, {2, 0, 0}));
    EXPECT_NEAR((edge.first - edge.second).Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(edge.first.z, std::sqrt(0.75f), 1e-4f);

    // Down beyond vertex 0: the sphere meets the corner.
    const CHitPair vertex = CGeometry::SweptSphereTriangle({-0.5f, -0.5f, 3}, {-0.5f, -0.5f, -3}, 1.0f, view, 0);
    // The corner is 0.5 away in both x and y, so 0.5 of the squared radius is used up and the
    // centre stops at sqrt(0.5) = 0.707.
    EXPECT_EQ(vertex.flags, kContactVertex);
    EXPECT_TRUE(Near(vertex.second, {0, 0, 0}));
    EXPECT_NEAR(vertex.first.z, std::sqrt(0.5f), 1e-4f);

    // The contact must lie strictly between the ends of the move.
    EXPECT_EQ(CGeometry::SweptSphereTriangle({2, -0.5f, 3}, {2, -0.5f, 0.9f}, 1.0f, view, 0).flags, 0u);
    // The path stays 3 outside the edge, more than the radius. On a miss both points are the start
    // of the move.
    const CHitPair none = CGeometry::SweptSphereTriangle({2, -3, 3}, {2, -3, -3}, 1.0f, view, 0);
    EXPECT_EQ(none.flags, 0u);
    EXPECT_TRUE(Near(none.first, {2, -3, 3}));
    EXPECT_TRUE(Near(none.second, {2, -3, 3}));
}

// Whether a dense sampling of the segment lands in the box.
bool SampledSegmentHitsBox(const C3DVector& p0, const C3DVector& p1, const CAxisBox& box)
{
    // Both ends are sampled and the box faces count as inside, as they do in the method being
    // compared.
    for (int i = 0; i <= 4000; ++i) {
        const C3DVector p = p0 + (p1 - p0) * (float(i) / 4000.0f);
        if (p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
            p.z <= box.max.z)
            return true;
    }
    return false;
}

TEST(Geometry, SegmentHitsAxisBoxCases)
{
    const CAxisBox box{{-1, -1, -1}, {1, 1, 1}};
    struct Case {
        const char* what;
        C3DVector p0, p1;
        bool hits;
    };
    // The two corner cases run along lines of constant x + y. The box corner has the sum 2, so the
    // line with sum 2 touches and hits, while the line with sum 3 passes by. A segment wholly
    // inside hits although it crosses no face.
    const Case cases[] = {
        {"both ends on faces", {-1, 0, 0}, {1, 0.5f, 0}, true},
        {"both ends inside", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true},
        {"both ends outside one face", {2, -3, 0}, {3, 3, 0}, false},
        {"through the middle", {-3, 0.2f, 0.1f}, {3, -0.1f, 0}, true},
        {"passing a corner", {0.5f, 2.5f, 0}, {2.5f, 0.5f, 0}, false},
        {"touching a corner", {0, 2, 0}, {2, 0, 0}, true},
        {"in from one end", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, true},
        {"along an edge outside", {1.5f, -5, 1.5f}, {1.5f, 5, 1.5f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CGeometry::SegmentHitsAxisBox(c.p0, c.p1, box), c.hits) << c.what;
        // Swapping the ends must not change the answer.
        EXPECT_EQ(CGeometry::SegmentHitsAxisBox(c.p1, c.p0, box), c.hits) << c.what << " reversed";
    }
}

TEST(Geometry, SegmentHitsAxisBoxAgreesWithSampling)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    // The box is neither a cube nor centred on the origin, so mixed-up axes or a forgotten centre
    // would show.
    const CAxisBox box{{-1, -0.5f, -2}, {1.5f, 0.5f, 1}};
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        const C3DVector p0(coordinate(random), coordinate(random), coordinate(random));
        const C3DVector p1(coordinate(random), coordinate(random), coordinate(random));
        // A segment is at most 6 * sqrt(3) = 10.4 long, so samples are under 0.003 apart. If the
        // segment really meets the box, a sample must therefore land in the box grown by 0.01,
        // which is how hits missed by the sampling are confirmed.
        const bool sampled = SampledSegmentHitsBox(p0, p1, box);
        // Sampling can only miss a grazing hit; the test never misses a sampled one.
        if (sampled)
            EXPECT_TRUE(CGeometry::SegmentHitsAxisBox(p0, p1, box));
        else if (CGeometry::SegmentHitsAxisBox(p0, p1, box))
            EXPECT_TRUE(SampledSegmentHitsBox(p0, p1, {box.min - C3DVector(0.01f, 0.01f, 0.01f),
                                                       box.max + C3DVector(0.01f, 0.01f, 0.01f)}));
        hits += sampled;
    }
    // Guards the comparison itself: if few segments met the box, the loop would prove little about
    // hits.
    EXPECT_GT(hits, 300);
}

COrientedBox TurnedBox(const C3DVector& centre, float hx, float hy, float hz, float angle)
{
    COrientedBox box;
    box.centre = centre;
    // The box is turned about z by an angle in radians. The axes are unit length and
    // perpendicular, so extents measure true distances along them.
    box.axis[0] = {std::cos(angle), std::sin(angle), 0};
    box.axis[1] = {-std::sin(angle), std::cos(angle), 0};
    box.axis[2] = {0, 0, 1};
    box.halfExtent[0] = hx;
    box.halfExtent[1] = hy;
    box.halfExtent[2] = hz;
    // Half the diagonal, the radius of the smallest sphere around the box centre that holds the
    // corners. It has to match the extents, as the containment test depends on it.
    box.radius = std::sqrt(hx * hx + hy * hy + hz * hz);
    return box;
}

TEST(Geometry, PointAndSphereContainment)
{
    // The box spans x from -1 to 3, y from 1 to 3 and z from 1 to 5. Its radius is sqrt(4 + 1 + 4)
    // = 3.
    const COrientedBox box = TurnedBox({1, 2, 3}, 2, 1, 2, 0);
    EXPECT_EQ(box.radius, 3.0f);
    EXPECT_TRUE(CGeometry::PointInOrientedBox({3, 2, 3}, box));          // on a face
    EXPECT_TRUE(CGeometry::PointInOrientedBox({1, 2, 3}, box));
    EXPECT_FALSE(CGeometry::PointInOrientedBox({3.01f, 2, 3}, box));
    // A corner lies on the bounding sphere, which is strict: outside.
    EXPECT_FALSE(CGeometry::PointInOrientedBox({3, 3, 5}, box));
    // The point is 1.8 from the centre, within the extents but beyond a radius of 1.5, and is
    // rejected. Whoever changes the extents must update the radius too.
    COrientedBox lying = box;
    lying.radius = 1.5f;  // a sphere too small: no slab test rescues the point
    EXPECT_FALSE(CGeometry::PointInOrientedBox({2.8f, 2, 3}, lying));

    // The surface does not count as inside, and spheres that just touch, 1 + 2 = 3 apart, do not
    // overlap.
    EXPECT_FALSE(CGeometry::PointInSphere({2, 0, 0}, {0, 0, 0}, 2));
    EXPECT_TRUE(CGeometry::PointInSphere({1.99f, 0, 0}, {0, 0, 0}, 2));
    EXPECT_FALSE(CGeometry::SpheresOverlap({0, 0, 0}, 1, {3, 0, 0}, 2));
    EXPECT_TRUE(CGeometry::SpheresOverlap({0, 0, 0}, 1, {2.9f, 0, 0}, 2));
    float depth = 0;
    EXPECT_FALSE(CGeometry::SpherePenetration({0, 0, 0}, 1, {3, 0, 0}, 2, depth));
    EXPECT_EQ(depth, 0.0f);
    EXPECT_TRUE(CGeometry::SpherePenetration({0, 0, 0}, 1, {2.5f, 0, 0}, 2, depth));
    // The depth is the sum of the radii less the distance of the centres: 3 - 2.5.
    EXPECT_FLOAT_EQ(depth, 0.5f);

    // Here touching from the inside is allowed: radius 1 equals the half extent in y. Radius 1.01
    // no longer fits, whatever the position.
    EXPECT_TRUE(CGeometry::SphereInsideOrientedBox({1, 2, 3}, 1, box));
    EXPECT_FALSE(CGeometry::SphereInsideOrientedBox({1.5f, 2, 3}, 1.01f, box));
    // The box face is at x = 3, so the centres are 0.5 and 1.5 away from it, against a radius of
    // 1.
    EXPECT_TRUE(CGeometry::SphereTouchesOrientedBox({3.5f, 2, 3}, 1, box));
    EXPECT_FALSE(CGeometry::SphereTouchesOrientedBox({4.5f, 2, 3}, 1, box));
}

TEST(Geometry, SphereOrientedBoxContacts)
{
    const COrientedBox box = TurnedBox({0, 0, 0}, 2, 1, 1, 0);
    const uint32_t both = kContactEdge | kContactFace;
    struct Case {
        const char* what;
        C3DVector centre;
        float radius;
        uint32_t request;
        uint32_t flags;
        C3DVector point;
    };
    // A sphere wholly inside is reported as such even though the request does not name it, with
    // its own centre as the point. Off an edge the distance is taken in both directions: 0.3 and
    // 0.3 give 0.42, within radius 0.6, while 0.4 and 0.4 give 0.57, more than 0.5. A contact
    // whose part is not requested is a miss and returns the centre.
    const Case cases[] = {
        {"inside", {0.5f, 0, 0}, 0.5f, both, kContactInside, {0.5f, 0, 0}},
        {"far", {5, 0, 0}, 0.5f, both, 0, {5, 0, 0}},
        {"face +x", {2.5f, 0.2f, 0}, 1, both, 9, {2, 0.2f, 0}},
        {"face without request", {2.5f, 0.2f, 0}, 1, kContactEdge, 0, {2.5f, 0.2f, 0}},
        {"edge +x +y", {2.3f, 1.3f, 0.5f}, 0.6f, both, 5, {2, 1, 0.5f}},
        {"edge without request", {2.3f, 1.3f, 0.5f}, 0.6f, kContactFace, 0, {2.3f, 1.3f, 0.5f}},
        {"near the edge but apart", {2.4f, 1.4f, 0}, 0.5f, both, 0, {2.4f, 1.4f, 0}},
    };
    for (const Case& c : cases) {
        const CHitPoint hit = CGeometry::SphereOrientedBox(c.centre, c.radius, box, c.request);
        EXPECT_EQ(hit.flags, c.flags) << c.what;
        EXPECT_TRUE(Near(hit.point, c.point)) << c.what;
    }
}

TEST(Geometry, SphereBoxAlongCentres)
{
    const COrientedBox box = TurnedBox({0, 0, 0}, 2, 1, 1, 0);
    // The point is where the line between the two centres leaves the box, here x = 2. It is 1 from
    // the sphere's centre, within 1.5; from x = 4 it would be 2 and misses.
    const CPointHit hit = CGeometry::SphereBoxAlongCentres({3, 0, 0}, 1.5f, box);
    EXPECT_TRUE(hit.hit);
    EXPECT_TRUE(Near(hit.point, {2, 0, 0}));
    EXPECT_FALSE(CGeometry::SphereBoxAlongCentres({4, 0, 0}, 1.5f, box).hit);
    // Centres that coincide: the box centre, found.
    const CPointHit centred = CGeometry::SphereBoxAlongCentres({0, 0, 0}, 1, box);
    EXPECT_TRUE(centred.hit);
    EXPECT_TRUE(Near(centred.point, {0, 0, 0}));
}

TEST(Geometry, SegmentAgainstOrientedBox)
{
    const COrientedBox box = TurnedBox({0, 0, 0}, 1, 1, 1, 0.5f);
    // The outside points and the first inside point share y = 0.1 and z = 0.2, so they lie on one
    // line and the entry and exit points of different calls can be compared.
    const C3DVector outsideA(-5, 0.1f, 0.2f), outsideB(5, 0.1f, 0.2f);
    const C3DVector inside(0.2f, 0.1f, 0.2f), inside2(-0.2f, 0.1f, 0.2f);

    const CPointHit entry = CGeometry::SegmentBoxEntry(outsideA, outsideB, box);
    ASSERT_TRUE(entry.hit);
    // Pulling the point slightly towards the box centre, which is the origin, keeps rounding on
    // the face from deciding the check.
    EXPECT_TRUE(CGeometry::PointInOrientedBox(entry.point * 0.999f, box));
    EXPECT_LT(entry.point.x, 0.0f);
    // A segment that starts inside has no entry, so this form answers no even though the segment
    // meets the box.
    EXPECT_FALSE(CGeometry::SegmentBoxEntry(inside, outsideB, box).hit);
    // At y = 3 the segment passes beyond the box, whose corners reach at most sqrt 2 from the z
    // axis.
    EXPECT_FALSE(CGeometry::SegmentBoxEntry({-5, 3, 0}, {5, 3, 0}, box).hit);

    // The four cases of clipping.
    const CPairHit both = CGeometry::SegmentBoxClip(inside, inside2, box);
    // Ends inside the box are kept as they are; clipping replaces an end that lies outside.
    EXPECT_TRUE(both.hit);
    EXPECT_TRUE(Near(both.first, inside));
    EXPECT_TRUE(Near(both.second, inside2));
    const CPairHit out = CGeometry::SegmentBoxClip(inside, outsideB, box);
    EXPECT_TRUE(out.hit);
    EXPECT_TRUE(Near(out.first, inside));
    EXPECT_GT(out.second.x, 0.0f);
    const CPairHit in = CGeometry::SegmentBoxClip(outsideA, inside, box);
    EXPECT_TRUE(in.hit);
    EXPECT_TRUE(Near(in.first, entry.point));
    EXPECT_TRUE(Near(in.second, inside));
    const CPairHit through = CGeometry::SegmentBoxClip(outsideA, outsideB, box);
    EXPECT_TRUE(through.hit);
    EXPECT_TRUE(Near(through.first, entry.point));
    // The exit is the same whether the segment starts inside or in front of the box, since both
    // segments run along the same line to the same end.
    EXPECT_TRUE(Near(through.second, out.second));
    const CPairHit miss = CGeometry::SegmentBoxClip({-5, 3, 0}, {5, 3, 0}, box);
    EXPECT_FALSE(miss.hit);
    // On a miss the unclipped ends come back, so the points mean nothing for clipping unless hit
    // is checked first.
    EXPECT_TRUE(Near(miss.first, {-5, 3, 0}));
    EXPECT_TRUE(Near(miss.second, {5, 3, 0}));

    EXPECT_TRUE(CGeometry::SegmentHitsOrientedBox(outsideA, outsideB, box));
    EXPECT_TRUE(CGeometry::SegmentHitsOrientedBox(inside, inside2, box));
    EXPECT_FALSE(CGeometry::SegmentHitsOrientedBox({-5, 3, 0}, {5, 3, 0}, box));
    // The line through these points would run into the box, but the segment stops at x = -3.
    EXPECT_FALSE(CGeometry::SegmentHitsOrientedBox({-5, 0, 0}, {-3, 0, 0}, box));
}

TEST(Geometry, SegmentInflatedBox)
{
    const COrientedBox box = TurnedBox({0, 0, 0}, 1, 1, 1, 0);
    // The start lies in the box itself, before any inflation, which is reported as inside with the
    // start as the first point.
    const CHitPair inside = CGeometry::SegmentInflatedBox({0.5f, 0, 0}, {5, 0, 0}, 0.5f, box);
    EXPECT_EQ(inside.flags, kContactInside);
    EXPECT_TRUE(Near(inside.first, {0.5f, 0, 0}));
    // The start x = 1.2 is outside the box but within the margin of 0.5. The first point is moved
    // out to the inflated face at 1.5 and the second is its counterpart on the real face at 1.
    const CHitPair margin = CGeometry::SegmentInflatedBox({1.2f, 0.3f, 0}, {5, 0, 0}, 0.5f, box);
    EXPECT_EQ(margin.flags, kContactMargin);
    EXPECT_TRUE(Near(margin.first, {1.5f, 0.3f, 0}));
    EXPECT_TRUE(Near(margin.second, {1, 0.3f, 0}));
    // Coming from outside, the pair is again a point on the inflated face and one on the box face,
    // 0.5 apart; the flag tells this case from a start in the margin.
    const CHitPair entry = CGeometry::SegmentInflatedBox({5, 0.2f, 0}, {-5, 0.2f, 0}, 0.5f, box);
    EXPECT_EQ(entry.flags, kContactFace);
    EXPECT_TRUE(Near(entry.first, {1.5f, 0.2f, 0}));
    EXPECT_TRUE(Near(entry.second, {1, 0.2f, 0}));
    const CHitPair miss = CGeometry::SegmentInflatedBox({5, 3, 0}, {-5, 3, 0}, 0.5f, box);
    EXPECT_EQ(miss.flags, 0u);
    // A miss returns the far end of the segment twice, unlike the triangle and sweep methods
    // above, which return the start.
    EXPECT_TRUE(Near(miss.first, {-5, 3, 0}));
    EXPECT_TRUE(Near(miss.second, {-5, 3, 0}));
}

// Squared distance to the triangle by sampling it densely.
float SampledTriangleDistanceSq(const C3DVector& p, const CEdgeTriangle& tri)
{
    // As i + j is at most the step count, the samples cover the triangle up to and including its
    // edges.
    constexpr int kSteps = 300;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; i + j <= kSteps; ++j) {
            const C3DVector q = tri.origin + tri.edge0 * (float(i) / kSteps) + tri.edge1 * (float(j) / kSteps);
            best = std::min(best, (q - p).LengthSquared());
        }
    return best;
}

TEST(Geometry, TriangleDistanceInEachRegion)
{
    // The triangle lies in the plane y = 0 with legs of length 2, so a point's x and z alone
    // decide which region it falls in and its height is added to the distance.
    const CEdgeTriangle tri{{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
    const C3DVector points[] = {
        {0.5f, 1, 0.5f},   // 0: over the inside
        {1.5f, 1, 1.5f},   // 1: past the long edge
        {-1, 0.5f, 3},     // 2: past edge1's end
        {-1, 0.5f, 1},     // 3: beside edge1
        {-1, 0.5f, -1},    // 4: beyond the origin
        {1, 0.5f, -1},     // 5: beside edge0
        {3, 0.5f, -1},     // 6: past edge0's end
    };
    for (const C3DVector& p : points) {
        float s = -1, t = -1;
        const float d = CGeometry::TriangleDistanceSq(p, tri, s, t);
        // Samples are 2 / 300 = 0.007 apart along each leg, which fits the tolerance of 0.01.
        EXPECT_NEAR(std::sqrt(d), std::sqrt(SampledTriangleDistanceSq(p, tri)), 0.01f) << p.x << " " << p.z;
        EXPECT_GE(s, 0.0f);
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(s + t, 1.0f + 1e-6f);
        // The nearest point is obtained by a second method and must lie at the same distance as
        // the first one reported.
        const C3DVector q = CGeometry::TriangleClosestPoint(p, tri);
        EXPECT_NEAR((q - p).LengthSquared(), d, 1e-4f);
    }
    // Straight above the origin: (0, 0) and |D|^2.
    float s = -1, t = -1;
    EXPECT_FLOAT_EQ(CGeometry::TriangleDistanceSq({0, 3, 0}, tri, s, t), 9.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);
    // In the plane and inside: 0.
    EXPECT_NEAR(CGeometry::TriangleDistanceSq({0.5f, 0, 0.5f}, tri, s, t), 0.0f, 1e-6f);
    // x = 0.5 on a leg of length 2 is the weight 0.25, and the same holds for z.
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.25f);
}

TEST(Geometry, TriangleDistanceAgreesWithSampling)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    for (int i = 0; i < 60; ++i) {
        const C3DVector v0 = point(), v1 = point(), v2 = point();
        // The triangle type holds one corner and two edge vectors, so vertices have to be turned
        // into differences first.
        const CEdgeTriangle tri{v0, v1 - v0, v2 - v0};
        const C3DVector p = point();
        float s = 0, t = 0;
        const float d = CGeometry::TriangleDistanceSq(p, tri, s, t);
        // Edges can be up to 10.4 long here, so a sampling step can be 0.035 and the tolerance is
        // wider than in the fixed cases.
        EXPECT_NEAR(std::sqrt(d), std::sqrt(SampledTriangleDistanceSq(p, tri)), 0.05f);
    }
}

TEST(Geometry, TriangleDistanceBoundaries)
{
    const CEdgeTriangle tri{{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
    float s = -1, t = -1;
    // On the long edge's line in the plane: s + t = det, the inside region.
    EXPECT_NEAR(CGeometry::TriangleDistanceSq({1, 0, 1}, tri, s, t), 0.0f, 1e-6f);
    // The point is the middle of the long edge, so the weights must sum to 1. How they split is
    // not checked.
    EXPECT_FLOAT_EQ(s + t, 1.0f);
    // Past the corner of edge0 along its perpendicular: numer = denom clamps to the vertex.
    EXPECT_FLOAT_EQ(CGeometry::TriangleDistanceSq({3, 0, -1}, tri, s, t), 2.0f);
    // The corner at (2, 0, 0) is 1 away in x and 1 in z, so the squared distance is 2 and the
    // weights are those of that corner, exactly.
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(t, 0.0f);
    // The mirror image of the case before, which ends on the other corner.
    EXPECT_FLOAT_EQ(CGeometry::TriangleDistanceSq({-1, 0, 3}, tri, s, t), 2.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 1.0f);
}

TEST(Geometry, TriangleDistanceOfFlatTriangles)
{
    // A point triangle and a segment triangle answer a finite distance.
    float s = -1, t = -1;
    // Both edges are zero, so the determinant is zero as well. The distance to the single point, 2
    // * 2 = 4, must still come out, with finite weights.
    const CEdgeTriangle point{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_FLOAT_EQ(CGeometry::TriangleDistanceSq({1, 3, 1}, point, s, t), 4.0f);
    EXPECT_TRUE(std::isfinite(s) && std::isfinite(t));
    // The second edge is twice the first, so many pairs of weights name the same point. The test
    // therefore checks the point they give and not the weights.
    const CEdgeTriangle segment{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    EXPECT_FLOAT_EQ(CGeometry::TriangleDistanceSq({3, 1, 0}, segment, s, t), 1.0f);
    EXPECT_TRUE(Near(segment.origin + segment.edge0 * s + segment.edge1 * t, {3, 0, 0}));
}

TEST(Geometry, Barycentric)
{
    struct Case {
        const char* what;
        C3DVector v0, v1, v2;
    };
    // Weights are found in two dimensions, so a triangle standing upright has no area when seen
    // from above and needs another plane. The last two rows stand upright, one for each of the
    // other planes. Each row is tried at its three corners, where the weights are known, and at
    // one inner point.
    const Case cases[] = {
        {"ground", {1, 0, 1}, {3, 0.5f, 1}, {1, -0.5f, 4}},
        {"upright, constant z (x-y plane)", {0, 0, 2}, {2, 0, 2}, {0, -3, 2}},
        {"upright, constant x (z-y plane)", {1, 0, 0}, {1, 0, 2}, {1, -3, 0}},
    };
    for (const Case& c : cases) {
        float u = -1, v = -1;
        CGeometry::Barycentric(c.v0 + C3DVector(0, 0, 0), c.v0, c.v1, c.v2, u, v);
        EXPECT_FLOAT_EQ(u, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(v, 0.0f) << c.what;
        CGeometry::Barycentric(c.v1, c.v0, c.v1, c.v2, u, v);
        EXPECT_FLOAT_EQ(u, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(v, 0.0f) << c.what;
        CGeometry::Barycentric(c.v2, c.v0, c.v1, c.v2, u, v);
        EXPECT_FLOAT_EQ(u, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(v, 1.0f) << c.what;
        // Weights of 0.25 and 0.5 differ from each other, so a swapped u and v cannot go
        // unnoticed.
        const C3DVector mid = c.v0 + (c.v1 - c.v0) * 0.25f + (c.v2 - c.v0) * 0.5f;
        CGeometry::Barycentric(mid, c.v0, c.v1, c.v2, u, v);
        EXPECT_NEAR(u, 0.25f, 1e-6f) << c.what;
        EXPECT_NEAR(v, 0.5f, 1e-6f) << c.what;
    }
    // Height above the ground plane does not matter.
    float u = -1, v = -1;
    // The point has the x and z of the second corner but lies 20 below, and still gets that
    // corner's weights.
    CGeometry::Barycentric({3, -20, 1}, {1, 0, 1}, {3, 0.5f, 1}, {1, -0.5f, 4}, u, v);
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
    // A point triangle: flat in every plane, the first vertex.
    CGeometry::Barycentric({5, 5, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, u, v);
    // When no plane shows any area there is nothing to divide by, and zero weights select the
    // first corner.
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST(Geometry, ClosestPointsOnLinesAndSegments)
{
    // The line through a and b is y = 1, and the segment covers x from 1 to 3, so points at x = 9
    // separate the clamped from the unclamped forms.
    const C3DVector a(1, 1, 0), b(3, 1, 0);
    // With equal ends the start is returned exactly; the line form below does the same.
    EXPECT_EQ(CGeometry::SegmentClosestPoint({7, 7, 7}, a, a), a);
    EXPECT_EQ(CGeometry::SegmentClosestPoint({9, 2, 0}, a, b), b);
    EXPECT_EQ(CGeometry::SegmentClosestPoint({-9, 2, 0}, a, b), a);
    EXPECT_TRUE(Near(CGeometry::SegmentClosestPoint({2, 5, 0}, a, b), {2, 1, 0}));
    EXPECT_TRUE(Near(CGeometry::LineClosestPoint({9, 2, 0}, a, b), {9, 1, 0}));
    EXPECT_EQ(CGeometry::LineClosestPoint({9, 2, 0}, a, a), a);  // a line with no direction: a
    EXPECT_EQ(CGeometry::DirectedLineClosestPoint(a, {0, 0, 0}, {9, 2, 0}), a);
    EXPECT_TRUE(Near(CGeometry::DirectedLineClosestPoint(a, {0, 2, 0}, {9, 2, 0}), {1, 2, 0}));
    // The normal has length 2 and the plane is 2y = 4, so y = 2. The result is right only if the
    // squared length of the normal is divided out.
    EXPECT_TRUE(Near(CGeometry::PlaneClosestPoint({1, 5, 1}, {0, 2, 0}, 4), {1, 2, 1}));
    // A zero normal describes no plane, and the point comes back unchanged.
    EXPECT_EQ(CGeometry::PlaneClosestPoint({1, 5, 1}, {0, 0, 0}, 4), C3DVector(1, 5, 1));
    EXPECT_FLOAT_EQ(CGeometry::LineDistance({9, 4, 0}, a, b), 3.0f);
    EXPECT_FLOAT_EQ(CGeometry::LineDistanceSq({9, 4, 0}, a, b), 9.0f);
    // Beyond the end (3, 1, 0) the offset is (4, 3, 0), which gives 5 and, squared, 25.
    EXPECT_FLOAT_EQ(CGeometry::SegmentDistance({7, 4, 0}, a, b), 5.0f);
    EXPECT_FLOAT_EQ(CGeometry::SegmentDistanceSq({7, 4, 0}, a, b), 25.0f);
    // Exactly r away is not near.
    EXPECT_FALSE(CGeometry::IsNearLine(a, b, {9, 3, 0}, 2.0f));
    EXPECT_TRUE(CGeometry::IsNearLine(a, b, {9, 2.9f, 0}, 2.0f));
    EXPECT_FALSE(CGeometry::IsNearSegment(a, b, {2, 3, 0}, 2.0f));
    EXPECT_TRUE(CGeometry::IsNearSegment(a, b, {2, 2.9f, 0}, 2.0f));
}

TEST(Geometry, SegmentSegmentClosestPoints)
{
    // Crossing: the crossing point twice.
    CPointPair pair = CGeometry::SegmentSegmentClosestPoints({-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0});
    EXPECT_TRUE(Near(pair.first, {0, 0, 0}));
    EXPECT_TRUE(Near(pair.second, {0, 0, 0}));
    // Skew, nearest inside both.
    pair = CGeometry::SegmentSegmentClosestPoints({-1, 0, 0}, {1, 0, 0}, {0.5f, -1, 2}, {0.5f, 1, 2});
    // Both nearest points lie inside their segments at x = 0.5 and y = 0, with the gap of 2 along
    // z.
    EXPECT_TRUE(Near(pair.first, {0.5f, 0, 0}));
    EXPECT_TRUE(Near(pair.second, {0.5f, 0, 2}));
    // Beyond the first's end.
    pair = CGeometry::SegmentSegmentClosestPoints({-1, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1});
    // The first segment would have to reach x = 3, so it is clamped to its end at 1 while the
    // second keeps its inner point.
    EXPECT_TRUE(Near(pair.first, {1, 0, 0}));
    EXPECT_TRUE(Near(pair.second, {3, 0, 1}));
    // Overlapping on one axis: the pair built from p0, unless q0's is strictly nearer.
    pair = CGeometry::SegmentSegmentClosestPoints({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0});
    // The overlap runs from x = 1 to 2, so many pairs have distance zero. The test asks that the
    // pair coincides on the axis, not where.
    EXPECT_EQ(pair.first.y, 0.0f);
    EXPECT_NEAR((pair.second - pair.first).Length(), 0.0f, 1e-6f);
    // Parallel at a distance.
    pair = CGeometry::SegmentSegmentClosestPoints({0, 0, 0}, {2, 0, 0}, {5, 1, 0}, {7, 1, 0});
    // The segments lie side by side without overlap, so the end at x = 2 pairs with the start at x
    // = 5.
    EXPECT_TRUE(Near(pair.first, {2, 0, 0}));
    EXPECT_TRUE(Near(pair.second, {5, 1, 0}));
    // A segment of no length is a point.
    pair = CGeometry::SegmentSegmentClosestPoints({1, 5, 0}, {1, 5, 0}, {0, 0, 0}, {2, 0, 0});
    // The point case is tried as first and as second argument, because either length may be the
    // zero that is divided by.
    EXPECT_TRUE(Near(pair.first, {1, 5, 0}));
    EXPECT_TRUE(Near(pair.second, {1, 0, 0}));
    pair = CGeometry::SegmentSegmentClosestPoints({0, 0, 0}, {2, 0, 0}, {1, 5, 0}, {1, 5, 0});
    EXPECT_TRUE(Near(pair.first, {1, 0, 0}));
    EXPECT_TRUE(Near(pair.second, {1, 5, 0}));
}

TEST(Geometry, LineLineClosestPoints)
{
    // The nearest point x = 3 lies beyond the two given points, which a segment method would clamp
    // to 1.
    CPointPair pair = CGeometry::LineLineClosestPoints({0, 0, 0}, {1, 0, 0}, {3, -1, 2}, {3, 1, 2});
    EXPECT_TRUE(Near(pair.first, {3, 0, 0}));
    EXPECT_TRUE(Near(pair.second, {3, 0, 2}));
    // Parallel lines have no single nearest pair. Both points are (0, 0, 0), although the second
    // line runs at y = 1, so the pair must not be used as a distance.
    pair = CGeometry::LineLineClosestPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 1, 0});
    EXPECT_EQ(pair.first, C3DVector(0, 0, 0));
    EXPECT_EQ(pair.second, C3DVector(0, 0, 0));
}

TEST(Geometry, Planes)
{
    // The plane is given by a normal and a point on it. The two line points stop at y = 1, yet the
    // line goes on to y = 0 and hits, while the segment form with the same points does not.
    const CPointHit hit = CGeometry::LinePlaneIntersection({0, 2, 0}, {0, 1, 0}, {0, 1, 0}, {5, 0, 5});
    EXPECT_TRUE(hit.hit);
    EXPECT_TRUE(Near(hit.point, {0, 0, 0}));
    EXPECT_FALSE(CGeometry::LinePlaneIntersection({0, 2, 0}, {1, 2, 0}, {0, 1, 0}, {0, 0, 0}).hit);
    EXPECT_FALSE(CGeometry::SegmentPlaneIntersection({0, 2, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}).hit);
    // An end lying exactly in the plane is no crossing for the segment form; it has to pass
    // through, as the next case does.
    EXPECT_FALSE(CGeometry::SegmentPlaneIntersection({0, 2, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}).hit);
    EXPECT_TRUE(CGeometry::SegmentPlaneIntersection({0, 2, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}).hit);

    // The distance form's tolerance is absolute on the unnormalised product.
    const CPointHit steep = CGeometry::LinePlaneDistanceIntersection({0, 1, 0}, {1, 0.999f, 0}, {0, 1, 0}, 0);
    // The product of direction and normal is about -0.001 here and is taken as parallel, with the
    // start as the point. Scaling the direction up would change that, since the product is not
    // normalised.
    EXPECT_FALSE(steep.hit);
    EXPECT_EQ(steep.point, C3DVector(0, 1, 0));
    const CPointHit ok = CGeometry::LinePlaneDistanceIntersection({0, 1, 0}, {1, 0.99f, 0}, {0, 1, 0}, 0);
    EXPECT_TRUE(ok.hit);
    // A product of -0.01 is accepted. Falling 1 then takes 1 / 0.01 = 100 steps, which puts the
    // hit at x = 100, and the wide tolerance allows for the rounding of 0.99.
    EXPECT_NEAR(ok.point.x, 100.0f, 0.01f);
    EXPECT_TRUE(CGeometry::SegmentPlaneDistanceIntersection({0, 1, 0}, {0, -1, 0}, {0, 1, 0}, 0).hit);
    // As with the other plane form, ending on the plane is a miss.
    EXPECT_FALSE(CGeometry::SegmentPlaneDistanceIntersection({0, 1, 0}, {0, 0, 0}, {0, 1, 0}, 0).hit);
}

TEST(Geometry, LinesThroughSpheresAndCylinders)
{
    const CPairHit through = CGeometry::LineSphere({-5, 0, 0}, {5, 0, 0}, {0, 0, 0}, 2);
    EXPECT_TRUE(through.hit);
    EXPECT_TRUE(Near(through.first, {-2, 0, 0}));
    EXPECT_TRUE(Near(through.second, {2, 0, 0}));
    const CPointHit entry = CGeometry::LineSphereEntry({5, 1, 0}, {-5, 1, 0}, {0, 0, 0}, 2);
    EXPECT_TRUE(entry.hit);
    // At height 1 in a sphere of radius 2 the half chord is sqrt(4 - 1). The entry is the one
    // nearer the start, so it lies on the positive side here.
    EXPECT_TRUE(Near(entry.point, {std::sqrt(3.0f), 1, 0}));
    // The line touches the sphere at exactly one radius, which counts as a miss.
    EXPECT_FALSE(CGeometry::LineSphere({-5, 2, 0}, {5, 2, 0}, {0, 0, 0}, 2).hit);
    // No direction: a miss at a.
    const CPairHit still = CGeometry::LineSphere({0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}, 2);
    // The point lies inside the sphere, but without a direction there are no crossings to report.
    EXPECT_FALSE(still.hit);
    EXPECT_EQ(still.first, C3DVector(0.5f, 0, 0));

    // The cylinder of radius 1 around the z axis.
    const CPairHit cylinder = CGeometry::LineCylinder({-5, 0.6f, 3}, {5, 0.6f, 3}, {0, 0, 0}, {0, 0, 1}, 1);
    EXPECT_TRUE(cylinder.hit);
    // At y = 0.6 the surface of radius 1 is at x = 0.8, from 1 - 0.36 = 0.64. The absolute value
    // leaves open which of the two points comes first.
    EXPECT_NEAR(std::fabs(cylinder.first.x), 0.8f, 1e-4f);
    EXPECT_NEAR(cylinder.first.x, -cylinder.second.x, 1e-4f);
    const CPointHit cylinderEntry = CGeometry::LineCylinderEntry({-5, 0.6f, 3}, {5, 0.6f, 3}, {0, 0, 0}, {0, 0, 1}, 1);
    EXPECT_TRUE(cylinderEntry.hit);
    // The entry form does fix the order: it gives the crossing nearer the start, as the reversed
    // line below confirms.
    EXPECT_TRUE(Near(cylinderEntry.point, {-0.8f, 0.6f, 3}));
    const CPointHit fromOtherSide = CGeometry::LineCylinderEntry({5, 0.6f, 3}, {-5, 0.6f, 3}, {0, 0, 0}, {0, 0, 1}, 1);
    EXPECT_TRUE(Near(fromOtherSide.point, {0.8f, 0.6f, 3}));
    EXPECT_FALSE(CGeometry::LineCylinder({-5, 1.5f, 3}, {5, 1.5f, 3}, {0, 0, 0}, {0, 0, 1}, 1).hit);
    // Along the axis, or without direction: never crossing the surface.
    EXPECT_FALSE(CGeometry::LineCylinder({0.5f, 0, 0}, {0.5f, 0, 1}, {0, 0, 0}, {0, 0, 1}, 1).hit);
    // Start and end are the same point inside the cylinder, so no surface is crossed.
    EXPECT_FALSE(CGeometry::LineCylinderEntry({0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1).hit);
}

TEST(Geometry, BoxesOverlap)
{
    // The arrays are half extents, so two unit boxes with the same axes touch when their centres
    // are 2 apart, and touching counts as overlap.
    const float unit[3] = {1, 1, 1};
    const CMatrix3 same;
    EXPECT_TRUE(CGeometry::BoxesOverlap(unit, unit, same, {2, 0, 0}));    // sharing a face
    EXPECT_FALSE(CGeometry::BoxesOverlap(unit, unit, same, {2.01f, 0, 0}));
    EXPECT_TRUE(CGeometry::BoxesOverlap(unit, unit, same, {1.5f, 1.5f, 1.5f}));
    // B turned 45 degrees about z: its corner reaches sqrt 2 along x.
    const CMatrix3 turned = CMatrix3::FromAxisAngle({0, 0, 1}, 0.78539819f);
    // The reach is 1 + 1.4142 = 2.4142, so 2.4 overlaps and 2.42 does not. Testing so close to the
    // limit catches a wrong projection of the turned box.
    EXPECT_TRUE(CGeometry::BoxesOverlap(unit, unit, turned, {2.4f, 0, 0}));
    EXPECT_FALSE(CGeometry::BoxesOverlap(unit, unit, turned, {2.42f, 0, 0}));
    // Separated only along an edge-edge axis.
    const CMatrix3 tilted = CMatrix3::TransposeMultiply(CMatrix3::FromAxisAngle({1, 0, 0}, 0.78539819f),
                                                        CMatrix3::FromAxisAngle({0, 0, 1}, 0.78539819f));
    const float flat[3] = {1, 1, 1};
    EXPECT_FALSE(CGeometry::BoxesOverlap(unit, flat, tilted, {0, 2.5f, 2.5f}));
}

TEST(Geometry, NodeBoxesOverlapWithScaledNodes)
{
    COrientedBox box = TurnedBox({0, 0, 0}, 1, 1, 1, 0);
    CFrame a(CFrame::Root(), {0, 0, 0}, CQuaternion(), 1.0f);
    // B turned about y reaches cos 0.3 + sin 0.3 = 1.25 along x per unit of scale.
    CFrame b(CFrame::Root(), {3, 0, 0}, CQuaternion::FromAxisAngle({0, 1, 0}, 0.3f), 1.0f);
    // A ends at x = 1 and B begins at 3 - 1.25 = 1.75, so there is a gap.
    EXPECT_FALSE(CGeometry::NodeBoxesOverlap(a, box, b, box));
    b.SetScale(CFrame::Root(), 2.0f);  // B's box reaches down to x = 0.5 now
    // The scale of a node applies to its box: B now reaches 2 * 1.25 = 2.5 towards A, down to 0.5,
    // well inside A.
    EXPECT_TRUE(CGeometry::NodeBoxesOverlap(a, box, b, box));
    a.SetScale(CFrame::Root(), 0.4f);  // A's box shrinks below 0.5
    // A now ends at 0.4, short of B's 0.5.
    EXPECT_FALSE(CGeometry::NodeBoxesOverlap(a, box, b, box));
    a.SetScale(CFrame::Root(), 1.9f);
    EXPECT_TRUE(CGeometry::NodeBoxesOverlap(a, box, b, box));
    // A box centre off the node origin.
    COrientedBox shifted = box;
    // The centre is given in the node's own space, so it is scaled and turned with the node: it
    // moves B's box about 5.7 further along x, far away from A.
    shifted.centre = {3, 0, 0};
    EXPECT_FALSE(CGeometry::NodeBoxesOverlap(a, box, b, shifted));
    // The answer must not depend on which node is named first.
    EXPECT_TRUE(CGeometry::NodeBoxesOverlap(b, shifted, a, box) == CGeometry::NodeBoxesOverlap(a, box, b, shifted));
}

TEST(Geometry, ConvexVolumes)
{
    // A volume is the common part of its planes' inner sides, so one without planes contains
    // everything.
    const CConvexVolume everything;
    EXPECT_TRUE(CGeometry::PointInConvex({1e6f, -1e6f, 3}, everything));
    EXPECT_TRUE(CGeometry::SphereInsideConvex({0, 0, 0}, 1e6f, everything));
    CConvexVolume slab;
    // A point is inside a plane when n . x >= d. The second plane reads -y >= -4, hence y <= 4.
    slab.planes = {{{0, 1, 0}, 0}, {{0, -1, 0}, -4}};  // 0 <= y <= 4
    EXPECT_TRUE(CGeometry::PointInConvex({0, 0, 0}, slab));
    EXPECT_FALSE(CGeometry::PointInConvex({0, -0.01f, 0}, slab));
    // The sphere fills the slab exactly, touching both planes, and still counts as inside; a
    // little more radius does not.
    EXPECT_TRUE(CGeometry::SphereInsideConvex({0, 2, 0}, 2, slab));
    EXPECT_FALSE(CGeometry::SphereInsideConvex({0, 2, 0}, 2.01f, slab));
    // A sphere outside touches if its centre is at most one radius beyond a plane: -1 + 1 = 0 just
    // reaches it, -1.01 does not.
    EXPECT_TRUE(CGeometry::SphereTouchesConvex({0, -1, 0}, 1, slab));
    EXPECT_FALSE(CGeometry::SphereTouchesConvex({0, -1.01f, 0}, 1, slab));
}

TEST(Geometry, ProjectNodePoint)
{
    CCamera camera;
    camera.SetViewportRect(CViewport(0, 0, 639, 479));
    camera.SetViewportOrigin(320, 240);
    // The scale of 2 and the offset of 10 both apply: the node's (1, 0, 0) is the world point (2,
    // 0, 10) that the expected value projects directly.
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 2.0f);
    const CPointHit seen = CGeometry::ProjectNodePoint(camera, node, {1, 0, 0});
    EXPECT_TRUE(seen.hit);
    EXPECT_TRUE(Near(seen.point, camera.ProjectToScreen({2, 0, 10})));
    // Here z becomes 10 - 2 * 5 = 0, level with the camera and not in front of it. The miss hands
    // back the point as given, in node space and not on the screen.
    const CPointHit behind = CGeometry::ProjectNodePoint(camera, node, {0, 0, -5});
    EXPECT_FALSE(behind.hit);
    EXPECT_EQ(behind.point, C3DVector(0, 0, -5));
}

TEST(Geometry, MatrixTransposeProducts)
{
    // Neither axis has unit length, so the round trip below also depends on the axis being
    // normalised when the matrix is made.
    const CMatrix3 m = CMatrix3::FromAxisAngle({1, 2, 3}, 0.7f);
    const CMatrix3 n = CMatrix3::FromAxisAngle({-1, 0, 2}, 1.1f);
    const CMatrix3 p = CMatrix3::TransposeMultiply(m, n);
    // The expected sum runs over the rows of both matrices, which is the product of m transposed
    // with n, without forming the transpose.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(p(i, j), m(0, i) * n(0, j) + m(1, i) * n(1, j) + m(2, i) * n(2, j), 1e-6f);
    const C3DVector v(0.3f, -2, 5);
    // For a rotation the transpose is the inverse, so turning back and forth must return the
    // vector. This would not hold for a matrix that scales.
    EXPECT_TRUE(Near(m.Transform(CMatrix3::TransposeTransform(m, v)), v));
}

}  // namespace
