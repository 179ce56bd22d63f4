/*
 * Exercises the navigation mesh on small hand-written grounds and on GridGround grids, from
 * triangle links through path search to walking along a finished path. Each mesh test first gives
 * a CNavMesh its ground and then reads the links, the located points or the CNavPath from
 * FindPath. SetGroundByPairs serves as the reference that SetGround must match. PointOnPath is
 * checked on paths filled in by hand, so it needs no mesh. The random tests use fixed seeds and
 * print the round on a mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine3d/Geometry.h"
#include "engine3d/NavMesh.h"
#include "tests/support/GridGround.h"

namespace {

bool Finite(const C3DVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Copies the neighbour lists in their stored order, so comparing two results also compares the
// order in which the links were appended.
std::vector<std::vector<uint16_t>> Neighbours(const CNavMesh& mesh)
{
    std::vector<std::vector<uint16_t>> lists;
    for (size_t i = 0; i < mesh.TriangleCount(); ++i)
        lists.push_back(mesh.Triangle(i).neighbours);
    return lists;
}

TEST(NavMesh, Adjacency)
{
    // All eight vertices are equal, so the expected links can come only from the indices and not
    // from positions.
    const std::vector<C3DVector> v(8);
    const std::vector<uint16_t> indices = {
        0, 1, 2,  // 0
        2, 1, 3,  // 1: edge 1-2 in the other direction
        1, 2, 4,  // 2: edge 1-2 in the same direction
        3, 5, 6,  // 3: touches 1 at vertex 3 only
        5, 5, 5,  // 4: a point triangle on vertex 5
        7, 7, 7,  // 5: a point triangle nobody uses
        6, 5, 7,  // 6: uses 5 and 7, shares edge 5-6 with 3
    };
    CNavMesh mesh;
    ASSERT_TRUE(mesh.SetGround(v, indices));
    // Triangles 0, 1 and 2 all use edge 1-2 and link to one another, whatever its direction. A
    // point triangle links to the triangles that use its vertex: 4 to 3 and 6 through vertex 5, 5
    // to 6 through vertex 7. Triangles 1 and 3 have only vertex 3 in common and stay unlinked.
    const std::vector<std::vector<uint16_t>> expected = {
        {1, 2}, {0, 2}, {0, 1}, {4, 6}, {3, 6}, {6}, {3, 4, 5},
    };
    EXPECT_EQ(Neighbours(mesh), expected);
    CNavMesh pairs;
    ASSERT_TRUE(pairs.SetGroundByPairs(v, indices));
    EXPECT_EQ(Neighbours(pairs), expected);
    // True is kept for triangles that touch without being linked, so neither a linked pair nor a
    // triangle paired with itself counts.
    EXPECT_TRUE(mesh.SharesVertex(1, 3));
    EXPECT_FALSE(mesh.SharesVertex(0, 1));  // already linked
    EXPECT_FALSE(mesh.SharesVertex(0, 0));
}

TEST(NavMesh, EdgeMapAgreesWithThePairTest)
{
    std::mt19937 random(21);
    for (int round = 0; round < 20; ++round) {
        GridGround ground = GridGround::Make(6, 5, 1.0f);
        std::uniform_int_distribution<size_t> pick(0, ground.vertices.size() - 1);
        // Collapse a few triangles to points and to segments.
        for (int k = 0; k < 4; ++k) {
            // The number is drawn from the vertex range; the remainder turns it into a valid
            // triangle number.
            const size_t t = pick(random) % (ground.indices.size() / 3);
            const uint16_t v = ground.indices[t * 3];
            // Two equal corners leave a segment. For k = 0 and 2 the third corner follows as well
            // and leaves a point.
            ground.indices[t * 3 + 1] = v;
            if (k % 2 == 0)
                ground.indices[t * 3 + 2] = v;
        }
        CNavMesh fast, reference;
        ASSERT_TRUE(fast.SetGround(ground.vertices, ground.indices));
        ASSERT_TRUE(reference.SetGroundByPairs(ground.vertices, ground.indices));
        EXPECT_EQ(Neighbours(fast), Neighbours(reference)) << round;
    }
}

TEST(NavMesh, RefusedGrounds)
{
    CNavMesh mesh;
    const GridGround ground = GridGround::Make(2, 2, 1.0f);
    // A good ground is loaded first, so that the zero count further down proves that a refused
    // ground also drops the earlier one.
    ASSERT_TRUE(mesh.SetGround(ground.vertices, ground.indices));
    std::vector<uint16_t> broken = ground.indices;
    // Index 99 lies beyond the vertices of a 2 x 2 grid.
    broken[4] = 99;
    EXPECT_FALSE(mesh.SetGround(ground.vertices, broken));
    EXPECT_EQ(mesh.TriangleCount(), 0u);
    EXPECT_TRUE(mesh.FindPath({0.2f, 0, 0.2f}, {1.8f, 0, 1.8f}).points.empty());
    // The indices are good here, so the vertex count alone, one over the limit, must cause the
    // refusal.
    const std::vector<C3DVector> tooMany(CNavMesh::kMaxElements + 1);
    EXPECT_FALSE(mesh.SetGround(tooMany, ground.indices));
    // Every index is 0 and therefore valid; only the number of triangles is too large.
    const std::vector<uint16_t> tooManyTriangles((CNavMesh::kMaxElements + 1) * 3, 0);
    EXPECT_FALSE(mesh.SetGround(ground.vertices, tooManyTriangles));
    // An empty ground locates nothing.
    const CNavMesh::Location nowhere = mesh.LocatePoint({1, 2, 3});
    EXPECT_EQ(nowhere.triangle, -1);
    EXPECT_EQ(nowhere.point, C3DVector());
}

TEST(NavMesh, PathCases)
{
    CNavMesh mesh;
    const GridGround ground = GridGround::Make(4, 4, 1.0f);
    ASSERT_TRUE(mesh.SetGround(ground.vertices, ground.indices));

    // Start and goal 0.005 apart: the start itself, off the ground.
    CNavPath path = mesh.FindPath({1.2f, -3, 1.2f}, {1.205f, -3, 1.2f});
    ASSERT_EQ(path.points.size(), 1u);
    EXPECT_EQ(path.points[0], C3DVector(1.2f, -3, 1.2f));
    // The stamp is still 0 because so short a way is answered without a search.
    EXPECT_EQ(mesh.SearchStamp(), 0);
    // A path of one point gives that point for any position and distance, and does not report
    // arrival.
    EXPECT_EQ(path.PointOnPath({0, 0, 0}, 5).point, C3DVector(1.2f, -3, 1.2f));
    EXPECT_FALSE(path.PointOnPath({0, 0, 0}, 5).arrived);

    // One triangle: both ends moved onto the ground, nothing between.
    path = mesh.FindPath({0.1f, -1, 0.2f}, {0.2f, 1, 0.5f});
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.points[0], C3DVector(0.1f, 0, 0.2f));
    EXPECT_EQ(path.points[1], C3DVector(0.2f, 0, 0.5f));

    // A goal 20 above the ground is off it; exactly 10 is not.
    path = mesh.FindPath({0.5f, 0, 0.2f}, {3.5f, -20, 3.5f});
    EXPECT_EQ(path.goalOffGround, 1);
    // Being off the ground does not stop the search: the path ends at the ground point level with
    // the goal in x and z.
    EXPECT_EQ(path.points.back(), C3DVector(3.5f, 0, 3.5f));
    EXPECT_GT(path.points.size(), 2u);
    path = mesh.FindPath({0.5f, 0, 0.2f}, {3.5f, -10, 3.5f});
    EXPECT_EQ(path.goalOffGround, 0);

    // A repeated search gives the same path.
    const CNavPath first = mesh.FindPath({0.3f, 0, 0.1f}, {3.7f, 0, 3.2f});
    const CNavPath again = mesh.FindPath({0.3f, 0, 0.1f}, {3.7f, 0, 3.2f});
    EXPECT_EQ(first.points, again.points);
}

TEST(NavMesh, SeparatePieces)
{
    // Two strips with a missing column between them.
    const GridGround ground = GridGround::Make(5, 2, 1.0f, [](int column, int) { return column != 2; }, nullptr);
    CNavMesh mesh;
    ASSERT_TRUE(mesh.SetGround(ground.vertices, ground.indices));
    // Start and goal lie on either side of the gap from x = 2 to 3. The goal is also 15 off the
    // ground, which must be reported even though no path is found.
    const CNavPath path = mesh.FindPath({0.5f, 0, 0.5f}, {4.5f, -15, 1.5f});
    EXPECT_TRUE(path.points.empty());
    EXPECT_EQ(path.goalOffGround, 1);
}

TEST(NavMesh, Ties)
{
    // A point on the shared edge of triangles 0 and 1 is located on 0.
    const GridGround ground = GridGround::Make(1, 1, 2.0f);
    CNavMesh mesh;
    ASSERT_TRUE(mesh.SetGround(ground.vertices, ground.indices));
    // The point is the middle of the 2 x 2 cell, so both triangles contain it and the lower number
    // wins; its height of 5 does not matter.
    EXPECT_EQ(mesh.LocatePoint({1, 5, 1}).triangle, 0);

    // A square cut by both diagonals: from the bottom triangle two ways of
    // equal cost lead to the top one; the neighbour appended first (1) is
    // expanded first and stays the goal's parent.
    const std::vector<C3DVector> v = {{3, 0, 3}, {0, 0, 0}, {6, 0, 0}, {6, 0, 6}, {0, 0, 6}};
    const std::vector<uint16_t> square = {0, 1, 2, 0, 2, 3, 0, 4, 1, 0, 3, 4};
    ASSERT_TRUE(mesh.SetGround(v, square));
    EXPECT_EQ(mesh.Triangle(0).neighbours, (std::vector<uint16_t>{1, 2}));
    const CNavPath path = mesh.FindPath({3, 0, 1}, {3, 0, 5});
    EXPECT_EQ(mesh.Triangle(3).parent, 1);
    EXPECT_EQ(mesh.Triangle(1).parent, 0);
    // The way crosses triangles 0, 1 and 3 and gives the two ends and one point between them.
    EXPECT_EQ(path.points.size(), 3u);
}

TEST(NavMesh, SmoothedPointsStayOnTheirTriangles)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> coordinate(0.0f, 8.0f);
    for (int round = 0; round < 30; ++round) {
        const float tilt = float(round % 5) * 0.1f;
        // The holes move with the round. In round 0, for example, cells (0, 0) and (1, 5) are
        // missing, since 0 and 7 + 15 = 22 divide by 11.
        const GridGround ground = GridGround::Make(
            8, 8, 1.0f, [&](int column, int row) { return (column * 7 + row * 3 + round) % 11 != 0; },
            [&](float x, float z) { return tilt * x - 0.05f * z * z; });
        CNavMesh mesh;
        ASSERT_TRUE(mesh.SetGround(ground.vertices, ground.indices));
        const C3DVector start(coordinate(random), 0, coordinate(random));
        const C3DVector goal(coordinate(random), 0, coordinate(random));
        // The ends may lie over holes or on separate pieces. An empty path is accepted, and the
        // loop then has nothing to check.
        const CNavPath path = mesh.FindPath(start, goal);
        for (const C3DVector& p : path.points) {
            ASSERT_TRUE(Finite(p));
            // Locating a point that is already on the ground must give it back; one that smoothing
            // moved over a hole or off the slope would come back farther away.
            const CNavMesh::Location on = mesh.LocatePoint(p);
            EXPECT_LT((on.point - p).Length(), 1e-3f) << round;
        }
    }
}

TEST(NavMesh, PointTrianglesOnThePathKeepPointsFinite)
{
    // A strip whose middle triangle is a point on a vertex both halves use.
    GridGround ground = GridGround::Make(4, 1, 1.0f);
    const uint16_t v = ground.indices[2 * 3 + 1];
    // The new triangle has no area and no edge length, so a division by either would put NaN or
    // infinity into the path.
    ground.indices.insert(ground.indices.end(), {v, v, v});
    CNavMesh mesh;
    ASSERT_TRUE(mesh.SetGround(ground.vertices, ground.indices));
    const CNavPath path = mesh.FindPath({0.2f, 0, 0.5f}, {3.8f, 0, 0.5f});
    ASSERT_FALSE(path.points.empty());
    for (const C3DVector& p : path.points)
        EXPECT_TRUE(Finite(p));
}

TEST(NavPath, PointOnPath)
{
    CNavPath path;
    // An empty path leaves the walker where it is and counts as arrived.
    EXPECT_EQ(path.PointOnPath({1, 2, 3}, 1).point, C3DVector(1, 2, 3));
    EXPECT_TRUE(path.PointOnPath({1, 2, 3}, 1).arrived);
    path.points = {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}};
    struct Case {
        const char* what;
        C3DVector position;
        float distance;
        C3DVector point;
        bool arrived;
    };
    // The path is 4 + 3 long. Each position is first moved to its nearest point on the path, then
    // the distance is walked from there. From x = 1, a distance of 4 uses 3 up to the corner and 1
    // beyond it, giving (4, 0, 1). Exactly 6 reaches the end without arriving; only a longer
    // distance sets the flag.
    const Case cases[] = {
        {"from the start", {0, 0, 0}, 1, {1, 0, 0}, false},
        {"round the corner", {1, 0, 0}, 4, {4, 0, 1}, false},
        {"past the end", {1, 0, 0}, 50, {4, 0, 3}, true},
        {"exactly the rest", {1, 0, 0}, 6, {4, 0, 3}, false},
        {"backwards", {2, 0, 0}, -1, {1, 0, 0}, false},
        {"off to the side", {2, 0, -5}, 1, {3, 0, 0}, false},
        {"before the start", {-3, 0, 0}, 1, {1, 0, 0}, false},
        {"equally near two segments: the later", {4, 0, 0}, 1, {4, 0, 1}, false},
    };
    for (const Case& c : cases) {
        const CNavPath::Step step = path.PointOnPath(c.position, c.distance);
        EXPECT_NEAR((step.point - c.point).Length(), 0.0f, 1e-5f) << c.what;
        EXPECT_EQ(step.arrived, c.arrived) << c.what;
    }
    CNavPath one;
    one.points = {{5, 5, 5}};
    EXPECT_EQ(one.PointOnPath({0, 0, 0}, 3).point, C3DVector(5, 5, 5));
    EXPECT_FALSE(one.PointOnPath({0, 0, 0}, 3).arrived);

    // A segment of no length: no NaN, whatever the distance.
    CNavPath repeated;
    // The second and third points coincide, and the position asked about lies exactly on that
    // segment, where a projection would divide by a length of zero.
    repeated.points = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 2}};
    for (float distance : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f}) {
        const CNavPath::Step step = repeated.PointOnPath({2, 0, 0}, distance);
        EXPECT_TRUE(Finite(step.point)) << distance;
    }
    EXPECT_EQ(repeated.PointOnPath({2, 0, 0}, 0.0f).point, C3DVector(2, 0, 0));
}

}  // namespace
