/*
 * Drives the two button classes through a mouse that is moved and pressed by hand, and reads back
 * the sprite frame, the actions sent and the positions of label and tooltip. The fixture writes
 * small sprites of 80 x 40 pixels first, because the buttons load them by name. Frame then plays
 * one step: it places the mouse, sets the left button's present and former state and updates the
 * button at a later time. FlushActions takes the actions collected since the last flush, so where
 * a test calls it decides which frames are judged together.
 */
#include "tests/ui/UiItemFixture.h"

#include "ui/ButtonItem.h"
#include "ui/ButtonItem2.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <gmock/gmock.h>

#include <memory>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class ButtonItemTest : public UiItemTest {
protected:
    ButtonItemTest()
    {
        WriteCentredSprite("spr/Four.spr", 4);
        WriteCentredSprite("spr/Three.spr", 3);
        // These frames are added without an offset, so the sprite's point is its top left corner,
        // unlike in the two centred sprites.
        CSpriteWriter plain = CSpriteWriter::Sprite();
        for (int i = 0; i < 4; ++i)
            plain.AddFrame(SpriteImage::Filled(80, 40, 0xFF808080));
        WriteData("spr/Plain.spr", plain.Build());
    }
    // Frames of 80 x 40 pixels drawn centred on the sprite's point.
    void WriteCentredSprite(const std::string& name, int frames) const
    {
        CSpriteWriter writer = CSpriteWriter::Sprite();
        // The colour is opaque, and its blue part rises by 60 a frame. The offset -40, -20 is half
        // the frame's size.
        for (int i = 0; i < frames; ++i)
            writer.AddFrame(SpriteImage::Filled(80, 40, 0xFF000000u | uint32_t(i * 60)), -40, -20);
        WriteData(name, writer.Build());
    }
    std::unique_ptr<CButtonItem2> Button(const char* sprite, bool toggle = false)
    {
        auto button = std::make_unique<CButtonItem2>();
        // A plain EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(button->Create("B", 0.5f, 0.5f, sprite, nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, true));
        button->SetButtonType(toggle ? 1 : 0);
        // The script id and the name B form the start of the action texts, as in "5|B|Clic|0|0".
        button->SetScriptId(5);
        button->SetNotify(true, nullptr);
        return button;
    }
    // One frame: the mouse at (x, y), the left button down or up now and before.
    template <typename B>
    void Frame(B& button, float x, float y, bool down, bool wasDown)
    {
        MoveMouse(x, y);
        SetLeftButton(down, wasDown);
        // m_time goes up by 20 before the update and is shared by the buttons of a test, so time
        // never runs backwards between frames.
        button.Update(m_time += 20);
    }
    int32_t m_time = 0;
};

TEST_F(ButtonItemTest, APressClicksOnceThenFocusAndHoldingNeverRepeats)
{
    const auto button = Button("spr\\Four.spr");
    Frame(*button, 0.5f, 0.5f, true, false);
    // One frame sends both: the click comes before the gain of focus, although the mouse has only
    // just arrived.
    EXPECT_THAT(FlushActions(), ElementsAre("5|B|Clic|0|0", "5|B|Focus|0|1"));
    EXPECT_EQ(button->GetSprite()->GetCurrentFrame(), 3);
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0) << "the press is taken";
    Frame(*button, 0.5f, 0.5f, true, true);
    EXPECT_TRUE(FlushActions().empty());
    // Once the press is past, the held button falls back from frame 3 to frame 1, the one for the
    // mouse being over it.
    EXPECT_EQ(button->GetSprite()->GetCurrentFrame(), 1);
    EXPECT_TRUE(button->IsTooltipShown());
    Frame(*button, 0.5f, 0.5f, false, true);
    button->Enable(false);
    Frame(*button, 0.5f, 0.5f, false, false);
    EXPECT_EQ(button->GetSprite()->GetCurrentFrame(), 2);
    EXPECT_TRUE(FlushActions().empty()) << "disabling under the mouse sends no Focus 0";
    // The lost focus is reported only now, when the enabled button is updated with the mouse
    // elsewhere.
    button->Enable(true);
    Frame(*button, 0.1f, 0.1f, false, false);
    EXPECT_THAT(FlushActions(), ElementsAre("5|B|Focus|0|0"));
    EXPECT_EQ(button->GetSprite()->GetCurrentFrame(), 0);
}

TEST_F(ButtonItemTest, AThreeFrameSpriteNeverShowsFrameThreeAndAToggleStaysChecked)
{
    const auto three = Button("spr\\Three.spr", true);
    Frame(*three, 0.5f, 0.5f, true, false);
    EXPECT_EQ(three->GetSprite()->GetCurrentFrame(), 0) << "the press frame shows nothing new";
    // With three frames the click does not check the toggle either; the next frame shows the
    // ordinary frame 1.
    EXPECT_FALSE(three->IsChecked());
    Frame(*three, 0.5f, 0.5f, true, true);
    EXPECT_EQ(three->GetSprite()->GetCurrentFrame(), 1);

    const auto toggle = Button("spr\\Four.spr", true);
    Frame(*toggle, 0.5f, 0.5f, true, false);
    EXPECT_TRUE(toggle->IsChecked());
    Frame(*toggle, 0.5f, 0.5f, false, true);
    // For a checked toggle frame 3 wins over frame 1 while the mouse is over it, and it stays when
    // the mouse leaves.
    EXPECT_EQ(toggle->GetSprite()->GetCurrentFrame(), 3);
    Frame(*toggle, 0.5f, 0.5f, true, false);
    EXPECT_TRUE(toggle->IsChecked()) << "a click never unchecks";
    Frame(*toggle, 0.1f, 0.1f, false, true);
    EXPECT_EQ(toggle->GetSprite()->GetCurrentFrame(), 3);
    // Unchecking changes the sprite at once; no update comes between this call and the check of
    // frame 0.
    toggle->SetButtonState(false);
    EXPECT_EQ(toggle->GetSprite()->GetCurrentFrame(), 0);
}

TEST_F(ButtonItemTest, NoPressIsSeenWhileMouseInputIsOff)
{
    const auto button = Button("spr\\Four.spr");
    m_core->GetInputSwitch().Set(false);
    Frame(*button, 0.5f, 0.5f, true, false);
    // Not even Focus is sent, though the mouse is over the button, and the press is left in place
    // for others.
    EXPECT_TRUE(FlushActions().empty());
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0x80);
    m_core->GetInputSwitch().Set(true);
}

TEST_F(ButtonItemTest, TheLabelIsPlacedAroundTheSprite)
{
    // The sprite's size as a part of an 800 x 600 screen: 80 / 800 and 40 / 600.
    const float sw = 0.1f, sh = 40.0f / 600.0f;
    struct Case {
        int32_t placement;
        int32_t alignment;
    };
    const Case kCases[] = {{0, 0}, {0, 2}, {0, 1}, {1, 0}, {2, 0}, {2, 2}, {3, 1}, {4, 0}, {7, 0}};
    for (const Case& c : kCases) {
        CButtonItem2 button;
        ASSERT_TRUE(button.Create("B", 0.5f, 0.5f, "spr\\Four.spr", "Label", 0, -1.0f, c.placement, c.alignment, 0.02f,
                                  false, false, true));
        const CTxtItem& label = *button.GetLabel();
        const float tw = label.GetWidth(), th = label.GetHeight();
        // The sprite is centred on its point, so its top left corner is at 0.45 across. Placement
        // 0 then puts the label at 0.45 + 0.1 + 0.02 = 0.57.
        float x = 0.5f - sw / 2, y = 0.5f - sh / 2;
        // 0 is right of the sprite, 1 left, 2 above, 3 below and 4 on top of it, centred both
        // ways. The value 7 matches no case, so the label is expected at the sprite's corner.
        switch (c.placement) {
        case 0: x += sw + 0.02f; break;
        case 1: x -= tw + 0.02f; break;
        case 2: y -= th + 0.02f; break;
        case 3: y += sh + 0.02f; break;
        case 4: x += (sw - tw) / 2, y += (sh - th) / 2; break;
        }
        // Alignment works across the direction of placement: up and down for a label beside the
        // sprite, sideways for one above or below. 0 centres, 1 keeps the top or left edge and 2
        // takes the bottom or right.
        if (c.placement <= 1)
            y += c.alignment == 0 ? (sh - th) / 2 : (c.alignment == 2 ? sh - th : 0.0f);
        if (c.placement == 2 || c.placement == 3)
            x += c.alignment == 0 ? (sw - tw) / 2 : (c.alignment == 2 ? sw - tw : 0.0f);
        EXPECT_NEAR(label.GetX(), x, 1e-5) << c.placement << "/" << c.alignment;
        EXPECT_NEAR(label.GetY(), y, 1e-5) << c.placement << "/" << c.alignment;
        if (c.placement == 7) {
            EXPECT_FLOAT_EQ(button.GetWidth(), -1.0f) << "an unknown placement gives an empty box";
            EXPECT_FALSE(button.IsInside(0.5f, 0.5f));
        }
    }
}

TEST_F(ButtonItemTest, ATextOnlyButtonWithoutFollowingIsHitWhereverItsLabelIs)
{
    CButtonItem2 button;
    ASSERT_TRUE(button.Create("T", 0.2f, 0.3f, nullptr, "Words", 0, -1.0f, 0, 0, 0.0f, false, false, false));
    EXPECT_FLOAT_EQ(button.GetX(), 0.2f);
    // With no sprite the button's box comes from the label, so the hit point is taken half a
    // label's width along and just below its top.
    EXPECT_FLOAT_EQ(button.GetWidth(), button.GetLabel()->GetWidth());
    EXPECT_TRUE(button.IsInside(0.2f + button.GetLabel()->GetWidth() / 2, 0.3f + 0.001f));
    CButtonItem2 none;
    EXPECT_FALSE(none.Create("N", 0.2f, 0.3f, nullptr, nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, false));
    EXPECT_THAT(Log(), HasSubstr("vous ne pouvez pas créer de bouton sans texte et sans sprite."));
}

TEST_F(ButtonItemTest, ScriptButtonsPutTheLabelAfterTheSprite)
{
    CButtonItem button;
    ASSERT_TRUE(button.Create("S", "spr\\Plain.spr", "Go", 0, 0.01f, 0.2f, 0.3f, 800, 600, 0.0f, 3));
    const CTxtItem& label = *button.GetLabel();
    // The sprite's 80 pixels of 800 give 0.1 and the gap adds 0.01, so the label starts 0.11 after
    // the button's left edge. The same 0.11 counts in the button's width.
    EXPECT_FLOAT_EQ(label.GetX(), 0.2f + 0.11f);
    EXPECT_FLOAT_EQ(button.GetWidth(), 0.11f + label.GetWidth());
    CButtonItem empty;
    EXPECT_FALSE(empty.Create("E", "", "", 0, 0.01f, 0.2f, 0.3f, 800, 600, 0.0f, 3));
    EXPECT_THAT(Log(), HasSubstr("sans texte ni sprite !"));

    button.SetScriptId(6);
    button.SetNotify(true, nullptr);
    Frame(button, 0.22f, 0.31f, true, false);
    EXPECT_EQ(button.GetSprite()->GetCurrentFrame(), 3) << "held over, with a fourth frame";
    Frame(button, 0.22f, 0.31f, false, true);
    EXPECT_EQ(button.GetSprite()->GetCurrentFrame(), 1);
    EXPECT_EQ(label.GetColour(), CButtonBase::kHighlightedColour);
    // Read after both frames, so it also shows that the release sent nothing.
    EXPECT_THAT(FlushActions(), ElementsAre("6|S|Clic|0|0", "6|S|Focus|0|1"));
}

TEST_F(ButtonItemTest, ButtonsInABoxAlignTheirSpriteAndLabelByCode)
{
    // The box (0.1, 0.2) 0.5 x 0.4; the sprite 80 x 40 pixels of 640 x 480.
    const float spriteWidth = 0.125f, spriteHeight = 40.0f / 480.0f;
    // The room is what the sprite leaves free in the box: 0.375 across. Code 3 takes all of it,
    // 0.1 + 0.375 = 0.475, which sets the sprite against the right edge.
    const float roomX = 0.5f - spriteWidth, roomY = 0.4f - spriteHeight;
    struct Case {
        int32_t code;
        // fx and fy are the shares of the free room before the sprite: 0 is left or top, 0.5 the
        // middle, 1 right or bottom. The label's codes count differently: 0 is left or top, 1
        // right or bottom, 2 the middle.
        float fx, fy;
        int32_t horizontal, vertical;
    };
    const Case kCases[] = {
        {0, 0.5f, 0.0f, 2, 0}, {1, 0.5f, 1.0f, 2, 1}, {2, 0.0f, 0.5f, 0, 2}, {3, 1.0f, 0.5f, 1, 2},
        {4, 0.5f, 0.5f, 2, 2}, {5, 1.0f, 0.0f, 1, 0}, {6, 0.0f, 0.0f, 0, 0}, {9, 0.0f, 1.0f, 0, 1},
        {10, 1.0f, 1.0f, 1, 1},
    };
    for (const Case& c : kCases) {
        CButtonItem button;
        ASSERT_TRUE(button.Create("Box", "spr\\Plain.spr", c.code, "Go", 0, c.code, 0.1f, 0.2f, 0.5f, 0.4f, false))
            << c.code;
        EXPECT_FLOAT_EQ(button.GetSprite()->GetX(), 0.1f + roomX * c.fx) << c.code;
        EXPECT_FLOAT_EQ(button.GetSprite()->GetY(), 0.2f + roomY * c.fy) << c.code;
        const CTxtItem& label = *button.GetLabel();
        EXPECT_EQ(label.GetHorizontalAlign(), c.horizontal) << c.code;
        EXPECT_EQ(label.GetVerticalAlign(), c.vertical) << c.code;
        // The label covers the whole box whatever the code; just its alignment inside the box
        // changes.
        EXPECT_FLOAT_EQ(label.GetX(), 0.1f) << c.code;
        EXPECT_FLOAT_EQ(label.GetWidth(), 0.5f) << c.code;
        EXPECT_FLOAT_EQ(label.GetHeight(), 0.4f) << c.code;
        EXPECT_FLOAT_EQ(button.GetWidth(), 0.5f) << c.code;
    }
    // The codes between and around the valid ones are refused, once for the sprite and once for
    // the label, with a valid 4 on the other side.
    for (const int32_t code : {7, 8, 11, -1}) {
        CButtonItem sprite;
        EXPECT_FALSE(sprite.Create("Bad", "spr\\Plain.spr", code, nullptr, 0, 4, 0.1f, 0.2f, 0.5f, 0.4f, false)) << code;
        EXPECT_NE(sprite.GetSprite(), nullptr) << "the items exist before the code is refused";
        CButtonItem label;
        EXPECT_FALSE(label.Create("Bad", nullptr, 4, "Go", 0, code, 0.1f, 0.2f, 0.5f, 0.4f, false)) << code;
    }
    EXPECT_THAT(Log(), HasSubstr("Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !"));
    CButtonItem empty;
    EXPECT_FALSE(empty.Create("E", nullptr, 4, nullptr, 0, 4, 0.1f, 0.2f, 0.5f, 0.4f, false));
    EXPECT_FLOAT_EQ(empty.GetWidth(), 0.5f) << "the box is taken first";
}

TEST_F(ButtonItemTest, TooltipsStayOnTheScreenTheLeftLimitFirst)
{
    struct Case {
        float x;
        const char* text;
        bool left;
    };
    // Has to outlive kCases, which keeps a pointer into this string.
    const std::string wide(200, 'W');
    // The first tip would pass the left limit and the second the right one. The third is too wide
    // for both, and there the left limit wins.
    const Case kCases[] = {{0.0f, "Tip", true}, {0.97f, "Tip", false}, {0.5f, wide.c_str(), true}};
    for (const Case& c : kCases) {
        CButtonItem2 button;
        ASSERT_TRUE(button.Create("B", c.x, 0.5f, "spr\\Four.spr", nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, true));
        ASSERT_TRUE(button.AddTips(c.text));
        const CTxtItem& tip = *button.GetTooltip();
        if (c.left)
            EXPECT_FLOAT_EQ(tip.GetX(), CButtonBase::kTipLeft) << c.x;
        else
            EXPECT_FLOAT_EQ(tip.GetX() + tip.GetWidth(), CButtonBase::kTipRight) << c.x;
        // Up and down the tip's middle lies on the button's GetY.
        EXPECT_NEAR(tip.GetY(), button.GetY() - tip.GetHeight() / 2, 1e-6);
    }
    CButtonItem2 button;
    ASSERT_TRUE(button.Create("B", 0.5f, 0.5f, "spr\\Four.spr", nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, true));
    ASSERT_TRUE(button.AddTips("Tip"));
    // A null text removes the tip and counts as success.
    EXPECT_TRUE(button.AddTips(nullptr));
    EXPECT_EQ(button.GetTooltip(), nullptr);
}

}  // namespace
