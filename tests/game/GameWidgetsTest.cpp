/*
 * Exercises the game's fading panels, held-object frames, scrolling text and puzzle panel against
 * a shared test core. Time is passed to Update as plain millisecond values, so fades and scrolling
 * can be checked at exact instants without a real clock. The fixtures build on one another: a
 * common one supplies strings, a sprite and a recording backdrop, and two derived ones add a text
 * item with its slider or a built puzzle panel. The puzzle panel tests also round-trip the saved
 * record and feed it damaged data.
 */
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/EnigmeList.h"
#include "game/FadingPanel.h"
#include "game/HeldObjectFrame.h"
#include "game/ScrollTextItem.h"
#include "tests/support/StringTableWriter.h"
#include "tests/ui/UiItemFixture.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Stands in for the real backdrop and keeps the alpha of each draw call in order, so a test can
// tell both whether a panel drew and with what value.
class RecordingBackdrop : public ITextBackdrop {
public:
    void DrawTextBackdrop(int32_t alpha) override { alphas.push_back(alpha); }
    std::vector<int32_t> alphas;
};

// GoogleTest builds a new fixture per test, so the string table, the sprite and the recorded
// alphas start afresh each time.
class GameWidgetsTest : public UiItemTest {
protected:
    GameWidgetsTest()
    {
        CStringTableWriter strings;
        strings.Add(10, "Find the key");
        // The two line breaks make this string three visual lines tall, while 10 and 12 take one
        // each. The scrolling tests derive their positions from these heights.
        strings.Add(11, "first\r\nsecond\r\nthird");
        strings.Add(12, "Open the gate");
        strings.Add(4089, "Close");
        const std::vector<uint8_t> table = strings.Build();
        EXPECT_TRUE(m_core->GetStringManager().Load(table));
        // Three entries give the sprite a frame 2, which the frame-restoring test selects.
        WriteSprite("spr/Object.spr", {{40, 30}, {40, 30}, {40, 30}});
    }

    // A panel with a plain item standing for its text.
    std::unique_ptr<CFadingPanel> Panel()
    {
        // The tests look at the fade and the text's visibility, not at the panel's place on
        // screen. The backdrop is a fixture member, so it outlives the panels, which are locals of
        // the test bodies.
        auto panel = std::make_unique<CFadingPanel>("Dialogue1", 0.1f, 0.8f, 0.7f, 0.2f, 0, -1, true, false);
        panel->SetItem(new CItem("DialogArea"), false);
        panel->SetBackdrop(&m_backdrop);
        // Hiding the panel puts the fade at its zero end, so a following FadeTo(true) runs the
        // full range from 0 to 128.
        panel->SetVisible(false);
        return panel;
    }

    std::unique_ptr<CSprItem> Object()
    {
        auto object = std::make_unique<CSprItem>();
        // The sprite was written with a forward slash and is opened here with a backslash, so the
        // lookup has to treat the two separators alike.
        EXPECT_TRUE(object->Create("Key", "spr\\Object.spr", -1, 0.0f, 0.0f, 800, 600, 0, false));
        return object;
    }

    static std::vector<uint8_t> Saved(const CEnigmeList& list)
    {
        CByteWriter out;
        // EXPECT is used because ASSERT macros return without a value and so do not compile in a
        // function that returns bytes.
        EXPECT_TRUE(list.Save(out));
        return out.Bytes();
    }

    RecordingBackdrop m_backdrop;
};

// ---- Fading panels ----------------------------------------------------------

TEST_F(GameWidgetsTest, AFadeTakes200msAndShowsTheTextOnlyWhenTheBackdropIsComplete)
{
    // One sampled instant: the time passed to Update and the state expected right after it. The
    // rows share one panel and build on each other, so their order matters.
    struct Step {
        int32_t time;
        float alpha;
        bool done;
        bool textShown;
    };
    const auto panel = Panel();
    panel->FadeTo(true);
    EXPECT_TRUE(panel->IsVisible());
    // Alpha climbs by 128 over 200 ms, that is 0.64 per millisecond: 100 ms after the starting
    // update gives 64 and 150 ms gives 96.
    const Step steps[] = {
        {1000, 0.0f, false, false},   // the first update only starts the clock
        {1100, 64.0f, false, false},  // half-way
        {1150, 96.0f, false, false},
        {1200, 128.0f, true, true},   // 200 ms: complete
        {1300, 128.0f, true, true},
    };
    for (const Step& step : steps) {
        panel->Update(step.time);
        EXPECT_FLOAT_EQ(panel->GetAlpha(), step.alpha) << step.time;
        EXPECT_EQ(panel->IsDone(), step.done) << step.time;
        EXPECT_EQ(panel->GetItem()->IsVisible(), step.textShown) << step.time;
    }
    panel->FadeTo(false);
    EXPECT_FALSE(panel->GetItem()->IsVisible()) << "fading out hides the text at once";
    // A new fade starts its own clock with its first update. If the time since 1300 were counted,
    // 700 ms would finish the fade here, and the next update could not find alpha at 64.
    panel->Update(2000);
    panel->Update(2100);
    EXPECT_FLOAT_EQ(panel->GetAlpha(), 64.0f);
    EXPECT_TRUE(panel->IsVisible());
    panel->Update(2200);
    EXPECT_FALSE(panel->IsVisible()) << "the panel hides at the end";
    EXPECT_TRUE(panel->IsDone());
}

TEST_F(GameWidgetsTest, OneStepAfterALongPauseClampsTheFade)
{
    for (const bool in : {true, false}) {
        const auto panel = Panel();
        // Puts the panel at the end opposite to the fade's target, so that there is a full fade to
        // run in both directions.
        panel->SetVisible(!in);
        panel->FadeTo(in);
        panel->Update(500);
        // 400 ms is twice the fade's length. Unclamped, the step would be 256, taking alpha to 256
        // on the way in or to -128 on the way out.
        panel->Update(900);
        EXPECT_FLOAT_EQ(panel->GetAlpha(), in ? 128.0f : 0.0f) << in;
        EXPECT_TRUE(panel->IsDone()) << in;
        EXPECT_EQ(panel->IsVisible(), in) << in;
        EXPECT_EQ(panel->GetItem()->IsVisible(), in) << in;
    }
}

TEST_F(GameWidgetsTest, FadingInAPanelAlreadyCompleteShowsItsTextAtOnce)
{
    const auto panel = Panel();
    panel->SetVisible(true);
    // Hides the text by hand while the panel stays complete, so that FadeTo alone has to bring it
    // back, with no Update in between.
    panel->GetItem()->SetVisible(false);
    panel->FadeTo(true);
    EXPECT_TRUE(panel->IsDone());
    EXPECT_TRUE(panel->GetItem()->IsVisible());
}

TEST_F(GameWidgetsTest, SetVisibleJumpsToEitherEnd)
{
    const auto panel = Panel();
    panel->FadeTo(true);
    panel->Update(10);
    // 50 ms into the fade, alpha is part of the way up, so SetVisible has to cut a running fade
    // short rather than merely confirm a finished one.
    panel->Update(60);
    panel->SetVisible(true);
    EXPECT_FLOAT_EQ(panel->GetAlpha(), 128.0f);
    EXPECT_TRUE(panel->IsDone());
    EXPECT_TRUE(panel->GetItem()->IsVisible());
    panel->SetVisible(false);
    EXPECT_FLOAT_EQ(panel->GetAlpha(), 0.0f);
    EXPECT_FALSE(panel->GetItem()->IsVisible());
}

TEST_F(GameWidgetsTest, AClockSteppingBackDoesNotMoveTheFade)
{
    const auto panel = Panel();
    panel->FadeTo(true);
    panel->Update(5000);
    // The elapsed time is now -1000 ms. It must neither push alpha below zero nor end the fade.
    panel->Update(4000);
    EXPECT_FLOAT_EQ(panel->GetAlpha(), 0.0f);
    EXPECT_FALSE(panel->IsDone());
}

TEST_F(GameWidgetsTest, APanelDrawsItsBackdropWithTheTruncatedAlphaOnlyWhenVisible)
{
    const auto panel = Panel();
    panel->Draw();
    EXPECT_TRUE(m_backdrop.alphas.empty());
    panel->FadeTo(true);
    panel->Update(100);
    panel->Update(103);  // 3 * 128 / 200 = 1
    panel->Draw();
    // The exact alpha is 1.92, so rounding would record 2. The single entry also shows that the
    // draw made while the panel was hidden left no trace.
    EXPECT_EQ(m_backdrop.alphas, std::vector<int32_t>{1});
}

// ---- Held-object frames -----------------------------------------------------

TEST_F(GameWidgetsTest, TheTakeFrameFadesTheObjectInAndOutOverThreeSecondsThenResets)
{
    CHeldObjectFrame frame("Taken", 0.88f, 0.06f, 0.12f, 0.16f, 0, -1, true, false);
    const auto object = Object();
    // The second argument chooses the mode: false fades the object in and out and then lets it go,
    // true keeps it in the frame.
    frame.Start(object.get(), false);
    const int32_t t = 10000;
    std::vector<std::pair<int32_t, int32_t>> levels;
    // Runs a little past 3000 ms so that the reset happens inside the loop. The 10 ms step makes
    // the offsets queried below land on recorded samples.
    for (int32_t time = t; time <= t + 3020; time += 10) {
        frame.Update(time);
        levels.emplace_back(time - t, frame.GetLevel());
    }
    // Looks up the level recorded at an offset from the start. An offset that was not sampled
    // gives -1, which matches none of the expected levels.
    const auto levelAt = [&](int32_t offset) {
        for (const auto& [at, level] : levels)
            if (at == offset)
                return level;
        return -1;
    };
    EXPECT_EQ(levelAt(0), 0);
    // Levels run from 0 to 31 over one second: 500 * 31 / 1000 is 15.5, cut to 15. On the way
    // down, 2600 leaves 400 ms, and 400 * 31 / 1000 is 12.4, cut to 12.
    EXPECT_EQ(levelAt(500), 15);
    EXPECT_EQ(levelAt(1500), 31);
    EXPECT_EQ(levelAt(2600), 12) << "falls back over the last second";
    EXPECT_TRUE(frame.IsIdle());
    EXPECT_EQ(frame.GetItem(), nullptr) << "the frame resets after 3000 ms";
    EXPECT_EQ(frame.GetLevel(), 0);
    EXPECT_FALSE(frame.IsShown());
    EXPECT_TRUE(frame.IsVisible()) << "it stays visible, drawing nothing";
}

TEST_F(GameWidgetsTest, TheHoldFrameStaysOpaqueAndKeepsItsCountdown)
{
    CHeldObjectFrame frame("InHand", 0.0f, 0.06f, 0.12f, 0.16f, 0, -1, true, false);
    const auto object = Object();
    frame.Start(object.get(), true);
    // Covers 5000 ms, well past the 3000 ms after which a take frame resets, so an unchanged
    // countdown shows that holding does not use it up.
    for (int32_t time = 100; time <= 5100; time += 1000)
        frame.Update(time);
    EXPECT_EQ(frame.GetLevel(), 31);
    EXPECT_EQ(frame.GetCountdown(), 3000);
    EXPECT_EQ(frame.GetItem(), object.get());
}

TEST_F(GameWidgetsTest, DrawingAFrameRestoresTheObjectsFrameAndTransparency)
{
    for (const bool hold : {true, false}) {
        CHeldObjectFrame frame("Taken", 0.88f, 0.06f, 0.12f, 0.16f, 0, -1, true, false);
        const auto object = Object();
        // Frame 2 and transparency 20 are set before Start so that a draw which left its own
        // values on the object would show up afterwards.
        object->SetCurrentFrame(2);
        object->SetTransparency(20);
        frame.Start(object.get(), hold);
        frame.Update(100);
        // 300 ms in, the take frame is still fading in, so its draw happens at a partial level.
        frame.Update(400);
        frame.Draw();
        EXPECT_EQ(object->GetCurrentFrame(), 2) << hold;
        EXPECT_EQ(object->GetTransparency(), 20) << hold;
    }
}

TEST_F(GameWidgetsTest, AFrameOwnsItsSpritesButNotItsObject)
{
    const auto object = Object();
    // Counted after the object exists, so the difference of two below belongs to the frame alone.
    const size_t before = m_core->GetGlobalItems().size();
    {
        CHeldObjectFrame frame("InHand", 0.0f, 0.06f, 0.12f, 0.16f, 0, -1, true, false);
        EXPECT_EQ(m_core->GetGlobalItems().size(), before + 2);
        EXPECT_NE(m_core->FindGlobalItem("InHandFondHold"), nullptr);
        EXPECT_NE(m_core->FindGlobalItem("InHandFondTake"), nullptr);
        // The inner scope ends with the object still in the frame, so destruction is tested
        // without clearing it first.
        frame.Start(object.get(), true);
    }
    EXPECT_EQ(m_core->GetGlobalItems().size(), before);
    EXPECT_EQ(object->GetName(), "Key") << "the object outlives the frame";
}

// ---- The scrolling text item ------------------------------------------------

class ScrollTextTest : public GameWidgetsTest {
protected:
    ScrollTextTest()
    {
        m_item.Init("EnigmeList", 0.1f, 0.1f, 0.4f, 0.6f);
        m_slider = new CSliderItem();
        m_slider->Create("S", 0.5f, 0.1f, 0.05f, 0.6f, "spr\\Object.spr", "spr\\Object.spr", "spr\\Object.spr");
        // The item drives the slider's range and reads its value back as the scroll position. The
        // fixture keeps m_slider to inspect that exchange and does not delete it.
        m_item.SetSlider(m_slider);
    }
    CScrollTextItem m_item;
    CSliderItem* m_slider = nullptr;
    const uint32_t m_white = 0xFFFFFFFF;
};

TEST_F(ScrollTextTest, LinesAreMeasuredOnlyAfterAChange)
{
    m_item.AddLine(10, 1, &m_white);
    m_item.AddLine(11, 1, &m_white);
    m_item.AddLine(-1, 1, &m_white);
    m_item.Update(10);
    ASSERT_EQ(m_item.GetLines().size(), 3u);
    EXPECT_EQ(m_item.GetLines()[0].visualLineCount, 1);
    EXPECT_EQ(m_item.GetLines()[1].firstVisualLine, 1);
    EXPECT_EQ(m_item.GetLines()[1].visualLineCount, 3);
    EXPECT_EQ(m_item.GetLines()[2].visualLineCount, 1) << "a line without text is one blank";
    // The heights 1, 3 and 1 add up to 5, and the same total becomes the slider's maximum.
    EXPECT_EQ(m_item.GetTotalVisualLines(), 5);
    EXPECT_EQ(m_slider->GetMaximum(), 5);
    const uint64_t measured = m_item.GetMeasureCount();
    for (int32_t time = 20; time < 100; time += 10) {
        m_item.Update(time);
        m_item.OnPaint();
    }
    EXPECT_EQ(m_item.GetMeasureCount(), measured) << "nothing changed, nothing measured";
    // The arguments are the string id to find, its replacement and the font, where -1 keeps the
    // current one. The change makes the next Update measure again.
    m_item.ReplaceLine(10, 12, -1);
    m_item.Update(100);
    EXPECT_GT(m_item.GetMeasureCount(), measured);
}

TEST_F(ScrollTextTest, AScrollPositionInsideAClueShowsItFromThatVisualLine)
{
    m_item.AddLine(10, 1, &m_white);
    m_item.AddLine(11, 1, &m_white);
    m_item.AddLine(12, 1, &m_white);
    m_item.Update(10);
    struct Case {
        int32_t scroll, firstLine, offset;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {4, 2, 0},
                          // beyond the last visual line: where it was
                          {9, 2, 0}};
    for (const Case& c : cases) {
        m_item.SetScroll(c.scroll);
        m_item.Update(20);
        EXPECT_EQ(m_item.GetFirstLine(), c.firstLine) << c.scroll;
        EXPECT_EQ(m_item.GetLineOffset(), c.offset) << c.scroll;
        // The maximum is 5, so a scroll of 9 leaves the slider at 5.
        EXPECT_EQ(m_slider->GetValue(), std::min(c.scroll, 5)) << "the slider keeps to its range";
        m_item.OnPaint();
    }
}

TEST_F(ScrollTextTest, ReplaceLineKeepsTheFontForMinusOneWhileSetLineTakesIt)
{
    const uint32_t red = 0xFFFF0000;
    m_item.AddLine(10, 3, &m_white);
    m_item.AddLine(12, 3, &m_white);
    EXPECT_TRUE(m_item.ReplaceLine(10, 20, -1));
    EXPECT_EQ(m_item.GetLines()[0].stringId, 20);
    EXPECT_EQ(m_item.GetLines()[0].font, 3);
    EXPECT_TRUE(m_item.SetLine(12, 22, -1, &red));
    EXPECT_EQ(m_item.GetLines()[1].font, -1);
    EXPECT_EQ(m_item.GetLines()[1].colour, red);
    // An id that is not in the list returns false and leaves the existing lines as they were.
    EXPECT_FALSE(m_item.ReplaceLine(99, 1, 1));
    EXPECT_FALSE(m_item.SetLine(99, 1, 1, &red));
    EXPECT_EQ(m_item.GetLines()[0].stringId, 20);
    m_item.Update(10);
    EXPECT_EQ(m_item.GetLines()[1].visualLineCount, 0) << "a font that does not exist shows nothing";
}

TEST_F(ScrollTextTest, ClearKeepsTheSlidersRangeUntilTheNextChange)
{
    m_item.AddLine(11, 1, &m_white);
    m_item.Update(10);
    m_item.SetScroll(2);
    m_item.Update(20);
    m_item.Clear();
    m_item.Update(30);
    // The range still comes from the removed three-line string. Clearing alone does not recompute
    // it; adding a line does, and the maximum then falls to 1.
    EXPECT_EQ(m_slider->GetMaximum(), 3);
    EXPECT_EQ(m_item.GetScroll(), 2) << "the slider's value is the position again";
    m_item.AddLine(10, 1, &m_white);
    m_item.Update(40);
    EXPECT_EQ(m_slider->GetMaximum(), 1);
}

TEST_F(ScrollTextTest, AnEmptyItemDrawsNothingAndGivesTheSliderNoRange)
{
    m_item.Update(10);
    m_device.ClearCalls();
    m_item.SetSlider(nullptr);
    m_item.OnPaint();
    EXPECT_TRUE(DrawnQuads().empty());
    EXPECT_EQ(m_item.GetTotalVisualLines(), 0);
    auto* slider = new CSliderItem();
    // Gives the new slider a range of its own first, so the zero maximum below can only come from
    // attaching it to the empty item.
    slider->SetRange(0, 40);
    m_item.SetSlider(slider);
    EXPECT_EQ(slider->GetMinimum(), 0);
    EXPECT_EQ(slider->GetMaximum(), 0);
}

TEST_F(ScrollTextTest, TheSliderMovesWithTheItem)
{
    const float x = m_slider->GetX(), y = m_slider->GetY();
    // The item goes from (0.1, 0.1) to (0.2, 0.15), and the slider has to shift by the same
    // difference, not jump to the item's position.
    m_item.SetPosition(0.2f, 0.15f);
    EXPECT_FLOAT_EQ(m_slider->GetX(), x + 0.1f);
    EXPECT_FLOAT_EQ(m_slider->GetY(), y + 0.05f);
}

// ---- The puzzle panel -------------------------------------------------------

class EnigmeListTest : public GameWidgetsTest {
protected:
    EnigmeListTest() { EXPECT_TRUE(m_panel.Create(450.0f, 50.0f)); }
    CEnigmeList m_panel;
    const uint32_t m_white = 0xFFFFFFFF;
};

TEST_F(EnigmeListTest, CreateBuildsAHiddenDisabledPanelOnce)
{
    CWidgetContainer* container = m_panel.GetContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetName(), "WEnigme");
    // Create takes pixels while widgets report fractions of the screen, so 450 on an 800-wide
    // screen becomes 0.5625.
    EXPECT_FLOAT_EQ(container->GetX(), 450.0f / 800.0f);
    EXPECT_FLOAT_EQ(container->GetWidth(), 335.0f / 800.0f);
    EXPECT_FALSE(container->IsVisible());
    EXPECT_FALSE(container->IsEnabled());
    ASSERT_EQ(container->GetChildren().size(), 2u);
    EXPECT_EQ(container->GetChildren()[0]->GetName(), "WEnigmeTexts");
    EXPECT_EQ(container->GetChildren()[0]->GetItem(), m_panel.GetList());
    EXPECT_EQ(container->GetChildren()[1]->GetName(), "WEnigmeClose");
    EXPECT_NE(m_panel.GetList()->GetSlider(), nullptr);
    // A second Create succeeds but keeps the existing container, and its new position is not used
    // to build another.
    EXPECT_TRUE(m_panel.Create(0.0f, 0.0f));
    EXPECT_EQ(m_panel.GetContainer(), container);
}

TEST_F(EnigmeListTest, APanelThatCannotBeBuiltLeavesNothingAndBuildsLater)
{
    const size_t globals = m_core->GetGlobalItems().size();
    // A zero width or height leaves no size to turn pixels into fractions with, so Create has to
    // refuse it.
    const std::pair<uint16_t, uint16_t> screens[] = {{0, 600}, {800, 0}};
    for (const auto& [width, height] : screens) {
        m_core->SetScreen(width, height);
        CEnigmeList panel;
        EXPECT_FALSE(panel.Create(450.0f, 50.0f)) << width << "x" << height;
        EXPECT_EQ(panel.GetContainer(), nullptr);
        EXPECT_EQ(panel.GetList(), nullptr);
        EXPECT_FALSE(panel.AddLine(10, 1, &m_white));
        EXPECT_TRUE(panel.IsEmpty());
        // The second pass compares with the same count, so the panel built in the first pass must
        // also have left no global items behind when it was destroyed.
        EXPECT_EQ(m_core->GetGlobalItems().size(), globals);
        // Nothing half made stands in the way of a later creation.
        m_core->SetScreen(800, 600);
        ASSERT_TRUE(panel.Create(450.0f, 50.0f));
        ASSERT_NE(panel.GetContainer(), nullptr);
        EXPECT_EQ(panel.GetContainer()->GetChildren().size(), 2u);
        EXPECT_TRUE(panel.AddLine(10, 1, &m_white));
    }
}

TEST_F(EnigmeListTest, TheCloseButtonShowsAndHides)
{
    CWidget* close = m_panel.GetContainer()->FindWidget("WEnigmeClose");
    ASSERT_NE(close, nullptr);
    m_panel.ShowCloseButton(false);
    EXPECT_FALSE(close->IsVisible());
    EXPECT_FALSE(close->IsEnabled());
    EXPECT_FALSE(m_panel.IsCloseButtonShown());
    m_panel.ShowCloseButton(true);
    EXPECT_TRUE(close->IsVisible());
    EXPECT_TRUE(close->IsEnabled());
}

TEST_F(EnigmeListTest, CenterOnScrollsToALongLineAndCentresAShortOne)
{
    // 30 visual lines, then a line of 4 starting at 30.
    for (int32_t i = 0; i < 30; ++i)
        m_panel.AddLine(-1, 1, &m_white);
    // Measures the 30 blank lines, one visual line each, so the scroll positions expected below
    // lie within the slider's range.
    m_panel.GetList()->Update(10);
    struct Case {
        int32_t firstVisualLine, count, expected;
    };
    // A short line is scrolled to ten visual lines above its start: 20 becomes 10, while 5 would
    // become -5 and stops at 0. Lines of 23 or 30 are placed at their own start.
    const Case cases[] = {{0, 30, 0}, {5, 30, 5}, {5, 4, 0}, {20, 4, 10}, {20, 23, 20}};
    for (const Case& c : cases) {
        auto& line = const_cast<CScrollTextItem::Line&>(m_panel.GetList()->GetLines()[0]);
        line.stringId = 77;
        line.firstVisualLine = c.firstVisualLine;
        line.visualLineCount = c.count;
        EXPECT_TRUE(m_panel.CenterOn(77));
        EXPECT_EQ(m_panel.GetList()->GetScroll(), c.expected) << c.firstVisualLine << " " << c.count;
    }
    EXPECT_FALSE(m_panel.CenterOn(78));
}

TEST_F(EnigmeListTest, AnEmptyPanelSavesTwoZeroWords)
{
    EXPECT_TRUE(m_panel.IsEmpty());
    // Eight bytes are two 32-bit words: a line count of zero and a scroll position of zero.
    EXPECT_EQ(Saved(m_panel), std::vector<uint8_t>(8, 0));
}

TEST_F(EnigmeListTest, LinesTravelThroughTheRecord)
{
    const uint32_t amber = 0x80FFC020;
    m_panel.AddLine(10, 1, &m_white);
    m_panel.AddLine(11, 2, &amber);
    m_panel.GetList()->SetScroll(2);
    const std::vector<uint8_t> bytes = Saved(m_panel);
    // The record is a count word, 24 bytes for each line and a scroll word. A line is six words:
    // string id, font and four colour channels. Two lines make 56 bytes.
    EXPECT_EQ(bytes.size(), 4u + 2 * 24u + 4u);

    CEnigmeList other;
    ASSERT_TRUE(other.Create(0.0f, 0.0f));
    // This line must be gone after Load, which replaces the contents rather than adding to them.
    other.AddLine(12, 1, &m_white);
    CByteReader in(bytes);
    ASSERT_TRUE(other.Load(in));
    ASSERT_EQ(other.GetList()->GetLines().size(), 2u);
    EXPECT_EQ(other.GetList()->GetLines()[1].stringId, 11);
    EXPECT_EQ(other.GetList()->GetLines()[1].font, 2);
    EXPECT_EQ(other.GetList()->GetLines()[1].colour, amber);
    EXPECT_EQ(other.GetList()->GetScroll(), 2);
    // Saving the loaded panel again compares the whole record, including fields not checked one by
    // one above.
    EXPECT_EQ(Saved(other), bytes);
}

TEST_F(EnigmeListTest, ChannelsAboveTheByteLoadAs255)
{
    CByteWriter out;
    out.PutI32(1);
    // 300, -1 and 256 do not fit a byte and become 255, while 7 stays. The third channel is the
    // colour's lowest byte, hence 0xFFFFFF07.
    for (const int32_t word : {10, 1, 300, -1, 7, 256})
        out.PutI32(word);
    out.PutI32(0);
    CByteReader in(out.Bytes());
    ASSERT_TRUE(m_panel.Load(in));
    EXPECT_EQ(m_panel.GetList()->GetLines()[0].colour, 0xFFFFFF07u);
}

TEST_F(EnigmeListTest, ABadRecordFailsTheLoad)
{
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    };
    // A count of one million would need 24 million bytes of lines. The cut line has three of its
    // six words, and the last row has a full line but lacks the closing scroll word.
    const Case cases[] = {
        {"no count", {}},
        {"count beyond the record", {1000000}},
        {"negative count", {-1}},
        {"line cut short", {1, 10, 1, 255}},
        {"no scroll position", {1, 10, 1, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        CByteWriter out;
        for (const int32_t word : c.words)
            out.PutI32(word);
        CByteReader in(out.Bytes());
        EXPECT_FALSE(m_panel.Load(in)) << c.what;
    }
    // The eight zero bytes are a valid empty record, so this failure comes from the panel not
    // having been created, not from the data.
    CEnigmeList unbuilt;
    const std::vector<uint8_t> empty(8, 0);
    CByteReader in(empty);
    EXPECT_FALSE(unbuilt.Load(in));
    EXPECT_FALSE(unbuilt.AddLine(1, 1, &m_white));
    EXPECT_TRUE(unbuilt.IsEmpty());
}

}  // namespace
