/*
 * Groups widgets whose positions and sizes are fractions of the container, not of the screen. For
 * drawing, updating and hit-testing, AtPlace gives a child its screen rectangle for the length of
 * one call and then puts the relative one back. The list order is the stacking order: later
 * children are drawn over earlier ones and are hit first. Arrange works on the relative values, so
 * its results hold when the container moves or changes size. The container owns its children until
 * they are removed.
 */
#include "ui/WidgetContainer.h"

#include "items/Item.h"

#include <algorithm>

CWidgetContainer::~CWidgetContainer()
{
    for (CWidget* child : m_children)
        delete child;
}

void CWidgetContainer::Anchor(CWidget& child) const
{
    const float x = child.GetX();
    const float y = child.GetY();
    // A child's size is a share of the container. With the container at x 0.2 and width 0.5, a
    // child of width 0.4 covers 0.2 of the screen, so its right-aligned x is 0.2 + 0.5 * 0.6 = 0.5
    // and its centred x is 0.35.
    const float right = m_x + m_width * (1.0f - child.GetWidth());
    const float bottom = m_y + m_height * (1.0f - child.GetHeight());
    const float centreX = m_x + m_width * (1.0f - child.GetWidth()) / 2.0f;
    const float centreY = m_y + m_height * (1.0f - child.GetHeight()) / 2.0f;
    const float relativeX = m_x + m_width * x;
    const float relativeY = m_y + m_height * y;
    switch (child.GetPlacement()) {
    // Each placement picks, per axis, the child's own relative coordinate, the centre or one of
    // the container's edges. Where an axis is centred or on an edge, the child's coordinate on it
    // is ignored.
    case 0: return child.SetAnchor(relativeX, relativeY);
    case 1:
    case 16: return child.SetAnchor(centreX, centreY);
    case 2: return child.SetAnchor(centreX, relativeY);
    case 3: return child.SetAnchor(centreX, bottom);
    case 4: return child.SetAnchor(centreX, m_y);
    case 5: return child.SetAnchor(relativeX, centreY);
    case 6: return child.SetAnchor(m_x, centreY);
    case 7: return child.SetAnchor(right, centreY);
    case 8: return child.SetAnchor(m_x, relativeY);
    case 9: return child.SetAnchor(relativeX, m_y);
    case 10: return child.SetAnchor(right, relativeY);
    case 11: return child.SetAnchor(relativeX, bottom);
    case 12: return child.SetAnchor(m_x, bottom);
    case 13: return child.SetAnchor(right, bottom);
    case 14: return child.SetAnchor(m_x, m_y);
    case 15: return child.SetAnchor(right, m_y);
    // Other placements take the child's coordinates as screen fractions, whatever the container's
    // place and size.
    default: return child.SetAnchor(x, y);
    }
}

template <typename Work>
auto CWidgetContainer::AtPlace(CWidget& child, Work work) const
{
    const float x = child.GetX();
    const float y = child.GetY();
    const float width = child.GetWidth();
    const float height = child.GetHeight();
    // Anchor must run before SetPos and Scale, because it reads the child's position and size as
    // relative values. A child that is itself a container then places its own children from the
    // screen rectangle set here.
    Anchor(child);
    child.SetPos(child.GetAnchorX(), child.GetAnchorY());
    child.Scale(m_width, m_height);
    // The destructor runs after the work's result is formed, and also when the work throws. Saved
    // values are put back rather than divided out, which avoids rounding drift and division by a
    // zero size. A move or resize that the child makes to itself during the work is therefore
    // lost.
    struct Restore {
        CWidget& child;
        float x, y, width, height;
        ~Restore()
        {
            child.Resize(width, height);
            child.SetPos(x, y);
        }
    } restore{child, x, y, width, height};
    return work(child);
}

void CWidgetContainer::Draw()
{
    if (!m_visible)
        return;
    // The container's own outline and item come first, so the children cover them.
    CWidget::Draw();
    for (CWidget* child : m_children)
        AtPlace(*child, [](CWidget& c) { c.Draw(); });
}

void CWidgetContainer::Invalidate()
{
    CWidget::Invalidate();
    for (CWidget* child : m_children)
        child->Invalidate();
}

void CWidgetContainer::Refresh()
{
    CWidget::Refresh();
    for (CWidget* child : m_children)
        child->Refresh();
}

void CWidgetContainer::OnNotify(int32_t event, intptr_t value)
{
    for (CWidget* child : m_children)
        child->OnNotify(event, value);
}

CWidget* CWidgetContainer::HitTest(float x, float y)
{
    // Runs from the last drawn child to the first, so the topmost one wins. The container's own
    // rectangle is tested only afterwards, so a child reaching outside it can still be hit.
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
        if (CWidget* hit = AtPlace(**child, [x, y](CWidget& c) { return c.HitTest(x, y); }))
            return hit;
    return CWidget::HitTest(x, y);
}

void CWidgetContainer::SetVisible(bool visible)
{
    CWidget::SetVisible(visible);
    for (CWidget* child : m_children)
        child->SetVisible(visible);
}

void CWidgetContainer::Update(int32_t time)
{
    CWidget::Update(time);
    for (CWidget* child : m_children)
        AtPlace(*child, [time](CWidget& c) { c.Update(time); });
}

void CWidgetContainer::Enable(bool enabled)
{
    // Unlike the base class, this doesn't stop when the flag is unchanged, so children switched on
    // their own are brought back in line.
    m_enabled = enabled;
    for (CWidget* child : m_children)
        child->Enable(enabled);
}

CWidget* CWidgetContainer::FindWidget(const char* name)
{
    // The search goes depth first in list order, so the first of several equal names wins. The
    // container's own name is not compared.
    for (CWidget* child : m_children)
        if (CWidget* found = child->FindWidget(name))
            return found;
    return nullptr;
}

int CWidgetContainer::AddChild(CWidget* child, bool front)
{
    if (!child)
        return 0;
    // A negative width or height asks for the item's largest size, turned into a share of the
    // container: 0.1 of the screen in a container 0.5 wide becomes 0.2. The container needs a size
    // other than zero by then.
    if (CItem* item = child->GetItem(); item && (child->GetWidth() < 0.0f || child->GetHeight() < 0.0f)) {
        const float width = child->GetWidth() < 0.0f ? item->GetMaxWidth() / m_width : child->GetWidth();
        const float height = child->GetHeight() < 0.0f ? item->GetMaxHeight() / m_height : child->GetHeight();
        child->Resize(width, height);
    }
    Anchor(*child);
    // The front of the list is drawn first, so such a child lies beneath the others and is hit
    // last.
    if (front)
        m_children.push_front(child);
    else
        m_children.push_back(child);
    return static_cast<int>(m_children.size());
}

void CWidgetContainer::RemoveChild(CWidget* child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    // The child is not deleted; the caller owns it from here. A child not in the list is ignored.
    if (found != m_children.end())
        m_children.erase(found);
}

// The mode acts on the direct children and is not passed on to containers among them.
bool CWidgetContainer::SetLayout(int32_t mode) { return Arrange(mode); }

namespace {

// What is left of the container's 1.0 once every child's extent (and the
// spacing after each) is taken.
float FreeSpace(const std::deque<CWidget*>& children, bool vertical, float spacing)
{
    float free = 1.0f;
    // Spacing is charged after the last child too: three children of 0.2 with spacing 0.1 leave
    // 0.1, not 0.2.
    for (const CWidget* child : children)
        free -= (vertical ? child->GetHeight() : child->GetWidth()) + spacing;
    return free;
}

}  // namespace

bool CWidgetContainer::Arrange(int32_t mode)
{
    m_layoutMode = mode;
    float widest = 0.0f, tallest = 0.0f;
    for (const CWidget* child : m_children) {
        widest = std::max(widest, child->GetWidth());
        tallest = std::max(tallest, child->GetHeight());
    }
    switch (mode) {
    case 0:
        for (CWidget* child : m_children)
            child->Resize(child->GetWidth(), tallest);
        return true;
    case 1:
        for (CWidget* child : m_children)
            child->Resize(widest, child->GetHeight());
        return false;
    case 2:
        for (CWidget* child : m_children)
            child->Resize(widest, tallest);
        return true;
    case 3:
    case 4: {
        const bool vertical = mode == 3;
        const float free = FreeSpace(m_children, vertical, 0.0f);
        // Tested before any child moves, so a refusal leaves the positions as they were.
        if (free <= 0.0f)
            return false;
        // One more gap than there are children, so the space before the first equals the space
        // after the last. Two children of 0.2 leave 0.6, giving gaps of 0.2 and positions 0.2 and
        // 0.6. With no children the divisor is still 1.
        const float gap = free / float(m_children.size() + 1);
        float at = gap;
        for (CWidget* child : m_children) {
            if (vertical) {
                child->SetPos(child->GetX(), at);
                at += child->GetHeight() + gap;
            } else {
                child->SetPos(at, child->GetY());
                at += child->GetWidth() + gap;
            }
        }
        return true;
    }
    case 8: {
        if (FreeSpace(m_children, true, m_spacing) <= 0.0f)
            return false;
        // Stacks from the container's top with fixed spacing, leaving the rest empty below:
        // heights of 0.2 with spacing 0.1 start at 0, 0.3 and 0.6.
        float at = 0.0f;
        for (CWidget* child : m_children) {
            child->SetPos(child->GetX(), at);
            at += child->GetHeight() + m_spacing;
        }
        return true;
    }
    default:
        return false;
    }
}

bool CWidgetContainer::CanArrange(int32_t mode)
{
    // The mode is stored here as well, although no child is moved or resized.
    m_layoutMode = mode;
    switch (mode) {
    case 3: return FreeSpace(m_children, true, 0.0f) >= 0.0f;
    case 4: return FreeSpace(m_children, false, 0.0f) >= 0.0f;
    case 8: return FreeSpace(m_children, true, m_spacing) > 0.0f;
    default: return mode < 9;
    }
}
