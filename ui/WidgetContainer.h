#pragma once
#include "ui/Widget.h"

#include <deque>

// A widget that owns an ordered list of child widgets whose geometry is
// relative to the container: front first drawn, back first hit-tested.
class CWidgetContainer : public CWidget {
public:
    using CWidget::CWidget;
    ~CWidgetContainer() override;

    void Draw() override;
    void Invalidate() override;
    void Refresh() override;
    void OnNotify(int32_t event, intptr_t value) override;
    // The children from back to front, then the container itself.
    CWidget* HitTest(float x, float y) override;
    void SetVisible(bool visible) override;
    void Update(int32_t time) override;
    // Its own flag and every child's, not its item's.
    void Enable(bool enabled) override;
    // Searches the children only.
    CWidget* FindWidget(const char* name) override;
    // Arrange.
    bool SetLayout(int32_t mode) override;

    // Lays the children out in relative values. 0, 1, 2: every child gets the
    // largest height, width or both (mode 1 answers false); 3 and 4: a column
    // or a row with equal gaps; 8: a column spaced by the spacing. Modes 3, 4
    // and 8 refuse, moving nothing, when the children do not fit; other modes
    // answer false.
    bool Arrange(int32_t mode);
    // Whether Arrange could lay the children out in that mode.
    bool CanArrange(int32_t mode);
    void SetSpacing(float spacing) { m_spacing = spacing; }
    float GetSpacing() const { return m_spacing; }

    // Takes ownership; answers the number of children (0 for a null child).
    int AddChild(CWidget* child, bool front);
    // Gives the child back to the caller; an absent child changes nothing.
    void RemoveChild(CWidget* child);
    const std::deque<CWidget*>& GetChildren() const { return m_children; }

private:
    // The child's absolute anchor in this container.
    void Anchor(CWidget& child) const;
    // Runs work on the child at its absolute place and size, then gives it
    // its relative values back.
    template <typename Work>
    auto AtPlace(CWidget& child, Work work) const;

    std::deque<CWidget*> m_children;
    float m_spacing = 0.0f;
};
