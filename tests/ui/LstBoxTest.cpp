/*
 * Feeds a list box with queued key codes, mouse states and a scroll bar, and checks the chosen
 * line, the first visible line and what the script is told. Keys wait in the shared keyboard queue
 * until OnKeys reads them, presses go through the core's button states to OnMouse, and Update runs
 * a whole frame with the scroll bar included. The script's news are the "Clic" actions pending in
 * the script manager; Clics hands out each one once, so a test can discard old ones by calling it.
 */
#include "tests/ui/UiItemFixture.h"

#include "framework/Mouse.h"
#include "script/ScriptManager.h"
#include "ui/KeyboardQueue.h"
#include "ui/LstBoxItem.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"

#include <cmath>
#include <memory>
#include <set>

namespace {

using Codes = std::vector<int32_t>;
using Q = CKeyboardQueue;

// 800 x 600: rows of 0.0625 of the height (37 pixels), five of them in the
// list's 0.3125, the text area from pixel row 75.
class LstBoxTest : public UiItemTest {
protected:
    LstBoxTest()
    {
        m_list = std::make_unique<CLstBoxItem>();
        // The colours are those of the chosen line, a plain line, a disabled list and, last, the
        // line under the pointer. The -1 stands where a maximum could be and lets Fill add its ten
        // lines.
        EXPECT_TRUE(m_list->Create("List", 0.125f, 0.125f, 0.5f, 0.3125f, 0, 0.0625f, 0xFFFFFFFFu, 0xFF000000u,
                                   0xFF323232u, -1, 0xFF00FF00u));
        m_list->SetScriptId(5);
        m_list->SetNotify(true, nullptr);
        m_core->GetInputSwitch().Set(true);
    }
    ~LstBoxTest() override
    {
        // Members are destroyed after this body has run, so the list is reset by hand to be gone
        // before the queue.
        m_list.reset();
        CKeyboardQueue::Destroy();
    }

    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            m_list->AddLine("Line " + std::to_string(i));
    }
    static void Queue(const Codes& codes)
    {
        for (int32_t code : codes)
            CKeyboardQueue::Instance().Push(code);
    }
    // The lines the list told its script of since the last call.
    Codes Clics()
    {
        Codes lines;
        const auto& actions = m_core->GetScriptManager().GetPendingActions();
        for (; m_seen < actions.size(); ++m_seen)
            if (actions[m_seen].action == "Clic" && actions[m_seen].name == "List")
                lines.push_back(actions[m_seen].value2);
        return lines;
    }
    void Press(int32_t x, int32_t y)
    {
        GetMouse().SetPosition(x, y);
        m_core->GetMouseButtons()[0] = 1;
        m_core->GetLastMouseButtons()[0] = 0;
    }

    std::unique_ptr<CLstBoxItem> m_list;
    size_t m_seen = 0;
};

TEST_F(LstBoxTest, CreateTakesTheFocusAndCountsTheVisibleLines)
{
    EXPECT_EQ(m_list->GetKind(), 4);
    EXPECT_TRUE(m_list->HasFocus());
    EXPECT_EQ(m_list->GetVisibleCount(), 5);
    EXPECT_EQ(m_list->GetSelection(), 0);
    m_list->SetMargins(0.0f, 0.0625f, 0.0f, 0.0f);
    EXPECT_EQ(m_list->GetVisibleCount(), 4);
}

TEST_F(LstBoxTest, KeysMoveTheSelectionAndTellTheScript)
{
    struct Case {
        const char* what;
        int32_t start;
        int32_t firstVisible;
        Codes keys;
        int32_t selection;
        int32_t first;
        Codes clics;
    };
    const Case cases[] = {
        {"up at the top", 0, 0, {Q::kUp}, 0, 0, {}},
        {"down at the bottom", 9, 5, {Q::kDown}, 9, 5, {}},
        {"home at the top scrolls", 0, 3, {Q::kHome}, 0, 0, {}},
        {"end at the bottom scrolls", 9, 0, {Q::kEnd}, 9, 5, {}},
        {"end shows the last five", 0, 0, {Q::kEnd}, 9, 5, {9}},
        {"home", 7, 5, {Q::kHome}, 0, 0, {0}},
        {"down twice", 0, 0, {Q::kDown, Q::kDown}, 2, 0, {1, 2}},
        {"down scrolls at the bottom row", 4, 0, {Q::kDown}, 5, 1, {5}},
        {"up scrolls at the top row", 3, 3, {Q::kUp}, 2, 2, {2}},
        {"page down", 0, 0, {Q::kPageDown}, 4, 4, {4}},
        {"page down clamps", 8, 4, {Q::kPageDown}, 9, 6, {9}},
        {"page down at the end", 9, 5, {Q::kPageDown}, 9, 6, {}},
        {"page up clamps", 2, 0, {Q::kPageUp}, 0, 0, {0}},
        {"page up at the top", 0, 0, {Q::kPageUp}, 0, 0, {}},
        {"page up", 8, 4, {Q::kPageUp}, 4, 0, {4}},
        {"characters do nothing", 3, 0, {'a', Q::kLeft, Q::kTab}, 3, 0, {}},
        {"enter stops the reading", 0, 0, {Q::kDown, Q::kEnter, Q::kDown}, 1, 0, {1, 1}},
    };
    Fill(10);
    for (const Case& c : cases) {
        m_list->SetLstPos(c.start);
        // SetLstPos scrolls to its line, so the first visible line has to be set after it.
        m_list->SetFirstVisible(c.firstVisible);
        CKeyboardQueue::Instance().Clear();
        Clics();
        Queue(c.keys);
        m_list->OnKeys(0);
        EXPECT_EQ(m_list->GetSelection(), c.selection) << c.what;
        EXPECT_EQ(m_list->GetFirstVisible(), c.first) << c.what;
        EXPECT_EQ(Clics(), c.clics) << c.what;
    }
    // This relies on the Enter case being the last in the table: no later round clears its unread
    // Down.
    EXPECT_EQ(CKeyboardQueue::Instance().Pop(), Q::kDown) << "the key after Enter waits";
}

TEST_F(LstBoxTest, KeysAfterAnEnterAreReadByTheFramesSecondPass)
{
    Fill(3);
    std::vector<std::pair<int32_t, std::string>> chosen;
    m_list->SetSelectCallback([&](int32_t line, const std::string& text) { chosen.emplace_back(line, text); });
    Queue({Q::kDown, Q::kEnter, Q::kDown});
    // Down gives 1, Enter gives 1 again and ends the first pass, and the second pass reads the
    // last Down as 2. Only Enter reaches the callback.
    m_list->Update(10);
    EXPECT_EQ(m_list->GetSelection(), 2);
    EXPECT_EQ(Clics(), (Codes{1, 1, 2}));
    EXPECT_EQ(chosen, (std::vector<std::pair<int32_t, std::string>>{{1, "Line 1"}}));
}

TEST_F(LstBoxTest, EnterWithoutAChosenLineTellsTheScriptButNotTheCallback)
{
    int32_t calls = 0;
    m_list->SetSelectCallback([&](int32_t, const std::string&) { ++calls; });
    // The new list has selection 0 even without lines, and Enter reports that 0. The callback is
    // left out, as there is no line to hand over.
    Queue({Q::kEnter});
    m_list->OnKeys(0);
    EXPECT_EQ(Clics(), Codes{0}) << "an empty list";
    Fill(2);
    Press(200, 75 + 37 * 3 + 5);
    m_list->OnMouse();
    ASSERT_EQ(m_list->GetSelection(), -1);
    EXPECT_EQ(m_list->GetSelectedLine(), "");
    Queue({Q::kNumpadEnter});
    m_list->OnKeys(0);
    EXPECT_EQ(Clics(), Codes{-1});
    EXPECT_EQ(calls, 0);
}

TEST_F(LstBoxTest, APressInARowSelectsItAndBelowTheLinesSelectsNothing)
{
    Fill(10);
    m_list->SetFirstVisible(2);
    Press(200, 75 + 37 * 1 + 3);
    m_list->OnMouse();
    EXPECT_EQ(m_list->GetSelection(), 3);
    EXPECT_EQ(Clics(), Codes{3});
    m_core->GetLastMouseButtons()[0] = 1;
    m_list->OnMouse();
    EXPECT_EQ(Clics(), Codes{}) << "a held button is no press";

    m_list->ClearLines();
    Fill(2);
    Press(200, 75 + 37 * 4 + 3);
    m_list->OnMouse();
    EXPECT_EQ(m_list->GetSelection(), -1);
    EXPECT_EQ(Clics(), Codes{});
    Press(50, 75 + 3);
    m_list->SetLstPos(1);
    m_list->OnMouse();
    EXPECT_EQ(m_list->GetSelection(), 1) << "left of the text area";
    m_core->GetInputSwitch().Set(false);
    Press(200, 75 + 3);
    m_list->OnMouse();
    EXPECT_EQ(m_list->GetSelection(), 1) << "the input switch is off";
}

TEST_F(LstBoxTest, AClickTakesTheFocusAndDropsTheQueuedKeys)
{
    Fill(4);
    CLstBoxItem other;
    ASSERT_TRUE(other.Create("Other", 0.7f, 0.7f, 0.2f, 0.2f, 0, 0.0625f, 0, 0, 0, -1, 0));
    EXPECT_FALSE(m_list->HasFocus());
    // Two Downs are waiting when the focus changes hands. The click discards them, so they cannot
    // move the selection off the line just clicked.
    Queue({Q::kDown, Q::kDown});
    Press(200, 75 + 3);
    m_list->OnMouse();
    EXPECT_TRUE(m_list->HasFocus());
    EXPECT_FALSE(other.HasFocus());
    EXPECT_EQ(CKeyboardQueue::Instance().Pop(), 0);
}

TEST_F(LstBoxTest, TheScrollBarFollowsTheLinesAndLeadsTheFirstVisibleLine)
{
    // Arrows and thumb of 0.05 x 0.05 on a bar (0.7, 0.1) 0.05 x 0.5: the
    // thumb travels 0.35 below the up arrow.
    WriteSprite("spr/Part.spr", {{40, 30}, {40, 30}, {40, 30}});
    auto* bar = new CSliderItem;
    ASSERT_TRUE(bar->Create("ScrollBar", 0.7f, 0.1f, 0.05f, 0.5f, "spr\\Part.spr", "spr\\Part.spr", "spr\\Part.spr"));
    CSliderItem::ResetSharedClock();
    m_list->SetScrollBar(bar);
    Fill(3);
    EXPECT_EQ(bar->GetMaximum(), 0) << "all lines fit";
    // Fill adds to the lines: 3 + 5 make 8, and with 5 visible the first line can be 0 to 3.
    Fill(5);
    EXPECT_EQ(bar->GetMaximum(), 3);
    m_list->SetLstPos(7);
    EXPECT_EQ(bar->GetValue(), 3);
    bar->SetValue(1);
    m_list->Update(10);
    EXPECT_EQ(m_list->GetFirstVisible(), 1);

    // Grab the thumb, then drag it up over the list's rows with a press there.
    const float thumbY = bar->GetThumb()->GetY() + 0.01f;
    // The bar spans pixels 560 to 600, and the added 0.01 puts the pointer 6 pixels into the
    // thumb. Only the mouse's own buttons are set, enough to start the drag; the core's button
    // states stay up.
    GetMouse().SetPosition(580, int32_t(thumbY * 600.0f));
    GetMouse().SetButtons(CMouse::kLeft);
    m_list->Update(20);
    ASSERT_TRUE(bar->IsDragging());
    // Now the core's button is down over row 0 as well, so the drag is what keeps the list from
    // taking a click. Pixel 78 lies above the thumb's highest place, 90, so the bar goes to 0.
    Press(200, 75 + 3);
    m_list->Update(30);
    EXPECT_EQ(Clics(), Codes{}) << "no clicks while the bar is dragged";
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(m_list->GetFirstVisible(), 0) << "the list follows the dragged bar";
    GetMouse().SetButtons(0);
    m_list->ClearLines();
    EXPECT_EQ(bar->GetMaximum(), 0);
    EXPECT_EQ(bar->GetValue(), 0);
}

TEST_F(LstBoxTest, SetLstPosClampsAndScrollsWithoutTellingTheScript)
{
    m_list->SetLstPos(3);
    EXPECT_EQ(m_list->GetSelection(), -1) << "an empty list";
    Fill(10);
    m_list->SetLstPos(50);
    EXPECT_EQ(m_list->GetSelection(), 9);
    EXPECT_EQ(m_list->GetFirstVisible(), 5);
    m_list->SetLstPos(-4);
    EXPECT_EQ(m_list->GetSelection(), 0);
    EXPECT_EQ(m_list->GetFirstVisible(), 0);
    EXPECT_EQ(Clics(), Codes{});
}

TEST_F(LstBoxTest, LinesAreRefusedAtTheMaximumAndInsertedWhereAsked)
{
    CLstBoxItem list;
    ASSERT_TRUE(list.Create("Short", 0.0f, 0.0f, 0.5f, 0.5f, 0, 0.0625f, 0, 0, 0, 3, 0));
    EXPECT_EQ(list.AddLine("b"), 1);
    EXPECT_EQ(list.InsertFirstLine("a"), 2);
    // An index past the end appends. The calls return the number of lines, which stops growing at
    // the maximum of 3.
    EXPECT_EQ(list.InsertLine(99, "c"), 3);
    EXPECT_EQ(list.AddLine("d"), 3);
    EXPECT_EQ(list.GetLine(0), "a");
    EXPECT_EQ(list.GetLine(2), "c");
    EXPECT_EQ(list.GetLine(3), "");
    list.ClearLines();
    const char* texts[] = {"x", "y", "z", "w"};
    // Each text goes in front of the ones before: x, then y x, then z y x, and w is refused at
    // three lines.
    EXPECT_EQ(list.InsertLines(4, texts), 3);
    EXPECT_EQ(list.GetLine(0), "z");
    EXPECT_EQ(list.GetLine(2), "x");
}

TEST_F(LstBoxTest, LineColoursFollowSelectionPointerAndState)
{
    Fill(4);
    m_list->SetLstPos(1);
    // Pixel 152 is in row 2. The chosen line has its own colour, the one pointed at gets green,
    // and being disabled outranks being chosen.
    GetMouse().SetPosition(200, 75 + 37 * 2 + 3);
    EXPECT_EQ(m_list->LineColour(1), 0xFFFFFFFFu);
    EXPECT_EQ(m_list->LineColour(2), 0xFF00FF00u);
    EXPECT_EQ(m_list->LineColour(3), 0xFF000000u);
    m_list->Enable(false);
    EXPECT_EQ(m_list->LineColour(1), 0xFF323232u);
    m_list->Update(5);
    EXPECT_EQ(Clics(), Codes{});
}

TEST_F(LstBoxTest, PaintDrawsTheVisibleLinesOnly)
{
    // The rows (of 37 pixels from pixel 75) that the quads drawn since
    // `from` start in.
    const auto rowsDrawn = [this](size_t from) {
        std::set<int32_t> rows;
        const auto quads = DrawnQuads();
        for (size_t i = from; i < quads.size(); ++i) {
            float top = quads[i].front().y;
            for (const Corner& corner : quads[i])
                top = std::min(top, corner.y);
            // One pixel is added so that a quad starting just above its row still counts for it:
            // 111 gives 37 / 37, row 1. floor puts a quad above the list in row -1, where a plain
            // cast could make it 0.
            rows.insert(int32_t(std::floor((top - 75.0f + 1.0f) / 37.0f)));
        }
        return rows;
    };
    Fill(10);
    m_list->SetFirstVisible(3);
    size_t from = DrawnQuads().size();
    m_list->OnPaint();
    EXPECT_EQ(rowsDrawn(from), (std::set<int32_t>{0, 1, 2, 3, 4}));
    m_list->ClearLines();
    Fill(2);
    from = DrawnQuads().size();
    m_list->OnPaint();
    EXPECT_EQ(rowsDrawn(from), (std::set<int32_t>{0, 1}));
}

} // namespace
