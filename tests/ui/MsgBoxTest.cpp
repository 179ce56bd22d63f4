/*
 * Checks the message box, whose whole state is static: one open box, a frame sprite, a set of
 * button definitions and a callback. The fixture therefore resets that state before and after each
 * test, and supplies sprites and a string table. Most tests start the core through
 * StartWithDefinitions, open a box with ShowById or ShowText, or through the interface, and then
 * inspect its widgets, items and labels. Input tests go on to drive Update with chosen mouse
 * states and read the queued script actions.
 */
#include "tests/ui/ScreenFixture.h"

#include "core/Interface.h"
#include "framework/Mouse.h"
#include "script/ScriptManager.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/StringTableWriter.h"
#include "ui/ButtonItem.h"
#include "ui/MsgBox.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

namespace {

// Each frame is placed at minus half its size, so the sprite's origin is its centre: a 200 by 120
// frame sits at -100, -60. The frames get lighter greys, from 0xFF202020 for the first to
// 0xFF808080 for the fourth, so they differ from each other.
std::vector<uint8_t> CentredSprite(int16_t width, int16_t height, int frames)
{
    CSpriteWriter sprite = CSpriteWriter::Sprite();
    for (int frame = 0; frame < frames; ++frame)
        sprite.AddFrame(SpriteImage::Filled(width, height, 0xFF000000u | uint32_t(0x202020 * (frame + 1))),
                        int16_t(-width / 2), int16_t(-height / 2));
    return sprite.Build();
}

// One recorded callback call. The defaulted comparison lets whole lists of calls be compared with
// EXPECT_EQ.
struct Call {
    int32_t owner, button, value;
    bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;
// Given to the box as its callback. It has no object to write to, so the calls collect in a global
// list, which has to be cleared between cases.
void Record(int32_t owner, int32_t button, int32_t value) { g_calls.push_back({owner, button, value}); }

class MsgBoxTest : public ScreenTest {
protected:
    MsgBoxTest()
    {
        // The box outlives any single fixture, so leftovers are cleared here as well as in the
        // destructor.
        Reset();
        AddData("Spr/Frame.spr", CentredSprite(200, 120, 1));
        // The button sprites have four frames because a button changes frame with its state; the
        // press test expects frame 3 while pressed and frame 1 under the pointer.
        AddData("Spr/Left.spr", CentredSprite(40, 20, 4));
        AddData("Spr/Right.spr", CentredSprite(48, 20, 4));
        // Id 40 is the question and 185 to 188 are the button labels used by the definitions. Ids
        // such as 998 and 999 are left out, and one test relies on that.
        CStringTableWriter strings;
        strings.Add(40, "Really quit?");
        strings.Add(185, "Yes");
        strings.Add(186, "No");
        strings.Add(187, "Ok");
        strings.Add(188, "Cancel");
        const std::vector<uint8_t> table = strings.Build();
        // The iterator pair keeps the full length of the table, including any zero bytes, which a
        // conversion from a C string would cut off.
        m_install.WriteData("Txt/demo.bin", std::string(table.begin(), table.end()));
    }
    ~MsgBoxTest() override { Reset(); }

    // The open box is destroyed before its settings are cleared. Definitions are numbered from 1
    // up to and including kDefinitions, and an id of -1 with an empty sprite name marks one as
    // unset.
    static void Reset()
    {
        CMsgBox::Destroy();
        CMsgBox::SetBackgroundSprite("");
        for (int32_t i = 1; i <= CMsgBox::kDefinitions; ++i)
            CMsgBox::SetButtonDefinition(i, -1, "");
        g_calls.clear();
    }

    // Definitions 1 to 4 become Yes, No, Ok and Cancel. The tests count on this order, since a
    // box's kind picks its buttons by definition number.
    void StartWithDefinitions()
    {
        ASSERT_TRUE(Start());
        CMsgBox::SetBackgroundSprite("Spr\\Frame.spr");
        CMsgBox::SetButtonDefinition(1, 185, "Spr\\Left.spr");
        CMsgBox::SetButtonDefinition(2, 186, "Spr\\Right.spr");
        CMsgBox::SetButtonDefinition(3, 187, "Spr\\Left.spr");
        CMsgBox::SetButtonDefinition(4, 188, "Spr\\Right.spr");
    }

    // Labels are numbered from 1, and a missing one is skipped, so the list is shorter for a box
    // with fewer than three buttons.
    static std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (int32_t n = 1; n <= 3; ++n)
            if (CTxtItem* label = CMsgBox::GetLabel(n))
                labels.push_back(label->GetText());
        return labels;
    }
    // Needs an open box: the root widget is null when none is open, and it is used here without a
    // check.
    static CWidget* Child(const char* name) { return CMsgBox::GetRootWidget()->FindWidget(name); }
};

using Texts = std::vector<std::string>;

// Kind 1 uses definitions 1 and 2, kind 2 uses 3 and 4, and kind 3 uses 3, 4 and then 2, which
// gives Ok, Cancel, No. Kind 0 differs by call: opened by id it has a Yes button, opened with a
// text it has none. The boxes are opened one over another without closing, so each case also shows
// that nothing of the previous box remains.
TEST_F(MsgBoxTest, KindsChooseTheButtonDefinitions)
{
    struct Case {
        int32_t kind;
        bool byId;
        Texts labels;
        std::vector<int32_t> placements;
    };
    const Case cases[] = {
        {0, true, {"Yes"}, {12}},
        {0, false, {}, {}},
        {1, true, {"Yes", "No"}, {12, 13}},
        {1, false, {"Yes", "No"}, {12, 13}},
        {2, true, {"Ok", "Cancel"}, {12, 13}},
        {3, true, {"Ok", "Cancel", "No"}, {12, 3, 13}},
        {3, false, {"Ok", "Cancel", "No"}, {12, 3, 13}},
    };
    StartWithDefinitions();
    for (const Case& c : cases) {
        const bool shown = c.byId ? CMsgBox::ShowById(1, c.kind, 40, 0.65f, 0.2f, nullptr, 0, -1)
                                  : CMsgBox::ShowText(1, c.kind, "Really quit?", 0.65f, 0.2f, nullptr, 0, -1);
        ASSERT_TRUE(shown);
        EXPECT_EQ(CMsgBox::GetText()->GetText(), "Really quit?");
        EXPECT_EQ(Labels(), c.labels) << c.kind << (c.byId ? " by id" : " text");
        ASSERT_EQ(CMsgBox::GetButtonCount(), int32_t(c.placements.size()));
        for (size_t i = 0; i < c.placements.size(); ++i) {
            // Names follow the button's position in the box, not its definition: in kind 3 the
            // button labelled No is MsgBox_Button3, though it comes from definition 2.
            const std::string name = "MsgBox_Button" + std::to_string(i + 1);
            CWidget* widget = Child(name.c_str());
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_EQ(widget->GetPlacement(), c.placements[i]) << c.kind << " " << name;
            EXPECT_EQ(widget->GetItem(), CMsgBox::GetButton(int32_t(i) + 1));
            EXPECT_EQ(CMsgBox::GetButton(int32_t(i) + 1)->GetName(), name);
        }
    }
}

// Kinds outside 0 to 3 are refused on both sides, here 4 and -1. The refusal comes before the open
// box is touched, so its two buttons survive.
TEST_F(MsgBoxTest, AKindAboveThreeDoesNothing)
{
    StartWithDefinitions();
    EXPECT_FALSE(CMsgBox::ShowById(1, 4, 40, 0.65f, 0.2f, nullptr, 0, -1));
    EXPECT_FALSE(CMsgBox::ShowText(1, -1, "x", 0.65f, 0.2f, nullptr, 0, -1));
    EXPECT_EQ(CMsgBox::GetRootWidget(), nullptr);
    ASSERT_TRUE(CMsgBox::ShowById(1, 1, 40, 0.65f, 0.2f, nullptr, 0, -1));
    EXPECT_FALSE(CMsgBox::ShowById(1, 4, 40, 0.65f, 0.2f, nullptr, 0, -1));
    EXPECT_EQ(CMsgBox::GetButtonCount(), 2) << "the open box stays as it was";
}

TEST_F(MsgBoxTest, TheBoxIsCentredWithTheFrameSpriteSizeAndItsTextDisabled)
{
    StartWithDefinitions();
    ASSERT_TRUE(CMsgBox::ShowById(1, 1, 40, 0.65f, 0.2f, nullptr, 0, -1));
    CWidgetContainer* box = CMsgBox::GetRootWidget();
    EXPECT_EQ(box->GetName(), "MessageBox");
    // Sizes are the sprites' pixels over the screen's, as they are drawn.
    const float screenWidth = m_core->GetScreenWidth(), screenHeight = m_core->GetScreenHeight();
    EXPECT_FLOAT_EQ(box->GetWidth(), 200.0f / screenWidth);
    EXPECT_FLOAT_EQ(box->GetHeight(), 120.0f / screenHeight);
    // Positions and sizes are fractions of the screen, so centring leaves half of the remaining
    // space on each side. On a screen 800 pixels wide, for example, a 200 pixel frame has width
    // 0.25 and starts at 0.375.
    EXPECT_FLOAT_EQ(box->GetX(), (1.0f - 200.0f / screenWidth) / 2.0f);
    EXPECT_FLOAT_EQ(box->GetY(), (1.0f - 120.0f / screenHeight) / 2.0f);
    ASSERT_NE(box->GetItem(), nullptr);
    EXPECT_EQ(box->GetItem()->GetName(), "MsgBox_Bg");
    CWidget* text = Child("MsgBox_Txt");
    ASSERT_NE(text, nullptr);
    // The text is disabled both as a widget and as an item, as are the label widgets checked
    // below.
    EXPECT_FALSE(text->IsEnabled());
    EXPECT_FALSE(text->GetItem()->IsEnabled());
    EXPECT_EQ(CMsgBox::GetText()->GetColour(), 0xFF000000u);
    EXPECT_EQ(CMsgBox::GetText()->GetHorizontalAlign(), 2);
    EXPECT_EQ(CMsgBox::GetText()->GetVerticalAlign(), 2);
    // Every label widget bears the same name, as the scripts know it.
    size_t labels = 0;
    // The labels share one name, so a lookup by name could not tell them apart; the children are
    // counted instead, one label for each of the two buttons.
    for (const CWidget* child : box->GetChildren())
        if (child->GetName() == "MsgBox_Txt1") {
            ++labels;
            EXPECT_FALSE(child->IsEnabled());
        }
    EXPECT_EQ(labels, 2u);
    CButtonItem* yes = CMsgBox::GetButton(1);
    EXPECT_EQ(yes->GetNormalColour(), 0xFFFFFFFFu);
    EXPECT_EQ(yes->GetHighlightedColour(), 0xFFC4544Bu);
    EXPECT_EQ(yes->GetDisabledColour(), 0xFFC0C0C0u);
    EXPECT_FLOAT_EQ(yes->GetSprite()->GetWidth(), 40.0f / screenWidth);
}

// The buttons lie in the box's bottom corners (the third one too), where
// they are drawn and where they take the pointer.
TEST_F(MsgBoxTest, TheButtonsLieInTheBoxsBottomCorners)
{
    StartWithDefinitions();
    // Kind 1 gives two buttons and kind 3 gives three, so the last button, which must be at the
    // bottom right, is number 2 in one pass and number 3 in the other.
    for (const int32_t kind : {1, 3}) {
        ASSERT_TRUE(CMsgBox::ShowById(1, kind, 40, 0.65f, 0.2f, nullptr, 0, -1));
        // The box has to be updated and drawn before the zones are read, because they are meant to
        // describe where the sprites were really drawn.
        CMsgBox::Update(10);
        CMsgBox::Draw();
        const CWidgetContainer* box = CMsgBox::GetRootWidget();
        const CViewport frame = static_cast<CSprItem*>(box->GetItem())->BuildZone();
        // Where the sprites were drawn.
        for (int32_t number = 1; number <= CMsgBox::GetButtonCount(); ++number) {
            const CViewport zone = CMsgBox::GetButton(number)->GetSprite()->BuildZone();
            EXPECT_GE(zone.left, frame.left) << kind << " " << number;
            EXPECT_LE(zone.right, frame.right) << kind << " " << number;
            EXPECT_GE(zone.top, frame.top) << kind << " " << number;
            EXPECT_LE(zone.bottom, frame.bottom) << kind << " " << number;
        }
        // Where the buttons take the pointer: their widgets, placed by the box.
        CMsgBox::Update(20);
        const float right = box->GetX() + box->GetWidth(), bottom = box->GetY() + box->GetHeight();
        for (int32_t number = 1; number <= CMsgBox::GetButtonCount(); ++number) {
            const std::string name = "MsgBox_Button" + std::to_string(number);
            const CWidget* widget = Child(name.c_str());
            const float x = widget->GetAnchorX(), y = widget->GetAnchorY();
            // A child's size is a fraction of its box, while the anchors are compared in the box's
            // own units, so the size is scaled first: a width of 0.2 in a 200 pixel box covers 40
            // pixels. The small tolerance below allows for float rounding.
            const float w = widget->GetWidth() * box->GetWidth(), h = widget->GetHeight() * box->GetHeight();
            EXPECT_GE(x, box->GetX() - 1e-5f) << kind << " " << name;
            EXPECT_LE(x + w, right + 1e-5f) << kind << " " << name;
            EXPECT_GE(y, box->GetY() - 1e-5f) << kind << " " << name;
            EXPECT_NEAR(y + h, bottom, 1e-5f) << kind << " " << name << ": on the bottom edge";
            if (number == 1)
                EXPECT_NEAR(x, box->GetX(), 1e-5f) << kind << ": bottom left";
            // In a three-button box the middle button matches neither corner check; it only has to
            // stay inside the box and touch the bottom edge.
            if (number == CMsgBox::GetButtonCount())
                EXPECT_NEAR(x + w, right, 1e-5f) << kind << ": bottom right";
        }
    }
}

// Neither id is in the string table, yet the box opens with its button. Both an empty string and a
// single space count as an empty text.
TEST_F(MsgBoxTest, AMissingTextOrLabelIdGivesAnEmptyText)
{
    StartWithDefinitions();
    CMsgBox::SetButtonDefinition(1, 999, "Spr\\Left.spr");
    ASSERT_TRUE(CMsgBox::ShowById(1, 0, 998, 0.65f, 0.2f, nullptr, 0, -1));
    ASSERT_EQ(CMsgBox::GetButtonCount(), 1);
    const std::string label = CMsgBox::GetLabel(1)->GetText();
    EXPECT_TRUE(label.empty() || label == " ") << label;
    const std::string text = CMsgBox::GetText()->GetText();
    EXPECT_TRUE(text.empty() || text == " ") << text;
}

// An id of 0 is replaced by the current interface's script id, both for the box and for its
// buttons, while another id such as 7 is passed on unchanged.
TEST_F(MsgBoxTest, ScriptIdZeroStandsForTheCurrentInterface)
{
    StartWithDefinitions();
    const int32_t page = m_core->GetInterface()->GetScriptId();
    ASSERT_NE(page, -1);
    ASSERT_TRUE(CMsgBox::ShowById(1, 1, 40, 0.65f, 0.2f, nullptr, 0, 0));
    EXPECT_EQ(CMsgBox::GetScriptId(), page);
    EXPECT_EQ(CMsgBox::GetButton(2)->GetScriptId(), page);
    EXPECT_TRUE(CMsgBox::GetButton(2)->IsNotifying());
    ASSERT_TRUE(CMsgBox::ShowById(1, 1, 40, 0.65f, 0.2f, nullptr, 0, 7));
    EXPECT_EQ(CMsgBox::GetButton(1)->GetScriptId(), 7);
}

// Only state 4 on a widget named as a button reaches the callback, which gets the owner, the
// button's number and the caller's value: 5, 1 and 77 for the first case. Texts, labels, a null
// widget and states 1 and 3 are ignored.
TEST_F(MsgBoxTest, OnlyAReleaseOnAButtonWidgetCallsTheCallback)
{
    StartWithDefinitions();
    ASSERT_TRUE(CMsgBox::ShowText(5, 3, "Choose", 0.65f, 0.2f, Record, 77, -1));
    struct Case {
        const char* widget;
        int32_t state;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {"MsgBox_Button1", 4, {{5, 1, 77}}}, {"MsgBox_Button3", 4, {{5, 3, 77}}}, {"MsgBox_Button2", 3, {}},
        {"MsgBox_Button2", 1, {}},           {"MsgBox_Txt", 4, {}},               {"MsgBox_Txt1", 4, {}},
        {nullptr, 4, {}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        CMsgBox::OnButtonNotify(c.widget ? Child(c.widget) : nullptr, c.state, 1);
        EXPECT_EQ(g_calls, c.calls) << (c.widget ? c.widget : "null") << " " << c.state;
    }
    // Opening again with no callback must replace the earlier one. The call list is already empty
    // here, because the last case expects no calls.
    ASSERT_TRUE(CMsgBox::ShowText(5, 3, "Choose", 0.65f, 0.2f, nullptr, 0, -1));
    CMsgBox::OnButtonNotify(Child("MsgBox_Button1"), 4, 1);
    EXPECT_TRUE(g_calls.empty()) << "no callback, nothing";
}

TEST_F(MsgBoxTest, OpeningOverAnOpenBoxLeavesOneBoxOverThePage)
{
    StartWithDefinitions();
    CInterface& page = *m_core->GetInterface();
    // The child count is taken before any box exists. Exactly one more afterwards means the first
    // box left the page when the second opened, and being the last child puts it over the rest.
    const size_t before = page.GetRoot()->GetChildren().size();
    page.ShowMessageHBox(1, 1, 40, 0.65f, 0.2f, nullptr, 0, 0);
    page.ShowMessageTBox(1, 0, "Again", 0.65f, 0.2f, nullptr, 0, 0);
    EXPECT_EQ(page.GetRoot()->GetChildren().size(), before + 1);
    EXPECT_EQ(page.GetRoot()->GetChildren().back(), CMsgBox::GetRootWidget());
    EXPECT_EQ(CMsgBox::GetButtonCount(), 0);
    EXPECT_EQ(CMsgBox::GetText()->GetText(), "Again");
}

TEST_F(MsgBoxTest, APressOnAButtonNotifiesTheScriptOnce)
{
    StartWithDefinitions();
    ASSERT_TRUE(CMsgBox::ShowById(1, 1, 40, 0.65f, 0.2f, nullptr, 0, 9));
    m_core->GetInputSwitch().Set(true);
    // The first update and draw place the sprite, so the zone read below is valid and its middle
    // can serve as the pointer position.
    CMsgBox::Update(10);
    CMsgBox::Draw();
    CButtonItem* no = CMsgBox::GetButton(2);
    // Where the button's sprite was drawn.
    const CViewport zone = no->GetSprite()->BuildZone();
    GetMouse().SetPosition((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
    // Down now and up in the last frame makes this a new press. With both at 1, as further down,
    // the button counts as held and no further action is queued.
    m_core->GetMouseButtons()[0] = 1;
    m_core->GetLastMouseButtons()[0] = 0;
    CMsgBox::Update(20);
    // A reference to the live queue, so the later size check sees whatever the following updates
    // add.
    const auto& actions = m_core->GetScriptManager().GetPendingActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].scriptId, 9);
    EXPECT_EQ(actions[0].name, "MsgBox_Button2");
    EXPECT_EQ(actions[0].action, "Clic");
    EXPECT_EQ(actions[1].action, "Focus");
    EXPECT_EQ(actions[1].value2, 1);
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0) << "the press is taken";
    EXPECT_EQ(no->GetSprite()->GetCurrentFrame(), 3);
    // The current state has to be set to 1 again because the box cleared it when it took the
    // press.
    m_core->GetLastMouseButtons()[0] = 1;
    m_core->GetMouseButtons()[0] = 1;
    CMsgBox::Update(30);
    EXPECT_EQ(actions.size(), 2u) << "holding does not repeat";
    EXPECT_EQ(no->GetSprite()->GetCurrentFrame(), 3);
    m_core->GetMouseButtons()[0] = 0;
    CMsgBox::Update(40);
    EXPECT_EQ(no->GetSprite()->GetCurrentFrame(), 1) << "under the pointer";
}

// The reset is only requested at first and takes place when the command queue runs. Afterwards the
// root widget is the same object, and the button sprite still reports its four frames, so the box
// can be drawn without being opened again.
TEST_F(MsgBoxTest, ADisplayResetKeepsTheOpenBox)
{
    StartWithDefinitions();
    m_core->GetInterface()->ShowMessageHBox(1, 1, 40, 0.65f, 0.2f, nullptr, 0, 0);
    CWidgetContainer* box = CMsgBox::GetRootWidget();
    m_core->RequestResetDisplay();
    m_core->RunCommandQueue();
    EXPECT_EQ(CMsgBox::GetRootWidget(), box);
    EXPECT_EQ(CMsgBox::GetButtonCount(), 2);
    EXPECT_EQ(CMsgBox::GetButton(1)->GetSprite()->GetFrameCount(), 4);
    CMsgBox::Draw();
}

} // namespace
