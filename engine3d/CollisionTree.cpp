/*
 * Builds binary trees of axis-aligned boxes over mesh triangles or over a list of boxes, refits
 * them when those boxes move, and searches them with a box or a segment. Both kinds of build go
 * through BuildTree, which sees its input only as item numbers with a centre and a box. The
 * queries share one walk that drops a whole subtree as soon as its box fails the test. Building,
 * refitting, measuring, searching and deleting all keep their pending nodes in a vector, so a deep
 * tree costs heap memory and not call stack.
 */
#include "engine3d/CollisionTree.h"

#include "engine3d/Geometry.h"
#include "framework/Log.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kThird = 0.33333334f;
constexpr float kFloatMax = 3.4028235e38f;
// Not of unit length: only the sign of a projection is used, and scaling a direction by a positive
// factor does not change it.
constexpr C3DVector kDirections[9] = {{1, 0, 0}, {0, 1, 0},  {0, 0, 1},  {1, 1, 0}, {1, -1, 0},
                                      {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1}};

// Minimum above maximum, so that the first point widened into it becomes both corners: (2, 3, 4)
// gives min = max = (2, 3, 4).
CAxisBox EmptyBox() { return {{kFloatMax, kFloatMax, kFloatMax}, {-kFloatMax, -kFloatMax, -kFloatMax}}; }

void Widen(CAxisBox& box, const C3DVector& p)
{
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

// The two corners are taken as points, so other must have min <= max on each axis.
void Widen(CAxisBox& box, const CAxisBox& other)
{
    Widen(box, other.min);
    Widen(box, other.max);
}

// The union of the boxes items name; the zero box for none.
CAxisBox UnionOf(const std::vector<CAxisBox>& boxes, const std::vector<uint16_t>& items)
{
    if (items.empty())
        return {};
    CAxisBox box = EmptyBox();
    // A number past the end of boxes is skipped, which lets a tree be refitted with a shorter list
    // without reading out of bounds.
    for (uint16_t item : items)
        if (item < boxes.size())
            Widen(box, boxes[item]);
    return box;
}

// The triangles of a mesh record as the builder sees them.
struct TriangleItems {
    const DbMeshRecord& record;

    // Three consecutive indices make a face: corner 1 of face 2 is indices[7]. Nothing is
    // range-checked here, so the record must be valid beforehand.
    const C3DVector& Corner(uint16_t face, int k) const { return record.positions[record.indices[3 * face + k]]; }
    C3DVector Centre(uint16_t face) const { return (Corner(face, 0) + Corner(face, 1) + Corner(face, 2)) * kThird; }
    CAxisBox BoxOf(uint16_t face) const
    {
        CAxisBox box = EmptyBox();
        for (int k = 0; k < 3; ++k)
            Widen(box, Corner(face, k));
        return box;
    }
};

// Boxes as the builder sees them.
struct BoxItems {
    const std::vector<CAxisBox>& boxes;

    C3DVector Centre(uint16_t item) const { return (BoxOf(item).min + BoxOf(item).max) * 0.5f; }
    CAxisBox BoxOf(uint16_t item) const { return item < boxes.size() ? boxes[item] : CAxisBox(); }
};

// Builds with a stack of its own: a skewed set of centres makes a deep tree.
// Centres and boxes of the items are computed once; each node's items are a
// range of one shared list, split in place keeping their order.
template <class Items>
std::unique_ptr<CCollisionNode> BuildTree(const Items& source, const CAxisBox& box, std::vector<uint16_t> items,
                                          size_t leafSize)
{
    // The tables are indexed by item number, not by position in the list: items 2 and 5 need 6
    // slots, four of them unused.
    size_t slots = 0;
    for (uint16_t item : items)
        slots = std::max(slots, size_t(item) + 1);
    std::vector<C3DVector> centres(slots);
    std::vector<CAxisBox> boxes(slots);
    for (uint16_t item : items) {
        centres[item] = source.Centre(item);
        boxes[item] = source.BoxOf(item);
    }
    const auto unionOf = [&](const uint16_t* first, const uint16_t* last) {
        float low[3] = {kFloatMax, kFloatMax, kFloatMax}, high[3] = {-kFloatMax, -kFloatMax, -kFloatMax};
        for (const uint16_t* item = first; item != last; ++item) {
            const CAxisBox& b = boxes[*item];
            low[0] = std::min(low[0], b.min.x), low[1] = std::min(low[1], b.min.y), low[2] = std::min(low[2], b.min.z);
            high[0] = std::max(high[0], b.max.x), high[1] = std::max(high[1], b.max.y);
            high[2] = std::max(high[2], b.max.z);
        }
        return CAxisBox{{low[0], low[1], low[2]}, {high[0], high[1], high[2]}};
    };

    struct Work {
        // Where the finished node goes: root, or a child pointer inside a node on the heap, whose
        // address stays put while the stack grows.
        std::unique_ptr<CCollisionNode>* slot;
        CAxisBox box;
        size_t begin, end;
    };
    // Sized once for the whole list and reused by each node, which fills just the first count
    // entries.
    std::vector<uint16_t> scratch(items.size());
    std::vector<uint8_t> negative(items.size());
    std::vector<C3DVector> offsets(items.size());
    std::unique_ptr<CCollisionNode> root;
    std::vector<Work> stack{{&root, box, 0, items.size()}};
    while (!stack.empty()) {
        // A copy, since the entry is popped at once and the pushes below may move the stack's
        // storage.
        const Work work = stack.back();
        stack.pop_back();
        uint16_t* first = items.data() + work.begin;
        const size_t count = work.end - work.begin;
        // An empty list still gives a leaf, so the root is not null, and the division by count
        // below is never by zero.
        if (count == 0 || count <= leafSize) {
            *work.slot = std::make_unique<CCollisionLeaf>(work.box, std::vector<uint16_t>(first, first + count));
            continue;
        }
        // The mean of the centres, and the most even of the nine directions.
        C3DVector sum;
        for (size_t i = 0; i < count; ++i)
            sum = sum + centres[first[i]];
        const C3DVector mean = sum * (1.0f / float(count));
        size_t below[std::size(kDirections)] = {};
        for (size_t i = 0; i < count; ++i) {
            offsets[i] = centres[first[i]] - mean;
            for (size_t d = 0; d < std::size(kDirections); ++d)
                below[d] += C3DVector::Dot(offsets[i], kDirections[d]) < 0.0f ? 1 : 0;
        }
        size_t best = 0, bestDifference = SIZE_MAX;
        for (size_t d = 0; d < std::size(kDirections); ++d) {
            // The distance between the two side counts, arranged so the unsigned subtraction
            // cannot wrap: of 10 items, 7 below gives 14 - 10 = 4 and 3 below gives 10 - 6 = 4.
            const size_t difference = below[d] > count - below[d] ? 2 * below[d] - count : count - 2 * below[d];
            // Strictly less, so on a tie the earlier direction wins and the plain axes come before
            // the diagonals.
            if (difference < bestDifference) {
                best = d;
                bestDifference = difference;
            }
        }
        size_t leftCount = 0;
        for (size_t i = 0; i < count; ++i) {
            negative[i] = C3DVector::Dot(offsets[i], kDirections[best]) < 0.0f;
            leftCount += negative[i];
        }
        // One side empty: deal them alternately, the first to the left.
        const bool alternate = leftCount == 0 || leftCount == count;
        // Items with equal centres all land on one side. Without the dealing, one child would get
        // the same list again and the loop would not end. Five items go 3 left (positions 0, 2, 4)
        // and 2 right.
        if (alternate) {
            for (size_t i = 0; i < count; ++i)
                negative[i] = i % 2 == 0;
            leftCount = (count + 1) / 2;
        }
        // Left items are written from 0 and right ones from leftCount, each in their old order: 4,
        // 7, 9, 12 with 7 and 12 negative becomes 7, 12, 4, 9.
        size_t left = 0, right = leftCount;
        for (size_t i = 0; i < count; ++i)
            scratch[negative[i] ? left++ : right++] = first[i];
        // Copied back before the child boxes are computed, because those and the children's ranges
        // read the shared list.
        std::copy(scratch.begin(), scratch.begin() + count, first);

        auto node = std::make_unique<CCollisionNode>(work.box);
        // Taken before the move, which leaves node null.
        CCollisionNode* parent = node.get();
        *work.slot = std::move(node);
        const size_t middle = work.begin + leftCount;
        // The left side is pushed last and so built first. The ranges do not overlap, so the order
        // has no effect on the tree.
        stack.push_back({&parent->right, unionOf(first + leftCount, first + count), middle, work.end});
        stack.push_back({&parent->left, unionOf(first, first + leftCount), work.begin, middle});
    }
    return root;
}

// Boxes that merely touch overlap: 0..1 and 1..2 on an axis do. A bound that is not a number
// separates nothing.
bool Overlaps(const CAxisBox& a, const CAxisBox& b)
{
    return !(a.max.x < b.min.x || a.max.y < b.min.y || a.max.z < b.min.z || a.min.x > b.max.x ||
             a.min.y > b.max.y || a.min.z > b.max.z);
}

// The numbers 0 to count - 1. Above 65536 they would start again at 0, so count must not exceed
// that.
std::vector<uint16_t> Numbers(size_t count)
{
    std::vector<uint16_t> items(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = uint16_t(i);
    return items;
}

}  // namespace

// Takes the children out of each node before it dies, so the destructor that runs for it finds two
// null pointers and goes no deeper.
CCollisionNode::~CCollisionNode()
{
    std::vector<std::unique_ptr<CCollisionNode>> pending;
    pending.push_back(std::move(left));
    pending.push_back(std::move(right));
    while (!pending.empty()) {
        std::unique_ptr<CCollisionNode> node = std::move(pending.back());
        pending.pop_back();
        if (!node)
            continue;
        pending.push_back(std::move(node->left));
        pending.push_back(std::move(node->right));
    }
}

bool CCollisionTree::Build(const DbMeshRecord& record, CCollisionRoot& root, size_t leafSize)
{
    root.reset();
    // Checked before any face is looked up, because TriangleItems indexes the record without
    // checks of its own.
    const std::string why = CMesh::Validate(record, CMesh::kBuildCollision);
    if (!why.empty()) {
        LogMessage("Erreur( CCollisionTree \\ Build ) : maillage %s rejete : %s !\n", record.name.c_str(), why.c_str());
        return false;
    }
    // Covers every position, even one no face uses, so the root box can be larger than the union
    // of the triangles.
    CAxisBox box = EmptyBox();
    for (const C3DVector& p : record.positions)
        Widen(box, p);
    root = BuildNode(record, box, Numbers(size_t(record.faceCount)), leafSize);
    return true;
}

// Does not validate record. The given box is stored in the top node as it is; the boxes below are
// computed from the items.
std::unique_ptr<CCollisionNode> CCollisionTree::BuildNode(const DbMeshRecord& record, const CAxisBox& box,
                                                          std::vector<uint16_t> items, size_t leafSize)
{
    return BuildTree(TriangleItems{record}, box, std::move(items), leafSize);
}

void CCollisionTree::BuildFromBoxes(const std::vector<CAxisBox>& boxes, CCollisionRoot& root, size_t leafSize)
{
    root.reset();
    // Items are 16-bit numbers, so boxes from index 65536 on are left out of the tree.
    const size_t count = std::min(boxes.size(), size_t(UINT16_MAX) + 1);
    std::vector<uint16_t> items = Numbers(count);
    const CAxisBox box = UnionOf(boxes, items);
    root = BuildNodeFromBoxes(boxes, box, std::move(items), leafSize);
}

std::unique_ptr<CCollisionNode> CCollisionTree::BuildNodeFromBoxes(const std::vector<CAxisBox>& boxes,
                                                                   const CAxisBox& box, std::vector<uint16_t> items,
                                                                   size_t leafSize)
{
    return BuildTree(BoxItems{boxes}, box, std::move(items), leafSize);
}

// Changes boxes only: the shape of the tree and the items in its leaves stay as built, however far
// the boxes have moved.
bool CCollisionTree::Refit(const std::vector<CAxisBox>& boxes, CCollisionNode& node)
{
    // Children before parents: the nodes in breadth-first order, walked back.
    struct Entry {
        CCollisionNode* node;
        size_t left;  // index of the left child; the right one follows it
    };
    std::vector<Entry> order{{&node, 0}};
    // The list grows while it is walked, hence the index: an iterator would not survive push_back.
    for (size_t i = 0; i < order.size(); ++i)
        if (!order[i].node->IsLeaf()) {
            order[i].left = order.size();
            order.push_back({order[i].node->left.get(), 0});
            order.push_back({order[i].node->right.get(), 0});
        }
    std::vector<bool> changed(order.size(), false);
    // A child has a higher index than its parent, so walking back finishes both children first.
    for (size_t i = order.size(); i-- > 0;) {
        CCollisionNode& current = *order[i].node;
        if (current.IsLeaf()) {
            const CAxisBox box = UnionOf(boxes, static_cast<CCollisionLeaf&>(current).items);
            changed[i] = !(box.min == current.box.min && box.max == current.box.max);
            current.box = box;
        } else if (changed[order[i].left] || changed[order[i].left + 1]) {
            // An interior box comes from the two child boxes alone, and is left untouched when
            // neither child changed.
            CAxisBox box = current.left->box;
            Widen(box, current.right->box);
            current.box = box;
            // Set without comparing, so a changed leaf is passed up to the top even where the
            // union comes out the same.
            changed[i] = true;
        }
    }
    return changed[0];
}

// A null tree has nothing to fit and gives false.
bool CCollisionTree::RefitEntry(const std::vector<CAxisBox>& boxes, CCollisionRoot& root)
{
    return root && Refit(boxes, *root);
}

size_t CCollisionTree::Depth(const CCollisionNode* root)
{
    if (!root)
        return 0;
    size_t deepest = 0;
    // Each node travels with its own depth, the root's being 1, so a root with two leaves gives 2.
    std::vector<std::pair<const CCollisionNode*, size_t>> stack{{root, 1}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (!node->IsLeaf()) {
            stack.push_back({node->left.get(), depth + 1});
            stack.push_back({node->right.get(), depth + 1});
        }
    }
    return deepest;
}

// The common path of the three queries. Items are reported for a leaf whose box passes, without a
// test of their own, so the caller gets candidates and not exact hits.
template <class Test>
void CCollisionQuery::Walk(const CCollisionRoot* tree, Callback newCallback, Test test)
{
    root = tree;
    callback = std::move(newCallback);
    // Cleared before the null check, so a query on an empty tree does not leave the previous
    // results behind.
    results.clear();
    if (!root || !*root)
        return;
    m_stack.clear();
    m_stack.push_back(root->get());
    while (!m_stack.empty()) {
        const CCollisionNode* node = m_stack.back();
        m_stack.pop_back();
        if (!test(node->box))
            continue;
        if (!node->IsLeaf()) {
            // Right before left, so that the left subtree is popped first and leaves are reported
            // from left to right.
            m_stack.push_back(node->right.get());
            m_stack.push_back(node->left.get());
            continue;
        }
        // The cast relies on each childless node being a CCollisionLeaf, as BuildTree makes them.
        for (uint16_t item : static_cast<const CCollisionLeaf*>(node)->items) {
            if (callback)
                callback(item);
            else
                results.push_back(item);
        }
    }
}

void CCollisionQuery::QueryBox(const CCollisionRoot* tree, const CAxisBox& box, Callback newCallback)
{
    Walk(tree, std::move(newCallback), [&box](const CAxisBox& node) { return Overlaps(node, box); });
}

void CCollisionQuery::QuerySegment(const CCollisionRoot* tree, const C3DVector& start, const C3DVector& end,
                                   Callback newCallback)
{
    Walk(tree, std::move(newCallback),
         [&](const CAxisBox& node) { return CGeometry::SegmentHitsAxisBox(start, end, node); });
}

void CCollisionQuery::QueryFatSegment(const CCollisionRoot* tree, const C3DVector& start, const C3DVector& end,
                                      float radius, Callback newCallback)
{
    // Growing the box by radius on each axis covers all points within radius of it: 0..10 with
    // radius 2 becomes -2..12. Near edges and corners it reaches further, which can add candidates
    // but loses none.
    const C3DVector grow(radius, radius, radius);
    Walk(tree, std::move(newCallback), [&](const CAxisBox& node) {
        return CGeometry::SegmentHitsAxisBox(start, end, {node.min - grow, node.max + grow});
    });
}
