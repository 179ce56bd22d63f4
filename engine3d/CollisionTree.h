#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine3d/AxisBox.h"
#include "engine3d/DbMeshRecord.h"
#include "engine3d/Mesh.h"
#include "framework/3DVector.h"

// A node of a collision tree: the box of everything below it. Interior nodes
// have both children; leaves have none. Deleting a node deletes its subtree
// without recursing, however deep the tree.
class CCollisionNode {
public:
    CCollisionNode() = default;
    explicit CCollisionNode(const CAxisBox& nodeBox) : box(nodeBox) {}
    CCollisionNode(const CCollisionNode&) = delete;
    CCollisionNode& operator=(const CCollisionNode&) = delete;
    virtual ~CCollisionNode();

    bool IsLeaf() const { return !left; }

    CAxisBox box;
    std::unique_ptr<CCollisionNode> left;  // the side with negative projections
    std::unique_ptr<CCollisionNode> right;
};

// A leaf: the triangle numbers (or box numbers) it holds.
class CCollisionLeaf : public CCollisionNode {
public:
    CCollisionLeaf(const CAxisBox& leafBox, std::vector<uint16_t> leafItems)
        : CCollisionNode(leafBox), items(std::move(leafItems))
    {
    }

    std::vector<uint16_t> items;
};

using CCollisionRoot = std::unique_ptr<CCollisionNode>;

// A mesh with the box tree of its triangles (null until built).
struct CCollisionMesh {
    CMesh mesh;
    CCollisionRoot collisionRoot;
};

// Builds box trees over the triangles of a mesh record or over boxes.
class CCollisionTree {
public:
    // Frees the tree root holds, then builds one over every face of record.
    // False (logged, root left null) for a record a mesh cannot be built from.
    static bool Build(const DbMeshRecord& record, CCollisionRoot& root, size_t leafSize);
    static std::unique_ptr<CCollisionNode> BuildNode(const DbMeshRecord& record, const CAxisBox& box,
                                                     std::vector<uint16_t> items, size_t leafSize);
    static void BuildFromBoxes(const std::vector<CAxisBox>& boxes, CCollisionRoot& root, size_t leafSize);
    static std::unique_ptr<CCollisionNode> BuildNodeFromBoxes(const std::vector<CAxisBox>& boxes,
                                                              const CAxisBox& box, std::vector<uint16_t> items,
                                                              size_t leafSize);
    // Fits the boxes of a tree over boxes again; true when node's box changed.
    static bool Refit(const std::vector<CAxisBox>& boxes, CCollisionNode& node);
    static bool RefitEntry(const std::vector<CAxisBox>& boxes, CCollisionRoot& root);
    // The depth of a tree (a lone leaf: 1).
    static size_t Depth(const CCollisionNode* root);
};

// Collects the items of the leaves a box or a segment may touch: into
// results, or through the callback (results then stays empty).
class CCollisionQuery {
public:
    using Callback = std::function<void(uint16_t)>;

    void QueryBox(const CCollisionRoot* tree, const CAxisBox& box, Callback callback);
    void QuerySegment(const CCollisionRoot* tree, const C3DVector& start, const C3DVector& end, Callback callback);
    // Every node box grown by radius on every side.
    void QueryFatSegment(const CCollisionRoot* tree, const C3DVector& start, const C3DVector& end, float radius,
                         Callback callback);

    const CCollisionRoot* root = nullptr;
    std::vector<uint16_t> results;
    Callback callback;

private:
    template <class Test>
    void Walk(const CCollisionRoot* tree, Callback newCallback, Test test);

    std::vector<const CCollisionNode*> m_stack;
};
