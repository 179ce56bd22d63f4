#pragma once
#include "framework/3DVector.h"
#include "framework/Quaternion.h"

// A transform node: a rotation, a position and a uniform scale relative to a
// parent, in one tree under the shared world root. Every placement is read or
// written relative to a reference node whose frame the values are given in
// (the root for world values, the parent for local ones, the node itself for
// its own axes). World values are cached and recomputed on demand; a change
// invalidates the whole subtree.
//
// Nodes are linked to each other by address: keep them where they do not
// move (std::deque, std::list, unique_ptr). Copying makes a new node beside
// the original, under the same parent.
class CFrame {
public:
    // Identity placement under the root.
    CFrame();
    CFrame(CFrame& parent, const C3DVector& position, const CQuaternion& rotation, float scale);
    CFrame(const CFrame& other);
    // Takes other's parent and local placement.
    CFrame& operator=(const CFrame& other);
    // The children move to this node's parent and keep their world placement.
    ~CFrame();

    // The shared world root, counted by every unit that uses nodes.
    static CFrame& Root();
    static void AcquireRoot();
    static void ReleaseRoot();
    bool IsRoot() const { return m_parent == nullptr; }

    // Placement relative to ref. The root's own placement never changes.
    void SetPosition(const CFrame& ref, const C3DVector& position);
    C3DVector GetPosition(const CFrame& ref) const;
    void Translate(const CFrame& ref, const C3DVector& delta);
    void SetRotation(const CFrame& ref, const CQuaternion& rotation);
    CQuaternion GetRotation(const CFrame& ref) const;
    void Rotate(const CFrame& ref, const CQuaternion& rotation);
    void SetScale(const CFrame& ref, float scale);
    float GetScale(const CFrame& ref) const;
    void ScaleBy(const CFrame& ref, float factor);

    // Moves the node under newParent, keeping its world placement or its
    // local one. Refused, with a log line, when newParent lies below the node:
    // the tree would become a cycle. True when the node ends under newParent.
    bool SetParent(CFrame& newParent, bool keepWorld);
    void ReparentChildren(CFrame& newParent);
    // Hands the children to the parent and moves the node under the root.
    void DetachToRoot(bool keepWorld);
    // Whether node lies among this node's descendants.
    bool IsInSubtree(const CFrame& node) const;

    void UpdateWorld() const
    {
        if (!m_worldValid)
            UpdateInvalidChain();
    }
    void Invalidate();
    bool IsWorldValid() const { return m_worldValid; }

    CFrame* Parent() const { return m_parent; }
    CFrame* FirstChild() const { return m_firstChild; }
    CFrame* NextSibling() const { return m_nextSibling; }
    CFrame* PreviousSibling() const { return m_previousSibling; }

    const CQuaternion& LocalRotation() const { return m_rotation; }
    const C3DVector& LocalPosition() const { return m_position; }
    float LocalScale() const { return m_scale; }
    const CQuaternion& WorldRotation() const { UpdateWorld(); return m_worldRotation; }
    const C3DVector& WorldPosition() const { UpdateWorld(); return m_worldPosition; }
    float WorldScale() const { UpdateWorld(); return m_worldScale; }

    // A point given in this node's frame, in world space, and back.
    C3DVector ToWorld(const C3DVector& point) const;
    C3DVector FromWorld(const C3DVector& point) const;

private:
    struct RootTag {};
    explicit CFrame(RootTag);

    void ComposeWorld() const;
    void UpdateInvalidChain() const;
    void LinkUnder(CFrame& parent);
    void Unlink();
    void TakePlacementOf(const CFrame& other);
    bool RefuseCycle(const CFrame& newParent, const char* operation) const;

    CQuaternion m_rotation;
    C3DVector m_position;
    float m_scale = 1.0f;
    mutable CQuaternion m_worldRotation;
    mutable C3DVector m_worldPosition;
    mutable float m_worldScale = 1.0f;
    CFrame* m_parent = nullptr;
    mutable bool m_worldValid = false;
    CFrame* m_previousSibling = nullptr;
    CFrame* m_nextSibling = nullptr;
    CFrame* m_firstChild = nullptr;
    // The way back down while an update walks up an invalid chain.
    mutable const CFrame* m_updateTrail = nullptr;
};

// The scale rule: a scale that comes out as exactly 0, or as not a number,
// reads as 1. ScaleOrOne(a, b) is a * b, RatioOrOne(a, b) is b / a.
inline float ScaleOrOne(float a, float b)
{
    const float s = a * b;
    return (s == 0.0f || s != s) ? 1.0f : s;
}
inline float RatioOrOne(float a, float b)
{
    const float s = b / a;
    return (s == 0.0f || s != s) ? 1.0f : s;
}

namespace FrameDetail {
// Every unit that includes this header holds the root from its static
// initialisation to its static destruction, so static nodes may use it.
struct CRootUser {
    CRootUser() { CFrame::AcquireRoot(); }
    ~CRootUser() { CFrame::ReleaseRoot(); }
    CRootUser(const CRootUser&) = delete;
    CRootUser& operator=(const CRootUser&) = delete;
};
[[maybe_unused]] static const CRootUser s_rootUser;
}  // namespace FrameDetail
