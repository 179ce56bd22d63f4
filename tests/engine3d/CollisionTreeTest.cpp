/*
 * Builds collision trees over small hand-made meshes, a grid mesh and bare boxes, and checks their
 * leaves, root boxes and query results. Meshes go through CCollisionTree::Build, which can refuse
 * a record, and boxes through BuildFromBoxes, after which RefitEntry follows changes to the same
 * box list. The tree is read either by walking it with an explicit stack or through a
 * CCollisionQuery, whose results are replaced by the next query. Random segment queries are held
 * against a brute-force test of each ground triangle.
 */
#include "engine3d/CollisionTree.h"
#include "engine3d/Geometry.h"
#include "tests/support/SyntheticScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Triangles given by their corners, one position list for all.
DbMeshRecord Triangles(const std::vector<std::array<C3DVector, 3>>& triangles)
{
    DbMeshRecord record;
    record.name = "Tris";
    // Corners are not shared between triangles, so triangle f owns positions 3f to 3f + 2 and item
    // numbers can be read straight off the input order. The 16-bit indices limit a record to 65536
    // corners.
    for (const auto& triangle : triangles)
        for (const C3DVector& corner : triangle) {
            record.indices.push_back(uint16_t(record.positions.size()));
            record.positions.push_back(corner);
        }
    record.vertexCount = int32_t(record.positions.size());
    record.faceCount = int32_t(triangles.size());
    record.indexCount = int32_t(record.indices.size());
    return record;
}

// A right triangle in the plane y = 0 with legs of length 1. Its box runs from (x, 0, 0) to (x +
// 1, 0, 1), so neighbours ten apart never touch.
std::array<C3DVector, 3> TriangleAt(float x) { return {C3DVector(x, 0, 0), C3DVector(x + 1, 0, 0), C3DVector(x, 0, 1)}; }

// Every leaf's items, depth first, left before right.
std::vector<std::vector<uint16_t>> Leaves(const CCollisionNode* node)
{
    // The root must not be null, since it is dereferenced at once. The explicit stack keeps the
    // walk independent of the tree's depth.
    std::vector<std::vector<uint16_t>> leaves;
    std::vector<const CCollisionNode*> stack{node};
    while (!stack.empty()) {
        const CCollisionNode* current = stack.back();
        stack.pop_back();
        if (current->IsLeaf()) {
            leaves.push_back(static_cast<const CCollisionLeaf*>(current)->items);
            continue;
        }
        // Right is pushed before left so that left is popped first, which gives the order that the
        // exact leaf comparison below relies on.
        stack.push_back(current->right.get());
        stack.push_back(current->left.get());
    }
    return leaves;
}

std::vector<uint16_t> Sorted(std::vector<uint16_t> items)
{
    std::sort(items.begin(), items.end());
    return items;
}

}  // namespace

TEST(CollisionTreeTest, EveryLeafHoldsOneTriangle)
{
    DbMeshRecord record = Triangles({TriangleAt(0), TriangleAt(10), TriangleAt(20), TriangleAt(30), TriangleAt(40)});
    CCollisionRoot root;
    ASSERT_TRUE(CCollisionTree::Build(record, root, 1));
    const auto leaves = Leaves(root.get());
    ASSERT_EQ(leaves.size(), 5u);
    std::vector<uint16_t> all;
    for (const auto& leaf : leaves) {
        EXPECT_EQ(leaf.size(), 1u);
        all.push_back(leaf[0]);
    }
    EXPECT_EQ(Sorted(all), (std::vector<uint16_t>{0, 1, 2, 3, 4}));
    // The root box encloses all five triangles: the last one starts at x = 40 and reaches 41.
    EXPECT_EQ(root->box.min, C3DVector(0, 0, 0));
    EXPECT_EQ(root->box.max, C3DVector(41, 0, 1));
}

TEST(CollisionTreeTest, CoincidentCentroidsAreDealtAlternately)
{
    DbMeshRecord record = Triangles({TriangleAt(0), TriangleAt(0), TriangleAt(0), TriangleAt(0)});
    CCollisionRoot root;
    ASSERT_TRUE(CCollisionTree::Build(record, root, 2));
    // With equal centroids no position can separate the items, so they go to the two sides in
    // turn: 0 and 2 left, 1 and 3 right. The leaves are compared unsorted, so both sides and the
    // order within them are fixed.
    EXPECT_EQ(Leaves(root.get()), (std::vector<std::vector<uint16_t>>{{0, 2}, {1, 3}}));
}

TEST(CollisionTreeTest, AMeshWithoutFacesIsOneEmptyLeaf)
{
    DbMeshRecord record = Triangles({});
    record.positions = {{1, 2, 3}, {4, 5, 6}};
    // The helper counted no vertices because it was given no triangles, so the count must follow
    // the positions set by hand. The root box is then expected to come from the vertices, although
    // no face uses them.
    record.vertexCount = 2;
    CCollisionRoot root;
    ASSERT_TRUE(CCollisionTree::Build(record, root, 1));
    ASSERT_TRUE(root->IsLeaf());
    EXPECT_TRUE(static_cast<CCollisionLeaf*>(root.get())->items.empty());
    EXPECT_EQ(root->box.min, C3DVector(1, 2, 3));
    EXPECT_EQ(root->box.max, C3DVector(4, 5, 6));
}

TEST(CollisionTreeTest, QueriesReachTouchingBoxesAndCallbacksTakeTheItems)
{
    DbMeshRecord record = Triangles({TriangleAt(0), TriangleAt(10), TriangleAt(20)});
    CCollisionRoot root;
    ASSERT_TRUE(CCollisionTree::Build(record, root, 1));
    CCollisionQuery query;
    // The query box shares just a boundary with its neighbours: triangle 1 ends at x = 11 and
    // triangle 2 starts at x = 20. Both must be found, while triangle 0 ends at x = 1.
    query.QueryBox(&root, {{11, -1, -1}, {20, 1, 1}}, nullptr);
    EXPECT_EQ(Sorted(query.results), (std::vector<uint16_t>{1, 2}));
    // The same query object is used again, so an empty result also shows that the two earlier
    // items were dropped.
    query.QueryBox(&root, {{50, 0, 0}, {60, 1, 1}}, nullptr);
    EXPECT_TRUE(query.results.empty());

    std::vector<uint16_t> called;
    // The segment runs in the triangles' own plane through all three boxes. With a callback the
    // items go there and results stays empty.
    query.QuerySegment(&root, {-5, 0, 0.5f}, {50, 0, 0.5f}, [&](uint16_t item) { called.push_back(item); });
    EXPECT_TRUE(query.results.empty());
    EXPECT_EQ(Sorted(called), (std::vector<uint16_t>{0, 1, 2}));

    // A root that was never built is accepted and yields no items.
    CCollisionRoot none;
    query.QuerySegment(&none, {0, 0, 0}, {1, 1, 1}, nullptr);
    EXPECT_TRUE(query.results.empty());
}

// On a ground, the segment queries give every triangle the segment hits, and
// a fat segment of radius 0 is the plain one.
TEST(CollisionTreeTest, SegmentQueriesFindEveryTriangleHit)
{
    const DbMeshRecord ground = BuildGridMesh("Ground", 20, 20);
    CCollisionRoot root;
    ASSERT_TRUE(CCollisionTree::Build(ground, root, 1));
    // The fixed seed makes a failing round repeatable, and the i in the message tells which one it
    // was.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10.0f, 210.0f);
    CCollisionQuery plain, fat;
    for (int i = 0; i < 200; ++i) {
        const C3DVector start(coordinate(random), -50.0f, coordinate(random));
        const C3DVector end(coordinate(random), 50.0f, coordinate(random));
        plain.QuerySegment(&root, start, end, nullptr);
        fat.QueryFatSegment(&root, start, end, 0.0f, nullptr);
        EXPECT_EQ(plain.results, fat.results);
        std::vector<uint16_t> hit;
        // Faces are visited in ascending order, so hit is already sorted and needs no Sorted call
        // in the comparison.
        for (uint16_t f = 0; f < uint16_t(ground.faceCount); ++f) {
            const auto corner = [&](int k) { return ground.positions[ground.indices[3 * f + k]]; };
            if (CGeometry::SegmentTriangle(start, end, corner(0), corner(1), corner(2), kContactFront | kContactBack)
                    .IsHit())
                hit.push_back(f);
        }
        // A query may return triangles whose boxes are met but which the segment misses, so its
        // items pass through the exact test first. Equality with hit then means that no triangle
        // was lost and none was reported twice.
        std::vector<uint16_t> tested;
        for (uint16_t f : plain.results) {
            const auto corner = [&](int k) { return ground.positions[ground.indices[3 * f + k]]; };
            if (CGeometry::SegmentTriangle(start, end, corner(0), corner(1), corner(2), kContactFront | kContactBack)
                    .IsHit())
                tested.push_back(f);
        }
        EXPECT_EQ(Sorted(tested), hit) << i;
    }
    // A wide radius reaches more.
    fat.QueryFatSegment(&root, {100, -50, 100}, {100, 50, 100}, 25.0f, nullptr);
    plain.QuerySegment(&root, {100, -50, 100}, {100, 50, 100}, nullptr);
    EXPECT_GT(fat.results.size(), plain.results.size());
}

TEST(CollisionTreeTest, RebuildingFreesTheOldTreeAndDeepTreesEndWithoutRecursion)
{
    // Centroids growing geometrically split one from the rest: a deep tree.
    std::vector<std::array<C3DVector, 3>> skewed;
    // The offsets run 1, 4, 16 and so on up to 4^59, about 3.3e35, which still fits a float. From
    // 2^24 on, x + 1 rounds back to x, so the later triangles have no width in x.
    float x = 1.0f;
    for (int i = 0; i < 60; ++i, x *= 4.0f)
        skewed.push_back(TriangleAt(x));
    DbMeshRecord record = Triangles(skewed);
    CCollisionRoot root;
    ASSERT_TRUE(CCollisionTree::Build(record, root, 1));
    EXPECT_GT(CCollisionTree::Depth(root.get()), 20u);
    ASSERT_TRUE(CCollisionTree::Build(Triangles({TriangleAt(0)}), root, 1));
    // Building into a root that is in use replaces the deep tree. A lone leaf counts as depth 1.
    EXPECT_EQ(CCollisionTree::Depth(root.get()), 1u);

    DbMeshRecord bad = Triangles({TriangleAt(0)});
    // Index 9 points past the three vertices. Build must refuse the record and leave the root
    // null, not holding the tree from the build before.
    bad.indices[1] = 9;
    EXPECT_FALSE(CCollisionTree::Build(bad, root, 1));
    EXPECT_EQ(root, nullptr);
}

TEST(CollisionTreeTest, TreesOverBoxesAndTheirRefit)
{
    std::vector<CAxisBox> boxes = {{{0, 0, 0}, {1, 1, 1}}, {{5, 0, 0}, {6, 1, 1}}, {{10, 0, 0}, {11, 1, 1}}};
    CCollisionRoot root;
    CCollisionTree::BuildFromBoxes(boxes, root, 1);
    EXPECT_EQ(root->box.max, C3DVector(11, 1, 1));
    EXPECT_EQ(Leaves(root.get()).size(), 3u);
    // RefitEntry reports whether a box changed: false for untouched input, true once box 2 grows
    // from x = 11 to 20, and false again when repeated, because the tree has caught up by then.
    EXPECT_FALSE(CCollisionTree::RefitEntry(boxes, root));
    boxes[2].max.x = 20;
    EXPECT_TRUE(CCollisionTree::RefitEntry(boxes, root));
    EXPECT_EQ(root->box.max.x, 20.0f);
    EXPECT_FALSE(CCollisionTree::RefitEntry(boxes, root));

    CCollisionRoot empty;
    // An empty list still produces a node, so the root can be dereferenced, and its box has
    // default corners.
    CCollisionTree::BuildFromBoxes({}, empty, 1);
    EXPECT_EQ(empty->box.min, C3DVector());
    EXPECT_EQ(empty->box.max, C3DVector());
}
