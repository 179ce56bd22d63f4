/*
 * Checks widgets and their containers without a display: hit testing, placement, arranging,
 * ownership of items and text ids. A child keeps values relative to its container; the container
 * works out the absolute place for a hit test or an anchor and then gives the relative values
 * back. Items held by a widget are moved to their place in it when the widget is updated or drawn.
 * Expected positions are screen fractions worked out by hand from the container's place and size.
 */
#include "items/Item.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Core.h"

namespace {

CWidget* Widget(const char* name, float x, float y, float w, float h, int32_t placement = 0, bool resizable = true)
{
    return new CWidget(name, x, y, w, h, placement, -1, resizable, false);
}

TEST(WidgetTest, HitTestIncludesTheEdgesAndSkipsDisabledButNotHiddenWidgets)
{
    std::unique_ptr<CWidget> widget(Widget("W", 0.25f, 0.25f, 0.5f, 0.5f));
    // The right and bottom edges, 0.25 + 0.5 = 0.75, still belong to the widget, and 0.76 does
    // not.
    EXPECT_EQ(widget->HitTest(0.75f, 0.75f), widget.get());
    EXPECT_EQ(widget->HitTest(0.25f, 0.25f), widget.get());
    EXPECT_EQ(widget->HitTest(0.76f, 0.5f), nullptr);
    widget->SetVisible(false);
    // Hiding a widget does not stop it from being hit; disabling it does.
    EXPECT_EQ(widget->HitTest(0.5f, 0.5f), widget.get());
    widget->Enable(false);
    EXPECT_EQ(widget->HitTest(0.5f, 0.5f), nullptr);
}

TEST(WidgetTest, ContainerHitTestsItsChildrenAtTheirPlaceAndGivesThemTheirRelativeValuesBack)
{
    CWidgetContainer box("Box", 0.25f, 0.25f, 0.5f, 0.5f, 0, -1, true, false);
    // Half of the box's 0.5 is an absolute size of 0.25. Centred, the child starts at 0.25 + (0.5
    // - 0.25) / 2 = 0.375 and ends at 0.625.
    CWidget* centred = Widget("Centred", 0.0f, 0.0f, 0.5f, 0.5f, 1);
    EXPECT_EQ(box.AddChild(centred, false), 1);
    EXPECT_FLOAT_EQ(centred->GetAnchorX(), 0.375f);
    EXPECT_FLOAT_EQ(centred->GetAnchorY(), 0.375f);
    EXPECT_EQ(box.HitTest(0.625f, 0.625f), centred) << "placed at 0.375 with size 0.25";
    // Just past the child's edge at 0.625 but still within the box, so the container answers for
    // itself.
    EXPECT_EQ(box.HitTest(0.63f, 0.5f), &box);
    // The hit test used absolute values, and the child must have its relative ones back or the
    // next test would scale them again.
    EXPECT_FLOAT_EQ(centred->GetX(), 0.0f);
    EXPECT_FLOAT_EQ(centred->GetWidth(), 0.5f);
    EXPECT_EQ(box.HitTest(0.9f, 0.9f), nullptr);
}

TEST(WidgetTest, LastAddedChildIsHitFirst)
{
    CWidgetContainer root("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    CWidget* under = Widget("Under", 0.0f, 0.0f, 0.5f, 0.5f);
    CWidget* over = Widget("Over", 0.0f, 0.0f, 0.5f, 0.5f);
    root.AddChild(under, false);
    root.AddChild(over, false);
    // Both cover the point, so the order of adding decides: the later child lies on top.
    EXPECT_EQ(root.HitTest(0.1f, 0.1f), over);
    root.RemoveChild(over);
    EXPECT_EQ(root.HitTest(0.1f, 0.1f), under);
    // RemoveChild does not delete the widget, so it is the caller's to free from then on.
    delete over;
    CWidget absent("Absent", 0, 0, 0, 0, 0, -1, true, false);
    // Removing a widget that is not a child leaves the list as it was.
    root.RemoveChild(&absent);
    EXPECT_EQ(root.GetChildren().size(), 1u);
    EXPECT_EQ(root.AddChild(nullptr, true), 0);
}

TEST(WidgetTest, NonResizableChildKeepsItsAbsoluteSize)
{
    CWidgetContainer box("Box", 0.0f, 0.0f, 0.5f, 0.5f, 0, -1, true, false);
    CWidget* fixed = Widget("Fixed", 0.0f, 0.0f, 0.4f, 0.4f, 0, false);
    box.AddChild(fixed, false);
    // At an absolute 0.4 the child covers 0.35. Scaled by the box's 0.5 it would end at 0.2, and
    // the box would be hit instead.
    EXPECT_EQ(box.HitTest(0.35f, 0.35f), fixed);
    EXPECT_FALSE(fixed->Scale(2.0f, 2.0f));
    EXPECT_FALSE(fixed->Resize(0.1f, 0.1f));
}

TEST(WidgetTest, FindWidgetIgnoresCaseAndNeverAnswersTheContainer)
{
    CWidgetContainer root("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    CWidget* button = Widget("MenuButton", 0.0f, 0.0f, 0.5f, 0.5f);
    root.AddChild(button, false);
    EXPECT_EQ(root.FindWidget("menubutton"), button);
    EXPECT_EQ(root.FindWidget("Root"), nullptr);
}

// Reports its destruction through a reference, so the counter must outlive it and can be read
// after the item is gone.
struct Counted : CItem {
    explicit Counted(int& deletions) : CItem("Counted"), m_deletions(deletions) {}
    ~Counted() override { ++m_deletions; }
    int& m_deletions;
};

TEST(WidgetTest, ItemIsOwnedUntilDetached)
{
    int deletions = 0;
    {
        CWidget holder("Holder", 0, 0, 0, 0, 0, -1, true, false);
        holder.SetItem(new Counted(deletions));
    }
    // The holder was destroyed at the end of the block and took its item with it.
    EXPECT_EQ(deletions, 1);
    Counted kept(deletions);
    {
        CWidget holder("Holder", 0, 0, 0, 0, 0, -1, true, false);
        holder.SetItem(&kept);
        // This item is on the stack, so it must be detached before the holder ends, or the holder
        // would delete it.
        EXPECT_EQ(holder.DetachItem(), &kept);
    }
    // Still 1: the second holder deleted nothing, and the item itself lives until the test
    // returns.
    EXPECT_EQ(deletions, 1);
}

} // namespace

namespace {

// Notes where it stands when it is updated and painted.
class PlacedItem : public CItem {
public:
    PlacedItem(int32_t kind, float width, float height) : CItem("Placed", kind) { SetSize(width, height); }
    void Update(int32_t) override { updatedAt = {GetX(), GetY()}; }
    void OnPaint() override { paintedAt = {GetX(), GetY()}; }
    // Starts at -1, a place the tests never use, so a call that did not happen can be recognised.
    std::pair<float, float> updatedAt{-1.0f, -1.0f};
    std::pair<float, float> paintedAt{-1.0f, -1.0f};
};

TEST(WidgetTest, SpriteIsPaintedByItsCentreAndUpdatedAtTheCentredCorner)
{
    CWidget widget("W", 0.2f, 0.2f, 0.4f, 0.2f, 0, -1, false, false);
    auto* sprite = new PlacedItem(CItem::kSprite, 0.2f, 0.1f);
    widget.SetItem(sprite);
    widget.Update(0);
    widget.Draw();
    // The corner that centres the sprite is 0.2 + (0.4 - 0.2) / 2 = 0.3 across and 0.2 + (0.2 -
    // 0.1) / 2 = 0.25 down. Painting uses the widget's centre, 0.2 + 0.4 / 2 = 0.4 and 0.2 + 0.2 /
    // 2 = 0.3.
    EXPECT_FLOAT_EQ(sprite->updatedAt.first, 0.3f);
    EXPECT_FLOAT_EQ(sprite->updatedAt.second, 0.25f);
    EXPECT_FLOAT_EQ(sprite->paintedAt.first, 0.4f);
    EXPECT_FLOAT_EQ(sprite->paintedAt.second, 0.3f);
}

TEST(WidgetTest, OtherItemsAreCentredByTheirCornerAndNeverPushedOut)
{
    CWidget widget("W", 0.2f, 0.2f, 0.4f, 0.2f, 0, -1, false, false);
    // Taller than the widget on purpose: centring would give (0.2 - 0.5) / 2 = -0.15, which is
    // held at 0, so the item keeps the widget's top at 0.2.
    auto* picture = new PlacedItem(CItem::kTga, 0.2f, 0.5f);
    widget.SetItem(picture);
    widget.Update(0);
    EXPECT_FLOAT_EQ(picture->updatedAt.first, 0.0f) << "Update moves only sprites and buttons";
    widget.Draw();
    EXPECT_FLOAT_EQ(picture->paintedAt.first, 0.3f);
    EXPECT_FLOAT_EQ(picture->paintedAt.second, 0.2f) << "a taller item gets offset 0";
    widget.SetVisible(false);
    // Reset to the marker, which a hidden widget's Draw must leave untouched.
    picture->paintedAt = {-1.0f, -1.0f};
    widget.Draw();
    EXPECT_FLOAT_EQ(picture->paintedAt.first, -1.0f);
}

} // namespace

namespace {

TEST(WidgetTest, EveryPlacementAnchorsItsChild)
{
    // Container (0.2, 0.1, 0.5, 0.4); child at relative (0.2, 0.5), size 0.4 x 0.5.
    struct Case {
        int32_t placement;
        float x;
        float y;
    };
    // The child's absolute size is 0.2 x 0.2. Its relative place comes to (0.3, 0.3), centring
    // gives (0.35, 0.2), and the right edge puts it at 0.2 + 0.5 - 0.2 = 0.5.
    const float left = 0.2f, top = 0.1f, relX = 0.2f + 0.5f * 0.2f, relY = 0.1f + 0.4f * 0.5f;
    const float centreX = 0.2f + 0.5f * 0.6f / 2, centreY = 0.1f + 0.4f * 0.5f / 2;
    const float right = 0.2f + 0.5f * 0.6f, bottom = 0.1f + 0.4f * 0.5f;
    // Placements 0 to 16 choose one rule for each axis. Numbers outside that range, here 17 and
    // -1, leave the child's own relative values as the anchor.
    const Case kCases[] = {
        {0, relX, relY},       {1, centreX, centreY}, {2, centreX, relY},   {3, centreX, bottom},
        {4, centreX, top},     {5, relX, centreY},    {6, left, centreY},   {7, right, centreY},
        {8, left, relY},       {9, relX, top},        {10, right, relY},    {11, relX, bottom},
        {12, left, bottom},    {13, right, bottom},   {14, left, top},      {15, right, top},
        {16, centreX, centreY}, {17, 0.2f, 0.5f},     {-1, 0.2f, 0.5f},
    };
    for (const Case& c : kCases) {
        CWidgetContainer box("Box", 0.2f, 0.1f, 0.5f, 0.4f, 0, -1, true, false);
        CWidget* child = Widget("Child", 0.2f, 0.5f, 0.4f, 0.5f, c.placement);
        box.AddChild(child, false);
        EXPECT_FLOAT_EQ(child->GetAnchorX(), c.x) << c.placement;
        EXPECT_FLOAT_EQ(child->GetAnchorY(), c.y) << c.placement;
    }
}

TEST(WidgetTest, ArrangeLaysChildrenOutOrRefusesWithoutMovingThem)
{
    struct Case {
        int32_t mode;
        std::vector<float> heights;
        bool answer;
        std::vector<float> ys;
        bool can;
    };
    // Mode 3 shares the free height out evenly: 1 - 0.4 = 0.6 over three gaps gives 0.2, so the
    // children stand at 0.2 and 0.6. Mode 8 stacks from the top with the spacing between: 0 and
    // 0.2 + 0.1 = 0.3. Refused cases keep the starting 0.9.
    const Case kCases[] = {
        {3, {0.2f, 0.2f}, true, {0.2f, 0.6f}, true},
        {3, {0.5f, 0.5f}, false, {0.9f, 0.9f}, true},
        {3, {0.6f, 0.5f}, false, {0.9f, 0.9f}, false},
        {8, {0.2f, 0.3f}, true, {0.0f, 0.3f}, true},
        {8, {0.45f, 0.45f}, false, {0.9f, 0.9f}, false},
        {1, {0.2f, 0.2f}, false, {0.9f, 0.9f}, true},
        {5, {0.2f, 0.2f}, false, {0.9f, 0.9f}, true},
        {9, {0.2f, 0.2f}, false, {0.9f, 0.9f}, false},
    };
    for (const Case& c : kCases) {
        CWidgetContainer box("Box", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
        box.SetSpacing(0.1f);
        std::vector<CWidget*> children;
        for (float height : c.heights) {
            children.push_back(Widget("Child", 0.1f, 0.9f, 0.3f, height));
            box.AddChild(children.back(), false);
        }
        // The two answers can differ: heights of 0.5 and 0.5 pass the check in mode 3 but leave no
        // free space, so Arrange refuses. Modes 1 and 5 also pass the check and are refused.
        EXPECT_EQ(box.CanArrange(c.mode), c.can) << c.mode;
        EXPECT_EQ(box.Arrange(c.mode), c.answer) << c.mode;
        // The mode is remembered even when the arrangement is refused.
        EXPECT_EQ(box.GetLayoutMode(), c.mode);
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_FLOAT_EQ(children[i]->GetY(), c.ys[i]) << c.mode << " child " << i;
            EXPECT_FLOAT_EQ(children[i]->GetX(), 0.1f) << c.mode;
        }
    }
    CWidgetContainer row("Row", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    CWidget* a = Widget("A", 0.0f, 0.0f, 0.1f, 0.2f);
    CWidget* b = Widget("B", 0.0f, 0.0f, 0.3f, 0.4f);
    row.AddChild(a, false);
    row.AddChild(b, false);
    // Mode 4 does across what mode 3 does down: 1 - 0.4 = 0.6 over three gaps is 0.2, so A is at
    // 0.2 and B at 0.2 + 0.1 + 0.2 = 0.5.
    EXPECT_TRUE(row.SetLayout(4));
    EXPECT_FLOAT_EQ(a->GetX(), 0.2f);
    EXPECT_FLOAT_EQ(b->GetX(), 0.5f);
    // Mode 2 changes sizes: A grows to the largest width and height among the children, here those
    // of B.
    EXPECT_TRUE(row.Arrange(2));
    EXPECT_FLOAT_EQ(a->GetWidth(), 0.3f);
    EXPECT_FLOAT_EQ(a->GetHeight(), 0.4f);
    CWidgetContainer empty("Empty", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    EXPECT_TRUE(empty.CanArrange(8));
}

TEST(WidgetTest, TextIdsEmptyTheTextUnlessTheTableKnowsThem)
{
    // Cleared at both ends so that no core installed by another test supplies texts, and none is
    // left behind.
    CCore::SetInstance(nullptr);
    CWidget widget("W", 0, 0, 0.1f, 0.1f, 0, -1, true, false);
    widget.SetText("Kept");
    // A text set directly goes with the id -2.
    EXPECT_EQ(widget.GetTextId(), -2);
    EXPECT_TRUE(widget.HasHint());
    widget.SetTextId(40);
    EXPECT_EQ(widget.GetTextId(), 40);
    EXPECT_EQ(widget.GetText(), "") << "an id the table does not know";
    EXPECT_FALSE(widget.HasHint());
    widget.SetText("Again");
    // SetText has put the id back to -2, so this call matches the current id and returns with the
    // text in place; -1 below is a change and empties it.
    widget.SetTextId(-2);
    EXPECT_EQ(widget.GetText(), "Again") << "the current id changes nothing";
    widget.SetTextId(-1);
    EXPECT_EQ(widget.GetText(), "");
    EXPECT_FALSE(widget.HasHint());
    CCore::SetInstance(nullptr);
}

TEST(WidgetTest, TheOutlineRunsOnePixelOutsideTheWidget)
{
    CWidget widget("W", 0.25f, 0.25f, 0.5f, 0.5f, 0, -1, true, true);
    // The left edge at 0.25 * 800 = 200 gives 198 and the top at 150 gives 148, while right and
    // bottom stay at 600 and 450.
    EXPECT_EQ(widget.OutlineRect(800, 600), CViewport(198, 148, 600, 450));
    CWidget corner("C", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, true);
    // The outline is not clipped to the screen: a widget that fills it gets -1 at the left and
    // top, and 800 and 600 at the far sides.
    EXPECT_EQ(corner.OutlineRect(800, 600), CViewport(-1, -1, 800, 600));
}

}  // namespace
