// The attic window's question in the running sample game: the message box's
// Yes and No buttons lie within the box's frame, in its bottom corners, both
// where they take the pointer and where their pixels are drawn.
#include "tests/e2e/SampleGardenTest.h"
#include "tests/e2e/SampleMessageBox.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// Edges in screen pixels. Right and bottom lie one past the last pixel, so right minus left is the
// width.
struct PixelRect {
    float left, top, right, bottom;
};

// Holds when no edge of inner passes the same edge of outer by more than one pixel. Asked both
// ways round, it tells that two rectangles match within a pixel.
bool Inside(const PixelRect& inner, const PixelRect& outer)
{
    constexpr float kSlack = 1.0f;
    return inner.left >= outer.left - kSlack && inner.top >= outer.top - kSlack &&
           inner.right <= outer.right + kSlack && inner.bottom <= outer.bottom + kSlack;
}

PixelRect FromZone(const CViewport& zone)
{
    // A zone's right and bottom are its last pixels, hence the added one: left 10 and right 19
    // become 10 to 20, ten pixels wide.
    return {float(zone.left), float(zone.top), float(zone.right + 1), float(zone.bottom + 1)};
}

class SampleMessageBoxLayoutTest : public SampleGardenTest {
protected:
    void SetUp() override
    {
        SampleGardenTest::SetUp();
        // A failed assertion in the base SetUp only returns from that function, so without this
        // check the steps below would go on with a game that isn't ready.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GoToTheAtticWindow(m_game)) << m_game.Log();
        ASSERT_TRUE(AskAtTheAtticWindow(m_game)) << m_game.Log();
    }

    // A widget of the box, in screen pixels, where it takes the pointer.
    PixelRect WidgetRect(const CWidget& widget) const
    {
        const CWidgetContainer& box = *CMsgBox::GetRootWidget();
        const float width = m_core->GetScreenWidth(), height = m_core->GetScreenHeight();
        const float x = widget.GetAnchorX() * width, y = widget.GetAnchorY() * height;
        // The anchor is a fraction of the screen, but the size is a fraction of the box, itself a
        // fraction of the screen: a widget 0.25 wide in a box 0.5 wide on an 800 pixel screen
        // takes 100 pixels.
        return {x, y, x + widget.GetWidth() * box.GetWidth() * width, y + widget.GetHeight() * box.GetHeight() * height};
    }
};

TEST_F(SampleMessageBoxLayoutTest, TheWindowsButtonsLieInsideTheBox)
{
    CWidgetContainer* box = CMsgBox::GetRootWidget();
    ASSERT_NE(box, nullptr);
    const float width = m_core->GetScreenWidth(), height = m_core->GetScreenHeight();
    const PixelRect frame = FromZone(static_cast<CSprItem*>(box->GetItem())->BuildZone());
    const PixelRect boxRect = {box->GetX() * width, box->GetY() * height, (box->GetX() + box->GetWidth()) * width,
                               (box->GetY() + box->GetHeight()) * height};
    EXPECT_TRUE(Inside(boxRect, frame) && Inside(frame, boxRect)) << "the box is where its frame is drawn";

    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    // Read once, so both buttons and the search outside the frame are judged on the same picture.
    const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(pictureWidth, pictureHeight);
    ASSERT_EQ(CMsgBox::GetButtonCount(), 2);
    for (const char* name : {"MsgBox_Button1", "MsgBox_Button2"}) {
        // "MsgBox_Button" has 13 characters, so index 13 is the digit. This holds for one-digit
        // numbers only.
        const int32_t number = name[13] - '0';
        const CWidget* widget = box->FindWidget(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(Inside(WidgetRect(*widget), boxRect)) << name << " takes the pointer within the box";
        const PixelRect drawn = FromZone(CMsgBox::GetButton(number)->GetSprite()->BuildZone());
        EXPECT_TRUE(Inside(drawn, frame)) << name << " is drawn within the frame";
        EXPECT_NEAR(drawn.bottom, frame.bottom, 1.0f) << name << " on the frame's bottom edge";
        // Its pixels on the screen.
        int shown = 0;
        for (int32_t y = int32_t(drawn.top); y < int32_t(drawn.bottom); ++y)
            for (int32_t x = int32_t(drawn.left); x < int32_t(drawn.right); ++x)
                shown += NearColour(picture[size_t(y) * size_t(pictureWidth) + size_t(x)], kSampleButtonColour, 8);
        // Half the button's area is enough, which leaves room for pixels of another colour within
        // it.
        EXPECT_GT(shown, kSampleButtonWidth * kSampleButtonHeight / 2) << name << " is drawn there";
    }
    // With the bottom edges checked in the loop, these two sides settle the corners.
    EXPECT_NEAR(FromZone(CMsgBox::GetButton(1)->GetSprite()->BuildZone()).left, frame.left, 1.0f) << "bottom left";
    EXPECT_NEAR(FromZone(CMsgBox::GetButton(2)->GetSprite()->BuildZone()).right, frame.right, 1.0f) << "bottom right";

    // No button colour anywhere outside the frame.
    int outside = 0;
    // Each pixel is tested as a one by one rectangle, so Inside's slack lets through a one pixel
    // rim: with the frame's right at 500, column 500 passes and column 501 counts as outside.
    for (int32_t y = 0; y < pictureHeight; ++y)
        for (int32_t x = 0; x < pictureWidth; ++x)
            if (NearColour(picture[size_t(y) * size_t(pictureWidth) + size_t(x)], kSampleButtonColour, 8) &&
                !Inside({float(x), float(y), float(x + 1), float(y + 1)}, frame))
                ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
