#include "items/Item.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CWidget* Widget(const char* name, float x, float y, float w, float h, int32_t placement = 0, bool resizable = true)
{
    return new CWidget(name, x, y, w, h, placement, -1, resizable, false);
}

TEST(WidgetTest, HitTestIncludesTheEdgesAndSkipsDisabledButNotHiddenWidgets)
{
    std::unique_ptr<CWidget> widget(Widget("W", 0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(widget->HitTest(0.75f, 0.75f), widget.get());
    EXPECT_EQ(widget->HitTest(0.25f, 0.25f), widget.get());
    EXPECT_EQ(widget->HitTest(0.76f, 0.5f), nullptr);
    widget->SetVisible(false);
    EXPECT_EQ(widget->HitTest(0.5f, 0.5f), widget.get());
    widget->Enable(false);
    EXPECT_EQ(widget->HitTest(0.5f, 0.5f), nullptr);
}

TEST(WidgetTest, ContainerHitTestsItsChildrenAtTheirPlaceAndGivesThemTheirRelativeValuesBack)
{
    CWidgetContainer box("Box", 0.25f, 0.25f, 0.5f, 0.5f, 0, -1, true, false);
    CWidget* centred = Widget("Centred", 0.0f, 0.0f, 0.5f, 0.5f, 1);
    EXPECT_EQ(box.AddChild(centred, false), 1);
    EXPECT_FLOAT_EQ(centred->GetAnchorX(), 0.375f);
    EXPECT_FLOAT_EQ(centred->GetAnchorY(), 0.375f);
    EXPECT_EQ(box.HitTest(0.625f, 0.625f), centred) << "placed at 0.375 with size 0.25";
    EXPECT_EQ(box.HitTest(0.63f, 0.5f), &box);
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
    EXPECT_EQ(root.HitTest(0.1f, 0.1f), over);
    root.RemoveChild(over);
    EXPECT_EQ(root.HitTest(0.1f, 0.1f), under);
    delete over;
    CWidget absent("Absent", 0, 0, 0, 0, 0, -1, true, false);
    root.RemoveChild(&absent);
    EXPECT_EQ(root.GetChildren().size(), 1u);
    EXPECT_EQ(root.AddChild(nullptr, true), 0);
}

TEST(WidgetTest, NonResizableChildKeepsItsAbsoluteSize)
{
    CWidgetContainer box("Box", 0.0f, 0.0f, 0.5f, 0.5f, 0, -1, true, false);
    CWidget* fixed = Widget("Fixed", 0.0f, 0.0f, 0.4f, 0.4f, 0, false);
    box.AddChild(fixed, false);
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
    EXPECT_EQ(deletions, 1);
    Counted kept(deletions);
    {
        CWidget holder("Holder", 0, 0, 0, 0, 0, -1, true, false);
        holder.SetItem(&kept);
        EXPECT_EQ(holder.DetachItem(), &kept);
    }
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
    EXPECT_FLOAT_EQ(sprite->updatedAt.first, 0.3f);
    EXPECT_FLOAT_EQ(sprite->updatedAt.second, 0.25f);
    EXPECT_FLOAT_EQ(sprite->paintedAt.first, 0.4f);
    EXPECT_FLOAT_EQ(sprite->paintedAt.second, 0.3f);
}

TEST(WidgetTest, OtherItemsAreCentredByTheirCornerAndNeverPushedOut)
{
    CWidget widget("W", 0.2f, 0.2f, 0.4f, 0.2f, 0, -1, false, false);
    auto* picture = new PlacedItem(CItem::kTga, 0.2f, 0.5f);
    widget.SetItem(picture);
    widget.Update(0);
    EXPECT_FLOAT_EQ(picture->updatedAt.first, 0.0f) << "Update moves only sprites and buttons";
    widget.Draw();
    EXPECT_FLOAT_EQ(picture->paintedAt.first, 0.3f);
    EXPECT_FLOAT_EQ(picture->paintedAt.second, 0.2f) << "a taller item gets offset 0";
    widget.SetVisible(false);
    picture->paintedAt = {-1.0f, -1.0f};
    widget.Draw();
    EXPECT_FLOAT_EQ(picture->paintedAt.first, -1.0f);
}

} // namespace
