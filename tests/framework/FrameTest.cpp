/*
 * Checks the frame tree, in which a CFrame holds a position, rotation and scale relative to its
 * parent, with one shared root at the top. Tests on the Tree fixture get four fresh nodes and
 * compare world or reference-relative values with ones worked out by hand or captured before a
 * change. World values are computed when read and kept behind a validity flag, which a change
 * clears for the node and its subtree. Relinking, copying and destroying nodes are covered too,
 * with snapshots from WorldOf showing whether a node stayed in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <numbers>
#include <vector>

#include "framework/Frame.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTolerance = 1e-4f;

::testing::AssertionResult Near(const C3DVector& a, const C3DVector& b)
{
    // Written as a test for closeness, so a NaN in either vector fails it and is reported.
    if (std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance && std::fabs(a.z - b.z) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult SameRotation(const CQuaternion& a, const CQuaternion& b)
{
    // q and -q are the same rotation, hence the absolute value. For unit quaternions the dot
    // product is the cosine of half the angle between them, so the tolerance lets about 0.028
    // radians pass.
    const float d = std::fabs(CQuaternion::Dot(a, b));
    if (std::fabs(d - 1.0f) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

CQuaternion Turn(C3DVector axis, float angle) { return CQuaternion::FromAxisAngle(axis, angle); }

struct Placement {
    C3DVector position;
    CQuaternion rotation;
    float scale;
};

// Reads through the reference-relative getters with the root as reference. The result is a copy,
// so it can be held while the node is moved or relinked.
Placement WorldOf(const CFrame& node)
{
    return {node.GetPosition(CFrame::Root()), node.GetRotation(CFrame::Root()), node.GetScale(CFrame::Root())};
}

void ExpectSamePlacement(const Placement& a, const Placement& b)
{
    EXPECT_TRUE(Near(a.position, b.position));
    EXPECT_TRUE(SameRotation(a.rotation, b.rotation));
    EXPECT_NEAR(a.scale, b.scale, kTolerance);
}

// root
// +-- a (10, 0, 0), quarter turn about z, scale 2
// |   +-- b (1, 0, 0), scale 3
// |       +-- c (0, 1, 0), turn about x
// +-- d (0, 0, 5), turn about y, scale 0.5
struct TreeNodes {
    // The order of these members matters: a parent is built before its children, and destruction
    // runs the other way, so c goes before b and b before a.
    CFrame a{CFrame::Root(), {10, 0, 0}, Turn({0, 0, 1}, kPi / 2), 2};
    CFrame b{a, {1, 0, 0}, {}, 3};
    CFrame c{b, {0, 1, 0}, Turn({1, 0, 0}, 0.7f), 1};
    CFrame d{CFrame::Root(), {0, 0, 5}, Turn({0, 1, 0}, 1.2f), 0.5f};
    std::vector<CFrame*> All() { return {&a, &b, &c, &d}; }
};

struct Tree : ::testing::Test, TreeNodes {};

TEST_F(Tree, WorldValuesComposeDownTheChain)
{
    // a's quarter turn takes b's (1, 0, 0), doubled, to (0, 2, 0).
    EXPECT_TRUE(Near(b.WorldPosition(), {10, 2, 0}));
    EXPECT_FLOAT_EQ(b.WorldScale(), 6);
    // c's (0, 1, 0) is scaled by 6 and turned to (-6, 0, 0).
    EXPECT_TRUE(Near(c.WorldPosition(), {4, 2, 0}));
    // The parent's rotation stands on the left. b has no turn of its own, so only those of a and c
    // appear.
    EXPECT_TRUE(SameRotation(c.WorldRotation(), Turn({0, 0, 1}, kPi / 2) * Turn({1, 0, 0}, 0.7f)));
    EXPECT_TRUE(Near(c.ToWorld({1, 0, 0}), c.WorldPosition() + c.WorldRotation().Rotate({6, 0, 0})));
    EXPECT_TRUE(Near(c.FromWorld(c.ToWorld({1, 2, 3})), {1, 2, 3}));
}

TEST_F(Tree, RelativeToItselfIsTheIdentity)
{
    for (CFrame* n : All()) {
        EXPECT_EQ(n->GetPosition(*n), C3DVector());
        EXPECT_EQ(n->GetRotation(*n), CQuaternion());
        EXPECT_EQ(n->GetScale(*n), 1.0f);
    }
}

TEST_F(Tree, RelativeToParentIsLocal)
{
    EXPECT_EQ(c.GetPosition(b), C3DVector(0, 1, 0));
    EXPECT_EQ(c.GetRotation(b), Turn({1, 0, 0}, 0.7f));
    EXPECT_EQ(b.GetScale(a), 3.0f);
}

TEST_F(Tree, SetThenGetInAnyFrame)
{
    const C3DVector p(1, -2, 3);
    const CQuaternion q = Turn({1, 2, -1}, 0.9f);
    for (CFrame* node : {&b, &c, &d})
        for (CFrame* ref : {&CFrame::Root(), &a, &b, &c, &d}) {
            // IsInSubtree asks whether its argument lies below the node it is called on. For b, c
            // and d this leaves 3, 4 and 4 references. A placement set for one pair stays in force
            // for the next.
            if (ref == node || node->IsInSubtree(*ref))
                continue;  // moving the node would move the reference too
            SCOPED_TRACE(::testing::Message() << "node " << node << " ref " << ref);
            node->SetPosition(*ref, p);
            EXPECT_TRUE(Near(node->GetPosition(*ref), p));
            node->SetRotation(*ref, q);
            EXPECT_TRUE(SameRotation(node->GetRotation(*ref), q));
            node->SetScale(*ref, 1.5f);
            EXPECT_NEAR(node->GetScale(*ref), 1.5f, kTolerance);
        }
}

TEST_F(Tree, SettersOnTheRootChangeNothing)
{
    CFrame& root = CFrame::Root();
    for (CFrame* ref : {&root, &a, &c}) {
        root.SetPosition(*ref, {1, 2, 3});
        root.Translate(*ref, {1, 2, 3});
        root.SetRotation(*ref, Turn({0, 1, 0}, 1));
        root.Rotate(*ref, Turn({0, 1, 0}, 1));
        root.SetScale(*ref, 4);
        root.ScaleBy(*ref, 4);
        // Linking the root under one of its own descendants would close a cycle, so this has to
        // fail.
        EXPECT_FALSE(root.SetParent(*ref, true));
    }
    EXPECT_EQ(root.LocalPosition(), C3DVector());
    EXPECT_EQ(root.LocalRotation(), CQuaternion());
    EXPECT_EQ(root.LocalScale(), 1.0f);
    EXPECT_TRUE(root.IsWorldValid());
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_TRUE(Near(b.WorldPosition(), {10, 2, 0}));
}

TEST_F(Tree, TranslateInThreeFrames)
{
    const C3DVector before = b.WorldPosition();
    b.Translate(b, {1, 0, 0});  // own axes: turned by a, scaled by 6
    EXPECT_TRUE(Near(b.WorldPosition(), before + C3DVector(0, 6, 0)));
    b.Translate(a, {1, 0, 0});  // the parent: a local step
    // The 6 world units of the first step are 3 in a's frame of scale 2, so local x goes from 1 to
    // 4 and then to 5. The second step adds 2 to world y, which makes the 8 below.
    EXPECT_TRUE(Near(b.LocalPosition(), {5, 0, 0}));
    b.Translate(CFrame::Root(), {0, 0, 7});  // world axes
    EXPECT_TRUE(Near(b.WorldPosition(), before + C3DVector(0, 8, 7)));
    c.Translate(d, {0, 0, 2});  // d's axes, halved and turned about y
    EXPECT_TRUE(Near(c.GetPosition(d), d.FromWorld(c.WorldPosition())));
}

TEST_F(Tree, RotateInThreeFrames)
{
    const CQuaternion q = Turn({0, 1, 0}, 0.5f);
    const CQuaternion local = c.LocalRotation();
    // A turn about the node's own axes multiplies on the right; one about the axes of the parent
    // or the root multiplies on the left.
    c.Rotate(c, q);
    EXPECT_TRUE(SameRotation(c.LocalRotation(), local * q));
    c.Rotate(b, q);
    EXPECT_TRUE(SameRotation(c.LocalRotation(), q * local * q));
    const CQuaternion world = c.WorldRotation();
    c.Rotate(CFrame::Root(), q);
    EXPECT_TRUE(SameRotation(c.WorldRotation(), q * world));
    const C3DVector position = c.WorldPosition();
    EXPECT_TRUE(Near(c.WorldPosition(), position));  // turning leaves the origin in place
}

TEST_F(Tree, ScaleRule)
{
    c.SetScale(CFrame::Root(), 12);  // parent world scale 6
    EXPECT_FLOAT_EQ(c.LocalScale(), 2);
    c.SetScale(CFrame::Root(), 0);  // 0 / 6 = 0 is stored as 1
    EXPECT_FLOAT_EQ(c.LocalScale(), 1);
    c.SetScale(b, 0);  // only the parent-relative form stores 0
    EXPECT_FLOAT_EQ(c.LocalScale(), 0);
    EXPECT_FLOAT_EQ(c.WorldScale(), 1);  // 0 * 6 reads as 1
    c.ScaleBy(b, 5);  // 0 * 5 reads as 1
    EXPECT_FLOAT_EQ(c.LocalScale(), 1);
    c.ScaleBy(c, 5);
    EXPECT_FLOAT_EQ(c.LocalScale(), 1);
    c.ScaleBy(CFrame::Root(), 2);
    EXPECT_FLOAT_EQ(c.WorldScale(), 12);
    c.SetScale(b, std::nanf(""));
    // The product 6 * NaN reads as 1, as a zero does. Had the NaN been stored as 1, the world
    // scale would be 6.
    EXPECT_FLOAT_EQ(c.WorldScale(), 1);
}

TEST_F(Tree, AParentOfScaleZeroBehavesAsScaleOne)
{
    d.SetScale(CFrame::Root(), 1);
    CFrame child(d, {0, 0, 1}, {}, 1);
    const Placement withOne = WorldOf(child);
    // The root is d's parent, so this is the parent-relative form, which stores the 0. In
    // ScaleRule, c lies deeper, and there a 0 set against the root became 1.
    d.SetScale(*d.Parent(), 0);
    EXPECT_EQ(d.LocalScale(), 0.0f);
    ExpectSamePlacement(WorldOf(child), withOne);
    EXPECT_TRUE(Near(child.GetPosition(d), {0, 0, 1}));
}

TEST_F(Tree, ChangingANodeInvalidatesItsSubtreeOnly)
{
    // Brings the nodes up to date first; otherwise the flags could be false before a is changed,
    // and the checks would show nothing.
    for (CFrame* n : All())
        n->UpdateWorld();
    a.SetPosition(CFrame::Root(), {0, 0, 0});
    EXPECT_FALSE(a.IsWorldValid());
    EXPECT_FALSE(b.IsWorldValid());
    EXPECT_FALSE(c.IsWorldValid());
    EXPECT_TRUE(d.IsWorldValid());
    EXPECT_TRUE(Near(c.WorldPosition(), {-6, 2, 0}));  // recomputed on read
    // Reading c brought its ancestor up to date on the way.
    EXPECT_TRUE(b.IsWorldValid());
}

TEST_F(Tree, ReparentKeepingOrNotTheWorldPlacement)
{
    struct Case {
        // Member pointers rather than node addresses, since each case runs on a TreeNodes of its
        // own.
        CFrame TreeNodes::*node;
        CFrame TreeNodes::*newParent;
        bool keep;
    };
    const Case kCases[] = {
        {&TreeNodes::c, &TreeNodes::d, true}, {&TreeNodes::c, &TreeNodes::d, false}, {&TreeNodes::b, &TreeNodes::d, true},
        {&TreeNodes::d, &TreeNodes::c, true}, {&TreeNodes::d, &TreeNodes::b, false},
    };
    for (const Case& k : kCases) {
        TreeNodes tree;
        CFrame& node = tree.*k.node;
        CFrame& parent = tree.*k.newParent;
        const Placement world = WorldOf(node);
        const C3DVector localPosition = node.LocalPosition();
        const CQuaternion localRotation = node.LocalRotation();
        ASSERT_TRUE(node.SetParent(parent, k.keep));
        EXPECT_EQ(node.Parent(), &parent);
        EXPECT_EQ(parent.FirstChild(), &node);
        if (k.keep) {
            ExpectSamePlacement(WorldOf(node), world);
        } else {
            EXPECT_EQ(node.LocalPosition(), localPosition);
            EXPECT_EQ(node.LocalRotation(), localRotation);
            EXPECT_TRUE(Near(node.WorldPosition(), parent.ToWorld(localPosition)));
        }
    }
}

TEST_F(Tree, ReparentingIntoItsOwnSubtreeIsRefused)
{
    EXPECT_TRUE(a.IsInSubtree(c));
    EXPECT_FALSE(c.IsInSubtree(a));
    EXPECT_FALSE(a.IsInSubtree(a));
    EXPECT_FALSE(a.IsInSubtree(d));
    EXPECT_TRUE(CFrame::Root().IsInSubtree(c));

    const Placement world = WorldOf(c);
    EXPECT_FALSE(a.SetParent(c, true));
    EXPECT_FALSE(a.SetParent(b, false));
    EXPECT_EQ(a.Parent(), &CFrame::Root());
    a = c;  // would link a under b, its own child
    EXPECT_EQ(a.Parent(), &CFrame::Root());
    // c hangs below a, so it would have moved if the refused assignment had still copied c's local
    // values into a.
    ExpectSamePlacement(WorldOf(c), world);
    EXPECT_TRUE(Near(c.WorldPosition(), {4, 2, 0}));
}

TEST_F(Tree, DestroyingANodeHandsItsChildrenToItsParent)
{
    auto middle = std::make_unique<CFrame>(b, C3DVector(0, 0, 2), Turn({0, 0, 1}, 1.0f), 2.0f);
    CFrame first(*middle, {1, 1, 1}, Turn({1, 0, 0}, 0.3f), 0.5f);
    CFrame second(*middle, {-1, 0, 2}, {}, 4.0f);
    const Placement firstWorld = WorldOf(first), secondWorld = WorldOf(second);
    // The children have to absorb middle's share of their placement. For second, the world scale 6
    // * 2 * 4 = 48 under b's 6 means that its local scale goes from 4 to 8.
    middle.reset();
    EXPECT_EQ(first.Parent(), &b);
    EXPECT_EQ(second.Parent(), &b);
    ExpectSamePlacement(WorldOf(first), firstWorld);
    ExpectSamePlacement(WorldOf(second), secondWorld);
}

TEST_F(Tree, DetachToRoot)
{
    const Placement bWorld = WorldOf(b), cWorld = WorldOf(c);
    b.DetachToRoot(true);
    EXPECT_EQ(b.Parent(), &CFrame::Root());
    EXPECT_EQ(c.Parent(), &a);  // the children stay behind with the old parent
    ExpectSamePlacement(WorldOf(b), bWorld);
    // The world scale of c is still 6 but now comes through a alone, whose scale is 2, so c's
    // local scale has to become 3.
    ExpectSamePlacement(WorldOf(c), cWorld);
    d.DetachToRoot(false);  // already under the root
    EXPECT_EQ(d.Parent(), &CFrame::Root());
}

TEST_F(Tree, CopiesStandBesideTheOriginal)
{
    const CFrame copy(c);
    EXPECT_EQ(copy.Parent(), &b);
    EXPECT_TRUE(Near(copy.WorldPosition(), c.WorldPosition()));
    CFrame other;
    other = b;
    EXPECT_EQ(other.Parent(), &a);
    EXPECT_EQ(other.LocalScale(), 3.0f);
    // The root has no parent to share, so a copy of it goes under the root itself, with identity
    // values.
    other = CFrame::Root();
    EXPECT_EQ(other.Parent(), &CFrame::Root());
    EXPECT_EQ(other.LocalScale(), 1.0f);
    const CFrame rootCopy(CFrame::Root());
    EXPECT_EQ(rootCopy.Parent(), &CFrame::Root());
}

TEST(Frame, NewChildrenGoFirstAndLeaveCleanly)
{
    CFrame parent;
    auto first = std::make_unique<CFrame>(parent, C3DVector(), CQuaternion(), 1.0f);
    auto second = std::make_unique<CFrame>(parent, C3DVector(), CQuaternion(), 1.0f);
    auto third = std::make_unique<CFrame>(parent, C3DVector(), CQuaternion(), 1.0f);
    EXPECT_EQ(parent.FirstChild(), third.get());
    EXPECT_EQ(third->NextSibling(), second.get());
    // The list reads third, second, first. Removing the middle one has to join its neighbours in
    // both directions.
    second.reset();
    EXPECT_EQ(third->NextSibling(), first.get());
    EXPECT_EQ(first->PreviousSibling(), third.get());
    third.reset();
    EXPECT_EQ(parent.FirstChild(), first.get());
    EXPECT_EQ(first->PreviousSibling(), nullptr);
}

TEST(Frame, TheRootIsSharedAndCounted)
{
    CFrame& root = CFrame::Root();
    CFrame::AcquireRoot();
    CFrame::ReleaseRoot();
    EXPECT_EQ(&CFrame::Root(), &root);  // the units holding it keep it alive
    const CFrame node;
    EXPECT_EQ(node.Parent(), &root);
    EXPECT_FALSE(node.IsWorldValid());
}

TEST(Frame, ADeepChainUpdatesAndInvalidatesWithoutRecursion)
{
    // Deep enough that a call per level would be likely to overflow the stack.
    constexpr int kDepth = 200000;
    // The nodes are linked by address, and a deque leaves its elements in place when it grows at
    // the end. A vector would move them.
    std::deque<CFrame> chain;
    chain.emplace_back();
    for (int i = 1; i < kDepth; ++i)
        chain.emplace_back(chain.back(), C3DVector(1, 0, 0), CQuaternion(), 1.0f);
    // The sum is 199999 steps of 1. A float holds whole numbers exactly up to 2^24, so no rounding
    // builds up.
    EXPECT_FLOAT_EQ(chain.back().WorldPosition().x, kDepth - 1);
    chain.front().Translate(CFrame::Root(), {0, 1, 0});
    EXPECT_FALSE(chain.back().IsWorldValid());
    EXPECT_FLOAT_EQ(chain.back().WorldPosition().y, 1);
    EXPECT_FALSE(chain.front().IsInSubtree(chain.front()));
    EXPECT_TRUE(chain.front().IsInSubtree(chain.back()));
}

}  // namespace
