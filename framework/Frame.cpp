/*
 * Keeps a tree of transform nodes and converts placements between their frames. Setters turn a
 * value given in ref into one relative to the parent, store it and call Invalidate; readers of
 * world values go through UpdateWorld, which recomposes the invalid part of the ancestor chain.
 * This rests on one invariant: everything below an invalid node is invalid too. Even const readers
 * write the cache, and nothing here locks, so a tree must not be used from several threads at
 * once.
 */
#include "framework/Frame.h"

#include "framework/Log.h"

namespace {

CFrame* s_root = nullptr;
int s_rootUsers = 0;

}  // namespace

// The root starts valid and Invalidate leaves it so, which gives the upward walk in
// UpdateInvalidChain its end.
CFrame::CFrame(RootTag) : m_worldValid(true) {}

CFrame::CFrame() { LinkUnder(Root()); }

CFrame::CFrame(CFrame& parent, const C3DVector& position, const CQuaternion& rotation, float scale)
    : m_rotation(rotation), m_position(position), m_scale(scale)
{
    LinkUnder(parent);
}

// The links start out null, so other's children are not copied, only its placement.
CFrame::CFrame(const CFrame& other) { TakePlacementOf(other); }

CFrame& CFrame::operator=(const CFrame& other)
{
    if (IsRoot() || &other == this)
        return *this;
    // Checked before anything changes. Assigning from one of this node's own children would put
    // the node under itself, so it is refused and the node stays as it was. After a successful
    // assignment the node's own children remain attached and move with it.
    if (!other.IsRoot() && RefuseCycle(*other.m_parent, "operator="))
        return *this;
    Unlink();
    TakePlacementOf(other);
    return *this;
}

CFrame::~CFrame()
{
    if (m_parent) {
        // Must precede Unlink: the children's world placement is still worked out through this
        // node and its parent.
        ReparentChildren(*m_parent);
        Unlink();
        return;
    }
    // The root goes last, at exit; whatever is still linked to it becomes a
    // root of its own at its current placement.
    for (CFrame* child = m_firstChild; child;) {
        CFrame* next = child->m_nextSibling;
        // Has to run while the child is still linked. Once m_parent is null the child counts as a
        // root and its world values are no longer recomposed.
        child->UpdateWorld();
        child->m_parent = child->m_previousSibling = child->m_nextSibling = nullptr;
        child = next;
    }
}

// Links under other's parent (the root when other is the root) with other's
// local placement; the node must be unlinked.
void CFrame::TakePlacementOf(const CFrame& other)
{
    if (other.IsRoot()) {
        m_rotation = CQuaternion();
        m_position = C3DVector();
        m_scale = 1.0f;
        LinkUnder(Root());
    } else {
        m_rotation = other.m_rotation;
        m_position = other.m_position;
        m_scale = other.m_scale;
        LinkUnder(*other.m_parent);
    }
    Invalidate();
}

CFrame& CFrame::Root()
{
    if (!s_root)
        s_root = new CFrame(RootTag{});
    return *s_root;
}

void CFrame::AcquireRoot()
{
    Root();
    ++s_rootUsers;
}

void CFrame::ReleaseRoot()
{
    // Calls must pair with AcquireRoot. With two users, the first release leaves a count of 1 and
    // the root stays; the second brings it to 0 and deletes it.
    if (--s_rootUsers > 0)
        return;
    delete s_root;
    s_root = nullptr;
}

// Inserts at the head of the list, so linking A and then B gives the order B, A. It neither
// removes the node from an old list nor invalidates it; callers do both where needed.
void CFrame::LinkUnder(CFrame& parent)
{
    m_parent = &parent;
    m_previousSibling = nullptr;
    m_nextSibling = parent.m_firstChild;
    if (m_nextSibling)
        m_nextSibling->m_previousSibling = this;
    parent.m_firstChild = this;
}

void CFrame::Unlink()
{
    // Without a previous sibling the node is its parent's first child, so the parent's head
    // pointer has to move on instead.
    if (m_previousSibling)
        m_previousSibling->m_nextSibling = m_nextSibling;
    else if (m_parent)
        m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling)
        m_nextSibling->m_previousSibling = m_previousSibling;
    m_parent = m_previousSibling = m_nextSibling = nullptr;
}

C3DVector CFrame::ToWorld(const C3DVector& point) const
{
    UpdateWorld();
    // Scale, then rotation, then translation; FromWorld undoes them in reverse. With world scale
    // 2, position (10,0,0) and no rotation, (1,0,0) becomes (12,0,0), and (12 - 10) / 2 leads back
    // to 1. ScaleOrOne keeps the world scale from being 0, so the division there is defined.
    return m_worldRotation.Rotate(point * m_worldScale) + m_worldPosition;
}

C3DVector CFrame::FromWorld(const C3DVector& point) const
{
    UpdateWorld();
    return m_worldRotation.InverseRotate(point - m_worldPosition) * (1.0f / m_worldScale);
}

void CFrame::SetPosition(const CFrame& ref, const C3DVector& position)
{
    if (IsRoot())
        return;
    // A value already relative to the parent is stored as given, which spares it the rounding of a
    // trip through world space.
    m_position = &ref == m_parent ? position : m_parent->FromWorld(ref.ToWorld(position));
    Invalidate();
}

C3DVector CFrame::GetPosition(const CFrame& ref) const
{
    if (&ref == this)
        return {};
    if (&ref == m_parent)
        return m_position;
    return ref.FromWorld(WorldPosition());
}

void CFrame::Translate(const CFrame& ref, const C3DVector& delta)
{
    if (IsRoot())
        return;
    if (&ref == this) {
        // The difference turns delta along the node's own axes into a world displacement, scaled
        // by its world scale: with scale 2 and no rotation, (1,0,0) moves it by (2,0,0) in the
        // world.
        Translate(Root(), ToWorld(delta) - WorldPosition());
        return;
    }
    if (&ref == m_parent)
        m_position = m_position + delta;
    else
        m_position = m_parent->FromWorld(ref.ToWorld(ref.FromWorld(WorldPosition()) + delta));
    Invalidate();
}

void CFrame::SetRotation(const CFrame& ref, const CQuaternion& rotation)
{
    if (IsRoot())
        return;
    if (&ref == m_parent)
        m_rotation = rotation;
    else
        m_rotation = CQuaternion::ConjugateMultiply(m_parent->WorldRotation(), ref.WorldRotation() * rotation);
    Invalidate();
}

CQuaternion CFrame::GetRotation(const CFrame& ref) const
{
    if (&ref == this)
        return {};
    if (&ref == m_parent)
        return m_rotation;
    return CQuaternion::ConjugateMultiply(ref.WorldRotation(), WorldRotation());
}

void CFrame::Rotate(const CFrame& ref, const CQuaternion& rotation)
{
    if (IsRoot())
        return;
    if (&ref == m_parent) {
        // Multiplying on the left turns about the parent's axes, on the right about the node's
        // own. For another reference, the rotation is first expressed in ref, turned there, then
        // brought back under the parent.
        m_rotation = rotation * m_rotation;
    } else if (&ref == this) {
        m_rotation = m_rotation * rotation;
    } else {
        const CQuaternion& refRotation = ref.WorldRotation();
        const CQuaternion inRef = CQuaternion::ConjugateMultiply(refRotation, WorldRotation());
        m_rotation = CQuaternion::ConjugateMultiply(m_parent->WorldRotation(), refRotation * (rotation * inRef));
    }
    Invalidate();
}

void CFrame::SetScale(const CFrame& ref, float scale)
{
    if (IsRoot())
        return;
    if (&ref == m_parent)
        m_scale = scale;
    else if (ref.IsRoot())
        m_scale = RatioOrOne(m_parent->WorldScale(), scale);
    else
        m_scale = RatioOrOne(m_parent->WorldScale(), ScaleOrOne(ref.WorldScale(), scale));
    Invalidate();
}

float CFrame::GetScale(const CFrame& ref) const
{
    if (&ref == this)
        return 1.0f;
    if (&ref == m_parent)
        return m_scale;
    return RatioOrOne(ref.WorldScale(), WorldScale());
}

void CFrame::ScaleBy(const CFrame& ref, float factor)
{
    // A node's scale relative to itself is 1 by definition, so there is nothing to multiply.
    if (IsRoot() || &ref == this)
        return;
    if (&ref == m_parent) {
        m_scale = ScaleOrOne(m_scale, factor);
    } else {
        const float inRef = ScaleOrOne(GetScale(ref), factor);
        m_scale = RatioOrOne(m_parent->WorldScale(), ScaleOrOne(ref.WorldScale(), inRef));
    }
    Invalidate();
}

bool CFrame::RefuseCycle(const CFrame& newParent, const char* operation) const
{
    if (&newParent != this && !IsInSubtree(newParent))
        return false;
    LogMessage("Erreur( CFrame \\ %s ) : le nouveau parent est dans le sous-arbre du noeud !\n", operation);
    return true;
}

bool CFrame::SetParent(CFrame& newParent, bool keepWorld)
{
    if (&newParent == m_parent)
        return true;
    if (IsRoot() || &newParent == this)
        return false;
    if (RefuseCycle(newParent, "SetParent"))
        return false;
    // The new local values are worked out before Unlink, while the old parent can still supply
    // world values. With the old parent at scale 2, a local scale of 3 and the new parent at 4,
    // the local scale becomes 6 / 4 = 1.5.
    if (keepWorld) {
        const CFrame& oldParent = *m_parent;
        const float scale = RatioOrOne(newParent.WorldScale(), ScaleOrOne(oldParent.WorldScale(), m_scale));
        const C3DVector position = newParent.FromWorld(WorldPosition());
        m_rotation = CQuaternion::ConjugateMultiply(newParent.WorldRotation(), oldParent.WorldRotation() * m_rotation);
        m_position = position;
        m_scale = scale;
    }
    Unlink();
    LinkUnder(newParent);
    Invalidate();
    return true;
}

void CFrame::ReparentChildren(CFrame& newParent)
{
    for (CFrame* child = m_firstChild; child;) {
        // Saved first, because SetParent relinks the child and overwrites its sibling pointer. A
        // child that SetParent refuses to move stays here.
        CFrame* next = child->m_nextSibling;
        child->SetParent(newParent, true);
        child = next;
    }
}

void CFrame::DetachToRoot(bool keepWorld)
{
    if (IsRoot() || m_parent->IsRoot())
        return;
    // Children go first, otherwise they would travel along to the root. A node already directly
    // under the root returns above and keeps its children.
    ReparentChildren(*m_parent);
    SetParent(Root(), keepWorld);
}

bool CFrame::IsInSubtree(const CFrame& node) const
{
    // Starts at node's parent, so a node is not in its own subtree; RefuseCycle therefore tests
    // that case itself.
    for (const CFrame* p = node.m_parent; p; p = p->m_parent)
        if (p == this)
            return true;
    return false;
}

void CFrame::ComposeWorld() const
{
    // Reads the parent's cached fields directly, so the parent must already be valid. A scale
    // product of 0 gives 1, not the parent's scale.
    const CFrame& parent = *m_parent;
    if (parent.IsRoot()) {
        m_worldRotation = m_rotation;
        m_worldPosition = m_position;
        m_worldScale = ScaleOrOne(m_scale, 1.0f);
    } else {
        m_worldRotation = parent.m_worldRotation * m_rotation;
        m_worldPosition = parent.m_worldRotation.Rotate(m_position * parent.m_worldScale) + parent.m_worldPosition;
        m_worldScale = ScaleOrOne(m_scale, parent.m_worldScale);
    }
    m_worldValid = true;
}

// Walks up to the highest invalid ancestor, then composes downwards; no
// recursion, so a deep chain cannot exhaust the stack.
void CFrame::UpdateInvalidChain() const
{
    const CFrame* node = this;
    // The null ends the way back down. If A, B and C are invalid in a chain under the root,
    // starting at C records A to B and B to C, then composes A, B and C in that order.
    node->m_updateTrail = nullptr;
    while (!node->m_parent->m_worldValid) {
        node->m_parent->m_updateTrail = node;
        node = node->m_parent;
    }
    for (; node; node = node->m_updateTrail)
        node->ComposeWorld();
}

// Clears the flag over the valid part of the subtree; a child that is
// already invalid has an invalid subtree, so the walk skips it.
void CFrame::Invalidate()
{
    // Stopping at an already invalid node is sound only because its subtree is invalid as well.
    if (!m_worldValid || IsRoot())
        return;
    m_worldValid = false;
    for (CFrame* node = m_firstChild; node;) {
        if (node->m_worldValid) {
            node->m_worldValid = false;
            if (node->m_firstChild) {
                node = node->m_firstChild;
                continue;
            }
        }
        // Climbs from a last sibling until some ancestor has a next one. Reaching this node ends
        // the walk before it can stray into this node's own siblings.
        while (node != this && !node->m_nextSibling)
            node = node->m_parent;
        if (node == this)
            break;
        node = node->m_nextSibling;
    }
}
