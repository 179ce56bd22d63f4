/*
 * Drives the two slider kinds with simulated mouse input and compares value, thumb position and
 * drag state after each step. A Frame helper places the mouse, sets the button and then updates
 * the slider with an explicit time, so the timing tests don't depend on the real clock. Mouse
 * state and the slider clock are shared between sliders, which is why the fixture resets them.
 */
#include "tests/ui/UiItemFixture.h"

#include "framework/Mouse.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/VerticalSliderItem.h"

#include <gmock/gmock.h>

using ::testing::Each;
using ::testing::SizeIs;

namespace {

class SliderItemTest : public UiItemTest {
protected:
    SliderItemTest()
    {
        // 40 x 30 pixels on 800 x 600: 0.05 x 0.05.
        WriteSprite("spr/Arrow.spr", {{40, 30}, {40, 30}, {40, 30}});
        WriteSprite("spr/Thumb.spr", {{40, 30}, {40, 30}, {40, 30}});
        // 32 x 24 pixels on 640 x 480: 0.05 x 0.05.
        WriteSprite("spr/Knob.spr", {{32, 24}});
        // The clock is static, so time gathered by an earlier test would shift the first arrow
        // repeat. It is reset again in the destructor.
        CSliderItem::ResetSharedClock();
    }
    ~SliderItemTest() override
    {
        GetMouse().SetButtons(0);
        GetMouse().SetWheel(0);
        CSliderItem::ResetSharedClock();
    }
    // A slider at (0.9, 0.1), 0.05 x 0.5: the thumb travels 0.35.
    std::unique_ptr<CSliderItem> Slider(int32_t minimum, int32_t maximum, int32_t value)
    {
        auto slider = std::make_unique<CSliderItem>();
        EXPECT_TRUE(slider->Create("S", 0.9f, 0.1f, 0.05f, 0.5f, "spr\\Arrow.spr", "spr\\Arrow.spr", "spr\\Thumb.spr"));
        // The range goes first because SetValue limits the value to it: 9 in a range of 0 to 5
        // becomes 5.
        slider->SetRange(minimum, maximum);
        slider->SetValue(value);
        return slider;
    }
    // The input must be in place before Update, which reads it. Passing the same position with
    // left true on successive calls stands for a held button.
    void Frame(CSliderItem& slider, int32_t time, float x, float y, bool left)
    {
        MoveMouse(x, y);
        GetMouse().SetButtons(left ? uint8_t(CMouse::kLeft) : 0);
        slider.Update(time);
    }
};

TEST_F(SliderItemTest, TheDownArrowStepsAtOnceThenEachTimeMoreThan200msGather)
{
    const auto slider = Slider(0, 10, 3);
    // The slider spans 0.1 to 0.6 downwards and its last 0.05 is the down arrow, so y = 0.58 falls
    // on it.
    const float arrowX = 0.92f, arrowY = 0.58f;
    Frame(*slider, 0, arrowX, arrowY, false);
    Frame(*slider, 10, arrowX, arrowY, true);
    EXPECT_EQ(slider->GetValue(), 4) << "a press steps at once";
    EXPECT_EQ(slider->GetDownArrow()->GetCurrentFrame(), 2);
    Frame(*slider, 210, arrowX, arrowY, true);
    EXPECT_EQ(slider->GetValue(), 4) << "200 ms are not more than 200";
    Frame(*slider, 211, arrowX, arrowY, true);
    EXPECT_EQ(slider->GetValue(), 5);
    // Eighteen frames, 201 ms apart, offer more repeats than the five steps left from 5 to 10, so
    // the limit is really tested.
    for (int32_t time = 400; time < 4000; time += 201)
        Frame(*slider, time, arrowX, arrowY, true);
    EXPECT_EQ(slider->GetValue(), 10) << "and stops at the maximum";
    EXPECT_FLOAT_EQ(slider->GetThumb()->GetY(), 0.1f + 0.05f + 0.35f);
}

TEST_F(SliderItemTest, TheWheelMovesEverySliderWhereverTheMouseIs)
{
    const auto first = Slider(0, 10, 3);
    const auto second = Slider(0, 10, 7);
    // A turn of -120 adds one and +120 takes one away. The value stays set after the first
    // slider's update, so the second one sees it too.
    GetMouse().SetWheel(-120);
    Frame(*first, 0, 0.1f, 0.1f, false);
    Frame(*second, 0, 0.1f, 0.1f, false);
    EXPECT_EQ(first->GetValue(), 4);
    EXPECT_EQ(second->GetValue(), 8);
    GetMouse().SetWheel(120);
    Frame(*first, 10, 0.1f, 0.1f, false);
    EXPECT_EQ(first->GetValue(), 3);
}

TEST_F(SliderItemTest, DraggingTheThumbToHalfItsTravelGivesTheRoundedMiddle)
{
    const auto slider = Slider(0, 4, 0);
    const float thumbY = slider->GetThumb()->GetY();
    // The thumb is gripped 0.01 below its top edge. The next frame adds the same 0.01, so the
    // thumb itself moves by 0.175, half of 0.35, which is 2 on a range of 0 to 4.
    Frame(*slider, 0, 0.92f, thumbY + 0.01f, true);
    ASSERT_TRUE(slider->IsDragging());
    Frame(*slider, 20, 0.92f, thumbY + 0.01f + 0.175f, true);
    EXPECT_EQ(slider->GetValue(), 2);
    EXPECT_NEAR(slider->GetThumb()->GetY(), thumbY + 0.175f, 1e-5);
    // The button is let go far below the slider. The value must stay 2, so the release frame may
    // not follow the mouse.
    Frame(*slider, 40, 0.92f, 0.9f, false);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 2);
}

TEST_F(SliderItemTest, RangesAndTracksWithoutRoomAreInert)
{
    const auto slider = Slider(0, 5, 0);
    slider->SetValue(9);
    EXPECT_EQ(slider->GetValue(), 5);
    // A maximum below the minimum is raised to it, giving 5 to 5, and the level then has no span
    // to divide by.
    slider->SetRange(5, 3);
    EXPECT_EQ(slider->GetMinimum(), 5);
    EXPECT_EQ(slider->GetMaximum(), 5);
    EXPECT_EQ(slider->GetLevel(), 0.0f) << "no division when the minimum equals the maximum";
    const float thumbY = slider->GetThumb()->GetY();
    Frame(*slider, 0, 0.92f, thumbY + 0.01f, true);
    EXPECT_FALSE(slider->IsDragging());

    CSliderItem squeezed;
    // Two arrows and a thumb need 0.15 but the height is 0.1, which leaves a track of -0.05. The
    // thumb stays right below the upper arrow, at 0.1 + 0.05.
    ASSERT_TRUE(squeezed.Create("Q", 0.9f, 0.1f, 0.05f, 0.1f, "spr\\Arrow.spr", "spr\\Arrow.spr", "spr\\Thumb.spr"));
    squeezed.SetRange(0, 10);
    squeezed.SetValue(5);
    Frame(squeezed, 0, 0.92f, squeezed.GetThumb()->GetY() + 0.01f, true);
    Frame(squeezed, 20, 0.92f, 0.5f, true);
    EXPECT_FALSE(squeezed.IsDragging()) << "a track of negative length cannot be dragged";
    EXPECT_EQ(squeezed.GetValue(), 5);
    EXPECT_FLOAT_EQ(squeezed.GetThumb()->GetY(), 0.15f);
}

class VerticalSliderTest : public SliderItemTest {
protected:
    VerticalSliderTest()
    {
        EXPECT_TRUE(m_slider.Create("V", "spr\\Knob.spr", 0.5f, 0.2f, 0.1f, 0.5f));
        m_slider.SetScriptId(9);
        m_slider.SetNotify(true, nullptr);
    }
    // Hides the base class's Frame. x stays at 0.55, within the slider's 0.5 to 0.6, so only the
    // height and the button vary.
    void Frame(int32_t time, float y, bool held)
    {
        MoveMouse(0.55f, y);
        SetLeftButton(held, held);
        m_slider.Update(time);
    }
    CVerticalSliderItem m_slider;
};

TEST_F(VerticalSliderTest, ANewThumbSitsAtTheBottomAndADragMovesOneUnitAPixel)
{
    Frame(0, 0.0f, false);
    EXPECT_FLOAT_EQ(m_slider.GetThumb().GetY(), 0.7f) << "value 100 of 0..100";
    m_slider.SetLevel(50.0f);
    // Throws away the actions so far, so that the later check sees only those of the drag.
    FlushActions();
    Frame(10, 0.0f, false);
    const float thumbY = m_slider.GetThumb().GetY();
    EXPECT_FLOAT_EQ(thumbY, 0.45f);
    Frame(20, thumbY + 0.01f, true);
    ASSERT_TRUE(m_slider.IsDragging());
    EXPECT_FALSE(m_core->GetInputSwitch().IsOn()) << "the cursor is hidden during the drag";
    // Ten pixels down on a 600-pixel screen add 10 to the value of 50. The track is 300 pixels
    // long, so a drag in proportion to it would add only about 3.3.
    Frame(30, thumbY + 0.01f + 10.0f / 600.0f, true);
    EXPECT_NEAR(m_slider.GetValue(), 60.0f, 1e-3);
    Frame(40, thumbY + 0.01f + 10.0f / 600.0f, true);
    // Three frames ran with the button held, but only two notices are expected. Each carries the
    // script id 9 and the name V.
    EXPECT_THAT(FlushActions(), ::testing::ElementsAre("9|V|Scroll|0|0", "9|V|Scroll|0|0"));
    Frame(50, 0.9f, false);
    EXPECT_FALSE(m_slider.IsDragging());
    EXPECT_TRUE(m_core->GetInputSwitch().IsOn());
}

TEST_F(VerticalSliderTest, ReleasedInTheMiddleOfADragItGivesTheMouseBack)
{
    m_slider.SetLevel(0.0f);
    // An update after SetLevel comes before the thumb's position is read, as the grab point is
    // worked out from it.
    Frame(0, 0.0f, false);
    Frame(10, m_slider.GetThumb().GetY() + 0.01f, true);
    ASSERT_TRUE(m_slider.IsDragging());
    // The button is still down here, so it is Release itself that must end the drag and turn the
    // input switch back on.
    m_slider.Release();
    EXPECT_FALSE(m_slider.IsDragging());
    EXPECT_TRUE(m_core->GetInputSwitch().IsOn());
}

}  // namespace
